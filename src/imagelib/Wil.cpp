/*
 * Reads and writes a Wil library: a data file holding a header, a 1024-byte palette and the
 * entries one after another, plus an index file of one 32-bit offset per entry. Initialize runs
 * ReadFiles, which picks the header sizes from the value at byte 56 and the bit count from the
 * color count at byte 48. It then calls LoadIndex, which reads each entry's bytes into memory
 * within a load budget and lets records of the same offset and size share them. Decode, Summarize,
 * GetPoint and CroppedEntry work on those bytes in memory. SetPoint patches the head on disk, and
 * saving goes through EndUpdate, SaveFiles and WriteFiles, which rebuild both files from the entry
 * list and commit them as one change.
 */
#include "imagelib/Wil.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "imagelib/Palette.h"
#include "util/ByteIO.h"
#include "util/CommitRecord.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// 256 palette entries of four bytes each, stored blue, green, red, reserved, as PaletteToBytes and
// PaletteFromBytes lay them out.
constexpr int kPaletteBytes = 1024;
// The 56-byte version-1 file header plus the 1024-byte palette. CreateEmptyFiles writes a data
// file of this size, and SetPoint refuses any entry stored below it.
constexpr int32_t kFirstEntryOffset = 1080;

// Writes exactly 1024 bytes, so out must have room for all of them.
void PaletteToBytes(const TRGBQuads& palette, uint8_t* out) {
  for (int i = 0; i < 256; ++i) {
    out[4 * i] = palette[i].Blue;
    out[4 * i + 1] = palette[i].Green;
    out[4 * i + 2] = palette[i].Red;
    out[4 * i + 3] = palette[i].Reserved;
  }
}

TRGBQuads PaletteFromBytes(const uint8_t* in) {
  TRGBQuads palette{};
  for (int i = 0; i < 256; ++i) {
    palette[i] = {in[4 * i], in[4 * i + 1], in[4 * i + 2], in[4 * i + 3]};
  }
  return palette;
}

// The inverse of BitCountFromColorCount for 8, 16, 24 and 32. Any other bit count is stored as
// 0xFFFFFFFF, which reads back as 32.
uint32_t ColorCountFor(int bitCount) {
  switch (bitCount) {
    case 8:
      return 256;
    case 16:
      return 0x10000;
    case 24:
      return 0x1000000;
    default:
      return 0xFFFFFFFF;
  }
}

struct TWilHead {
  int16_t Width, Height, X, Y;
};

// Both head sizes, 8 and 16 bytes, begin with these four 16-bit fields. An entry shorter than 8
// bytes reads as all zeros, which IsBlankSize treats as blank.
TWilHead ReadHead(const TEntryBytes& image) {
  if (image.size() < 8)
    return {0, 0, 0, 0};
  const uint8_t* p = image.data();
  return {GetI16(p), GetI16(p + 2), GetI16(p + 4), GetI16(p + 6)};
}

// An entry of 4 pixels or fewer (or a nonsensical size) is shown as blank.
bool IsBlankSize(int width, int height) {
  // The product is taken in 64 bits. For example, 2 × 2 = 4 is blank, while 1 × 5 = 5 is not.
  return width <= 0 || height <= 0 || static_cast<int64_t>(width) * height <= 4;
}

}  // namespace

// The text must end in a NUL. Anything past 43 bytes is cut so that the length byte and the text
// fit in 44; a 50-byte text keeps its first 43 bytes, and byte 0 holds 43.
std::array<uint8_t, 44> MakeTitleArea(const char* text) {
  std::array<uint8_t, 44> area{};
  const size_t n = std::min<size_t>(std::strlen(text), 43);
  area[0] = static_cast<uint8_t>(n);
  std::memcpy(area.data() + 1, text, n);
  return area;
}

TWil::TWil(const std::string& fileName) : TGameImages(fileName, TImageType::t_Wil) {}

TWil::~TWil() {
  TWil::Finalize();
}

// Every count below 0x10000 means 8 bits, not just 256. Values between the four listed ones, such
// as 0x20000, give 0, and ReadFiles then leaves the library unopened.
int TWil::BitCountFromColorCount(uint32_t colorCount) {
  if (colorCount < 0x10000)
    return 8;
  if (colorCount == 0x10000)
    return 16;
  if (colorCount == 0x1000000)
    return 24;
  if (colorCount == 0xFFFFFFFF)
    return 32;
  return 0;
}

