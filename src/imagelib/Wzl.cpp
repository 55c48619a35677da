/*
 * Reads, decodes and writes Wzl sprite libraries: a data file of entries, each a 16-byte header
 * followed by raw or zlib-packed rows, and a .WZX index of their offsets. Initialize opens both
 * files through ReadFiles, LoadIndex and ReadEntry, which keep each entry's stored bytes in
 * m_Images. Get, Summarize and CroppedEntry then decode those bytes in memory through
 * UnpackWzlEntry and ProbeWzlEntry, never through the file. SetPoint patches a header in the file,
 * or, for bytes shared by several index records, goes through an update whose EndUpdate rewrites
 * both files with WriteFiles. BuildImageData and ConvertEntry make new entries in the stored form
 * that WriteFiles lays out back to back after the 64-byte header.
 */
#include "imagelib/Wzl.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "crypto/InflateProbe.h"
#include "crypto/ZlibCodec.h"
#include "imagelib/Wil.h"
#include "util/ByteIO.h"
#include "util/CommitRecord.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// The length without the terminating null, so copying the address overwrites exactly its 19
// characters and nothing after them.
constexpr size_t kAddressLength = sizeof(kWzlTitleAddress) - 1;
static_assert(kAddressLength == 19, "the title areas hold a 19-character address");

// How much larger than the bytes its data yields a decoded picture may be:
// the missing rows read as 0, but a header may not make a few stored bytes
// allocate gigabytes.
constexpr int64_t kDecodeSlack = 16 << 20;

// Colour bytes of a picture: Height rows padded to 4 bytes; 0 for a format
// with no readable pixels or a nonsensical size.
int64_t ColourBytes(const TWzlImageHead& head) {
  // BitsOfPixelFormat gives 0 for a format it does not know, which makes the size 0 and lets
  // callers refuse the entry.
  const int bits = BitsOfPixelFormat(head.PixelFormat);
  if (bits == 0 || head.Width < 0 || head.Height < 0)
    return 0;
  // Example: width 10 at 8 bits is 10 bytes, padded to a 12-byte row, so 5 rows make 60 bytes.
  return DibRowBytes(head.Width, bits) * head.Height;
}

// Packs an 8-bit alpha bitmap into the half plane that WzlAlphaBitmap reads back. Each scan line y
// gives w div 2 bytes at y × (w div 2): even bytes take one source pixel, odd bytes the average of
// two. Example: the row 10 20 30 40 50 60 gives 10, 35, 50. The plane is (w × h) div 2 bytes, the
// length the reader accepts as half. With an odd width the rows fill less than that, and the
// trailing bytes stay 0.
std::vector<uint8_t> HalfAlphaPlane(const TDIB& alpha) {
  const int w = alpha.Width(), h = alpha.Height();
  const size_t half = static_cast<size_t>(w / 2);
  std::vector<uint8_t> plane(static_cast<size_t>(w) * static_cast<size_t>(h) / 2, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* a = alpha.ScanLine(y);
    uint8_t* out = plane.data() + static_cast<size_t>(y) * half;
    for (size_t i = 0; i < half; ++i) {
      out[i] = (i % 2 == 0) ? a[2 * i] : static_cast<uint8_t>((a[2 * i] + a[2 * i + 1]) / 2);
    }
  }
  return plane;
}

// A bitmap of the head's size and depth holding the colour rows given (one
// copy; rows they do not reach read as 0).
std::unique_ptr<TGraphic> ColourGraphic(const TWzlImageHead& head, int bits, const uint8_t* rows,
                                        size_t count) {
  // Every byte of the bitmap is written below (the given rows, then zeros), so its initial
  // contents do not matter. Source bytes beyond the bitmap's size are ignored.
  auto graphic = std::make_unique<TGraphic>();
  if (!graphic->Dib.SetSizeUnfilled(head.Width, head.Height, bits))
    return nullptr;
  const size_t size = graphic->Dib.ImageSize();
  const size_t copied = std::min(count, size);
  std::memcpy(graphic->Dib.PBits(), rows, copied);
  std::memset(graphic->Dib.PBits() + copied, 0, size - copied);
  return graphic;
}

// The colour bitmap is built first. When the entry carries an alpha bitmap, TGraphic::WithAlpha
// combines the two into a replacement graphic.
std::unique_ptr<TGraphic> MakeGraphic(TWzlPixels pixels) {
  auto graphic =
      ColourGraphic(pixels.Head, pixels.Bits, pixels.Colour.data(), pixels.Colour.size());
  if (!graphic)
    return nullptr;
  if (pixels.Alpha)
    *graphic = TGraphic::WithAlpha(std::move(graphic->Dib), *pixels.Alpha);
  return graphic;
}

// A title area as MakeTitleArea builds it for the address, with the address's 19 characters copied
// again over its first bytes. WriteFiles uses it for the index file's header.
std::array<uint8_t, 44> AddressTitleArea() {
  auto area = MakeTitleArea(kWzlTitleAddress);
  std::memcpy(area.data(), kWzlTitleAddress, kAddressLength);
  return area;
}

}  // namespace

