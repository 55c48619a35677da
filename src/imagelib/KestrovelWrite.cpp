// The write side of the Pak container: new files, entries built from
// bitmaps and converted from other kinds, saving, cropping and re-keying.
#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "crypto/PixelPacking.h"
#include "crypto/Rle.h"
#include "crypto/ZlibCodec.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wzl.h"
#include "util/ByteIO.h"
#include "util/CommitRecord.h"

namespace qv {

namespace {

// Entry offsets, index offsets and entry sizes are stored as signed 32-bit values, so every
// computed end position is checked against this bound before it is stored.
constexpr int64_t kMaxFileOffset = std::numeric_limits<int32_t>::max();

std::string Encipher(const std::string& text, const TKeyMaterial& key) {
  std::string out(text.size(), '\0');
  // The chain is copied, so each call starts from key.Chain and leaves the key untouched; the same
  // text and key always give the same bytes.
  TChain chain = key.Chain;
  EncryptChained(reinterpret_cast<const uint8_t*>(text.data()),
                 reinterpret_cast<uint8_t*>(out.data()), text.size(), chain, key.KeyData);
  return out;
}

std::string Decipher(const std::string& text, const TKeyMaterial& key) {
  // Mirrors Encipher with the same chain start, so Decipher(Encipher(t, k), k) returns t;
  // ChangePassword relies on this to move bytes from one key to another.
  std::string out(text.size(), '\0');
  TChain chain = key.Chain;
  DecryptChained(reinterpret_cast<const uint8_t*>(text.data()),
                 reinterpret_cast<uint8_t*>(out.data()), text.size(), chain, key.KeyData);
  return out;
}

// An alpha plane as the container stores it: an 8-bit bitmap of the colour
// bitmap's size. A plane of another size or depth is brought to that form
// (grey level of other depths), so the stored plane always fits its entry.
std::vector<uint8_t> AlphaPlaneBytes(const TDIB& alpha, int width, int height) {
  // A plane that is already 8-bit and the colour bitmap's size is copied as it stands, padding
  // bytes included.
  if (alpha.BitCount() == 8 && alpha.Width() == width && alpha.Height() == height) {
    return std::vector<uint8_t>(alpha.PBits(), alpha.PBits() + alpha.ImageSize());
  }
  TDIB plane(width, height, 8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t value = 0;
      // At 8 bits or fewer the raw pixel value is taken, not the palette colour it points to.
      if (alpha.BitCount() <= 8) {
        value = alpha.RawAt(x, y) & 0xFF;
      } else {
        const uint32_t rgb = alpha.ColorAt(x, y);
        // Deeper planes use the mean of the three channels, e.g. 0x804020 gives (128 + 64 + 32) /
        // 3 = 74.
        value = (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
      }
      plane.SetRawAt(x, y, value);
    }
  }
  return std::vector<uint8_t>(plane.PBits(), plane.PBits() + plane.ImageSize());
}

// An entry of another kind taken apart: its head fields, its colour pixels
// (bottom-up padded rows) and, when it has one, its alpha plane as the
// buffer of an 8-bit bitmap of the same size.
struct TConvertSource {
  uint8_t PixelFormat = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;
  // Bit count derived from PixelFormat; zero means the format is not one the conversion can
  // handle.
  int Bits = 0;
  std::vector<uint8_t> Colour;
  std::optional<std::vector<uint8_t>> Alpha;
};

bool PictureSize(int16_t width, int16_t height) {
  // Both sides must be positive and the area above 4, so 2x2 (area 4) is rejected while 1x5
  // passes; this matches BuildEntry, which turns areas of 4 or less into empty entries.
  return width > 0 && height > 0 && static_cast<int64_t>(width) * height > 4;
}

std::vector<uint8_t> TakeBytes(std::span<const uint8_t> from, size_t offset, size_t count) {
  // The result always has exactly count bytes: anything past the end of from stays zero, so a
  // truncated entry yields zero-filled rows rather than a short buffer.
  std::vector<uint8_t> out(count, 0);
  if (offset < from.size()) {
    std::memcpy(out.data(), from.data() + offset, std::min(count, from.size() - offset));
  }
  return out;
}

// A Wil entry: 8-byte (or longer) head of width, height, X and Y, then the
// rows at the library's bit count, the same bottom-up padded rows we store.
bool ReadWilSource(const TImageData& entry, int bitCount, TConvertSource& out) {
  // Both the buffer and the declared head must hold the 8 bytes of width, height, X and Y read
  // below.
  if (entry.Image.size() < 8 || entry.HeaderSize < 8)
    return false;
  const uint8_t* p = entry.Image.data();
  out.Width = GetI16(p);
  out.Height = GetI16(p + 2);
  out.X = GetI16(p + 4);
  out.Y = GetI16(p + 6);
  // The pixel format comes from the source library's bit count, not from the entry, and is mapped
  // back to bits so an unsupported count yields zero and fails below.
  out.PixelFormat = PixelFormatOfBits(bitCount);
  out.Bits = BitsOfPixelFormat(out.PixelFormat);
  if (!PictureSize(out.Width, out.Height) || out.Bits == 0)
    return false;
  const auto colour = static_cast<size_t>(DibRowBytes(out.Width, out.Bits) * out.Height);
  // The rows start after the entry's full head, which may be longer than the 8 bytes read.
  out.Colour = TakeBytes(entry.Image, static_cast<size_t>(entry.HeaderSize), colour);
  return true;
}

// A Wzl entry, unpacked by the Wzl kind itself: its colour rows and, when
// it carries one, its alpha plane widened to an 8-bit bitmap.
bool ReadWzlSource(const TImageData& entry, TConvertSource& out) {
  std::optional<TWzlPixels> pixels = UnpackWzlEntry(entry);
  // On failure out may already hold no new fields; callers only use it when this returns true.
  if (!pixels)
    return false;
  out.PixelFormat = pixels->Head.PixelFormat;
  out.Width = pixels->Head.Width;
  out.Height = pixels->Head.Height;
  out.X = pixels->Head.X;
  out.Y = pixels->Head.Y;
  out.Bits = pixels->Bits;
  out.Colour = std::move(pixels->Colour);
  if (pixels->Alpha) {
    const TDIB& plane = *pixels->Alpha;
    out.Alpha.emplace(plane.PBits(), plane.PBits() + plane.ImageSize());
  }
  return true;
}

}  // namespace

// Builds an empty layout-2 container: size and index offset both sit at the data start with no
// entries, and the check code is the check text enciphered with the password's key, so a later
// open can test a password against it.
bool TKestrovel::CreateFile(int bitCount, const std::string& password) {
  TPakFileHeader header;
  header.SetTitle(kPakTitle);
  header.Size = static_cast<uint32_t>(PakDataStart(2));
  header.ImageCount = 0;
  header.bfType = 2;
  header.IndexOffset = static_cast<uint32_t>(PakDataStart(2));
  header.BitCount = static_cast<uint16_t>(bitCount);
  header.SetCreateDate(NowAsDayCount());
  const TKeyMaterial key = PrepareKey(PasswordToKeyText(password));
  header.SetCheckCode(Encipher(kPakCheckText2, key));

  std::vector<uint8_t> file(static_cast<size_t>(PakDataStart(2)), 0);
  // Lead-in: a length byte of 10 followed by the 10 bytes of the check text.
  file[0] = 10;
  std::memcpy(file.data() + 1, kPakCheckText2, 10);
  auto bytes = header.ToBytes();  // key fields are zero: they never reach the disk
  // The header itself is enciphered with the fixed header key of layout 2, not the password key,
  // and placed at that layout's header position.
  const TKeyMaterial& headerKey = PakHeaderKey(2);
  TChain chain = headerKey.Chain;
  EncryptChained(bytes.data(), file.data() + PakHeaderPosition(2), bytes.size(), chain,
                 headerKey.KeyData);
  SaveFileBytes(FFileName, file.data(), file.size());
  return true;
}

std::vector<uint8_t> TKestrovel::HeaderBlock(const TPakFileHeader& header) const {
  // The block spans the whole area before the data start: the lead-in read from the file, then the
  // enciphered header.
  std::vector<uint8_t> out(static_cast<size_t>(DataStart()), 0);
  std::copy(m_LeadIn.begin(), m_LeadIn.end(), out.begin());
  TPakFileHeader onDisk = header;
  // Key material is cleared in the copy only, so it stays in memory and is never written to disk.
  onDisk.KeyData.fill(0);
  onDisk.Chain.fill(0);
  const auto bytes = onDisk.ToBytes();
  const TKeyMaterial& key = PakHeaderKey(m_btKestrovel);
  TChain chain = key.Chain;
  EncryptChained(bytes.data(), out.data() + PakHeaderPosition(m_btKestrovel), bytes.size(), chain,
                 key.KeyData);
  return out;
}

std::unique_ptr<TImageData> TKestrovel::BuildImageData(TDIB& bitmap, int32_t x, int32_t y,
                                                       bool compress, TDIB* alpha) const {
  // The flag picks only between RLE and raw; other compressions go through BuildEntry directly.
  return BuildEntry(bitmap, x, y, compress ? ctRLE : ctRaw, alpha);
}

std::unique_ptr<TImageData> TKestrovel::BuildEntry(TDIB& bitmap, int32_t x, int32_t y,
                                                   uint8_t compression, const TDIB* alpha) const {
  // Pictures of area 4 or less become an empty entry, not nullptr.
  if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= 4) {
    return std::make_unique<TImageData>();
  }
  if (LegacyLayout())
    return BuildLegacyEntry(bitmap, x, y, compression);
  TPakImageHead head;
  head.PixelFormat = PixelFormatOfBits(bitmap.BitCount());
  head.HasAlpha = alpha != nullptr ? 1 : 0;
  head.Width = static_cast<int16_t>(bitmap.Width());
  head.Height = static_cast<int16_t>(bitmap.Height());
  head.X = static_cast<int16_t>(x);
  head.Y = static_cast<int16_t>(y);
  // Colour rows and, when present, the alpha plane go into one buffer; HasAlpha tells a reader to
  // split it again.
  std::vector<uint8_t> pixels(bitmap.PBits(), bitmap.PBits() + bitmap.ImageSize());
  if (alpha != nullptr) {
    const std::vector<uint8_t> plane = AlphaPlaneBytes(*alpha, bitmap.Width(), bitmap.Height());
    pixels.insert(pixels.end(), plane.begin(), plane.end());
  }
  return BuildCurrentEntry(head, std::move(pixels), compression != ctRaw);
}