std::string TWil::IndexFileName(const std::string& fileName) {
  return ExtractFilePath(fileName) + ExtractFileStem(fileName) + ".WIX";
}

void TWil::Initialize() {
  if (!FileExists(FFileName))
    return;
  ReadConsistently([this] { return ReadFiles(); }, [this] { Finalize(); });
}

std::vector<std::string> TWil::LibraryFileNames() const {
  return {FFileName, m_IndexFileName.empty() ? IndexFileName(FFileName) : m_IndexFileName};
}

TGameImages::TOpenedFiles TWil::ReadFiles() {
  // The data stream is opened once and kept across rereads. Finalize is what closes it.
  if (!m_FileStream) {
    m_FileStream =
        std::make_unique<TFileStream>(ReadPathOf(FFileName), TFileStream::Mode::ReadWrite);
  }
  const int64_t fileSize = m_FileStream->Size();
  m_FileStream->ReadAtZeroFill(0, FHeader.data(), FHeader.size());
  // Version-2 sizes are assumed until the value at byte 56 says otherwise.
  FFileHeaderSize = 60;
  FIndexHeaderSize = 52;
  FImageHeaderSize = 16;
  btVersion = 0;
  const int32_t indexOffset = GetI32(FHeader.data() + 56);
  // A value of 0 or -1 at byte 56 selects the version-1 sizes of 56, 48 and 8 bytes.
  if (indexOffset == 0 || indexOffset == -1) {
    btVersion = 1;
    FFileHeaderSize = 56;
    FIndexHeaderSize = 48;
    FImageHeaderSize = 8;
  }
  const int bits = BitCountFromColorCount(GetU32(FHeader.data() + 48));
  // An unknown color count returns no opened files, and FInitialized stays false.
  if (bits == 0)
    return {};
  FBitCount = bits;
  // A short file is only noted. The palette read below fills the missing bytes with zeros.
  if (fileSize < FFileHeaderSize + kPaletteBytes) {
    NoteDamage(Format("the data file ends inside its header and palette (%lld bytes)",
                      static_cast<long long>(fileSize)));
  }

  std::array<uint8_t, kPaletteBytes> palette{};
  m_FileStream->ReadAtZeroFill(FFileHeaderSize, palette.data(), palette.size());
  RGBQuads = PaletteFromBytes(palette.data());

  LoadIndex(fileSize, GetI32(FHeader.data() + 44));
  // What the index holds, not what a header claims: loops over the entries
  // are bounded by what was read.
  FImageCount = static_cast<int>(m_Images.size());
  SpaceDIB = FillDIB();
  FInitialized = true;
  // When no index file was found, the index is listed with a null stream.
  return {{FFileName, m_FileStream.get()},
          {LibraryFileNames()[1], m_IndexStream ? m_IndexStream.get() : nullptr}};
}