// The format is at byte 0 and bytes 1-3 are skipped. Width, height, x and y are 16-bit values at
// 4, 6, 8 and 10, and the data length is a 32-bit value at 12. The caller must supply 16 readable
// bytes.
TWzlImageHead TWzlImageHead::Parse(const uint8_t* p) {
  TWzlImageHead head;
  head.PixelFormat = p[0];
  head.Width = GetI16(p + 4);
  head.Height = GetI16(p + 6);
  head.X = GetI16(p + 8);
  head.Y = GetI16(p + 10);
  head.DataLength = GetI32(p + 12);
  return head;
}

// The length is checked first, so Parse never reads past a short or empty entry's bytes.
std::optional<TWzlImageHead> TWzlImageHead::FromEntry(const TImageData& entry) {
  if (entry.Image.size() < static_cast<size_t>(kSize))
    return std::nullopt;
  return Parse(entry.Image.data());
}

// Mirrors Parse at the same offsets. SetPoint relies on X and Y lying at bytes 8 and 10.
void TWzlImageHead::Write(uint8_t* p) const {
  p[0] = PixelFormat;
  p[1] = p[2] = p[3] = 0;
  PutI16(p + 4, Width);
  PutI16(p + 6, Height);
  PutI16(p + 8, X);
  PutI16(p + 10, Y);
  PutI32(p + 12, DataLength);
}

// Sizes of 4 pixels or fewer give nothing, as Blank entries are never decoded. So do sizes that
// SetSize refuses.
std::optional<TDIB> WzlAlphaBitmap(const uint8_t* plane, size_t length, int width, int height) {
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height <= 4)
    return std::nullopt;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  TDIB alpha;
  if (!alpha.SetSize(width, height, 8))
    return std::nullopt;
  const size_t w = static_cast<size_t>(width);
  if (length == pixels) {
    for (int r = 0; r < height; ++r) {
      std::memcpy(alpha.ScanLine(height - 1 - r), plane + static_cast<size_t>(r) * w, w);
    }
    return alpha;
  }
  if (length == pixels / 2) {
    const size_t half = w / 2;
    // Samples past the end of the plane (the last odd column of the last
    // row reaches one beyond) repeat the plane's last byte.
    auto sample = [&](size_t k) { return k < length ? plane[k] : plane[length - 1]; };
    for (int y = 0; y < height; ++y) {
      uint8_t* row = alpha.ScanLine(y);
      const size_t base = static_cast<size_t>(y) * half;
      for (size_t x = 0; x < w; ++x) {
        // Example for width 6 and samples 10 35 50 in a row: columns 0, 2 and 4 give 10, 35 and
        // 50, and columns 1 and 3 give 22 and 42. Column 5 averages 50 with the next sample, which
        // is the next row's first or, on the last row, the repeated last byte.
        const size_t k = base + x / 2;
        row[x] = (x % 2 == 0) ? sample(k) : static_cast<uint8_t>((sample(k) + sample(k + 1)) / 2);
      }
    }
    return alpha;
  }
  return std::nullopt;
}

std::optional<TWzlPixels> UnpackWzlEntry(const TImageData& entry) {
  const auto head = TWzlImageHead::FromEntry(entry);
  // Blank heads stop here, before their sizes reach ColourBytes or the inflate.
  if (!head || head->Blank())
    return std::nullopt;
  TWzlPixels pixels;
  pixels.Head = *head;
  pixels.Bits = BitsOfPixelFormat(head->PixelFormat);
  if (pixels.Bits == 0)
    return std::nullopt;
  const int64_t colourBytes = ColourBytes(*head);
  // Entries that ReadEntry left unloaded hold only their 16 header bytes. A colour size past
  // kMaxDecodedBytes is refused before anything is allocated.
  if (colourBytes > kMaxDecodedBytes || entry.Unloaded)
    return std::nullopt;
  const uint8_t* data = entry.Image.data() + TWzlImageHead::kSize;
  // FromEntry guarantees at least 16 bytes, so this subtraction cannot wrap.
  const size_t stored = entry.Image.size() - TWzlImageHead::kSize;

  // Raw rows: the stored bytes must cover every colour row. Any bytes after them are ignored, so a
  // raw entry has no alpha.
  if (head->DataLength <= 0) {
    if (static_cast<uint64_t>(colourBytes) > stored)
      return std::nullopt;
    pixels.Colour.assign(data, data + colourBytes);
    return pixels;
  }
  // The packed length must lie within what was read. ReadEntry cuts an entry at the end of the
  // file, so a truncated entry fails here.
  if (static_cast<size_t>(head->DataLength) > stored)
    return std::nullopt;
  // The most a stream may hold: the colour rows and a full alpha plane.
  const int64_t bound = colourBytes + int64_t{head->Width} * head->Height;
  std::vector<uint8_t> inflated;
  try {
    // Example for 40 × 10 at 8 bits: 400 colour bytes plus 400 for a full plane give a limit of
    // 800.
    inflated =
        DecompressBuffer({data, static_cast<size_t>(head->DataLength)}, static_cast<size_t>(bound));
  } catch (const EDecompressionError&) {
    // A corrupt stream, or one longer than its header allows: the entry
    // cannot be shown; its stored bytes stay as they are.
    return std::nullopt;
  }
  if (inflated.empty())
    return std::nullopt;
  const int64_t produced = static_cast<int64_t>(inflated.size());
  // Example: 400 colour bytes and a stream of 300 give rows padded with 100 zero bytes. Only a
  // shortfall of more than kDecodeSlack (16 MiB) is refused.
  if (produced < colourBytes) {
    // Rows the stream does not reach read as 0, within reason.
    if (colourBytes > produced + kDecodeSlack)
      return std::nullopt;
    inflated.resize(static_cast<size_t>(colourBytes), 0);
  } else if (produced > colourBytes) {
    pixels.Alpha =
        WzlAlphaBitmap(inflated.data() + colourBytes, static_cast<size_t>(produced - colourBytes),
                       head->Width, head->Height);
    // Trims the plane off, so Colour holds exactly the colour rows.
    inflated.resize(static_cast<size_t>(colourBytes));
  }
  pixels.Colour = std::move(inflated);
  return pixels;
}