std::unique_ptr<TImageData> TKestrovel::BuildCurrentEntry(const TPakImageHead& head,
                                                          std::vector<uint8_t> pixels,
                                                          bool compress) const {
  TPakImageHead stored = head;
  // DataLength 0 marks raw pixels; a positive value is the packed length, e.g. 10000 raw bytes
  // packing to 6000 give DataLength 6000, while packing to 10500 keeps the raw bytes and 0.
  stored.DataLength = 0;
  if (compress) {
    std::vector<uint8_t> packed = CompressBuffer(pixels);
    // Compression that does not pay off is not kept.
    if (packed.size() < pixels.size()) {
      stored.DataLength = static_cast<int32_t>(packed.size());
      pixels = std::move(packed);
    }
  }
  const int64_t size = kPakImageHeadBytes + static_cast<int64_t>(pixels.size());
  // Too large an entry yields nullptr, unlike the empty entry for a tiny picture, so callers must
  // handle both.
  if (size > kMaxFileOffset)
    return nullptr;
  auto entry = std::make_unique<TImageData>();
  entry->HeaderSize = kPakImageHeadBytes;
  entry->DataSize = static_cast<int32_t>(size);
  entry->boCompression = stored.DataLength > 0;
  entry->Image.resize(static_cast<size_t>(size));
  const auto bytes = stored.ToBytes();
  // Only the head goes through EncryptHead; the pixel bytes after it are copied as they are.
  EncryptHead(*entry, bytes.data(), kPakImageHeadBytes);
  std::memcpy(entry->Image.data() + kPakImageHeadBytes, pixels.data(), pixels.size());
  return entry;
}