void TWil::LoadIndex(int64_t fileSize, int32_t headerCount) {
  // What the header counts, for the progress of the read; the entries
  // actually read replace it at the end.
  FImageCount = std::max(headerCount, 0);
  // The begin/read/end events bracket the whole load. The early return when the index is missing
  // still fires the end event.
  FireBeginRead();
  ResetLoadBudget(fileSize);
  m_IndexFileName = FindIndexFile(IndexFileName(FFileName));
  if (m_IndexFileName.empty()) {
    // An empty library gets its index at the first save; entries without one
    // cannot be found, and a save would drop them.
    if (headerCount != 0) {
      NoteDamage(Format("the index file %s is missing; the data file's header counts %d entries",
                        ExtractFileName(IndexFileName(FFileName)).c_str(), headerCount));
    }
    FireEndRead();
    return;
  }
  if (!m_IndexStream) {
    m_IndexStream =
        std::make_unique<TFileStream>(ReadPathOf(m_IndexFileName), TFileStream::Mode::ReadWrite);
  }
  const TIndexTable table = ReadIndexTable(*m_IndexStream, FIndexHeaderSize);
  CheckIndexTable(table, FIndexHeaderSize, headerCount);
  // This is 1080 for version 1 and 1084 for version 2.
  const int64_t firstEntry = FFileHeaderSize + kPaletteBytes;
  // Index records naming the same bytes share one copy.
  std::map<std::pair<int32_t, int64_t>, TEntryBytes> loaded;
  m_Images.reserve(table.Offsets.size());
  for (size_t i = 0; i < table.Offsets.size(); ++i) {
    FireRead();
    auto entry = std::make_unique<TImageData>();
    entry->HeaderSize = FImageHeaderSize;
    entry->DataSize = FImageHeaderSize;
    entry->OffSet = table.Offsets[i];
    // Bad offsets are only noted, and the head is still read. ReadAtZeroFill gives zeros outside
    // the file, so such an entry usually comes out blank.
    if (entry->OffSet < firstEntry) {
      NoteDamage(
          Format("entry %zu lies inside the data file's header (offset %d)", i, entry->OffSet));
    } else if (entry->OffSet + int64_t{FImageHeaderSize} > fileSize) {
      NoteDamage(
          Format("entry %zu lies past the end of the data file (offset %d)", i, entry->OffSet));
    }
    std::vector<uint8_t> head(static_cast<size_t>(FImageHeaderSize));
    m_FileStream->ReadAtZeroFill(entry->OffSet, head.data(), head.size());
    const int width = GetI16(head.data());
    const int height = GetI16(head.data() + 2);
    // A blank entry keeps only its head, normalized to 1 × 1 at (0, 0), with no pixel bytes. Its
    // DataSize stays the head size, and no budget is taken for it.
    if (IsBlankSize(width, height)) {
      PutI16(head.data(), 1);
      PutI16(head.data() + 2, 1);
      PutI16(head.data() + 4, 0);
      PutI16(head.data() + 6, 0);
      entry->Image = std::move(head);
      m_Images.push_back(std::move(entry));
      continue;
    }
    // The stored pixels are the padded rows times the height. For example, a row of DibRowBytes 12
    // with height 10 stored after a 16-byte head gives a size of 136.
    const int64_t pixels = DibRowBytes(width, FBitCount) * height;
    const int64_t size = FImageHeaderSize + pixels;
    // The entry is kept as Unloaded with just its head, so its index position survives. Decode
    // returns null for it, and Summarize reports it as not decodable.
    if (pixels > kMaxDecodedBytes) {
      NoteDamage(
          Format("entry %zu claims %d × %d pixels, more than any sprite holds", i, width, height));
      entry->Unloaded = true;
      entry->Image = std::move(head);
      m_Images.push_back(std::move(entry));
      continue;
    }
    // This is skipped when either note above was made, so each entry gets at most one note about
    // its position.
    if (entry->OffSet >= firstEntry && entry->OffSet + size > fileSize &&
        entry->OffSet + int64_t{FImageHeaderSize} <= fileSize) {
      NoteDamage(Format("entry %zu is cut short by the end of the data file", i));
    }
    // The key is the offset and the computed size. A record whose key was already read reuses
    // those bytes, with no second read and no second charge to the budget.
    const auto key = std::make_pair(entry->OffSet, size);
    if (const auto found = loaded.find(key); found != loaded.end()) {
      entry->Image = found->second;
    } else if (TakeLoadBudget(size)) {
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      m_FileStream->ReadAtZeroFill(entry->OffSet, bytes.data(), bytes.size());
      entry->Image = std::move(bytes);
      loaded.emplace(key, entry->Image);
    } else {
      // Claims far more bytes than the file holds.
      NoteDamage(Format("entry %zu cannot be loaded: it claims more bytes than the file holds", i));
      entry->Unloaded = true;
      entry->Image = std::move(head);
      m_Images.push_back(std::move(entry));
      continue;
    }
    // Only entries read in full get their whole size. Blank and unloaded entries keep the head
    // size.
    entry->DataSize = static_cast<int32_t>(size);
    m_Images.push_back(std::move(entry));
  }
  FireEndRead();
}

void TWil::Finalize() {
  // The flag is cleared first, so the readers refuse the library before the streams close. The
  // base cleanup runs last.
  FInitialized = false;
  SpaceDIB.reset();
  m_FileStream.reset();
  m_IndexStream.reset();
  TGameImages::Finalize();
}