std::optional<TWzlShape> ProbeWzlEntry(const TImageData& entry) {
  // The same decisions as UnpackWzlEntry, without keeping any pixels.
  const auto head = TWzlImageHead::FromEntry(entry);
  if (!head || head->Blank())
    return std::nullopt;
  TWzlShape shape;
  shape.Head = *head;
  shape.Bits = BitsOfPixelFormat(head->PixelFormat);
  if (shape.Bits == 0)
    return std::nullopt;
  const int64_t colourBytes = ColourBytes(*head);
  if (colourBytes > kMaxDecodedBytes || entry.Unloaded)
    return std::nullopt;
  const uint8_t* data = entry.Image.data() + TWzlImageHead::kSize;
  const size_t stored = entry.Image.size() - TWzlImageHead::kSize;
  if (head->DataLength <= 0) {
    if (static_cast<uint64_t>(colourBytes) > stored)
      return std::nullopt;
    return shape;
  }
  if (static_cast<size_t>(head->DataLength) > stored)
    return std::nullopt;
  const int64_t pixels = int64_t{head->Width} * head->Height;
  int64_t produced = 0;
  try {
    // The same limit as UnpackWzlEntry's: the colour rows plus a full plane.
    produced = static_cast<int64_t>(InflatedSize({data, static_cast<size_t>(head->DataLength)},
                                                 static_cast<size_t>(colourBytes + pixels)));
  } catch (const EDecompressionError&) {
    return std::nullopt;
  }
  // Mirrors UnpackWzlEntry: an empty result or a shortfall beyond kDecodeSlack gives nothing,
  // while a smaller shortfall still counts as decodable.
  if (produced == 0 || (produced < colourBytes && colourBytes > produced + kDecodeSlack))
    return std::nullopt;
  const int64_t plane = produced - colourBytes;
  // These are the lengths WzlAlphaBitmap turns into a bitmap. A plane of another length leaves the
  // entry decodable, only without alpha.
  shape.HasAlpha = plane > 0 && (plane == pixels || plane == pixels / 2);
  return shape;
}

TWzl::TWzl(const std::string& fileName) : TGameImages(fileName, TImageType::t_Wzl) {}

// Releases both streams and the blank bitmap through this class's Finalize, which then runs the
// base's.
TWzl::~TWzl() {
  TWzl::Finalize();
}

// Keeps the folder and stem and always appends the upper-case extension. LoadIndex and SaveFiles
// search for an existing file under this name in any letter case.
std::string TWzl::IndexFileName(const std::string& fileName) {
  return ExtractFilePath(fileName) + ExtractFileStem(fileName) + ".WZX";
}

void TWzl::Initialize() {
  // Without the data file nothing is opened and FInitialized stays false, so Decode, Summarize,
  // GetPoint and the other checking methods return their empty results.
  if (!FileExists(FFileName))
    return;
  ReadConsistently([this] { return ReadFiles(); }, [this] { Finalize(); });
}

std::vector<std::string> TWzl::LibraryFileNames() const {
  // Before an index has been found, the second name is the one the naming rule gives, so callers
  // always get two names.
  return {FFileName, m_IndexFileName.empty() ? IndexFileName(FFileName) : m_IndexFileName};
}

