// The read side of the Pak container: signature, header, password check,
// index and entries, decoding.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <span>

#include "crypto/InflateProbe.h"
#include "crypto/PixelPacking.h"
#include "crypto/ZlibCodec.h"
#include "imagelib/Kestrovel.h"
#include "util/ByteIO.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// The chained cipher works in blocks of this many bytes. Index runs are read in whole blocks so
// that a run cut short deciphers to the same leading bytes as the full run would.
constexpr int64_t kCipherBlock = 20;

// Only these four values are taken from the header. CheckPassword falls back to 8 for anything
// else, so a header claiming 12 bits opens as an 8-bit library.
bool ValidBitCount(int bits) {
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes of a run that hold what `entries` index entries need, deciphered as
// the same run the writer enciphered (`claimed` entries long): whole 20-byte
// blocks decipher on their own, so a run cut at a block boundary gives the
// same bytes as the whole run.
int64_t IndexRunBytes(int64_t claimed, int64_t kept, int entryBytes) {
  // Worked example: 100 claimed entries of 4 bytes, 7 kept. whole = 400, needed = 28, rounded up
  // to the block = 40, so 40 bytes are read. With 7 claimed and 7 kept, whole = 28 caps the
  // rounding, so only the run the writer wrote is read.
  const int64_t whole = claimed * entryBytes;
  const int64_t needed = kept * entryBytes;
  const int64_t rounded = (needed + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
  return std::min(whole, rounded);
}

// Whether `stored` packed bytes of a compression type can give `pixels`
// bytes: deflate expands at most 1032 times, a run packet at most 128 pixels.
// A head claiming a picture its data could never fill is damaged, and
// decoding it would allocate far beyond what the file holds.
bool CouldUnpackTo(uint8_t compression, size_t stored, int64_t pixels) {
  // Raw data gets ratio 1, so stored bytes plus the slack bound the picture. Example: 10 zlib
  // bytes can stand for at most 10 × 1032 + 4096 = 14416 pixel bytes; 10 raw bytes for at most
  // 4106.
  int64_t ratio = 1;
  if (compression == ctZlib)
    ratio = 1032;
  else if (compression == ctRLE)
    ratio = 128;
  return pixels <= static_cast<int64_t>(stored) * ratio + 4096;
}

}  // namespace

// Reads and writes stay refused until Initialize clears FDenyReadWrite. Before that, GetBitmap,
// Get and Summarize hand out only the blank picture or nothing.
TKestrovel::TKestrovel(const std::string& fileName)
    : TGameImages(fileName, TImageType::t_Kestrovel) {
  FDenyReadWrite = true;
}

// The qualified call runs this class's Finalize, which releases the stream and graphics and then
// runs the base Finalize.
TKestrovel::~TKestrovel() {
  TKestrovel::Finalize();
}

// Only fills FKeyData and FChain. Nothing is read until CheckPassword, and a later call simply
// replaces the key to be tried.
void TKestrovel::InputPassWord(const std::string& password) {
  PrepareKey(PasswordToKeyText(password), FKeyData, FChain);
}

bool TKestrovel::CheckPassword() {
  // Cleared first, so any failure below leaves Initialize refusing to load the entries.
  FPasswordAccepted = false;
  if (!ReadSignatureAndHeader())
    return false;
  if (!VerifyPassword())
    return false;
  m_bfType = FHeader.bfType;
  // An unsigned count beyond int range is clamped. A header count of 4294967295 gives 2147483647.
  // Initialize later replaces it with the number of entries actually read.
  FImageCount =
      static_cast<int>(std::min<uint32_t>(FHeader.ImageCount, std::numeric_limits<int32_t>::max()));
  FBitCount = ValidBitCount(FHeader.BitCount) ? FHeader.BitCount : 8;
  // The blank picture for empty entries is built after FBitCount is set, so it has the library's
  // bit count. m_SpaceGraphic stays null when FillDIB gives nothing.
  SpaceDIB = FillDIB();
  m_SpaceGraphic = SpaceDIB ? std::make_unique<TGraphic>(*SpaceDIB) : nullptr;
  FPasswordAccepted = true;
  return true;
}

void TKestrovel::ReadLoaded(int64_t offset, uint8_t* out, size_t count) const {
  if (count == 0)
    return;
  // Bytes before the start or past the end of the file read as 0; only
  // those are zeroed, the rest is read straight into place.
  const int64_t total = static_cast<int64_t>(count);
  // Example: offset −3, count 10, file size 5. begin = 3 and end = clamp(8, 3, 10) = 8. So
  // out[0..3) is zeroed, file bytes 0..5 land in out[3..8), and out[8..10) is zeroed. Without a
  // stream end equals begin, so everything reads as zero.
  const int64_t begin = std::clamp<int64_t>(-offset, 0, total);
  const int64_t end =
      m_FileStream ? std::clamp<int64_t>(m_nOpenFileSize - offset, begin, total) : begin;
  std::memset(out, 0, static_cast<size_t>(begin));
  if (end > begin) {
    m_FileStream->ReadAtZeroFill(offset + begin, out + begin, static_cast<size_t>(end - begin));
  }
  std::memset(out + end, 0, static_cast<size_t>(total - end));
}

bool TKestrovel::ReadSignatureAndHeader() {
  // Reset before anything can fail, so a refused file leaves no header, flavour or layout of an
  // earlier one behind.
  m_bfType = 0;
  m_btKestrovel = 0;
  FHeader = TPakFileHeader{};
  FHeaderInfo.fill(0);
  if (!FileExists(FFileName))
    return false;
  // An existing stream is reused, so rereading after Finalize opens the file anew but a second
  // check of the same open does not.
  if (!m_FileStream) {
    m_FileStream = std::make_unique<TFileStream>(FFileName, TFileStream::Mode::ReadWrite);
  }
  // Entries are read from the file one by one; the file is never copied
  // whole into memory, so an open holds about the file's size, not twice it.
  m_nOpenFileSize = m_FileStream->Size();
  m_OpenPending = true;
  // One file read through one stream is one state of the library; a later
  // write checks it is still the file at the name.
  RememberFiles({{FFileName, m_FileStream.get()}});
  // The signature decides the flavour. A negative flavour means an unrecognised file, and nothing
  // past this point is read.
  ReadLoaded(0, FHeaderInfo.data(), FHeaderInfo.size());
  const int flavour = PakFlavourOf(FHeaderInfo.data());
  if (flavour < 0)
    return false;
  m_btKestrovel = static_cast<uint8_t>(flavour);

  const int position = PakHeaderPosition(flavour);
  // The bytes before the header are kept exactly as found, so HeaderBlock can write them back
  // unchanged.
  m_LeadIn.assign(static_cast<size_t>(position), 0);
  ReadLoaded(0, m_LeadIn.data(), m_LeadIn.size());
  std::array<uint8_t, kPakHeaderBytes> raw{};
  ReadLoaded(position, raw.data(), raw.size());
  const TKeyMaterial& key = PakHeaderKey(flavour);
  // The fixed header key's chain is copied, so the shared key material is used afresh for every
  // file opened.
  TChain chain = key.Chain;
  DecryptChained(raw.data(), raw.data(), raw.size(), chain, key.KeyData);
  FHeader = TPakFileHeader::FromBytes(raw.data());
  return true;
}

bool TKestrovel::VerifyPassword() {
  // Only a flavour-0 file with no check code whose stored key equals the typed password's key is
  // upgraded. Any other stored key falls through to the check below.
  if (m_btKestrovel == 0 && FHeader.CheckCode[0] == 0 && FKeyData == FHeader.KeyData &&
      FChain == FHeader.Chain) {
    UpgradeStoredKey();
  }
  // From here on the header in memory carries the typed key. Every later decipherment of the index
  // and heads uses these fields, whatever the file stored.
  FHeader.KeyData = FKeyData;
  FHeader.Chain = FChain;
  // A first check-code byte above 12 is refused without deciphering anything.
  if (FHeader.CheckCode[0] > 12)
    return false;
  std::string text = FHeader.CheckCodeBytes();
  TChain chain = FHeader.Chain;
  DecryptChained(reinterpret_cast<const uint8_t*>(text.data()),
                 reinterpret_cast<uint8_t*>(text.data()), text.size(), chain, FHeader.KeyData);
  // Accepted only when the code deciphers under the typed key to one of the three known check
  // texts.
  return text == kPakCheckText0 || text == kPakCheckText1 || text == kPakCheckText2;
}

void TKestrovel::UpgradeStoredKey() {
  // The old file kept the key material of its password in its header. It
  // now gets a check code made with that material, and the key fields are
  // cleared, so the file no longer holds what opens it.
  const TPakFileHeader before = FHeader;
  std::string code = kPakCheckText0;
  TChain chain = FHeader.Chain;
  EncryptChained(reinterpret_cast<const uint8_t*>(code.data()),
                 reinterpret_cast<uint8_t*>(code.data()), code.size(), chain, FHeader.KeyData);
  FHeader.SetCheckCode(code);
  FHeader.KeyData.fill(0);
  FHeader.Chain.fill(0);

  // Unlike a normal open, the upgrade reads the whole file into memory. It is then rewritten as
  // one new file.
  std::vector<uint8_t> file(static_cast<size_t>(m_nOpenFileSize));
  ReadLoaded(0, file.data(), file.size());
  const std::vector<uint8_t> block = HeaderBlock(FHeader);
  // Bytes 5..260 take the new header; the byte after it stays as it is.
  const size_t end = static_cast<size_t>(PakHeaderPosition(0) + kPakHeaderBytes);
  // A file shorter than its header is padded with zeros, so the header block always fits.
  if (file.size() < end)
    file.resize(end, 0);
  std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(end), file.begin());
  if (!m_FileStream->Writable() || !AccessRefusal(false).empty())
    return;  // kept in memory; the file may not be written
  try {
    // The order matters. The new file is written and finished beside the old one. The stream is
    // closed so the rename can replace the file, then the stream is reopened and the size
    // refreshed for later reads.
    TWriteSession session(*this);
    TSaveFile save(FFileName);
    save.Write(file);
    save.Finish();
    m_FileStream.reset();
    save.Commit();
    ReopenFile();
    m_nOpenFileSize = m_FileStream->Size();
    session.Done();
  } catch (const ELibraryInUse&) {
    // Another program is writing the file: the upgrade waits for a later
    // save, the header in memory already has it.
    if (!m_FileStream)
      ReopenFile();
  } catch (...) {
    // The file on disk is as it was: so is the header in memory.
    FHeader = before;
    // Reopened before rethrowing, so the library still has a stream to read entries from.
    if (!m_FileStream)
      ReopenFile();
    throw;
  }
}