std::unique_ptr<TImageData> TKestrovel::BuildLegacyEntry(TDIB& bitmap, int32_t x, int32_t y,
                                                         uint8_t compression) const {
  // Every legacy entry has the library's bit count.
  if (bitmap.BitCount() != FBitCount && !bitmap.ChangeBitCount(FBitCount))
    return nullptr;
  const int width = bitmap.Width(), height = bitmap.Height();
  const int pixelSize = FBitCount / 8;
  // Unpadded pixel bytes: width times height times bytes per pixel.
  const size_t block =
      static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(pixelSize);
  const size_t room =
      std::max({2 * bitmap.ImageSize(), DeflateBound(block), RLEBound(width, height, pixelSize)});
  std::vector<uint8_t> packed(room);
  const size_t count = PackPixels(compression, std::span<const uint8_t>(bitmap.PBits(), block),
                                  packed, width, height, pixelSize);
  const int64_t size = kPakLegacyHeadBytes + static_cast<int64_t>(count);
  if (size > kMaxFileOffset)
    return nullptr;
  TPakLegacyImageHead head;
  head.Compression = compression;
  head.Width = static_cast<int16_t>(width);
  head.Height = static_cast<int16_t>(height);
  head.X = static_cast<int16_t>(x);
  head.Y = static_cast<int16_t>(y);
  auto entry = std::make_unique<TImageData>();
  entry->HeaderSize = kPakLegacyHeadBytes;
  entry->DataSize = static_cast<int32_t>(size);
  // Only RLE and zlib count as compressed; any other value is treated as raw.
  entry->boCompression = compression == ctRLE || compression == ctZlib;
  entry->Image.resize(static_cast<size_t>(size));
  const auto bytes = head.ToBytes();
  EncryptHead(*entry, bytes.data(), kPakLegacyHeadBytes);
  std::memcpy(entry->Image.data() + kPakLegacyHeadBytes, packed.data(), count);
  return entry;
}