TGameImages::TOpenedFiles TWzl::ReadFiles() {
  // The stream is opened read-write once and kept across reads; Finalize releases it.
  if (!m_FileStream) {
    m_FileStream =
        std::make_unique<TFileStream>(ReadPathOf(FFileName), TFileStream::Mode::ReadWrite);
  }
  const int64_t fileSize = m_FileStream->Size();
  // Zero-filled, so a short file leaves the unread header bytes as 0 instead of failing.
  m_FileStream->ReadAtZeroFill(0, FHeader.data(), FHeader.size());
  if (fileSize < kFileHeaderSize) {
    NoteDamage(Format("the data file ends inside its %d-byte header (%lld bytes)", kFileHeaderSize,
                      static_cast<long long>(fileSize)));
  }
  // Byte 44 of the header holds the entry count, the same place WriteFiles and SaveFiles put it.
  LoadIndex(fileSize, GetI32(FHeader.data() + 44));
  // What the index holds, not what a header claims: loops over the entries
  // are bounded by what was read.
  FImageCount = static_cast<int>(m_Images.size());
  // Decode and Summarize show blank entries as FillDIB's image; this copy is held while open and
  // reset by Finalize.
  SpaceDIB = FillDIB();
  FInitialized = true;
  // The index stream is null when LoadIndex found no index file. It is paired with
  // LibraryFileNames' second name.
  return {{FFileName, m_FileStream.get()},
          {LibraryFileNames()[1], m_IndexStream ? m_IndexStream.get() : nullptr}};
}

void TWzl::LoadIndex(int64_t fileSize, int32_t headerCount) {
  // What the header counts, for the progress of the read; the entries
  // actually read replace it at the end.
  FImageCount = std::max(headerCount, 0);
  FireBeginRead();
  // The budget is set from the data file's size before any entry is read; ReadEntry draws each
  // entry's size from it.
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
  // Offsets start after the index's 48-byte header, one 4-byte offset per entry, as WriteFiles
  // lays them out.
  const TIndexTable table = ReadIndexTable(*m_IndexStream, kIndexHeaderSize);
  CheckIndexTable(table, kIndexHeaderSize, headerCount);
  // Index records naming the same bytes share one copy.
  std::map<int32_t, const TImageData*> loaded;
  m_Images.reserve(table.Offsets.size());
  for (size_t i = 0; i < table.Offsets.size(); ++i) {
    FireRead();
    auto entry = std::make_unique<TImageData>();
    const int32_t offset = table.Offsets[i];
    // Offset 0 marks an empty entry and leaves it default. Offsets 1 to 63 and negative ones point
    // into or before the header; they are noted and also leave the entry empty.
    if (offset != 0 && offset < kFirstEntryOffset) {
      NoteDamage(Format("entry %zu lies inside the data file's header (offset %d)", i, offset));
    } else if (offset >= kFirstEntryOffset) {
      entry->OffSet = offset;
      // A repeated offset copies the first entry's bytes instead of reading them again, so it
      // draws nothing from the load budget.
      if (const auto found = loaded.find(offset); found != loaded.end()) {
        const TImageData& first = *found->second;
        entry->HeaderSize = first.HeaderSize;
        entry->DataSize = first.DataSize;
        entry->boCompression = first.boCompression;
        entry->Unloaded = first.Unloaded;
        entry->Image = first.Image;
      } else {
        ReadEntry(*entry, i, fileSize);
        loaded.emplace(offset, entry.get());
      }
    }
    // Every record gets an entry, empty or not, so entry numbers match index positions.
    m_Images.push_back(std::move(entry));
  }
  FireEndRead();
}

void TWzl::ReadEntry(TImageData& entry, size_t number, int64_t fileSize) {
  std::array<uint8_t, TWzlImageHead::kSize> headBytes{};
  // A header past the end of the file reads as zeros, which Parse turns into a blank size.
  m_FileStream->ReadAtZeroFill(entry.OffSet, headBytes.data(), headBytes.size());
  const TWzlImageHead head = TWzlImageHead::Parse(headBytes.data());
  entry.HeaderSize = TWzlImageHead::kSize;
  // Compression is told by a positive DataLength alone, as UnpackWzlEntry tells it.
  entry.boCompression = head.DataLength > 0;
  if (entry.OffSet + int64_t{TWzlImageHead::kSize} > fileSize) {
    NoteDamage(
        Format("entry %zu lies past the end of the data file (offset %d)", number, entry.OffSet));
  }
  // The bytes after the header: the packed length, or for raw rows the padded colour rows.
  const int64_t dataBytes = head.DataLength > 0 ? head.DataLength : ColourBytes(head);
  if (!head.Blank() && ColourBytes(head) > kMaxDecodedBytes) {
    NoteDamage(Format("entry %zu claims %d × %d pixels, more than any sprite holds", number,
                      head.Width, head.Height));
    entry.Unloaded = true;
  }
  // Noted only when the header itself lies inside the file, so one entry never gets both notes.
  if (entry.OffSet + int64_t{TWzlImageHead::kSize} <= fileSize &&
      entry.OffSet + TWzlImageHead::kSize + dataBytes > fileSize) {
    NoteDamage(Format("entry %zu is cut short by the end of the data file", number));
  }
  // An entry keeps the bytes the file holds for it: one whose header claims
  // more than the file has is cut at the end of the file.
  const int64_t size = std::clamp<int64_t>(fileSize - entry.OffSet, TWzlImageHead::kSize,
                                           TWzlImageHead::kSize + dataBytes);
  // Example of the size above: offset 1000 in a 1100-byte file with DataLength 500 keeps
  // clamp(100, 16, 516) = 100 bytes, and an offset past the end keeps 16. An entry the budget
  // cannot cover keeps just its header, so GetPoint and GetImageInfo still work while Decode
  // refuses it.
  if (entry.Unloaded || !TakeLoadBudget(size)) {
    // Oversized entries were already noted above; only a budget failure is noted here.
    if (!entry.Unloaded) {
      NoteDamage(
          Format("entry %zu cannot be loaded: it claims more bytes than the file holds", number));
    }
    entry.Unloaded = true;
    entry.DataSize = TWzlImageHead::kSize;
    entry.Image.assign(headBytes.begin(), headBytes.end());
    return;
  }
  entry.DataSize = static_cast<int32_t>(size);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  m_FileStream->ReadAtZeroFill(entry.OffSet, bytes.data(), bytes.size());
  entry.Image = std::move(bytes);
}