void TKestrovel::ReopenFile() {
  m_FileStream = std::make_unique<TFileStream>(FFileName, TFileStream::Mode::ReadWrite);
}

void TKestrovel::Initialize() {
  // Needs an accepted password, and runs once per open; a second call does nothing.
  if (!FPasswordAccepted || FInitialized)
    return;
  if (!m_OpenPending) {
    // The check was made for an earlier open; read the file again.
    if (!ReadSignatureAndHeader() || !VerifyPassword())
      return;
  }
  // Entries come straight from the stream. This clears m_OpenPending, so a later Initialize after
  // Finalize has to check the password again.
  LoadIndex();
  // The count becomes what the index really held, which can be fewer than the header claimed.
  FImageCount = static_cast<int>(m_Images.size());
  FInitialized = true;
  // Reads and writes open up only once the entries are loaded. Write refusals are then noted for
  // the loaded library.
  FDenyReadWrite = false;
  NoteWriteRefusals();
}

std::vector<uint8_t> TKestrovel::ReadIndexRun(int64_t offset, int64_t entries,
                                              int entryBytes) const {
  const int64_t fileSize = m_nOpenFileSize;
  // An index cannot hold more entries than the file has bytes for.
  const int64_t held = std::max<int64_t>(0, (fileSize - offset) / entryBytes);
  const int64_t kept = std::min(entries, held);
  std::vector<uint8_t> run(static_cast<size_t>(IndexRunBytes(entries, kept, entryBytes)));
  // Block padding that lies past the file's end reads as zeros. Only the tail cut off by the
  // resize below depends on it.
  ReadLoaded(offset, run.data(), run.size());
  TChain chain = FHeader.Chain;
  DecryptChained(run.data(), run.data(), run.size(), chain, FHeader.KeyData);
  run.resize(static_cast<size_t>(kept * entryBytes));
  return run;
}