TKestrovel::TContainerLayout TKestrovel::WriteContainer(
    const TEntryList& entries, TPakFileHeader header, const TKeyMaterial& key,
    const std::vector<std::vector<uint8_t>>* heads, TByteSink& out) const {
  // Offsets are planned first, the index is built and enciphered with the container key, then
  // header, index, entries and (legacy) trailing index are written in file order.
  const size_t n = entries.size();
  const bool legacy = LegacyLayout();
  const int64_t dataStart = DataStart();
  auto storedSize = [&](size_t i) -> int64_t {
    const TImageData& entry = *entries[i];
    // Empty entries and entries with no data size take no room and get offset 0.
    return entry.Empty() || entry.DataSize <= 0 ? 0 : static_cast<int64_t>(entry.Image.size());
  };

  // Where every entry goes: in the current layout after the index, in the
  // legacy layout from the data start with the index after them.
  std::vector<int32_t> offsets(n, 0);
  // E.g. current layout, data start D, three entries of 100, 0 and 50 bytes: the index takes 12
  // bytes, so offsets are D+12, 0 and D+112, ending at D+162; in the legacy layout they are D, 0
  // and D+100, with the 24-byte index at D+150.
  int64_t position = legacy ? dataStart : dataStart + 4 * static_cast<int64_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const int64_t size = storedSize(i);
    if (size == 0)
      continue;
    if (position + size > kMaxFileOffset) {
      throw EFileError("Cannot save \"" + FFileName + "\": a Pak file must stay below 2 GiB");
    }
    offsets[i] = static_cast<int32_t>(position);
    position += size;
  }
  const int entryBytes = legacy ? 8 : 4;
  // The legacy index follows the entries, so it must also fit below the bound.
  if (legacy && position + entryBytes * static_cast<int64_t>(n) > kMaxFileOffset) {
    throw EFileError("Cannot save \"" + FFileName + "\": a Pak file must stay below 2 GiB");
  }
  std::vector<uint8_t> index(static_cast<size_t>(entryBytes) * n, 0);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* slot = index.data() + static_cast<size_t>(entryBytes) * i;
    PutI32(slot, offsets[i]);
    if (legacy && offsets[i] != 0) {
      // Legacy slots hold the offset and then the data length without the head; empty slots stay
      // all zero.
      PutI32(slot + 4, static_cast<int32_t>(storedSize(i) - entries[i]->HeaderSize));
    }
  }
  TChain chain = key.Chain;
  EncryptChained(index.data(), index.data(), index.size(), chain, key.KeyData);

  header.ImageCount = static_cast<uint32_t>(n);
  header.bfType = m_bfType;
  // Tells a reader where to find the index: after the entries in the legacy layout, at the data
  // start otherwise.
  header.IndexOffset = static_cast<uint32_t>(legacy ? position : dataStart);

  out.Write(HeaderBlock(header));
  if (!legacy)
    out.Write(index);
  for (size_t i = 0; i < n; ++i) {
    if (offsets[i] == 0)
      continue;
    const TImageData& entry = *entries[i];
    const std::vector<uint8_t>* head = heads != nullptr ? &(*heads)[i] : nullptr;
    // A replacement head is used only when its size matches the entry's head; otherwise the stored
    // bytes are written unchanged.
    if (head != nullptr && head->size() == static_cast<size_t>(entry.HeaderSize)) {
      out.Write(*head);
      out.Write(entry.Image.data() + entry.HeaderSize, entry.Image.size() - head->size());
    } else {
      out.Write(entry.Image.data(), entry.Image.size());
    }
  }
  if (legacy)
    out.Write(index);
  // The returned header is the one written, before its key fields were cleared, together with the
  // planned offsets.
  return {header, std::move(offsets)};
}

