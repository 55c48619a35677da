#include "ops/DemoSet.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "imagelib/LibraryKind.h"
#include "ops/LibraryOpen.h"
#include "util/ByteIO.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

constexpr int kDemoSprites = 36;

// 0x00RRGGBB of a hue (0 … 1), saturation and value.
uint32_t Hsv(double h, double s, double v) {
  h = (h - std::floor(h)) * 6.0;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    case 5:
      r = v, g = p, b = q;
      break;
    default:
      break;
  }
  auto byte = [](double c) { return static_cast<uint32_t>(std::lround(c * 255.0)) & 0xFF; };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

struct TDemoSprite {
  TDIB Picture;  // 32 bits, fourth bytes 0
  int X = 0;
  int Y = 0;
};

// Sprite i of the set: a disc, ring, diamond or striped box in changing
// colours on a transparent (0) background. Widths are multiples of 4 so
// that 8-bit libraries keep them as they are.
TDemoSprite DemoSprite(int i) {
  const int w = 24 + (i * 12) % 76 / 4 * 4;
  const int h = 20 + (i * 17) % 70;
  TDemoSprite sprite;
  sprite.Picture.SetSize(w, h, 32);
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
      const double d = std::sqrt(dx * dx + dy * dy);
      bool inside = false;
      switch (i % 4) {
        case 0:
          inside = d <= 1.0;
          break;
        case 1:
          inside = d <= 1.0 && d >= 0.55;
          break;
        case 2:
          inside = std::abs(dx) + std::abs(dy) <= 1.0;
          break;
        default:
          inside = std::abs(dx) <= 0.9 && std::abs(dy) <= 0.9 && ((x / 4 + y / 4) % 3 != 0);
      }
      if (!inside)
        continue;
      const uint32_t colour = Hsv(i * 0.137 + d * 0.45, 0.85, 0.55 + 0.4 * (1.0 - d * 0.5));
      sprite.Picture.SetRawAt(x, y, colour == 0 ? 0x010101 : colour);
    }
  }
  sprite.X = -w / 2 + (i % 5) * 3;
  sprite.Y = -h + (i % 7) * 2;
  return sprite;
}

// A glowing bar with an alpha plane: opacity rises from both ends towards
// the middle, the same in every row, and is 0 (with black colour, as
// imported pictures are) at the ends. The profile is one that the half
// opacity plane of Wzl libraries stores without loss: sample i of the plane
// covers columns 2i and 2i + 1, and every odd sample equals the one after
// it (the last one equals the first, which is where a row's last column
// takes its average from).
TDemoSprite DemoAlphaSprite(int i, TDIB& alpha) {
  const int w = 32 + (i * 8) % 48, h = 24 + (i * 5) % 30;  // w a multiple of 4
  const int half = w / 2;
  std::vector<int> plane(static_cast<size_t>(half), 0);
  const int pairs = (half - 2) / 2;
  for (int j = 0; j < pairs; ++j) {
    const double t = (j + 1.0) / (pairs + 1.0);
    const int v = static_cast<int>(std::lround(40 + 215 * std::sin(t * 3.14159265358979)));
    plane[static_cast<size_t>(2 * j + 1)] = v;
    plane[static_cast<size_t>(2 * j + 2)] = v;
  }
  TDemoSprite sprite;
  sprite.Picture.SetSize(w, h, 32);
  alpha.SetSize(w, h, 8);
  for (int x = 0; x < w; ++x) {
    const int k = x / 2;
    const int next = k + 1 < half ? plane[static_cast<size_t>(k + 1)] : plane[0];
    const int opacity =
        x % 2 == 0 ? plane[static_cast<size_t>(k)] : (plane[static_cast<size_t>(k)] + next) / 2;
    for (int y = 0; y < h; ++y) {
      alpha.SetRawAt(x, y, static_cast<uint32_t>(opacity));
      if (opacity == 0)
        continue;
      sprite.Picture.SetRawAt(x, y, Hsv(i * 0.21 + y / (2.0 * h), 0.7, 1.0));
    }
  }
  sprite.X = -w / 2;
  sprite.Y = -h / 2 - i;
  return sprite;
}

// Creates a library file of a kind and opens it for filling.
std::unique_ptr<TGameImages> CreateAndOpen(const std::string& path, TImageType type, int bitCount) {
  std::unique_ptr<TGameImages> creator = CreateLibraryObject(path, type);
  if (!creator || !creator->CreateFile(bitCount, kDemoPassword)) {
    throw EFileError("cannot create " + path);
  }
  creator.reset();
  TOpenResult opened = OpenLibraryFile(path, type, kDemoPassword);
  if (!opened)
    throw EFileError(opened.Message());
  return std::move(opened.Library);
}

void WriteWilDemo(const std::string& path) {
  auto library = CreateAndOpen(path, TImageType::t_Wil, 16);
  library->BeginUpdate(-1);
  for (int i = 0; i < kDemoSprites; ++i) {
    TDemoSprite sprite = DemoSprite(i);
    library->Add(sprite.Picture, sprite.X, sprite.Y, false, nullptr);
    if (i == 10) {
      TDIB blank(1, 1, 16);
      library->Add(blank, 0, 0, false, nullptr);
    }
  }
  library->EndUpdate();
}