void TKestrovel::LoadIndex() {
  FireBeginRead();
  m_Images.clear();
  // The budget is the file's size. LoadEntryBytes draws each entry's claimed size from it, and
  // entries sharing earlier bytes draw nothing.
  ResetLoadBudget(m_nOpenFileSize);
  if (LegacyLayout()) {
    LoadLegacyIndex();
  } else {
    LoadCurrentIndex();
  }
  // Cleared so a later Initialize knows the header must be read and checked again.
  m_OpenPending = false;
  FireEndRead();
}

void TKestrovel::CheckIndexRun(size_t kept) {
  // Example: a header counting 100 entries whose file has room for only 60 notes the index as cut
  // short at 60.
  if (kept < FHeader.ImageCount) {
    NoteDamage(Format("the index is cut short: the header counts %u entries, the file holds %zu",
                      FHeader.ImageCount, kept));
  }
  // Only checked when entries are claimed. An empty library may leave the index offset anywhere.
  if (FHeader.ImageCount > 0 && FHeader.IndexOffset < static_cast<uint32_t>(DataStart())) {
    NoteDamage(Format("the index lies inside the file's header (offset %u)", FHeader.IndexOffset));
  }
}

void TKestrovel::CheckEntryPlace(size_t number, int64_t offset, int64_t size, int64_t indexBegin,
                                 int64_t indexEnd) {
  // Only the first matching fault is noted for an entry. The overlap test treats both ranges as
  // half-open: with the index at 1000..1040, an entry at 990 of 20 bytes ends at 1010 and overlaps
  // it.
  if (offset < DataStart()) {
    NoteDamage(Format("entry %zu lies inside the file's header (offset %lld)", number,
                      static_cast<long long>(offset)));
  } else if (offset < indexEnd && offset + size > indexBegin) {
    NoteDamage(Format("entry %zu overlaps the index (offset %lld)", number,
                      static_cast<long long>(offset)));
  } else if (offset + size > m_nOpenFileSize) {
    NoteDamage(Format("entry %zu %s the end of the file (offset %lld)", number,
                      offset >= m_nOpenFileSize ? "lies past" : "is cut short by",
                      static_cast<long long>(offset)));
  }
}