void TWzl::Finalize() {
  // FInitialized drops first, so the accessors refuse the library while its streams and entries
  // are released.
  FInitialized = false;
  SpaceDIB.reset();
  m_FileStream.reset();
  m_IndexStream.reset();
  TGameImages::Finalize();
}

std::optional<TWzlImageHead> TWzl::GetImageInfo(int index) const {
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index))
    return std::nullopt;
  return TWzlImageHead::FromEntry(*m_Images[static_cast<size_t>(index)]);
}

std::unique_ptr<TGraphic> TWzl::Decode(int index, int32_t* x, int32_t* y) {
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index))
    return nullptr;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  // Unloaded entries hold only their header and are never decoded.
  if (entry.Unloaded)
    return nullptr;
  const auto head = TWzlImageHead::FromEntry(entry);
  // A blank or headerless entry is shown as FillDIB's blank image, with x and y left unchanged.
  if (!head || head->Blank()) {
    auto blank = FillDIB();
    if (!blank)
      return nullptr;
    return std::make_unique<TGraphic>(std::move(*blank));
  }
  std::unique_ptr<TGraphic> graphic;
  const int bits = BitsOfPixelFormat(head->PixelFormat);
  const size_t stored = entry.Image.size() - TWzlImageHead::kSize;
  // Raw entries skip UnpackWzlEntry, which would first copy the rows into a vector; here the
  // bitmap takes them in one copy.
  if (head->DataLength <= 0 && bits != 0 && !entry.Unloaded &&
      static_cast<uint64_t>(ColourBytes(*head)) <= stored) {
    // Raw rows go straight from the entry into the bitmap.
    graphic = ColourGraphic(*head, bits, entry.Image.data() + TWzlImageHead::kSize,
                            static_cast<size_t>(ColourBytes(*head)));
  } else if (auto pixels = UnpackWzlEntry(entry)) {
    // Compressed entries, and raw ones whose rows are not all stored, come here. UnpackWzlEntry
    // gives nothing for the latter.
    graphic = MakeGraphic(std::move(*pixels));
  }
  if (!graphic)
    return nullptr;
  // The position is written only for a decoded picture.
  if (x)
    *x = head->X;
  if (y)
    *y = head->Y;
  return graphic;
}

std::unique_ptr<TGraphic> TWzl::Get(int index, int32_t& x, int32_t& y) {
  return Decode(index, &x, &y);
}

TGameImages::TEntrySummary TWzl::Summarize(int index) {
  TEntrySummary summary;
  if (!FInitialized || FDenyReadWrite || !ValidIndex(index)) {
    summary.Decodable = false;
    return summary;
  }
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  const auto head = TWzlImageHead::FromEntry(entry);
  // Blank is set for entries that have bytes yet show the blank image, so Empty and Blank never
  // both hold.
  summary.Empty = entry.Empty();
  summary.PixelFormat = head ? head->PixelFormat : 0;
  summary.Compressed = head && head->DataLength > 0;
  // Unloaded is checked before the header, so an oversized entry is reported undecodable even
  // though its header gives the format and compression flag.
  if (entry.Unloaded) {
    summary.Decodable = false;
  } else if (!head || head->Blank()) {
    summary.Width = summary.Height = 1;  // the blank image
    summary.Blank = !summary.Empty;
  } else if (const auto shape = ProbeWzlEntry(entry)) {
    summary.Width = head->Width;
    summary.Height = head->Height;
    summary.X = head->X;
    summary.Y = head->Y;
    summary.Alpha = shape->HasAlpha;
  } else {
    summary.Decodable = false;
  }
  return summary;
}

TPoint TWzl::GetPoint(int index) {
  if (!FInitialized || !ValidIndex(index))
    return {};
  // Reads the header kept in memory, so unloaded entries still have a position.
  const auto head = TWzlImageHead::FromEntry(*m_Images[static_cast<size_t>(index)]);
  if (!head)
    return {};
  return {head->X, head->Y};
}

