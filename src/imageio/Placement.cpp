#include "imageio/Placement.h"

#include <algorithm>
#include <vector>

#include "imageio/ImageFileBytes.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// A placement file is two short lines; anything beyond this is never a
// number either, so a huge file is not read in full.
constexpr size_t kMaxPlacementRead = 1 << 16;

// The text of the file as 8-bit characters: a UTF-8 mark is dropped, UTF-16
// text (either byte order, with its mark) is narrowed, characters outside
// ASCII becoming '?' so they spoil the number they sit in.
std::string PlacementText(const std::vector<uint8_t>& bytes) {
  std::string text;
  const size_t n = bytes.size();
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    return std::string(bytes.begin() + 3, bytes.end());
  }
  const bool le = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool be = n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (!le && !be)
    return std::string(bytes.begin(), bytes.end());
  for (size_t i = 2; i + 1 < n; i += 2) {
    const unsigned unit = le ? (bytes[i] | (bytes[i + 1] << 8)) : ((bytes[i] << 8) | bytes[i + 1]);
    text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return text;
}

// The first lines; each is ended by CR LF, LF or CR. When the text was cut
// short, a line running into the cut is incomplete and reads as no number.
std::vector<std::string> FirstLines(const std::string& text, size_t wanted, bool cut) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size() && lines.size() < wanted) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
      ++end;
    lines.push_back(cut && end == text.size() ? std::string("?") : text.substr(pos, end - pos));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    pos = end + 1;
  }
  return lines;
}

}  // namespace

std::string PlacementFileName(const std::string& imageFileName) {
  return ExtractFilePath(imageFileName) + kPlacementFolder + DelimiterOf(imageFileName) +
         ExtractFileStem(imageFileName) + ".txt";
}

bool WritePlacement(const std::string& fileName, TPoint offset, std::string* error) {
  const std::string text = Format("%d\r\n%d\r\n", offset.X, offset.Y);
  return WriteImageFile(fileName, std::vector<uint8_t>(text.begin(), text.end()), error);
}

std::optional<TPoint> ReadPlacement(const std::string& imageFileName, std::string* error) {
  const std::string path = PlacementFileName(imageFileName);
  if (!FileExists(path))
    return TPoint{};
  std::vector<uint8_t> bytes;
  bool cut = false;
  try {
    TFileStream stream(path, TFileStream::Mode::ReadOnly);
    const int64_t size = stream.Size();
    bytes.resize(static_cast<size_t>(std::min<int64_t>(size, kMaxPlacementRead)));
    bytes.resize(stream.ReadAt(0, bytes.data(), bytes.size()));
    cut = size > static_cast<int64_t>(bytes.size());
  } catch (const EFileError& e) {
    FailWith(error, e.what());
    return std::nullopt;
  }
  const std::vector<std::string> lines = FirstLines(PlacementText(bytes), 2, cut);
  TPoint point;
  if (!lines.empty())
    point.X = TextToInt(lines[0], 0);
  if (lines.size() >= 2)
    point.Y = TextToInt(lines[1], 0);
  return point;
}

}  // namespace qv