bool TKestrovel::LoadEntryBytes(TImageData& entry, size_t number, int64_t size,
                                std::map<int32_t, const TImageData*>& loaded) {
  // Bytes are shared only when an earlier entry sits at the same offset with the same size. A
  // different size at that offset reads its own bytes.
  if (const auto found = loaded.find(entry.OffSet);
      found != loaded.end() && found->second->DataSize == size) {
    entry.Image = found->second->Image;
    entry.Unloaded = found->second->Unloaded;
    return true;
  }
  // Sizes beyond int32 range, or beyond what is left of the file-sized budget, are not read. The
  // entry is marked Unloaded and the caller keeps its head only.
  if (size > std::numeric_limits<int32_t>::max() || !TakeLoadBudget(size)) {
    NoteDamage(
        Format("entry %zu cannot be loaded: it claims more bytes than the file holds", number));
    entry.Unloaded = true;
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  ReadLoaded(entry.OffSet, bytes.data(), bytes.size());
  entry.Image = std::move(bytes);
  // emplace keeps the first entry at an offset, so later entries share with that one. The earlier
  // entry's DataSize is set by the caller before the next lookup.
  loaded.emplace(entry.OffSet, &entry);
  return true;
}

void TKestrovel::LoadCurrentIndex() {
  const std::vector<uint8_t> index = ReadIndexRun(FHeader.IndexOffset, FHeader.ImageCount, 4);
  // Each record is a 4-byte offset; n is how many the file could hold.
  const size_t n = index.size() / 4;
  CheckIndexRun(n);
  const int64_t indexBegin = FHeader.IndexOffset;
  const int64_t indexEnd = indexBegin + 4 * static_cast<int64_t>(n);
  std::map<int32_t, const TImageData*> loaded;
  m_Images.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    FireRead();
    auto entry = std::make_unique<TImageData>();
    const int32_t offset = GetI32(index.data() + 4 * i);
    // Offset 0 marks an empty entry and is not damage. Any other offset before the data start is
    // noted, and the entry is left empty because the head is read only at DataStart or beyond.
    if (offset != 0 && offset < DataStart()) {
      NoteDamage(Format("entry %zu lies inside the file's header (offset %d)", i, offset));
    }
    if (offset >= DataStart()) {
      // The head is read and deciphered first, because only it tells how many bytes the entry
      // spans.
      std::array<uint8_t, kPakImageHeadBytes> raw{};
      ReadLoaded(offset, raw.data(), raw.size());
      TChain chain = FHeader.Chain;
      DecryptChained(raw.data(), raw.data(), raw.size(), chain, FHeader.KeyData);
      const TPakImageHead head = TPakImageHead::FromBytes(raw.data());
      int64_t pixels = 0;  // the stored pixel bytes
      int64_t decoded = 0;
      if (head.Width > 0 && head.Height > 0) {
        const int bits = BitsOfPixelFormat(head.PixelFormat);
        if (bits > 0)
          decoded = DibRowBytes(head.Width, bits) * head.Height;
        if (head.HasAlpha != 0)
          decoded += DibRowBytes(head.Width, 8) * head.Height;
      }
      // A packed entry stores DataLength bytes. A raw one stores exactly the decoded size: colour
      // rows times height plus an 8-bit alpha plane when HasAlpha is set.
      pixels = head.DataLength > 0 ? head.DataLength : decoded;
      const int64_t size = kPakImageHeadBytes + pixels;
      entry->OffSet = offset;
      entry->HeaderSize = kPakImageHeadBytes;
      // Provisionally just the head. It grows to the full size only when the pixel bytes are
      // loaded.
      entry->DataSize = static_cast<int32_t>(std::min<int64_t>(size, kPakImageHeadBytes));
      entry->boCompression = head.DataLength > 0;
      CheckEntryPlace(i, offset, size, indexBegin, indexEnd);
      // A picture beyond any sprite's size is not loaded. Only its head is kept, marked Unloaded,
      // so its point and info stay readable.
      if (decoded > kMaxDecodedBytes) {
        NoteDamage(Format("entry %zu claims %d × %d pixels, more than any sprite holds", i,
                          head.Width, head.Height));
        entry->Unloaded = true;
        ReadLoaded(offset, raw.data(), raw.size());
        entry->Image.assign(raw.begin(), raw.end());
      } else if (LoadEntryBytes(*entry, i, size, loaded)) {
        entry->DataSize = static_cast<int32_t>(size);
      } else {
        // Loading failed: the head bytes are kept as for an oversized claim.
        ReadLoaded(offset, raw.data(), raw.size());
        entry->Image.assign(raw.begin(), raw.end());
      }
    }
    m_Images.push_back(std::move(entry));
  }
}