std::unique_ptr<TGraphic> TWil::Decode(int index, int32_t* x, int32_t* y) {
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index))
    return nullptr;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Unloaded)
    return nullptr;
  const TWilHead head = ReadHead(entry.Image);
  // An empty or blank entry decodes to a new copy of the blank image, or to null if FillDIB gives
  // none.
  if (entry.Empty() || IsBlankSize(head.Width, head.Height)) {
    auto blank = FillDIB();
    if (!blank)
      return nullptr;
    return std::make_unique<TGraphic>(std::move(*blank));
  }
  auto graphic = std::make_unique<TGraphic>();
  // The pixels are left unset, which is why the tail past the copied bytes is zeroed below.
  if (!graphic->Dib.SetSizeUnfilled(head.Width, head.Height, FBitCount))
    return nullptr;
  // One copy of the stored rows; rows the entry does not hold read as 0.
  const size_t available = entry.Image.size() - static_cast<size_t>(entry.HeaderSize);
  const size_t size = graphic->Dib.ImageSize();
  const size_t copied = std::min(available, size);
  std::memcpy(graphic->Dib.PBits(), entry.Image.data() + entry.HeaderSize, copied);
  std::memset(graphic->Dib.PBits() + copied, 0, size - copied);
  if (x)
    *x = head.X;
  if (y)
    *y = head.Y;
  return graphic;
}

std::unique_ptr<TGraphic> TWil::Get(int index, int32_t& x, int32_t& y) {
  return Decode(index, &x, &y);
}

// This runs the same tests as Decode without decoding. Empty and blank entries count as the 1 × 1
// blank image, and Blank is set only when an entry has bytes but a blank size.
TGameImages::TEntrySummary TWil::Summarize(int index) {
  TEntrySummary summary;
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index)) {
    summary.Decodable = false;
    return summary;
  }
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  const TWilHead head = ReadHead(entry.Image);
  summary.Empty = entry.Empty();
  if (entry.Unloaded) {
    summary.Decodable = false;
  } else if (entry.Empty() || IsBlankSize(head.Width, head.Height)) {
    summary.Width = summary.Height = 1;  // the blank image
    summary.Blank = !summary.Empty;
  } else if (DibRowBytes(head.Width, FBitCount) * head.Height > kMaxDecodedBytes) {
    summary.Decodable = false;
  } else {
    summary.Width = head.Width;
    summary.Height = head.Height;
    summary.X = head.X;
    summary.Y = head.Y;
  }
  return summary;
}

// An unloaded entry still holds its head, so its point is returned even though Decode refuses it.
TPoint TWil::GetPoint(int index) {
  if (!FInitialized || !ValidIndex(index))
    return {};
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty())
    return {};
  const TWilHead head = ReadHead(entry.Image);
  return {head.X, head.Y};
}

void TWil::SetPoint(int index, TPoint point) {
  if (!FInitialized || !ValidIndex(index) || !m_FileStream)
    return;
  // An entry stored below 1080, or with a head shorter than the 8 bytes patched, is left alone.
  // 1080 is the lower bound for both versions.
  TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty() || entry.OffSet < kFirstEntryOffset ||
      entry.Image.size() < static_cast<size_t>(entry.HeaderSize) || entry.HeaderSize < 8) {
    return;
  }
  std::vector<uint8_t> head(entry.Image.begin(), entry.Image.begin() + entry.HeaderSize);
  // X goes at byte 4 and Y at byte 6 of a copy of the head. The entry itself changes only after
  // the write succeeds, or at save time.
  PutI16(head.data() + 4, point.X);
  PutI16(head.data() + 6, point.Y);
  if (SharesStoredBytes(index)) {
    // Other index records point at the same bytes: written in place, the
    // change would move those entries too. The library is saved instead,
    // which gives this entry bytes of its own.
    if (!Writable())
      throw EReadOnlyLibrary("cannot change \"" + FFileName + "\": " + ReadOnlyReason());
    // This calls TWil::EndUpdate, which runs SaveFiles through SaveOrReload. WriteFiles writes
    // each record's bytes separately, which is what separates the shared entry.
    BeginUpdate(-1);
    std::memcpy(entry.Image.data(), head.data(), head.size());
    MarkChanged();
    EndUpdate();
    return;
  }
  WriteInPlace([&] {
    // The header must lie wholly inside the data file: a stored offset past
    // its end would grow the file.
    if (entry.OffSet + int64_t{entry.HeaderSize} > m_FileStream->Size())
      return;
    // Written first, so a failed write leaves the entry in memory as on disk.
    PatchFile(*m_FileStream, entry.OffSet, head.data(), head.size());
    std::memcpy(entry.Image.data(), head.data(), head.size());
  });
}

