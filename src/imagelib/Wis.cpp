#include "imagelib/Wis.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "util/ByteIO.h"

namespace qv {

namespace {

// The most pixel bytes one entry may decode to: as much as the library's
// load budget allows for the whole file. A run-length entry expands at most
// 127.5 times, so a real sprite stays far below; a hostile header claiming
// 32000 × 32000 pixels from a few bytes does not get a gigabyte.
int64_t PixelBudget(int64_t fileSize) {
  return 2 * fileSize + (16 << 20);
}

}  // namespace

TWisHeader TWisHeader::Parse(const uint8_t* p) {
  return {GetI32(p), GetI32(p + 4), GetI32(p + 8)};
}

TWisImageHead TWisImageHead::Parse(const uint8_t* p) {
  TWisImageHead head;
  head.Compressed = p[0];
  head.Width = GetI16(p + 4);
  head.Height = GetI16(p + 6);
  head.X = GetI16(p + 8);
  head.Y = GetI16(p + 10);
  return head;
}

void DecodeWisRLE(const uint8_t* source, size_t sourceLength, uint8_t* dest, size_t destLength) {
  size_t in = 0, out = 0;
  while (in < sourceLength && out < destLength) {
    const uint8_t count = source[in++];
    if (count != 0) {
      if (in >= sourceLength)
        break;
      const uint8_t value = source[in++];
      const size_t n = std::min<size_t>(count, destLength - out);
      std::memset(dest + out, value, n);
      out += n;
    } else {
      if (in >= sourceLength)
        break;
      const size_t literal = source[in++];
      // A literal run cut short by the end of the source copies what is there.
      const size_t n = std::min({literal, sourceLength - in, destLength - out});
      std::memcpy(dest + out, source + in, n);
      in += literal;
      out += n;
    }
  }
}

TWis::TWis(const std::string& fileName) : TGameImages(fileName, TImageType::t_Wis) {}

TWis::~TWis() {
  TWis::Finalize();
}

void TWis::Initialize() {
  if (!FileExists(FFileName))
    return;
  LoadIndex();
  if (!m_FileStream) {
    m_FileStream = std::make_unique<TFileStream>(FFileName, TFileStream::Mode::ReadWrite);
  }
  FFileSize = m_FileStream->Size();
  FInitialized = true;
  RememberFiles({{FFileName, m_FileStream.get()}});
  NoteWriteRefusals();
}

void TWis::LoadIndex() {
  FIndexRecords.clear();
  FIndexOffset = 0;
  std::vector<TWisHeader> found;
  int64_t lowest = 0;
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(FFileName, TFileStream::Mode::ReadOnly);
  } catch (const EFileError&) {
    // Unreadable: the library opens with no entries, as when the index
    // cannot be found.
  }
  if (file) {
    // Walk the records from the end of the file towards the entries. Only
    // the index is read, a block of records at a time from the end: the
    // entries stay on disk (they are read on demand). The size is taken
    // once; a file cut short meanwhile reads as zeros, which end the scan.
    constexpr int64_t kBlock = TWisHeader::kSize * 8192;
    std::vector<uint8_t> block;
    int64_t blockStart = 0, blockEnd = 0;
    int64_t pos = file->Size();
    lowest = pos;
    while (true) {
      if (pos <= kFirstEntryOffset) {
        FIndexOffset = static_cast<int32_t>(pos);
        break;
      }
      pos -= TWisHeader::kSize;
      if (pos < blockStart || pos + TWisHeader::kSize > blockEnd) {
        blockEnd = pos + TWisHeader::kSize;
        blockStart = std::max<int64_t>(0, blockEnd - kBlock);
        block.resize(static_cast<size_t>(blockEnd - blockStart));
        file->ReadAtZeroFill(blockStart, block.data(), block.size());
      }
      const TWisHeader record = TWisHeader::Parse(block.data() + (pos - blockStart));
      if (record.OffSet < kFirstEntryOffset || record.Length < 1)
        break;
      lowest = pos;
      found.push_back(record);
      if (record.OffSet == kFirstEntryOffset) {
        FIndexOffset = static_cast<int32_t>(pos);
        break;
      }
    }
  }
  FIndexRecords.assign(found.rbegin(), found.rend());
  // Where the index begins at the latest: the lowest record read, or the
  // end of the file when there is none.
  FIndexStart = FIndexOffset > 0 ? FIndexOffset : lowest;
  FImageCount = static_cast<int>(FIndexRecords.size());
}

void TWis::Finalize() {
  FInitialized = false;
  m_FileStream.reset();
  FIndexRecords.clear();
  FIndexOffset = 0;
  FIndexStart = 0;
  FFileSize = 0;
  FImageCount = 0;
  TGameImages::Finalize();
}