void TKestrovel::LoadLegacyIndex() {
  const std::vector<uint8_t> index = ReadIndexRun(FHeader.IndexOffset, FHeader.ImageCount, 8);
  // Legacy records are 8 bytes each: the offset and the packed length after the head.
  const size_t n = index.size() / 8;
  CheckIndexRun(n);
  const int64_t indexBegin = FHeader.IndexOffset;
  const int64_t indexEnd = indexBegin + 8 * static_cast<int64_t>(n);
  std::map<int32_t, const TImageData*> loaded;
  m_Images.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    FireRead();
    auto entry = std::make_unique<TImageData>();
    const int32_t offset = GetI32(index.data() + 8 * i);
    const int32_t length = GetI32(index.data() + 8 * i + 4);
    const int64_t size = static_cast<int64_t>(kPakLegacyHeadBytes) + length;
    // A length of zero or less leaves the entry empty, with no offset, and no damage is noted.
    if (length > 0) {
      entry->OffSet = offset;
      entry->HeaderSize = kPakLegacyHeadBytes;
      entry->DataSize = kPakLegacyHeadBytes;
      CheckEntryPlace(i, offset, size, indexBegin, indexEnd);
      std::array<uint8_t, kPakLegacyHeadBytes> raw{};
      ReadLoaded(offset, raw.data(), raw.size());
      // The raw head is wrapped as an entry so DecryptHead limits the decipherment to the legacy
      // head size.
      TImageData headOnly;
      headOnly.HeaderSize = kPakLegacyHeadBytes;
      headOnly.Image.assign(raw.begin(), raw.end());
      const auto head = TPakLegacyImageHead::FromBytes(DecryptHead(headOnly).data());
      entry->boCompression = head.Compression == ctRLE || head.Compression == ctZlib;
      // Legacy heads carry no pixel format. The size follows from the library's bit count.
      const int64_t decoded =
          head.Width > 0 && head.Height > 0 ? DibRowBytes(head.Width, FBitCount) * head.Height : 0;
      if (decoded > kMaxDecodedBytes) {
        NoteDamage(Format("entry %zu claims %d × %d pixels, more than any sprite holds", i,
                          head.Width, head.Height));
        entry->Unloaded = true;
        entry->Image = headOnly.Image;
      } else if (LoadEntryBytes(*entry, i, size, loaded)) {
        entry->DataSize = static_cast<int32_t>(size);
      } else {
        entry->Image = headOnly.Image;
      }
    }
    m_Images.push_back(std::move(entry));
  }
}

void TKestrovel::Finalize() {
  // After this the password must be checked again and Initialize run before anything is readable.
  FInitialized = false;
  FPasswordAccepted = false;
  SpaceDIB.reset();
  m_SpaceGraphic.reset();
  m_FileStream.reset();
  m_OpenPending = false;
  TGameImages::Finalize();
}

std::array<uint8_t, kPakImageHeadBytes> TKestrovel::DecryptHead(const TImageData& entry) const {
  std::array<uint8_t, kPakImageHeadBytes> head{};
  // At most the entry's head size, its held bytes and the array's size are deciphered. The rest of
  // the array stays zero, so a short entry gives a zero head tail.
  const size_t count = std::min(
      {static_cast<size_t>(std::max(entry.HeaderSize, 0)), entry.Image.size(), head.size()});
  // Each head starts from the header's chain, so heads decipher independently of each other and of
  // the index.
  TChain chain = FHeader.Chain;
  DecryptChained(entry.Image.data(), head.data(), count, chain, FHeader.KeyData);
  return head;
}

void TKestrovel::EncryptHead(TImageData& entry, const uint8_t* head, int count) const {
  // Never writes past the bytes the entry holds, even when count asks for more.
  const size_t n = std::min(static_cast<size_t>(count), entry.Image.size());
  TChain chain = FHeader.Chain;
  EncryptChained(head, entry.Image.data(), n, chain, FHeader.KeyData);
}

TKestrovel::TDecodeResult TKestrovel::DecodeEntry(const TImageData& entry, TDecoded& out) const {
  if (entry.Empty())
    return TDecodeResult::Blank;
  // The head size alone tells a legacy entry from a current one.
  return entry.HeaderSize == kPakLegacyHeadBytes ? DecodeLegacy(entry, out)
                                                 : DecodeCurrent(entry, out);
}