// The bitmap is changed in place to the library's bit count, and an empty one becomes a blank
// image of at least 1 × 1. Compress and alpha are ignored. A result over the int32 range gives
// null, and in a 16-byte head bytes 8 to 15 stay zero.
std::unique_ptr<TImageData> TWil::BuildImageData(TDIB& bitmap, int32_t x, int32_t y, bool,
                                                 TDIB*) const {
  auto entry = std::make_unique<TImageData>();
  if (bitmap.BitCount() != FBitCount) {
    if (bitmap.Empty()) {
      TDIB blank(std::max(bitmap.Width(), 1), std::max(bitmap.Height(), 1), FBitCount);
      bitmap = std::move(blank);
    } else {
      bitmap.ChangeBitCount(FBitCount);
    }
  }
  if (bitmap.Empty())
    bitmap.SetSize(1, 1, FBitCount);
  entry->HeaderSize = FImageHeaderSize;
  const int64_t size = FImageHeaderSize + static_cast<int64_t>(bitmap.ImageSize());
  if (size > std::numeric_limits<int32_t>::max())
    return nullptr;
  entry->DataSize = static_cast<int32_t>(size);
  entry->Image.assign(static_cast<size_t>(size), 0);
  PutI16(entry->Image.data(), bitmap.Width());
  PutI16(entry->Image.data() + 2, bitmap.Height());
  PutI16(entry->Image.data() + 4, x);
  PutI16(entry->Image.data() + 6, y);
  std::memcpy(entry->Image.data() + FImageHeaderSize, bitmap.PBits(), bitmap.ImageSize());
  return entry;
}

void TWil::EndUpdate() {
  // The save runs before the base EndUpdate.
  SaveOrReload([this] { SaveFiles(); });
  TGameImages::EndUpdate();
}

// After the commit, the count at header byte 44 matches the entry list. The index name becomes the
// one just written, so later reads find it.
void TWil::SaveFiles() {
  const std::string indexName =
      m_IndexFileName.empty() ? IndexFileName(FFileName) : m_IndexFileName;
  TSaveFile data(FFileName);
  TSaveFile index(indexName);
  const std::vector<int32_t> offsets = WriteFiles(Entries(), data, index);
  CommitLibraryPair(data, index, offsets, m_FileStream, m_IndexStream);
  FImageCount = static_cast<int32_t>(m_Images.size());
  PutI32(FHeader.data() + 44, FImageCount);
  m_IndexFileName = indexName;
}

// A missing or null sink is replaced by a sink that discards what it gets, so either file can be
// produced alone. The result is always true.
bool TWil::RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const {
  TDiscardSink unwanted;
  TByteSink& data = !files.empty() && files[0] != nullptr ? *files[0] : unwanted;
  TDiscardSink unwantedIndex;
  TByteSink& index = files.size() > 1 && files[1] != nullptr ? *files[1] : unwantedIndex;
  WriteFiles(entries, data, index);
  return true;
}

