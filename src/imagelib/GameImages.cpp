#include "imagelib/GameImages.h"

#include <algorithm>
#include <cstring>

#include "imagelib/Palette.h"
#include "imagelib/Wil.h"
#include "imagelib/Wzl.h"
#include "util/ByteIO.h"

namespace qv {

const char* ImageTypeName(TImageType type) {
  switch (type) {
    case TImageType::t_Wil:
      return "wil";
    case TImageType::t_Wis:
      return "wis";
    case TImageType::t_Wzl:
      return "wzl";
    case TImageType::t_Kestrovel:
      return "pak";
  }
  return "unknown";
}

TGameImages::TGameImages(const std::string& fileName, TImageType type)
    : FFileName(fileName), FImageType(type) {}

TGameImages::~TGameImages() {
  // Finalize is virtual, but a kind's destructor has already run its own
  // Finalize; here only the shared state remains to release.
  TGameImages::Finalize();
}

std::unique_ptr<TImageData> TGameImages::BuildImageData(TDIB&, int32_t, int32_t, bool,
                                                        TDIB*) const {
  return nullptr;
}

TGraphic* TGameImages::GetBitmap(int index) {
  // The same decoding as Get; the library keeps the result until the next
  // call. A kind whose Get decodes nothing returns nil here too.
  int32_t x = 0, y = 0;
  auto graphic = Get(index, x, y);
  if (!graphic)
    return nullptr;
  Source = std::move(graphic);
  return Source.get();
}

TPoint TGameImages::GetPoint(int) {
  return {};
}

void TGameImages::SetPoint(int, TPoint) {}

std::unique_ptr<TDIB> TGameImages::FillDIB() {
  switch (FBitCount) {
    case 8:
    case 16:
    case 24:
    case 32:
      return std::make_unique<TDIB>(1, 1, FBitCount);
    default:
      return nullptr;
  }
}

void TGameImages::Initialize() {}

void TGameImages::Finalize() {
  m_Images.clear();
  m_IndexList.clear();
  Source.reset();
}

void TGameImages::BeginUpdate(int index) {
  FDenyReadWrite = true;
  m_nIndex = index;
  m_nSize = 0;
}

void TGameImages::EndUpdate() {
  FDenyReadWrite = false;
  m_nIndex = -1;
}

std::unique_ptr<TImageData> TGameImages::ConvertEntry(const TImageData*, const TGameImages&,
                                                      bool) const {
  return nullptr;
}

void TGameImages::AppendConverted(std::unique_ptr<TImageData> entry) {
  if (!entry)
    return;
  m_nSize += entry->DataSize + 4;
  m_Images.push_back(std::move(entry));
}

void TGameImages::Convert(const TImageData* source, const TGameImages& sourceLib, bool compress) {
  AppendConverted(ConvertEntry(source, sourceLib, compress));
}

bool TGameImages::CreateFile(int bitCount, const std::string&) {
  switch (FImageType) {
    case TImageType::t_Wil:
      return TWil::CreateEmptyFiles(FFileName, bitCount);
    case TImageType::t_Wzl:
      // Entries carry their own pixel format: the bit count is not stored.
      return TWzl::CreateEmptyFiles(FFileName);
    default:
      // Other kinds create their own files (see their CreateFile).
      return false;
  }
}

std::unique_ptr<TGraphic> TGameImages::Get(int, int32_t&, int32_t&) {
  return nullptr;
}

bool TGameImages::Add(TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha) {
  return AddEntry(BuildImageData(bitmap, x, y, compress, alpha));
}

bool TGameImages::AddEntry(std::unique_ptr<TImageData> entry) {
  if (!entry)
    return false;
  m_nSize += entry->DataSize + 4;
  m_Images.push_back(std::move(entry));
  return true;
}

bool TGameImages::Insert(int, TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha) {
  if (!ValidIndex(m_nIndex))
    return false;
  return InsertEntry(BuildImageData(bitmap, x, y, compress, alpha));
}

bool TGameImages::InsertEntry(std::unique_ptr<TImageData> entry) {
  if (!ValidIndex(m_nIndex) || !entry)
    return false;
  m_nSize += entry->DataSize + 4;
  m_Images.insert(m_Images.begin() + m_nIndex, std::move(entry));
  ++m_nIndex;
  return true;
}

bool TGameImages::Replace(int, TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha) {
  if (!ValidIndex(m_nIndex))
    return false;
  // The old entry goes before the new one is built: only one of them is held.
  m_Images[static_cast<size_t>(m_nIndex)].reset();
  return ReplaceEntry(BuildImageData(bitmap, x, y, compress, alpha));
}

bool TGameImages::ReplaceEntry(std::unique_ptr<TImageData> entry) {
  if (!ValidIndex(m_nIndex))
    return false;
  if (!entry) {
    m_Images.erase(m_Images.begin() + m_nIndex);
    return false;
  }
  m_Images[static_cast<size_t>(m_nIndex)] = std::move(entry);
  ++m_nIndex;
  return true;
}

bool TGameImages::Delete(int startIndex, int stopIndex, const TNotifyEvent& onProgress) {
  if (startIndex < 0 || startIndex > stopIndex || !ValidIndex(stopIndex))
    return false;
  BeginUpdate(-1);
  for (int i = stopIndex; i >= startIndex; --i) {
    if (onProgress)
      onProgress(*this);
    m_Images.erase(m_Images.begin() + i);
  }
  EndUpdate();
  return true;
}

bool TGameImages::Fill(int startIndex, int stopIndex, const TNotifyEvent& onProgress) {
  if (startIndex < 0 || startIndex > stopIndex || !ValidIndex(stopIndex))
    return false;
  BeginUpdate(-1);
  for (int i = startIndex; i <= stopIndex; ++i) {
    if (onProgress)
      onProgress(*this);
    m_Images[static_cast<size_t>(i)]->MakeEmpty();
  }
  EndUpdate();
  return true;
}

std::optional<std::unique_ptr<TImageData>> TGameImages::CroppedEntry(int) const {
  return std::nullopt;
}

bool TGameImages::AutoChange(int index) {
  auto cropped = CroppedEntry(index);
  if (!cropped)
    return false;
  PutCropped(index, std::move(*cropped));
  return true;
}

void TGameImages::PutCropped(int index, std::unique_ptr<TImageData> entry) {
  if (!ValidIndex(index))
    return;
  m_Images[static_cast<size_t>(index)].reset();
  ReplaceSlot(index, std::move(entry));
}

void TGameImages::AutoChangeAll() {}

void TGameImages::StretchBlt(int index, TCanvas& canvas, int x, int y, int& width, int& height) {
  TGraphic* graphic = GetBitmap(index);
  if (graphic == nullptr)
    return;
  FitIntoBox(graphic->Width(), graphic->Height(), width, height);
  DrawStretched(*graphic, canvas, x, y, width, height);
}

namespace {

// The first and one past the last non-zero byte of n bytes (n, n when all
// are zero); eight bytes at a time, as blank margins are long.
size_t FirstNonZero(const uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word != 0)
      break;
  }
  for (; i < n; ++i) {
    if (p[i] != 0)
      return i;
  }
  return n;
}