TKestrovel::TDecodeResult TKestrovel::DecodeCurrent(const TImageData& entry, TDecoded& out) const {
  const TPakImageHead head = TPakImageHead::FromBytes(DecryptHead(entry).data());
  out.X = head.X;
  out.Y = head.Y;
  // Raw entries rebuild as 0. Packed ones ask for compression 1, which BuildEntry interprets.
  out.Compression = head.DataLength > 0 ? 1 : 0;
  // A negative side makes a picture of nothing, whatever the product says.
  if (head.Width <= 0 || head.Height <= 0)
    return TDecodeResult::Blank;
  const int bits = BitsOfPixelFormat(head.PixelFormat);
  if (bits == 0)
    return TDecodeResult::Failed;
  const size_t start = static_cast<size_t>(entry.HeaderSize);
  std::span<const uint8_t> stored(entry.Image.data() + start, entry.Image.size() - start);
  if (head.DataLength > 0) {
    // The packed stream is cut to DataLength, so any bytes loaded past it are ignored.
    stored = stored.first(std::min(stored.size(), static_cast<size_t>(head.DataLength)));
    const int64_t pixels = DibRowBytes(head.Width, bits) * head.Height +
                           (head.HasAlpha != 0 ? DibRowBytes(head.Width, 8) * head.Height : 0);
    // Checked before any bitmap is allocated, so a damaged head cannot ask for memory its data
    // could never fill.
    if (!CouldUnpackTo(ctZlib, stored.size(), pixels))
      return TDecodeResult::Failed;
  }
  // Decoded straight into the bitmap; what the data does not reach is
  // zeroed below, so the buffer needs no fill first.
  if (!out.Colour.SetSizeUnfilled(head.Width, head.Height, bits))
    return TDecodeResult::Failed;
  const size_t colourSize = out.Colour.ImageSize();
  size_t alphaSize = 0;
  if (head.HasAlpha != 0) {
    // The alpha plane is an 8-bit bitmap of the same size, stored right after the colour bytes.
    out.Alpha.emplace(head.Width, head.Height, 8);
    alphaSize = out.Alpha->ImageSize();
  }

  auto zeroColourFrom = [&](size_t done) {
    if (done < colourSize)
      std::memset(out.Colour.PBits() + done, 0, colourSize - done);
  };
  auto copyPlanes = [&](std::span<const uint8_t> pixels) {
    const size_t colour = std::min(colourSize, pixels.size());
    if (colour > 0)
      std::memcpy(out.Colour.PBits(), pixels.data(), colour);
    zeroColourFrom(colour);
    // Alpha takes whatever the data holds after the colour plane, up to its own size.
    const size_t alpha = out.Alpha ? std::min(alphaSize, pixels.size() - colour) : 0;
    if (alpha > 0)
      std::memcpy(out.Alpha->PBits(), pixels.data() + colour, alpha);
  };
  // Raw pixels are copied; data shorter than the picture leaves the rest of the colour plane zero.
  if (head.DataLength < 1) {
    copyPlanes(stored);
    return TDecodeResult::Ok;
  }
  try {
    if (!out.Alpha) {
      // The common case inflates straight into the bitmap.
      const size_t produced =
          InflateInto(stored, std::span<uint8_t>(out.Colour.PBits(), colourSize));
      // Zero bytes produced counts as a failed stream, not as an empty picture.
      if (produced == 0)
        return TDecodeResult::Failed;
      zeroColourFrom(produced);
      return TDecodeResult::Ok;
    }
    // With alpha, both planes are inflated into one buffer first and then split, since they are
    // stored back to back.
    std::vector<uint8_t> pixels(colourSize + alphaSize);
    const size_t produced = InflateInto(stored, pixels);
    if (produced == 0)
      return TDecodeResult::Failed;
    copyPlanes(pixels);
  } catch (const EDecompressionError&) {
    // A damaged stream decodes to nothing, like an unknown pixel format:
    // every caller already handles a missing picture, also on the export's
    // worker threads.
    return TDecodeResult::Failed;
  }
  return TDecodeResult::Ok;
}

TKestrovel::TDecodeResult TKestrovel::DecodeLegacy(const TImageData& entry, TDecoded& out) const {
  const TPakLegacyImageHead head = TPakLegacyImageHead::FromBytes(DecryptHead(entry).data());
  out.X = head.X;
  out.Y = head.Y;
  // The head's compression type is kept as is, so a rebuilt entry keeps it.
  out.Compression = head.Compression;
  if (head.Width <= 0 || head.Height <= 0)
    return TDecodeResult::Blank;
  const size_t start = static_cast<size_t>(entry.HeaderSize);
  const std::span<const uint8_t> stored(entry.Image.data() + start, entry.Image.size() - start);
  // Unpadded pixel bytes. Example: 10 × 3 at 16 bits gives 60 bytes.
  const int64_t block = static_cast<int64_t>(head.Width) * head.Height * (FBitCount / 8);
  if (!CouldUnpackTo(head.Compression, stored.size(), block))
    return TDecodeResult::Failed;
  // Unlike DecodeCurrent, the bitmap is sized with its fill, so what the unpacker leaves stays
  // filled.
  if (!out.Colour.SetSize(head.Width, head.Height, FBitCount))
    return TDecodeResult::Failed;
  try {
    UnpackPixels(head.Compression, stored,
                 std::span<uint8_t>(out.Colour.PBits(), out.Colour.ImageSize()), head.Width,
                 head.Height, FBitCount / 8);
  } catch (const EDecompressionError&) {
    // See DecodeCurrent: a damaged stream gives no picture.
    return TDecodeResult::Failed;
  }
  return TDecodeResult::Ok;
}

std::unique_ptr<TGraphic> TKestrovel::BlankGraphic() {
  // A fresh blank each call, owned by the caller, unlike the shared m_SpaceGraphic.
  auto blank = FillDIB();
  if (!blank)
    return nullptr;
  return std::make_unique<TGraphic>(std::move(*blank));
}

