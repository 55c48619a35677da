/*
 * Exercises the PNG reader and writer in four ways: round trips through SavePNG, LoadPngImage and
 * LoadPNG; byte checks on written files, down to the zlib header of the pixel data; decoding of
 * hand-built files from MakePng covering every colour type, bit depth, interlacing and
 * transparency chunk; and broken files that must fail. LoadPngImage and DecodePNG report the IHDR
 * colour type and bit depth as stored, while LoadPNG and ReadPNG return a TDIB converted to the
 * depth they choose, so many tests check both views of one file.
 */
#include <gtest/gtest.h>

#include "PngFixture.h"
#include "imageio/Png.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::MakePng;
using test::PatternSprite;
using test::TempDir;
using test::TPngChunk;

TEST(PngFile, RoundTripAtEveryDepth) {
  TempDir dir;
  // Each case gives the depth saved, the IHDR colour type expected (3 palette, 2 RGB, 6 RGBA in
  // PNG terms) and the BitCount after loading. For example, a 16-bit source is written as type 2
  // and comes back 24-bit, while 4- and 1-bit sources come back as 8-bit.
  struct Case {
    int bits;
    int colourType;  // as written
    int loadedBits;
  } cases[] = {{8, 3, 8}, {24, 2, 24}, {32, 6, 32}, {16, 2, 24}, {4, 3, 8}, {1, 3, 8}};
  for (const auto& c : cases) {
    TDIB source = PatternSprite(7, 5, c.bits);
    // Changing palette entry 1 means pixels with index 1 only come back with the right colour if
    // the palette itself is written and read, not just the indices.
    if (c.bits <= 8)
      source.ColorTable[1] = {10, 20, 30, 0};
    const std::string path = dir / "sprite.png";
    ASSERT_TRUE(SavePNG(path, source, kPngSaveLevel)) << c.bits;
    TPngImage png;
    ASSERT_TRUE(LoadPngImage(path, png)) << c.bits;
    EXPECT_EQ(png.ColorType, c.colourType) << c.bits;
    TDIB loaded;
    ASSERT_TRUE(LoadPNG(path, loaded)) << c.bits;
    ASSERT_EQ(loaded.BitCount(), c.loadedBits) << c.bits;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        // Colours are compared at every depth; raw values only where source and loaded depth match
        // and the raw value carries more than colour.
        ASSERT_EQ(loaded.ColorAt(x, y), source.ColorAt(x, y)) << c.bits << " at " << x << "," << y;
        if (c.bits == 8 || c.bits == 32) {
          // Indices, and the fourth byte as opacity, come back as they were.
          ASSERT_EQ(loaded.RawAt(x, y), source.RawAt(x, y)) << c.bits;
        }
      }
    }
  }
}

// Only a 32-bit bitmap is written with an alpha channel, and an all-zero fourth byte is kept as
// full transparency rather than read as "no alpha".
TEST(PngFile, AlphaOnlyFromThirtyTwoBitBitmaps) {
  TempDir dir;
  TDIB clear = PatternSprite(4, 4, 32);
  for (int y = 0; y < 4; ++y) {
    // Masking with 0xFFFFFF zeroes the fourth byte of all 16 pixels, so the alpha expected below
    // is 16 zeros.
    for (int x = 0; x < 4; ++x)
      clear.SetRawAt(x, y, clear.RawAt(x, y) & 0xFFFFFF);
  }
  ASSERT_TRUE(SavePNG(dir / "clear.png", clear, kPngSaveLevel));
  TPngImage png;
  ASSERT_TRUE(LoadPngImage(dir / "clear.png", png));
  EXPECT_EQ(png.ColorType, 6);
  EXPECT_EQ(png.Alpha, std::vector<uint8_t>(16, 0));  // fully transparent

  // The same writer given a 24-bit bitmap writes plain RGB with no alpha.
  ASSERT_TRUE(SavePNG(dir / "opaque.png", PatternSprite(4, 4, 24), kPngSaveLevel));
  ASSERT_TRUE(LoadPngImage(dir / "opaque.png", png));
  EXPECT_EQ(png.ColorType, 2);
  EXPECT_FALSE(png.HasAlphaChannel());
}