bool TWis::HeaderInFile(int index) const {
  if (!FInitialized || !ValidRecord(index))
    return false;
  const int64_t offset = FIndexRecords[static_cast<size_t>(index)].OffSet;
  return offset + TWisImageHead::kSize <= FFileSize;
}

bool TWis::HeaderWritable(int index) const {
  if (!HeaderInFile(index))
    return false;
  // Entries lie between the header area and the index: a record pointing
  // into the index would have its offset change overwrite index records.
  const int64_t offset = FIndexRecords[static_cast<size_t>(index)].OffSet;
  return offset >= kFirstEntryOffset && offset + TWisImageHead::kSize <= FIndexStart;
}

std::unique_ptr<TGraphic> TWis::Decode(int index, int32_t* x, int32_t* y) {
  if (!FInitialized || !m_FileStream || !ValidRecord(index))
    return nullptr;
  const TWisHeader record = FIndexRecords[static_cast<size_t>(index)];
  if (!HeaderInFile(index))
    return nullptr;

  // The header and the data are read as one pair under the lock, so that a
  // SetPoint from another caller never lands between them. The reads
  // themselves use no shared file position.
  uint8_t headBytes[TWisImageHead::kSize];
  std::vector<uint8_t> data;
  {
    std::lock_guard<std::mutex> lock(FCriticalSection);
    m_FileStream->ReadAtZeroFill(record.OffSet, headBytes, sizeof headBytes);
    const int64_t dataStart = static_cast<int64_t>(record.OffSet) + TWisImageHead::kSize;
    // Only what the file holds is read; bytes past its end count as 0.
    const int64_t available = std::max<int64_t>(0, FFileSize - dataStart);
    const int64_t take = std::min<int64_t>(record.Length, available);
    data.resize(static_cast<size_t>(std::max<int64_t>(take, 0)));
    const size_t got = m_FileStream->ReadAt(dataStart, data.data(), data.size());
    data.resize(got);
  }
  const TWisImageHead head = TWisImageHead::Parse(headBytes);
  if (head.Width < 1 || head.Height < 1)
    return nullptr;
  const int64_t pixels = static_cast<int64_t>(head.Width) * head.Height;
  if (pixels > PixelBudget(FFileSize))
    return nullptr;

  const int64_t paddedWidth = DibRowBytes(head.Width, 8);
  auto graphic = std::make_unique<TGraphic>();
  if (paddedWidth > kMaxImageSide ||
      !graphic->Dib.SetSize(static_cast<int>(paddedWidth), head.Height, 8)) {
    return nullptr;
  }
  const size_t width = static_cast<size_t>(head.Width);
  std::vector<uint8_t> unpacked;
  const uint8_t* rows = data.data();
  if (head.Compressed == 1 || data.size() < static_cast<size_t>(pixels)) {
    unpacked.assign(static_cast<size_t>(pixels), 0);
    if (head.Compressed == 1) {
      DecodeWisRLE(data.data(), data.size(), unpacked.data(), unpacked.size());
    } else if (!data.empty()) {
      std::memcpy(unpacked.data(), data.data(), data.size());
    }
    rows = unpacked.data();
  }
  for (int i = 0; i < head.Height; ++i) {
    std::memcpy(graphic->Dib.ScanLine(i), rows + static_cast<size_t>(i) * width, width);
  }
  if (x)
    *x = head.X;
  if (y)
    *y = head.Y;
  return graphic;
}

std::unique_ptr<TGraphic> TWis::Get(int index, int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  return Decode(index, &x, &y);
}

std::optional<TWisImageHead> TWis::ImageHead(int index) {
  if (!HeaderInFile(index) || !m_FileStream)
    return std::nullopt;
  uint8_t headBytes[TWisImageHead::kSize];
  {
    std::lock_guard<std::mutex> lock(FCriticalSection);
    m_FileStream->ReadAtZeroFill(FIndexRecords[static_cast<size_t>(index)].OffSet, headBytes,
                                 sizeof headBytes);
  }
  return TWisImageHead::Parse(headBytes);
}

TPoint TWis::GetPoint(int index) {
  const auto head = ImageHead(index);
  if (!head)
    return {};
  return {head->X, head->Y};
}

void TWis::SetPoint(int index, TPoint point) {
  // A record pointing past the end of the file or into the index has no
  // header to change; writing there would grow the file or break the index.
  if (!HeaderWritable(index) || !m_FileStream)
    return;
  const int32_t offset = FIndexRecords[static_cast<size_t>(index)].OffSet;
  WriteInPlace([&] {
    uint8_t headBytes[TWisImageHead::kSize];
    std::lock_guard<std::mutex> lock(FCriticalSection);
    m_FileStream->ReadAtZeroFill(offset, headBytes, sizeof headBytes);
    PutI16(headBytes + 8, point.X);
    PutI16(headBytes + 10, point.Y);
    PatchFile(*m_FileStream, offset, headBytes, sizeof headBytes);
  });
}

}  // namespace qv