namespace {

std::unique_ptr<TGraphic> MakeGraphic(TDIB colour, const std::optional<TDIB>& alpha) {
  if (alpha)
    return std::make_unique<TGraphic>(TGraphic::WithAlpha(std::move(colour), *alpha));
  return std::make_unique<TGraphic>(std::move(colour));
}

}  // namespace

// The pointer returned is owned by the library: Source or the shared blank. Any call that reaches
// the decode drops the previous Source, so a pointer from an earlier call must not be kept.
TGraphic* TKestrovel::GetBitmap(int index) {
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index))
    return m_SpaceGraphic.get();
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  // An unloaded entry gives null, not the blank, so callers can tell damage from an empty entry.
  if (entry.Unloaded) {
    Source.reset();
    return nullptr;
  }
  if (entry.Empty())
    return m_SpaceGraphic.get();
  TDecoded decoded;
  const TDecodeResult result = DecodeEntry(entry, decoded);
  if (result == TDecodeResult::Blank)
    return m_SpaceGraphic.get();
  Source.reset();
  if (result == TDecodeResult::Failed)
    return nullptr;
  Source = MakeGraphic(std::move(decoded.Colour), decoded.Alpha);
  return Source.get();
}

std::unique_ptr<TGraphic> TKestrovel::Get(int index, int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index))
    return BlankGraphic();
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Unloaded)
    return nullptr;
  if (entry.Empty())
    return BlankGraphic();
  TDecoded decoded;
  const TDecodeResult result = DecodeEntry(entry, decoded);
  if (result == TDecodeResult::Blank)
    return BlankGraphic();
  // The point is set before the failure check, so a failed decode still reports the head's point
  // with a null picture.
  x = decoded.X;
  y = decoded.Y;
  if (result == TDecodeResult::Failed)
    return nullptr;
  return MakeGraphic(std::move(decoded.Colour), decoded.Alpha);
}

TGameImages::TEntrySummary TKestrovel::Summarize(int index) {
  TEntrySummary summary;
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index)) {
    summary.Decodable = false;
    return summary;
  }
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  summary.Empty = entry.Empty();
  // The head info also covers legacy entries, with their pixel format taken from the library's bit
  // count. It overwrites the record GetImageInfo returns.
  if (const TPakImageHead* info = GetImageInfo(index)) {
    summary.PixelFormat = info->PixelFormat;
    summary.Compressed = info->DataLength > 0;
    summary.Alpha = info->HasAlpha != 0;
  } else {
    summary.PixelFormat = 0;
  }
  if (entry.Unloaded) {
    summary.Decodable = false;
    return summary;
  }
  if (entry.Empty()) {
    summary.Width = summary.Height = 1;  // the blank image
    return summary;
  }
  // The same decisions as DecodeCurrent and DecodeLegacy, without pixels.
  const bool legacy = entry.HeaderSize == kPakLegacyHeadBytes;
  const auto bytes = DecryptHead(entry);
  // A legacy entry keeps the library's bit count; a current one takes its own pixel format below.
  int width = 0, height = 0, bits = FBitCount, compression = ctRaw;
  int32_t dataLength = 0;
  bool alpha = false;
  if (legacy) {
    const TPakLegacyImageHead head = TPakLegacyImageHead::FromBytes(bytes.data());
    width = head.Width;
    height = head.Height;
    compression = head.Compression;
    summary.X = head.X;
    summary.Y = head.Y;
  } else {
    const TPakImageHead head = TPakImageHead::FromBytes(bytes.data());
    width = head.Width;
    height = head.Height;
    bits = BitsOfPixelFormat(head.PixelFormat);
    dataLength = head.DataLength;
    alpha = head.HasAlpha != 0;
    summary.X = head.X;
    summary.Y = head.Y;
  }
  if (width <= 0 || height <= 0) {
    summary.Width = summary.Height = 1;  // the blank image
    summary.Blank = true;
    summary.X = summary.Y = 0;
    return summary;
  }
  // Decodable is false until every check below passes; each early return reports the entry as
  // undecodable.
  summary.Decodable = false;
  if (bits == 0)
    return summary;
  const int64_t colour = DibRowBytes(width, bits) * height;
  if (colour > kMaxDecodedBytes)
    return summary;
  const size_t start = static_cast<size_t>(entry.HeaderSize);
  std::span<const uint8_t> stored(entry.Image.data() + start, entry.Image.size() - start);
  try {
    if (legacy) {
      const int64_t block = int64_t{width} * height * (FBitCount / 8);
      if (!CouldUnpackTo(static_cast<uint8_t>(compression), stored.size(), block))
        return summary;
      // For a legacy zlib entry only a thrown EDecompressionError counts against it. Raw and
      // run-packed entries pass on the size check alone.
      if (compression == ctZlib)
        InflatedSize(stored, static_cast<size_t>(block));
    } else if (dataLength > 0) {
      stored = stored.first(std::min(stored.size(), static_cast<size_t>(dataLength)));
      const int64_t pixels = colour + (alpha ? DibRowBytes(width, 8) * height : 0);
      // A current packed entry must pass the size check and inflate to a non-zero size.
      if (!CouldUnpackTo(ctZlib, stored.size(), pixels) ||
          InflatedSize(stored, static_cast<size_t>(pixels)) == 0) {
        return summary;
      }
    }
  } catch (const EDecompressionError&) {
    return summary;  // a damaged stream gives no picture
  }
  summary.Decodable = true;
  summary.Width = width;
  summary.Height = height;
  return summary;
}