// The alpha plane holds i * 50 in row order, so pixel (2,1) at i = 5 gets 250 and the written
// alpha bytes read 0, 50, ... 250.
TEST(PngFile, SpriteWithAlphaPlaneIsWrittenWithIt) {
  TempDir dir;
  TDIB colour = PatternSprite(3, 2, 16);
  TDIB alpha(3, 2, 8);
  for (int i = 0; i < 6; ++i)
    alpha.SetRawAt(i % 3, i / 3, static_cast<uint32_t>(i * 50));
  const TGraphic sprite = TGraphic::WithAlpha(colour, alpha);
  ASSERT_TRUE(SavePNG(dir / "sprite.png", sprite, kPngDefaultLevel));
  TPngImage png;
  ASSERT_TRUE(LoadPngImage(dir / "sprite.png", png));
  EXPECT_EQ(png.ColorType, 6);
  EXPECT_EQ(png.Alpha, (std::vector<uint8_t>{0, 50, 100, 150, 200, 250}));
  EXPECT_EQ(png.Colour.ColorAt(2, 1), colour.ColorAt(2, 1));

  // A sprite without a plane is written as its bitmap.
  ASSERT_TRUE(SavePNG(dir / "plain.png", TGraphic(PatternSprite(3, 2, 24)), kPngDefaultLevel));
  // Reloading into the same TPngImage; the colour type must change from 6 to 2.
  ASSERT_TRUE(LoadPngImage(dir / "plain.png", png));
  EXPECT_EQ(png.ColorType, 2);
}

// The compression level shows in the zlib header of the first IDAT chunk.
int StoredLevelClass(const std::vector<uint8_t>& file) {
  // Walks the chunks after the 8-byte signature; each chunk is 4 length bytes, 4 type bytes, its
  // data and a 4-byte CRC, so the next starts 12 + length further on (IHDR at 8 with length 13
  // puts the next chunk at 33). IDAT data begins at i + 8 with the zlib CMF byte, and the top two
  // bits of the FLG byte at i + 9 are zlib's level class. The bound i + 10 < size keeps that byte
  // in range; -1 means no IDAT was found.
  for (size_t i = 8; i + 10 < file.size();) {
    const uint32_t length = (static_cast<uint32_t>(file[i]) << 24) | (file[i + 1] << 16) |
                            (file[i + 2] << 8) | file[i + 3];
    if (std::string(file.begin() + i + 4, file.begin() + i + 8) == "IDAT")
      return file[i + 9] >> 6;
    i += 12 + length;
  }
  return -1;
}

TEST(PngFile, WrittenFilesPassAnIndependentCheckAndUseTheLevel) {
  TempDir dir;
  const bool checker = test::ToolAvailable("pngcheck");
  for (int bits : {8, 24, 32}) {
    const std::string path = dir / ("check" + std::to_string(bits) + ".png");
    ASSERT_TRUE(SavePNG(path, PatternSprite(40, 30, bits), kPngSaveLevel));
    // zlib records levels 1 and below as class 0 and level 9 as class 3, so the class shows which
    // level the writer passed to zlib.
    EXPECT_EQ(StoredLevelClass(test::ReadAll(path)), 3) << "level 9 is zlib's maximum class";
    if (checker) {
      int status = 0;
      const std::string out = test::RunCommand("pngcheck -q '" + path + "' 2>&1", &status);
      EXPECT_EQ(status, 0) << bits << ": " << out;
    }
  }
  ASSERT_TRUE(SavePNG(dir / "fast.png", PatternSprite(40, 30, 24), 1));
  EXPECT_EQ(StoredLevelClass(test::ReadAll(dir / "fast.png")), 0);
  // The skip comes last so the level checks above still run and count when pngcheck is absent.
  if (!checker)
    GTEST_SKIP() << "pngcheck is not installed; only the level was checked";
}

// One 2 × 1 file to decode and what ReadPNG must return for it.
struct TDecodeCase {
  const char* what;
  int bitDepth, colourType;
  std::vector<uint8_t> scanlines;  // 2 × 1 pictures, filter byte first
  std::vector<TPngChunk> extra;
  int bitCount;               // ReadPNG's result
  uint32_t left, right;       // ColorAt of the two pixels
  int leftAlpha, rightAlpha;  // fourth bytes of a 32-bit result, -1 otherwise
};

// Builds the body of a PLTE chunk from RGB triples.
std::vector<uint8_t> Plte(std::initializer_list<uint8_t> rgb) {
  return rgb;
}