void TWzl::SetPoint(int index, TPoint point) {
  if (!FInitialized || !ValidIndex(index) || !m_FileStream)
    return;
  TImageData& entry = *m_Images[static_cast<size_t>(index)];
  // Empty entries and ones without a full header have no position to write.
  if (entry.OffSet < kFirstEntryOffset || entry.Image.size() < TWzlImageHead::kSize)
    return;
  std::array<uint8_t, TWzlImageHead::kSize> head{};
  // The change is built on a copy, so the entry in memory changes only after the file write
  // succeeds or inside the update.
  std::memcpy(head.data(), entry.Image.data(), head.size());
  PutI16(head.data() + 8, point.X);
  PutI16(head.data() + 10, point.Y);
  if (SharesStoredBytes(index)) {
    // Other index records point at the same bytes: written in place, the
    // change would move those entries too. The library is saved instead,
    // which gives this entry bytes of its own.
    if (!Writable())
      throw EReadOnlyLibrary("cannot change \"" + FFileName + "\": " + ReadOnlyReason());
    BeginUpdate(-1);
    std::memcpy(entry.Image.data(), head.data(), head.size());
    MarkChanged();
    // EndUpdate saves through SaveOrReload and SaveFiles, and WriteFiles writes this entry's bytes
    // apart from those of the entries that shared them.
    EndUpdate();
    return;
  }
  // WriteInPlace is handed the patch as a callback; the check below makes it do nothing for a
  // header past the file's end.
  WriteInPlace([&] {
    // The header must lie wholly inside the data file: a stored offset past
    // its end would grow the file.
    if (entry.OffSet + int64_t{TWzlImageHead::kSize} > m_FileStream->Size())
      return;
    // Written first, so a failed write leaves the entry in memory as on disk.
    PatchFile(*m_FileStream, entry.OffSet, head.data(), head.size());
    std::memcpy(entry.Image.data(), head.data(), head.size());
  });
}

std::unique_ptr<TImageData> TWzl::BuildImageData(TDIB& bitmap, int32_t x, int32_t y, bool compress,
                                                 TDIB* alpha) const {
  auto entry = std::make_unique<TImageData>();
  entry->boCompression = compress;
  // A picture of 4 pixels or fewer would read back as blank, so it gets an entry with no bytes.
  if (bitmap.Empty() || static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= 4) {
    return entry;  // too small to show: an empty entry
  }
  // An alpha bitmap must match the picture; its pixel values are opacities.
  if (alpha != nullptr && (alpha->BitCount() != 8 || alpha->Width() != bitmap.Width() ||
                           alpha->Height() != bitmap.Height())) {
    // A mismatched alpha gives nullptr, unlike the empty entry above.
    return nullptr;
  }
  // Pixel formats the reader cannot show (1 and 4 bits) are stored as 8 bits,
  // and 16-bit pictures always as 5-6-5, which is what the format means.
  if (bitmap.BitCount() == 1 || bitmap.BitCount() == 4) {
    if (!bitmap.ChangeBitCount(8))
      return nullptr;
  } else if (bitmap.BitCount() == 16) {
    if (!bitmap.ChangeBitCount(16))
      return nullptr;
  }
  TWzlImageHead head;
  // The format comes from the bit count after any change above.
  head.PixelFormat = PixelFormatOfBits(bitmap.BitCount());
  head.Width = static_cast<int16_t>(bitmap.Width());
  head.Height = static_cast<int16_t>(bitmap.Height());
  head.X = static_cast<int16_t>(x);
  head.Y = static_cast<int16_t>(y);
  entry->HeaderSize = TWzlImageHead::kSize;
  const size_t colourBytes = bitmap.ImageSize();

  std::vector<uint8_t> packed;
  // Alpha forces the packed path even when compress is false: raw entries have no place for a
  // plane, since UnpackWzlEntry ignores bytes after raw rows.
  if (compress || alpha != nullptr) {
    std::vector<uint8_t> buffer(bitmap.PBits(), bitmap.PBits() + colourBytes);
    if (alpha != nullptr) {
      const std::vector<uint8_t> plane = HalfAlphaPlane(*alpha);
      buffer.insert(buffer.end(), plane.begin(), plane.end());
    }
    // Colour rows and the half plane form one stream, which UnpackWzlEntry splits at the colour
    // size.
    packed = CompressBuffer(buffer);
    // An alpha plane is always stored compressed; colour rows alone only
    // when compressing pays.
    if (alpha == nullptr && packed.size() >= colourBytes)
      packed.clear();
  }
  const bool compressed = !packed.empty();
  const size_t dataBytes = compressed ? packed.size() : colourBytes;
  // Keeps DataSize, which is 16 plus the data, within int32.
  if (dataBytes > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - TWzlImageHead::kSize) {
    return nullptr;
  }
  entry->boCompression = compressed;
  // DataLength 0 marks raw rows, the way UnpackWzlEntry reads it.
  head.DataLength = compressed ? static_cast<int32_t>(packed.size()) : 0;
  entry->DataSize = static_cast<int32_t>(TWzlImageHead::kSize + dataBytes);
  entry->Image.resize(static_cast<size_t>(entry->DataSize));
  head.Write(entry->Image.data());
  std::memcpy(entry->Image.data() + TWzlImageHead::kSize,
              compressed ? packed.data() : bitmap.PBits(), dataBytes);
  return entry;
}