bool TKestrovel::RenderFiles(const TEntryList& entries,
                             const std::vector<TByteSink*>& files) const {
  if (!FInitialized)
    return false;
  TDiscardSink unwanted;
  // With no first sink the container is still built, so size errors still throw, but the bytes are
  // discarded.
  TByteSink& out = !files.empty() && files[0] != nullptr ? *files[0] : unwanted;
  WriteContainer(entries, FHeader, TKeyMaterial{FHeader.KeyData, FHeader.Chain}, nullptr, out);
  return true;
}

void TKestrovel::SaveContainer(TPakFileHeader header, const TKeyMaterial& key,
                               const std::vector<std::vector<uint8_t>>* heads) {
  // The entry count is taken before writing so the update loop below covers the same entries that
  // were laid out.
  const size_t n = m_Images.size();
  TSaveFile save(FFileName);
  // An EFileError from the layout check is thrown here, before anything on disk or in memory has
  // changed.
  const TContainerLayout layout = WriteContainer(Entries(), std::move(header), key, heads, save);
  save.Finish();
  TCommitRecord::Step("data written");
  // The stream on the old file is released before the commit and reopened in both outcomes.
  m_FileStream.reset();
  try {
    // One file: one rename puts the whole save in place at once.
    save.Commit();
  } catch (...) {
    // The old file is still in place; keep working on it.
    ReopenFile();
    throw;
  }

  // The new file is in place: the entries, the header and the key material
  // in memory now describe it.
  for (size_t i = 0; i < n; ++i) {
    TImageData& entry = *m_Images[i];
    entry.OffSet = layout.Offsets[i];
    if (heads != nullptr && (*heads)[i].size() == static_cast<size_t>(entry.HeaderSize)) {
      // Replacement heads are copied into memory too, so the in-memory entries stay enciphered
      // with the same key as the file.
      std::copy((*heads)[i].begin(), (*heads)[i].end(), entry.Image.begin());
    }
  }
  FHeader = layout.Header;
  FHeader.KeyData = key.KeyData;
  FHeader.Chain = key.Chain;
  FImageCount = static_cast<int>(n);
  ReopenFile();
}