// The data file is the header's first 56 or 60 bytes, with the count at 44, then the palette and
// the entries. The index is a 44-byte title area, the count at 44, then offsets from
// FIndexHeaderSize on. For example, a version-1 library of 3 entries gets a 60-byte index whose
// first offset is 1080.
std::vector<int32_t> TWil::WriteFiles(const TEntryList& entries, TByteSink& data,
                                      TByteSink& index) const {
  const int32_t count = static_cast<int32_t>(entries.size());
  std::array<uint8_t, 60> header = FHeader;
  PutI32(header.data() + 44, count);

  std::vector<uint8_t> indexBytes(static_cast<size_t>(FIndexHeaderSize) + 4 * entries.size(), 0);
  const auto title = MakeTitleArea(kWilCompanyTitle);
  std::memcpy(indexBytes.data(), title.data(), title.size());
  PutI32(indexBytes.data() + 44, count);

  // The blank entry written for an empty one: a 1 × 1 header and the blank
  // image's pixel row (4 zero bytes at every bit count).
  std::vector<uint8_t> blank(static_cast<size_t>(FImageHeaderSize) + 4, 0);
  PutI16(blank.data(), 1);
  PutI16(blank.data() + 2, 1);

  data.Write(header.data(), static_cast<size_t>(FFileHeaderSize));
  std::array<uint8_t, kPaletteBytes> palette{};
  PaletteToBytes(RGBQuads, palette.data());
  data.Write(palette.data(), palette.size());
  std::vector<int32_t> offsets(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const TImageData& entry = *entries[i];
    // This is checked before each entry is written, so every offset stored fits in 32 bits. Only
    // the last entry may reach past 2 GiB.
    if (data.Position() > std::numeric_limits<int32_t>::max()) {
      throw EFileError("Cannot save \"" + FFileName + "\": a library must stay below 2 GiB");
    }
    offsets[i] = static_cast<int32_t>(data.Position());
    PutI32(indexBytes.data() + FIndexHeaderSize + 4 * i, offsets[i]);
    // Stored bytes are written once per record, including bytes shared in memory, so the saved
    // offsets are all different.
    if (!entry.Empty() && entry.DataSize > 0) {
      data.Write(entry.Image.data(), entry.Image.size());
    } else {
      data.Write(blank);
    }
  }
  // The index is written last, once every offset is known.
  index.Write(indexBytes);
  return offsets;
}

std::optional<std::unique_ptr<TImageData>> TWil::CroppedEntry(int index) const {
  if (!FInitialized || !Writable() || !ValidIndex(index))
    return std::nullopt;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  if (entry.Empty() || entry.Unloaded)
    return std::nullopt;
  const TWilHead head = ReadHead(entry.Image);
  // Entries of 16 pixels or fewer are not cropped. The 16-bit sides are multiplied as ints, so the
  // product cannot overflow.
  if (head.Width <= 0 || head.Height <= 0 || head.Width * head.Height <= 16)
    return std::nullopt;
  TDIB picture;
  if (!picture.SetSize(head.Width, head.Height, FBitCount))
    return std::nullopt;
  std::memcpy(picture.PBits(), entry.Image.data() + entry.HeaderSize,
              std::min(picture.ImageSize(), entry.Image.size() - entry.HeaderSize));
  const auto margins = FindMargins(picture);
  // Without margins from FindMargins, there is nothing to crop.
  if (!margins)
    return std::nullopt;
  // The new point moves by the left and top margins and wraps like the 16-bit field it is stored
  // in. For example, (10, -5) with margins 3 and 2 becomes (13, -3).
  const int32_t x = static_cast<int16_t>(head.X + margins->Left);
  const int32_t y = static_cast<int16_t>(head.Y + margins->Top);
  TDIB cropped =
      picture.CopyWindow(margins->Left, margins->Top, head.Width - margins->Left - margins->Right,
                         head.Height - margins->Top - margins->Bottom);
  return BuildImageData(cropped, x, y, false, nullptr);
}

bool TWil::CreateEmptyFiles(const std::string& fileName, int bitCount) {
  // The data file is 1080 bytes: the title area, count 0 at byte 44, the color count at 48, 1080
  // at 52, and the default palette from byte 56 on.
  std::vector<uint8_t> data(kFirstEntryOffset, 0);
  const auto title = MakeTitleArea(kWilCompanyTitle);
  std::memcpy(data.data(), title.data(), title.size());
  PutI32(data.data() + 44, 0);
  PutU32(data.data() + 48, ColorCountFor(bitCount));
  PutI32(data.data() + 52, kFirstEntryOffset);
  PaletteToBytes(DefaultPalette(), data.data() + 56);

  // The index holds only the title area, and its count at byte 44 stays 0.
  std::vector<uint8_t> index(56, 0);
  std::memcpy(index.data(), title.data(), title.size());
  // An index that already exists under this name in another letter case is reused as the name to
  // replace.
  std::string indexName = FindFileIgnoreCase(IndexFileName(fileName));
  if (indexName.empty())
    indexName = IndexFileName(fileName);
  // Both files replace an older pair (if any) as one change.
  TSaveFile dataFile(fileName);
  dataFile.Write(data);
  TSaveFile indexFile(indexName);
  indexFile.Write(index);
  TCommitRecord::Commit(fileName, {&dataFile, &indexFile});
  return true;
}

}  // namespace qv