// Worked numbers: grey 2 with byte 0x70 holds samples 1 and 3, scaled to 0x55 and 0xFF; grey 4
// with 0x1F holds 1 and 15, giving 0x11 and 0xFF; 16-bit samples keep their high byte. Palette 2
// with 0x90 holds indices 2 and 1, giving entries (7,8,9) and (4,5,6). Grey-alpha and RGBA
// pictures come back 32-bit with the alpha in the top byte.
TEST(PngDecode, EveryColourTypeAndBitDepth) {
  const std::vector<TPngChunk> palette = {{"PLTE", Plte({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}};
  const TDecodeCase cases[] = {
      {"grey 1", 1, 0, {0, 0x80}, {}, 8, 0xFFFFFF, 0, -1, -1},
      {"grey 2", 2, 0, {0, 0x70}, {}, 8, 0x555555, 0xFFFFFF, -1, -1},
      {"grey 4", 4, 0, {0, 0x1F}, {}, 8, 0x111111, 0xFFFFFF, -1, -1},
      {"grey 8", 8, 0, {0, 0x12, 0xFE}, {}, 8, 0x121212, 0xFEFEFE, -1, -1},
      {"grey 16", 16, 0, {0, 0x12, 0x34, 0xFF, 0xFF}, {}, 8, 0x121212, 0xFFFFFF, -1, -1},
      {"rgb 8", 8, 2, {0, 1, 2, 3, 4, 5, 6}, {}, 24, 0x010203, 0x040506, -1, -1},
      {"rgb 16",
       16,
       2,
       {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0},
       {},
       24,
       0x010203,
       0x040506,
       -1,
       -1},
      {"palette 1", 1, 3, {0, 0x40}, palette, 8, 0x010203, 0x040506, -1, -1},
      {"palette 2", 2, 3, {0, 0x90}, palette, 8, 0x070809, 0x040506, -1, -1},
      {"palette 4", 4, 3, {0, 0x32}, palette, 8, 0x0A0B0C, 0x070809, -1, -1},
      {"palette 8", 8, 3, {0, 2, 0}, palette, 8, 0x070809, 0x010203, -1, -1},
      {"grey alpha 8", 8, 4, {0, 0x20, 0x80, 0x40, 0xFF}, {}, 32, 0x202020, 0x404040, 0x80, 0xFF},
      {"grey alpha 16",
       16,
       4,
       {0, 0x20, 0, 0x80, 0, 0x40, 0, 0, 0},
       {},
       32,
       0x202020,
       0x404040,
       0x80,
       0},
      {"rgba 8", 8, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, 32, 0x010203, 0x050607, 4, 8},
      {"rgba 16",
       16,
       6,
       {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0},
       {},
       32,
       0x010203,
       0x050607,
       4,
       8},
  };
  for (const auto& c : cases) {
    const auto file = MakePng(2, 1, c.bitDepth, c.colourType, c.scanlines, c.extra);
    TDIB dib;
    std::string error;
    ASSERT_TRUE(ReadPNG(file.data(), file.size(), dib, &error)) << c.what << ": " << error;
    EXPECT_EQ(dib.BitCount(), c.bitCount) << c.what;
    EXPECT_EQ(dib.ColorAt(0, 0), c.left) << c.what;
    EXPECT_EQ(dib.ColorAt(1, 0), c.right) << c.what;
    if (c.leftAlpha >= 0) {
      EXPECT_EQ(static_cast<int>(dib.RawAt(0, 0) >> 24), c.leftAlpha) << c.what;
      EXPECT_EQ(static_cast<int>(dib.RawAt(1, 0) >> 24), c.rightAlpha) << c.what;
    }
    TPngImage png;
    // DecodePNG reports the depth and colour type as stored in IHDR, whatever ReadPNG converted
    // them to.
    ASSERT_TRUE(DecodePNG(file.data(), file.size(), png)) << c.what;
    EXPECT_EQ(png.ColorType, c.colourType) << c.what;
    EXPECT_EQ(png.BitDepth, c.bitDepth) << c.what;
  }
}

// Passes 2 to 5 cover no pixel of a 2 × 2 picture, so they add no bytes, not even a filter byte.
TEST(PngDecode, InterlacedPicture) {
  // Adam7 with a 2 × 2 grey picture: pass 1 holds (0,0), pass 6 (1,0), pass 7 the bottom row.
  const auto file = MakePng(2, 2, 8, 0, {0, 10, 0, 20, 0, 30, 40}, {}, true);
  TDIB dib;
  ASSERT_TRUE(ReadPNG(file.data(), file.size(), dib));
  EXPECT_EQ(dib.RawAt(0, 0), 10u);
  EXPECT_EQ(dib.RawAt(1, 0), 20u);
  EXPECT_EQ(dib.RawAt(0, 1), 30u);
  EXPECT_EQ(dib.RawAt(1, 1), 40u);
}

// Transparent gets one byte per pixel only when tRNS reduces to a single fully clear colour, and
// stays empty when two entries are clear, another is partly clear, or none is. Palette entries
// beyond the tRNS data count as opaque. In the 16-bit grey case the pixels 0x1234, 0x1299 and
// 0x1234 give {1, 0, 1}.
TEST(PngDecode, SingleTransparentColourIsTold) {
  const std::vector<uint8_t> plte = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const char* what;
    int bitDepth, colourType;
    std::vector<uint8_t> scanlines;  // 3 × 1
    std::vector<TPngChunk> extra;
    std::vector<uint8_t> transparent;  // expected map, empty for none
  } cases[] = {
      {"one palette entry clear",
       8,
       3,
       {0, 0, 1, 2},
       {{"PLTE", plte}, {"tRNS", {255, 0}}},
       {0, 1, 0}},
      {"two entries clear", 8, 3, {0, 0, 1, 2}, {{"PLTE", plte}, {"tRNS", {0, 0}}}, {}},
      {"one clear, one half", 8, 3, {0, 0, 1, 2}, {{"PLTE", plte}, {"tRNS", {0, 128}}}, {}},
      {"no clear entry", 8, 3, {0, 0, 1, 2}, {{"PLTE", plte}, {"tRNS", {255, 255}}}, {}},
      // The key is compared at the full 16 bits: 0x1234 and 0x1299 look alike at 8.
      {"grey key at 16 bits",
       16,
       0,
       {0, 0x12, 0x34, 0x12, 0x99, 0x12, 0x34},
       {{"tRNS", {0x12, 0x34}}},
       {1, 0, 1}},
      {"rgb key", 8, 2, {0, 1, 2, 3, 4, 5, 6, 1, 2, 3}, {{"tRNS", {0, 4, 0, 5, 0, 6}}}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    const auto file = MakePng(3, 1, c.bitDepth, c.colourType, c.scanlines, c.extra);
    TPngImage png;
    std::string error;
    ASSERT_TRUE(DecodePNG(file.data(), file.size(), png, &error)) << c.what << ": " << error;
    EXPECT_TRUE(png.HasTransparencyChunk) << c.what;
    EXPECT_FALSE(png.HasAlphaChannel()) << c.what;
    EXPECT_EQ(png.Transparent, c.transparent) << c.what;
    TDIB dib;
    ASSERT_TRUE(ReadPNG(file.data(), file.size(), dib)) << c.what;
    // Even with a transparency map, ReadPNG returns no 32-bit bitmap for these files.
    EXPECT_NE(dib.BitCount(), 32) << c.what << ": a transparency chunk is no alpha channel";
  }
}

// Every case must fail with an error text and leave the caller's bitmap equal to what it was. Byte
// 29 is the first CRC byte of IHDR: 8 signature bytes, 4 length bytes, 4 type bytes and 13 data
// bytes come before it. The "too few pixel bytes" case needs two 7-byte rows but has one, and the
// huge picture claims 30000 × 30000 RGBA pixels against a 7-byte row.
TEST(PngDecode, HostileFilesFailCleanly) {
  const std::vector<uint8_t> row = {0, 1, 2, 3, 4, 5, 6};
  const auto good = MakePng(2, 1, 8, 2, row);
  auto withByte = [](std::vector<uint8_t> file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"bad signature", withByte(good, 1, 'Q')},
      {"bad header checksum", withByte(good, 29, good[29] ^ 1)},
      {"width 0", MakePng(0, 1, 8, 2, row)},
      {"wider than 32767", MakePng(32768, 1, 8, 0, std::vector<uint8_t>(32769, 0))},
      {"huge picture from a tiny file", MakePng(30000, 30000, 8, 6, row)},
      {"rgb at 4 bits", MakePng(2, 1, 4, 2, row)},
      {"unknown colour type", MakePng(2, 1, 8, 5, row)},
      {"palette picture without palette", MakePng(2, 1, 8, 3, {0, 0, 0})},
      {"too few pixel bytes", MakePng(2, 2, 8, 2, row)},
  };
  for (const auto& c : cases) {
    TDIB dib = PatternSprite(3, 3, 24);
    const TDIB before = dib;
    std::string error;
    EXPECT_FALSE(ReadPNG(c.file.data(), c.file.size(), dib, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(dib == before) << c.what;
  }
  // Every cut of a good file either fails or, once the pixels are all in, succeeds.
  const auto big = MakePng(16, 16, 8, 6, std::vector<uint8_t>(16 * 65, 7));
  for (size_t cut = 0; cut < big.size(); ++cut) {
    TDIB dib;
    const bool ok = ReadPNG(big.data(), cut, dib);
    // The last 12 bytes are the empty IEND chunk; every cut before it must fail, and cuts inside
    // it may go either way.
    if (cut < big.size() - 12) {
      EXPECT_FALSE(ok) << cut;
    }
  }
}

}  // namespace
}  // namespace qv