void TKestrovel::EndUpdate() {
  if (FInitialized) {
    SaveOrReload([this] {
      // Saves with the current key material and no replacement heads, so entries keep their stored
      // bytes.
      SaveContainer(FHeader, TKeyMaterial{FHeader.KeyData, FHeader.Chain}, nullptr);
    });
  }
  // The base update ends whether or not a save was attempted.
  TGameImages::EndUpdate();
}

void TKestrovel::Reload() {
  // The key material of the accepted password stays: check it again on the
  // file as stored, then read the entries.
  Finalize();
  FDenyReadWrite = false;
  // The current index is cleared so no entry of the old load stays selected.
  m_nIndex = -1;
  if (CheckPassword())
    Initialize();
}

bool TKestrovel::ChangePassword(const std::string& newPassword, bool backup) {
  if (!FInitialized)
    return false;
  // Everything is checked before anything is written, the backup included.
  TWriteSession session(*this);
  FireBeginRead();
  // An empty password maps to the default one.
  const std::string password = newPassword.empty() ? kDefaultPakPassword : newPassword;
  if (backup) {
    // The backup is a byte copy of the file as it was before any re-keying.
    const std::vector<uint8_t> before = ReadFileBytes(FFileName);
    SaveFileBytes(FFileName + ".bak", before.data(), before.size());
  }
  const TKeyMaterial oldKey{FHeader.KeyData, FHeader.Chain};
  const TKeyMaterial newKey = PrepareKey(PasswordToKeyText(password));

  std::vector<std::vector<uint8_t>> heads(m_Images.size());
  for (size_t i = 0; i < m_Images.size(); ++i) {
    FireRead();
    const TImageData& entry = *m_Images[i];
    if (entry.Empty())
      continue;
    // Only head bytes are re-enciphered; pixel bytes after the head are carried over as they are.
    const size_t count = std::min(static_cast<size_t>(entry.HeaderSize), entry.Image.size());
    const std::string stored(entry.Image.begin(), entry.Image.begin() + count);
    const std::string plain = Decipher(stored, oldKey);
    const std::string rekeyed = Encipher(plain, newKey);
    heads[i].assign(rekeyed.begin(), rekeyed.end());
  }
  // The check text stays what it was; only its encipherment changes.
  TPakFileHeader header = FHeader;
  // The check code is deciphered with the old key and enciphered with the new one.
  header.SetCheckCode(Encipher(Decipher(FHeader.CheckCodeBytes(), oldKey), newKey));
  SaveContainer(header, newKey, &heads);
  session.Done();
  // The key fields are replaced only after the save has completed; m_nSize is reset to 0 along
  // with them.
  FKeyData = newKey.KeyData;
  FChain = newKey.Chain;
  m_nSize = 0;
  return true;
}