size_t EndOfNonZero(const uint8_t* p, size_t n) {
  size_t i = n;
  for (; i >= 8; i -= 8) {
    uint64_t word;
    std::memcpy(&word, p + i - 8, 8);
    if (word != 0)
      break;
  }
  for (; i > 0; --i) {
    if (p[i - 1] != 0)
      return i;
  }
  return 0;
}

}  // namespace

std::optional<TGameImages::TMargins> TGameImages::FindMargins(const TDIB& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int bits = picture.BitCount();
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return FindMarginsPixelwise(picture);
  // A pixel is blank when its raw value is 0, that is when all its bytes
  // are 0; so the first column with ink is the smallest first ink of any
  // row, the last one the largest last ink, and each row is one byte scan.
  const size_t pixelBytes = static_cast<size_t>(bits / 8);
  const size_t rowBytes = static_cast<size_t>(w) * pixelBytes;
  int top = -1, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = picture.ScanLine(y);
    const size_t first = FirstNonZero(row, rowBytes);
    if (first == rowBytes)
      continue;
    const size_t end = EndOfNonZero(row, rowBytes);
    if (top < 0)
      top = y;
    bottom = y;
    left = std::min(left, static_cast<int>(first / pixelBytes));
    right = std::max(right, static_cast<int>((end - 1) / pixelBytes));
  }
  if (top < 0)
    return std::nullopt;  // no ink at all: nothing to crop
  TMargins m;
  m.Top = top > 0 ? top - 1 : 0;
  m.Left = left > 0 ? left - 1 : 0;
  m.Bottom = bottom < h - 1 ? h - 1 - bottom : 0;
  m.Right = right < w - 1 ? w - 1 - right : 0;
  if (m.Top == 0 && m.Left == 0 && m.Bottom == 0 && m.Right == 0)
    return std::nullopt;
  return m;
}