std::unique_ptr<TImageData> TWzl::ConvertEntry(const TImageData* source,
                                               const TGameImages& sourceLib, bool compress) const {
  auto entry = std::make_unique<TImageData>();
  // Only Wil entries are converted. Anything else, or a source too short for its own header, gives
  // an empty entry, not nullptr.
  if (sourceLib.ImageType() != TImageType::t_Wil || source == nullptr || source->Empty() ||
      source->HeaderSize < 8 || source->Image.size() < static_cast<size_t>(source->HeaderSize)) {
    return entry;
  }
  const uint8_t* wil = source->Image.data();
  TWzlImageHead head;
  // The Wil header starts with width, height, x and y as 16-bit values at 0, 2, 4 and 6.
  head.Width = GetI16(wil);
  head.Height = GetI16(wil + 2);
  head.X = GetI16(wil + 4);
  head.Y = GetI16(wil + 6);
  // A Wil library has one bit count for all its entries; it becomes this entry's format.
  head.PixelFormat = PixelFormatOfBits(sourceLib.BitCount());
  if (head.Blank())
    return entry;
  // Both kinds store the same bottom-up padded rows: the pixels are copied.
  const uint8_t* pixels = wil + source->HeaderSize;
  // Every byte after the Wil header is taken as pixel rows.
  const size_t count = source->Image.size() - static_cast<size_t>(source->HeaderSize);
  std::vector<uint8_t> packed;
  if (compress) {
    packed = CompressBuffer({pixels, count});
    // As in BuildImageData, a stream no smaller than the raw bytes is dropped and the rows are
    // stored raw.
    if (packed.size() >= count)
      packed.clear();
  }
  const bool compressed = !packed.empty();
  const size_t dataBytes = compressed ? packed.size() : count;
  if (dataBytes > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - TWzlImageHead::kSize)
    return entry;
  head.DataLength = compressed ? static_cast<int32_t>(packed.size()) : 0;
  entry->boCompression = compressed;
  entry->HeaderSize = TWzlImageHead::kSize;
  entry->DataSize = static_cast<int32_t>(TWzlImageHead::kSize + dataBytes);
  entry->Image.resize(static_cast<size_t>(entry->DataSize));
  head.Write(entry->Image.data());
  std::memcpy(entry->Image.data() + TWzlImageHead::kSize, compressed ? packed.data() : pixels,
              dataBytes);
  return entry;
}

void TWzl::EndUpdate() {
  // Saving runs before the base's EndUpdate, with SaveFiles given to SaveOrReload as the work.
  SaveOrReload([this] { SaveFiles(); });
  TGameImages::EndUpdate();
}

void TWzl::SaveFiles() {
  // Order of choice: the index found at load, then an existing file of the naming rule's name in
  // any case, else the naming rule's upper-case name.
  std::string indexName = m_IndexFileName;
  if (indexName.empty())
    indexName = FindFileIgnoreCase(IndexFileName(FFileName));
  if (indexName.empty())
    indexName = IndexFileName(FFileName);

  TSaveFile data(FFileName);
  TSaveFile index(indexName);
  const std::vector<int32_t> offsets = WriteFiles(Entries(), data, index);
  // Both files are committed together with the new offsets; the two streams are handed over as
  // well.
  CommitLibraryPair(data, index, offsets, m_FileStream, m_IndexStream);
  // The in-memory header is brought to what WriteFiles wrote: the count at byte 44 and the address
  // at 0.
  FImageCount = static_cast<int32_t>(m_Images.size());
  PutI32(FHeader.data() + 44, FImageCount);
  std::memcpy(FHeader.data(), kWzlTitleAddress, kAddressLength);
  // Later saves and LibraryFileNames use the name just written.
  m_IndexFileName = indexName;
}

bool TWzl::RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const {
  TDiscardSink unwanted;
  // A missing or null sink has its bytes thrown away, so a caller may ask for one file only; the
  // result is always true.
  TByteSink& data = !files.empty() && files[0] != nullptr ? *files[0] : unwanted;
  TDiscardSink unwantedIndex;
  TByteSink& index = files.size() > 1 && files[1] != nullptr ? *files[1] : unwantedIndex;
  WriteFiles(entries, data, index);
  return true;
}