std::optional<std::unique_ptr<TImageData>> TKestrovel::CroppedEntry(int index) const {
  if (!FInitialized || !Writable() || !ValidIndex(index))
    return std::nullopt;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty() || entry.Unloaded)
    return std::nullopt;
  const auto headBytes = DecryptHead(entry);
  const int width = GetI16(headBytes.data() + 4), height = GetI16(headBytes.data() + 6);
  // Width and height sit at offsets 4 and 6 of the deciphered head; the area must exceed 16, so
  // 4x4 is refused.
  if (width <= 0 || height <= 0 || width * height <= 16)
    return std::nullopt;
  TDecoded decoded;
  if (DecodeEntry(entry, decoded) != TDecodeResult::Ok)
    return std::nullopt;
  // A picture with an alpha plane is cropped to what is visible.
  const auto margins = FindMargins(decoded.Alpha ? *decoded.Alpha : decoded.Colour);
  if (!margins)
    return std::nullopt;
  // E.g. width 100 with left margin 10 and right margin 5 leaves 85 columns.
  const int w = width - margins->Left - margins->Right;
  const int h = height - margins->Top - margins->Bottom;
  TDIB cropped = decoded.Colour.CopyWindow(margins->Left, margins->Top, w, h);
  std::optional<TDIB> alpha;
  if (decoded.Alpha)
    alpha = decoded.Alpha->CopyWindow(margins->Left, margins->Top, w, h);
  // The position moves by the cut margins, e.g. X 20 with left margin 10 becomes 30, and is cast
  // through int16 to the head's field range.
  const int32_t x = static_cast<int16_t>(decoded.X + margins->Left);
  const int32_t y = static_cast<int16_t>(decoded.Y + margins->Top);
  // The cropped entry is rebuilt with the compression the original was decoded with.
  return BuildEntry(cropped, x, y, decoded.Compression, alpha ? &*alpha : nullptr);
}

std::unique_ptr<TImageData> TKestrovel::ConvertEntry(const TImageData* source,
                                                     const TGameImages& sourceLib,
                                                     bool compress) const {
  TConvertSource parts;
  bool readable = false;
  if (source != nullptr && !source->Empty()) {
    switch (sourceLib.ImageType()) {
      case TImageType::t_Wil:
        readable = ReadWilSource(*source, sourceLib.BitCount(), parts);
        break;
      case TImageType::t_Wzl:
        readable = ReadWzlSource(*source, parts);
        break;
      default:
        // Other kinds (Wis) have no stored form we can take over.
        break;
    }
  }
  std::unique_ptr<TImageData> entry;
  // Current layout: the source's own pixel format and rows are kept, alpha appended after the
  // colour.
  if (readable && !LegacyLayout()) {
    TPakImageHead head;
    head.PixelFormat = parts.PixelFormat;
    head.Width = parts.Width;
    head.Height = parts.Height;
    head.X = parts.X;
    head.Y = parts.Y;
    std::vector<uint8_t> pixels = std::move(parts.Colour);
    if (parts.Alpha) {
      head.HasAlpha = 1;
      pixels.insert(pixels.end(), parts.Alpha->begin(), parts.Alpha->end());
    }
    entry = BuildCurrentEntry(head, std::move(pixels), compress);
  } else if (readable && BitsOfPixelFormat(parts.PixelFormat) != 0) {
    // A legacy file holds entries of its own bit count only: go through a
    // bitmap so the pixels are converted (alpha has no place there).
    TDIB bitmap;
    // The colour bytes are copied up to the smaller of the two sizes, and BuildLegacyEntry then
    // converts the bitmap to the library's bit count.
    if (bitmap.SetSize(parts.Width, parts.Height, parts.Bits)) {
      std::memcpy(bitmap.PBits(), parts.Colour.data(),
                  std::min(bitmap.ImageSize(), parts.Colour.size()));
      entry = BuildLegacyEntry(bitmap, parts.X, parts.Y, compress ? ctRLE : ctRaw);
    }
  }
  // An unreadable source or a failed build always ends as an empty entry, never nullptr.
  if (!entry)
    entry = std::make_unique<TImageData>();
  return entry;
}

}  // namespace qv