// Entries of every depth, some compressed and some with alpha planes, and
// one empty entry.
void WriteMixedDemo(const std::string& path, TImageType type) {
  auto library = CreateAndOpen(path, type, 8);
  library->BeginUpdate(-1);
  static const int kDepths[] = {8, 16, 24, 32};
  for (int i = 0; i < kDemoSprites; ++i) {
    const bool compress = i % 3 != 0;
    if (i % 6 == 5) {
      TDIB alpha;
      TDemoSprite sprite = DemoAlphaSprite(i, alpha);
      library->Add(sprite.Picture, sprite.X, sprite.Y, compress, &alpha);
      continue;
    }
    TDemoSprite sprite = DemoSprite(i);
    sprite.Picture.ChangeBitCount(kDepths[i % 4]);
    library->Add(sprite.Picture, sprite.X, sprite.Y, compress, nullptr);
  }
  library->EndUpdate();
  library->Fill(12, 12, nullptr);
}

// Wis rows, run-length coded: runs of 3 or more as (count, value), other
// bytes as (0, count, bytes).
std::vector<uint8_t> EncodeWisRows(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < pixels.size()) {
    size_t run = 1;
    while (i + run < pixels.size() && run < 255 && pixels[i + run] == pixels[i])
      ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(pixels[i]);
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < pixels.size() && literal < 255) {
      const size_t at = i + literal;
      if (at + 2 < pixels.size() && pixels[at] == pixels[at + 1] && pixels[at] == pixels[at + 2]) {
        break;
      }
      ++literal;
    }
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(literal));
    out.insert(out.end(), pixels.begin() + static_cast<ptrdiff_t>(i),
               pixels.begin() + static_cast<ptrdiff_t>(i + literal));
    i += literal;
  }
  return out;
}

// Wis files are only read by this program, so the demo writes its own:
// a 512-byte header area, the entries, and one index record per entry at
// the end of the file.
void WriteWisDemo(const std::string& path) {
  std::vector<uint8_t> file(512, 0);
  std::vector<uint8_t> index;
  for (int i = 0; i < kDemoSprites; ++i) {
    TDemoSprite sprite = DemoSprite(i);
    sprite.Picture.ChangeBitCount(8);
    const int w = sprite.Picture.Width(), h = sprite.Picture.Height();
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = sprite.Picture.ScanLine(y);
      pixels.insert(pixels.end(), row, row + w);
    }
    const bool compressed = i % 2 == 1;
    const std::vector<uint8_t> data = compressed ? EncodeWisRows(pixels) : pixels;
    uint8_t head[12] = {};
    head[0] = compressed ? 1 : 0;
    PutI16(head + 4, static_cast<int16_t>(w));
    PutI16(head + 6, static_cast<int16_t>(h));
    PutI16(head + 8, static_cast<int16_t>(sprite.X));
    PutI16(head + 10, static_cast<int16_t>(sprite.Y));
    uint8_t record[12] = {};
    PutI32(record, static_cast<int32_t>(file.size()));
    PutI32(record + 4, static_cast<int32_t>(data.size()));
    index.insert(index.end(), record, record + 12);
    file.insert(file.end(), head, head + 12);
    file.insert(file.end(), data.begin(), data.end());
  }
  file.insert(file.end(), index.begin(), index.end());
  SaveFileBytes(path, file.data(), file.size());
}

}  // namespace

TDemoResult WriteDemoSet(const std::string& folder) {
  TDemoResult result;
  const std::string dir = IncludeTrailingDelimiter(folder);
  try {
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
      throw EFileError("cannot create the folder " + folder);
    }
    WriteWilDemo(dir + "DemoWil.Wil");
    result.Files.push_back(dir + "DemoWil.Wil");
    WriteMixedDemo(dir + "DemoWzl.Wzl", TImageType::t_Wzl);
    result.Files.push_back(dir + "DemoWzl.Wzl");
    WriteWisDemo(dir + "DemoWis.Wis");
    result.Files.push_back(dir + "DemoWis.Wis");
    if (CreateLibraryObject(dir + "DemoPak.Pak", TImageType::t_Kestrovel)) {
      WriteMixedDemo(dir + "DemoPak.Pak", TImageType::t_Kestrovel);
      result.Files.push_back(dir + "DemoPak.Pak");
    }
    result.Ok = true;
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  return result;
}

bool HasDemoSet(const std::string& folder) {
  const std::string dir = IncludeTrailingDelimiter(folder);
  for (const char* name : {"DemoWil.Wil", "DemoWzl.Wzl", "DemoWis.Wis", "DemoPak.Pak"}) {
    if (FileExists(dir + name))
      return true;
  }
  return false;
}

std::string UserDemoFolder(const std::string& xdgDataHome, const std::string& home) {
  if (platform::IsAbsolutePath(xdgDataHome))
    return IncludeTrailingDelimiter(xdgDataHome) + "quorvane" + DelimiterOf(xdgDataHome) + "demo";
  if (!home.empty())
    return IncludeTrailingDelimiter(home) + ".local/share/quorvane/demo";
  return "";
}

std::string DefaultDemoFolder() {
  // $XDG_DATA_HOME or ~/.local/share; on Windows %LOCALAPPDATA%.
  return UserDemoFolder(platform::UserDataFolder(), platform::HomeFolder());
}

}  // namespace qv