std::vector<int32_t> TWzl::WriteFiles(const TEntryList& entries, TByteSink& data,
                                      TByteSink& index) const {
  const int32_t count = static_cast<int32_t>(entries.size());
  // Starts from the header read at load, so bytes after the address and outside the count keep
  // their values.
  std::array<uint8_t, kFileHeaderSize> header = FHeader;
  PutI32(header.data() + 44, count);
  // The address over the start of the title area; the bytes after it stay.
  std::memcpy(header.data(), kWzlTitleAddress, kAddressLength);

  // A 48-byte header, then one 4-byte offset per entry, left 0 for empty entries.
  std::vector<uint8_t> indexBytes(kIndexHeaderSize + 4 * entries.size(), 0);
  const auto title = AddressTitleArea();
  // The 44-byte title area fills bytes 0 to 43, and the count goes in 44 to 47.
  std::memcpy(indexBytes.data(), title.data(), title.size());
  PutI32(indexBytes.data() + 44, count);

  data.Write(header.data(), header.size());
  std::vector<int32_t> offsets(entries.size(), 0);
  // Example: entries of 100 bytes, none and 200 bytes get offsets 64, 0 and 164, and the data file
  // ends at 364. Each entry writes its own bytes, so entries that shared bytes at load get
  // separate copies.
  for (size_t i = 0; i < entries.size(); ++i) {
    const TImageData& entry = *entries[i];
    if (entry.Empty())
      continue;  // an empty entry keeps offset 0 and has no bytes
    // Checked before writing, so every offset and the end of the file stay within int32.
    if (data.Position() + static_cast<int64_t>(entry.Image.size()) >
        std::numeric_limits<int32_t>::max()) {
      throw EFileError("Cannot save \"" + FFileName + "\": a library must stay below 2 GiB");
    }
    offsets[i] = static_cast<int32_t>(data.Position());
    PutI32(indexBytes.data() + kIndexHeaderSize + 4 * i, offsets[i]);
    data.Write(entry.Image.data(), entry.Image.size());
  }
  index.Write(indexBytes);
  return offsets;
}

std::optional<std::unique_ptr<TImageData>> TWzl::CroppedEntry(int index) const {
  if (!FInitialized || !Writable() || !ValidIndex(index))
    return std::nullopt;
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  const auto head = TWzlImageHead::FromEntry(entry);
  // Blank entries and those of 16 pixels or fewer are not cropped.
  if (!head || head->Blank() || int64_t{head->Width} * head->Height <= 16)
    return std::nullopt;
  auto pixels = UnpackWzlEntry(entry);
  if (!pixels)
    return std::nullopt;
  TDIB picture;
  if (!picture.SetSize(head->Width, head->Height, pixels->Bits))
    return std::nullopt;
  std::memcpy(picture.PBits(), pixels->Colour.data(),
              std::min(pixels->Colour.size(), picture.ImageSize()));
  // With an alpha plane, a pixel is blank where it is fully transparent.
  const auto margins = FindMargins(pixels->Alpha ? *pixels->Alpha : picture);
  if (!margins)
    return std::nullopt;
  const int left = margins->Left, top = margins->Top;
  // Example: a 40 × 30 picture with margins of 3 left, 5 right, 2 top and 0 bottom keeps a 32 × 28
  // window from (3, 2).
  const int width = head->Width - margins->Left - margins->Right;
  const int height = head->Height - margins->Top - margins->Bottom;
  TDIB cropped = picture.CopyWindow(left, top, width, height);
  std::optional<TDIB> croppedAlpha;
  if (pixels->Alpha)
    croppedAlpha = pixels->Alpha->CopyWindow(left, top, width, height);
  // The offset moves by the left and top margins and wraps to 16 bits as the header stores it; for
  // example, X = -5 with a left margin of 3 gives -2.
  const int32_t x = static_cast<int16_t>(head->X + left);
  const int32_t y = static_cast<int16_t>(head->Y + top);
  // The entry stays compressed if it was; BuildImageData packs an alpha plane in any case.
  const bool compress = head->DataLength > 0;
  return BuildImageData(cropped, x, y, compress, croppedAlpha ? &*croppedAlpha : nullptr);
}

bool TWzl::CreateEmptyFiles(const std::string& fileName) {
  // A 64-byte data header and a 48-byte index header, both zeros except the title area, so their
  // count fields read 0.
  const auto title = MakeTitleArea(kWzlTitleAddress);
  std::array<uint8_t, kFileHeaderSize> data{};
  std::memcpy(data.data(), title.data(), title.size());

  std::array<uint8_t, kIndexHeaderSize> index{};
  std::memcpy(index.data(), title.data(), title.size());
  std::string indexName = FindFileIgnoreCase(IndexFileName(fileName));
  // A new index gets the lower-case extension; an existing one keeps its name and is replaced.
  if (indexName.empty()) {
    indexName = ExtractFilePath(fileName) + ExtractFileStem(fileName) + ".wzx";
  }
  // Both files replace an older pair (if any) as one change.
  TSaveFile dataFile(fileName);
  dataFile.Write(data.data(), data.size());
  TSaveFile indexFile(indexName);
  indexFile.Write(index.data(), index.size());
  TCommitRecord::Commit(fileName, {&dataFile, &indexFile});
  return true;
}

}  // namespace qv