std::optional<TGameImages::TMargins> TGameImages::FindMarginsPixelwise(const TDIB& picture) {
  const int w = picture.Width(), h = picture.Height();
  auto rowHasInk = [&](int y) {
    for (int x = 0; x < w; ++x) {
      if (picture.Pixel(x, y) != 0)
        return true;
    }
    return false;
  };
  auto columnHasInk = [&](int x) {
    for (int y = 0; y < h; ++y) {
      if (picture.Pixel(x, y) != 0)
        return true;
    }
    return false;
  };
  TMargins m;
  for (int y = 0; y < h; ++y) {
    if (rowHasInk(y)) {
      m.Top = y > 0 ? y - 1 : 0;
      break;
    }
  }
  for (int x = 0; x < w; ++x) {
    if (columnHasInk(x)) {
      m.Left = x > 0 ? x - 1 : 0;
      break;
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    if (rowHasInk(y)) {
      m.Bottom = y < h - 1 ? h - 1 - y : 0;
      break;
    }
  }
  for (int x = w - 1; x >= 0; --x) {
    if (columnHasInk(x)) {
      m.Right = x < w - 1 ? w - 1 - x : 0;
      break;
    }
  }
  if (m.Top == 0 && m.Left == 0 && m.Bottom == 0 && m.Right == 0)
    return std::nullopt;
  return m;
}

std::vector<int32_t> TGameImages::ReadIndexOffsets(const TFileStream& index, int headerSize) {
  uint8_t countBytes[4];
  index.ReadAtZeroFill(44, countBytes, sizeof countBytes);
  // An index cannot list more offsets than it holds.
  const int64_t held = std::max<int64_t>(0, (index.Size() - headerSize) / 4);
  const int64_t count = std::clamp<int64_t>(GetI32(countBytes), 0, held);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  index.ReadAtZeroFill(headerSize, bytes.data(), bytes.size());
  std::vector<int32_t> offsets(static_cast<size_t>(count));
  for (size_t i = 0; i < offsets.size(); ++i)
    offsets[i] = GetI32(bytes.data() + 4 * i);
  return offsets;
}

void TGameImages::Reload() {
  Finalize();
  FDenyReadWrite = false;
  m_nIndex = -1;
  Initialize();
}

void TGameImages::SaveOrReload(const std::function<void()>& save) {
  try {
    save();
  } catch (...) {
    try {
      Reload();
    } catch (const std::exception&) {
      // The files cannot even be read again: the library stays closed, and
      // the save's own error, rethrown below, is the one worth reporting.
    }
    throw;
  }
}

void TGameImages::CommitLibraryPair(TSaveFile& data, TSaveFile& index,
                                    const std::vector<int32_t>& offsets,
                                    std::unique_ptr<TFileStream>& dataStream,
                                    std::unique_ptr<TFileStream>& indexStream) {
  data.Finish();
  index.Finish();
  dataStream.reset();
  indexStream.reset();
  data.Commit();
  for (size_t i = 0; i < m_Images.size() && i < offsets.size(); ++i)
    m_Images[i]->OffSet = offsets[i];
  index.Commit();
  dataStream = std::make_unique<TFileStream>(FFileName, TFileStream::Mode::ReadWrite);
  indexStream = std::make_unique<TFileStream>(index.Path(), TFileStream::Mode::ReadWrite);
}

void TGameImages::ReplaceSlot(int index, std::unique_ptr<TImageData> entry) {
  if (entry) {
    m_Images[static_cast<size_t>(index)] = std::move(entry);
  } else {
    m_Images.erase(m_Images.begin() + index);
  }
}

}  // namespace qv