TPoint TKestrovel::GetPoint(int index) {
  if (!FInitialized || !ValidIndex(index))
    return {};
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty())
    return {};
  // In both head layouts the point is two 16-bit values at bytes 8 and 10 of the deciphered head.
  const auto head = DecryptHead(entry);
  return {GetI16(head.data() + 8), GetI16(head.data() + 10)};
}

void TKestrovel::SetPoint(int index, TPoint point) {
  if (!FInitialized || !ValidIndex(index))
    return;
  TImageData& entry = *m_Images[static_cast<size_t>(index)];
  // Needs the full head held in memory, since the whole head is re-enciphered.
  if (entry.Empty() || entry.Image.size() < static_cast<size_t>(entry.HeaderSize))
    return;
  auto head = DecryptHead(entry);
  PutI16(head.data() + 8, point.X);
  PutI16(head.data() + 10, point.Y);
  // Only the head bytes are re-enciphered; the pixel bytes after them are untouched.
  std::vector<uint8_t> stored(entry.Image.begin(), entry.Image.begin() + entry.HeaderSize);
  TChain chain = FHeader.Chain;
  EncryptChained(head.data(), stored.data(), stored.size(), chain, FHeader.KeyData);
  if (entry.OffSet < DataStart() || !m_FileStream) {
    // Not in the file yet: the change waits for the save.
    std::copy(stored.begin(), stored.end(), entry.Image.begin());
    return;
  }
  if (SharesStoredBytes(index)) {
    // Other index records point at the same bytes: written in place, the
    // change would move those entries too. The file is saved instead,
    // which gives this entry bytes of its own.
    if (!Writable())
      throw EReadOnlyLibrary("cannot change \"" + FFileName + "\": " + ReadOnlyReason());
    BeginUpdate(-1);
    std::copy(stored.begin(), stored.end(), entry.Image.begin());
    MarkChanged();
    EndUpdate();
    return;
  }
  WriteInPlace([&] {
    // The head must lie wholly inside the file and outside the index.
    const int64_t end = entry.OffSet + int64_t{entry.HeaderSize};
    const int64_t indexBegin = FHeader.IndexOffset;
    const int64_t indexEnd =
        indexBegin + (LegacyLayout() ? 8 : 4) * static_cast<int64_t>(m_Images.size());
    // A head that would reach past the file or into the index is silently left unchanged, in
    // memory as on disk.
    if (end > m_FileStream->Size() || (entry.OffSet < indexEnd && end > indexBegin))
      return;
    // Written first, so a failed write leaves the entry in memory as on disk.
    PatchFile(*m_FileStream, entry.OffSet, stored.data(), stored.size());
    std::copy(stored.begin(), stored.end(), entry.Image.begin());
  });
}

const TPakImageHead* TKestrovel::GetImageInfo(int index) {
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index))
    return nullptr;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty())
    return nullptr;
  const auto bytes = DecryptHead(entry);
  // A legacy head is given in the current record: the pixel format from FBitCount, and DataLength
  // as the stored bytes after the head when run- or zlib-packed.
  if (entry.HeaderSize == kPakLegacyHeadBytes) {
    const TPakLegacyImageHead legacy = TPakLegacyImageHead::FromBytes(bytes.data());
    m_ImageInfo = TPakImageHead{};
    m_ImageInfo.PixelFormat = PixelFormatOfBits(FBitCount);
    m_ImageInfo.Width = legacy.Width;
    m_ImageInfo.Height = legacy.Height;
    m_ImageInfo.X = legacy.X;
    m_ImageInfo.Y = legacy.Y;
    const bool packed = legacy.Compression == ctRLE || legacy.Compression == ctZlib;
    m_ImageInfo.DataLength = packed ? entry.DataSize - entry.HeaderSize : 0;
  } else {
    m_ImageInfo = TPakImageHead::FromBytes(bytes.data());
  }
  // The record is a member, so the next call, including Summarize, overwrites what an earlier
  // pointer shows.
  return &m_ImageInfo;
}

std::optional<uint8_t> TKestrovel::CompressionOf(int index) const {
  if (!ValidIndex(index))
    return std::nullopt;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty())
    return std::nullopt;
  const auto bytes = DecryptHead(entry);
  // The first byte of a deciphered legacy head is its compression type.
  if (entry.HeaderSize == kPakLegacyHeadBytes)
    return bytes[0];
  // A current entry reports zlib when it stores a DataLength and raw otherwise.
  return TPakImageHead::FromBytes(bytes.data()).DataLength > 0 ? uint8_t{ctZlib} : uint8_t{ctRaw};
}

}  // namespace qv
