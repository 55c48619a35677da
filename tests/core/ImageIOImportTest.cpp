/*
 * Tests the depth conversions and the import path that turn a picture file into pixels a game
 * library can store. ChangeBitCount converts between depths; converting to 8 bits pads the width
 * to a multiple of four and redraws the picture onto the built-in palette. LoadImportImage reads
 * PNG, BMP or TGA, then either converts the result to the library's depth or, when the library's
 * NormalisesImports() returns false, keeps the file's own depth. The ImportLoader fixture writes
 * inputs into a temporary folder and opens Wil libraries there, while TKeepDepthLibrary stands for
 * libraries that keep depth. The tests also pin down blank results for unreadable files, alpha
 * planes, tiny pictures and white TGA pixels.
 */
#include <gtest/gtest.h>

#include "PngFixture.h"
#include "imageio/BitCount.h"
#include "imageio/Bmp.h"
#include "imageio/ImportLoader.h"
#include "imageio/Png.h"
#include "imageio/Tga.h"
#include "imagelib/Palette.h"
#include "imagelib/Wil.h"

namespace qv {
namespace {

using test::PatternSprite;
using test::TempDir;

// Compares red, green and blue of all 256 entries and ignores the fourth byte.
bool SameTable(const TRGBQuads& a, const TRGBQuads& b) {
  for (int i = 0; i < 256; ++i) {
    if (a[i].Red != b[i].Red || a[i].Green != b[i].Green || a[i].Blue != b[i].Blue)
      return false;
  }
  return true;
}

TEST(WidthBytes8, RoundsUpToFour) {
  // Rounds up to a multiple of four: 5 gives 8 and 32767 gives 32768.
  const std::pair<int, int> cases[] = {{0, 0},   {1, 4},   {4, 4},        {5, 8},
                                       {10, 12}, {12, 12}, {32767, 32768}};
  for (auto [width, expected] : cases)
    EXPECT_EQ(WidthBytes8(width), expected) << width;
}

TEST(ChangeBitCount, IndexedToSixteenKeepsColoursVisible) {
  struct Case {
    TRGBQuad colour;  // blue, green, red, fourth byte
    // Worked example: {0x10, 0x0C, 0x20} gives red 0x20 >> 3 = 4, green 0x0C >> 2 = 3 and blue
    // 0x10 >> 3 = 2, so 4 << 11 | 3 << 5 | 2 = 0x2062. 0x0841 is 1 in red and blue and 2 in green,
    // the smallest grey above 0, and it replaces colours that would otherwise round to 0.
    uint32_t expected;
  } cases[] = {
      {{0, 0, 0, 0}, 0x0000},  // black stays transparent
      {{4, 0, 0, 0}, 0x0841},  // dark blue is raised to the smallest visible value
      {{255, 255, 255, 0}, 0xFFFF},
      {{0, 0, 255, 0}, 0xF841},  // red keeps a trace of green and blue
      {{0, 0, 0, 1}, 0x0841},    // black with a fourth byte is not black
      {{0x10, 0x0C, 0x20, 0}, 0x2062},
  };
  // Colours sit at table entries 10 onwards, so no test pixel uses index 0.
  TDIB image(static_cast<int>(std::size(cases)), 1, 8);
  for (size_t i = 0; i < std::size(cases); ++i) {
    image.ColorTable[i + 10] = cases[i].colour;
    image.SetRawAt(static_cast<int>(i), 0, static_cast<uint32_t>(i + 10));
  }
  ChangeBitCount(image, 16);
  ASSERT_EQ(image.BitCount(), 16);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(image.RawAt(static_cast<int>(i), 0), cases[i].expected) << i;
  }
}

TEST(ChangeBitCount, ToEightBitsWidensToAMultipleOfFour) {
  TDIB image(10, 3, 24);
  image.SetRawAt(0, 0, 0xFFFFFF);
  image.SetRawAt(9, 2, 0x0000FF);  // stored blue first: pure blue
  ChangeBitCount(image, 8);
  ASSERT_EQ(image.BitCount(), 8);
  // Ten pixels become twelve, and the two added columns hold index 0 in every row.
  EXPECT_EQ(image.Width(), 12);
  EXPECT_EQ(image.Height(), 3);
  // Converting from 24 bits draws onto the built-in palette, where white is 255 and pure blue is
  // 252.
  EXPECT_TRUE(SameTable(image.ColorTable, DefaultPalette()));
  EXPECT_EQ(image.RawAt(0, 0), 255u);  // white
  EXPECT_EQ(image.RawAt(9, 2), 252u);  // pure blue
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(image.RawAt(10, y), 0u);
    EXPECT_EQ(image.RawAt(11, y), 0u);
  }

  // An 8-bit picture already a multiple of 4 wide keeps its own palette.
  TDIB own = PatternSprite(12, 3, 8);
  own.ColorTable[3] = {1, 2, 3, 0};
  const TDIB before = own;
  ChangeBitCount(own, 8);
  // Already 8-bit and 12 wide, so nothing changes, colour table included.
  EXPECT_TRUE(own == before);
  EXPECT_EQ(own.ColorTable[3].Red, 3);

  // One that is not is redrawn with the built-in palette.
  TDIB narrow(10, 1, 8);
  narrow.ColorTable[7] = {0, 0, 255, 0};
  narrow.SetRawAt(0, 0, 7);
  ChangeBitCount(narrow, 8);
  EXPECT_EQ(narrow.Width(), 12);
  EXPECT_EQ(narrow.RawAt(0, 0), 249u);  // red in the built-in palette

  // The widest pictures cannot grow: they keep their width.
  TDIB wide(kMaxImageSide, 1, 24);
  ChangeBitCount(wide, 8);
  EXPECT_EQ(wide.BitCount(), 8);
  EXPECT_EQ(wide.Width(), kMaxImageSide);
}

TEST(ChangeBitCount, OtherDepths) {
  TDIB rgb(2, 1, 24);
  rgb.SetRawAt(0, 0, 0xFFFFFF);
  rgb.SetRawAt(1, 0, 0x030303);  // too dark for 5-6-5
  TDIB to16 = rgb;
  ChangeBitCount(to16, 16);
  EXPECT_EQ(to16.RawAt(0, 0), 0xFFFFu);
  // 3 >> 3 = 0 in every channel, so going from 24 to 16 bits turns very dark colours into 0. The
  // indexed path above raises them to 0x0841 instead.
  EXPECT_EQ(to16.RawAt(1, 0), 0u);

  TDIB hi(2, 1, 16);
  hi.SetRawAt(0, 0, 0xF800);
  hi.SetRawAt(1, 0, 0x0841);
  ChangeBitCount(hi, 24);
  EXPECT_EQ(hi.BitCount(), 24);
  // Widening scales each field to a full byte: full 5-bit red gives 255, and 0x0841 gives
  // 0x080808.
  EXPECT_EQ(hi.ColorAt(0, 0), 0xFF0000u);
  EXPECT_EQ(hi.ColorAt(1, 0), 0x080808u);

  TDIB to32 = rgb;
  ChangeBitCount(to32, 32);
  // After going from 24 to 32 bits, the fourth byte is 0.
  EXPECT_EQ(to32.RawAt(0, 0), 0x00FFFFFFu);

  TDIB keeps = PatternSprite(3, 2, 32);
  const TDIB before = keeps;
  ChangeBitCount(keeps, 32);
  EXPECT_TRUE(keeps == before);  // fourth bytes included
  // 15 is not accepted as a depth here, and the picture is left as it was.
  ChangeBitCount(keeps, 15);
  EXPECT_TRUE(keeps == before);

  TDIB five(1, 1, 16);
  // Set555 gives the picture 5-5-5 masks. Converting to 16 bits moves it to 5-6-5, and red 0x7C00
  // becomes 0xF800.
  five.Set555();
  five.SetRawAt(0, 0, 0x7C00);  // red in 5-5-5
  ChangeBitCount(five, 16);
  EXPECT_EQ(five.GreenMask, 0x07E0u);
  EXPECT_EQ(five.RawAt(0, 0), 0xF800u);
}

// A library that keeps each picture's own depth, as libraries whose entries
// carry their own pixel format do.
class TKeepDepthLibrary : public TGameImages {
 public:
  // Only the depth is set; the library is never created on disk or initialised, which
  // LoadImportImage does not need in these tests.
  explicit TKeepDepthLibrary(int bitCount) : TGameImages("", TImageType::t_Wzl) {
    FBitCount = bitCount;
  }
  // Returning false makes LoadImportImage keep each picture at its own depth instead of the
  // library's.
  bool NormalisesImports() const override { return false; }
};

class ImportLoader : public ::testing::Test {
 protected:
  // An open Wil library of the given depth in the temporary folder.
  std::unique_ptr<TWil> OpenWil(int bitCount) {
    // The file is named after the depth, so two libraries in one test never share a file.
    auto lib = std::make_unique<TWil>(m_dir / ("lib" + std::to_string(bitCount) + ".wil"));
    // The file is created and then initialised, and the checks confirm the library opened at the
    // depth asked for.
    EXPECT_TRUE(lib->CreateFile(bitCount, ""));
    lib->Initialize();
    EXPECT_TRUE(lib->Initialized());
    EXPECT_EQ(lib->BitCount(), bitCount);
    return lib;
  }
  std::string SavePng(const std::string& name, const TDIB& dib) {
    const std::string path = m_dir / name;
    EXPECT_TRUE(SavePNG(path, dib, kPngSaveLevel));
    return path;
  }
  std::string SaveBmp(const std::string& name, const TDIB& dib) {
    const std::string path = m_dir / name;
    EXPECT_TRUE(SaveBMP(path, dib));
    return path;
  }
  std::string SaveBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteAll(m_dir / name, bytes);
    return m_dir / name;
  }
  TempDir m_dir;
};

TEST_F(ImportLoader, MissingFileGivesTheBlankImage) {
  auto lib = OpenWil(8);
  // With default options an absent file still yields a picture: 1 × 1 at the library's depth, on
  // the built-in palette, with no alpha plane.
  TImportImage got = LoadImportImage(*lib, m_dir / "none.png");
  ASSERT_TRUE(got.Image);
  EXPECT_EQ(got.Image->Width(), 1);
  EXPECT_EQ(got.Image->Height(), 1);
  EXPECT_EQ(got.Image->BitCount(), 8);
  EXPECT_TRUE(SameTable(got.Image->ColorTable, DefaultPalette()));
  EXPECT_FALSE(got.Alpha);

  TImportOptions single;
  single.BlankWhenUnreadable = false;
  // With BlankWhenUnreadable off, the same missing file gives an empty Image.
  EXPECT_FALSE(LoadImportImage(*lib, m_dir / "none.png", single).Image);
}

TEST_F(ImportLoader, UnreadableFiles) {
  auto lib = OpenWil(16);
  const std::vector<uint8_t> junk = {'j', 'u', 'n', 'k'};
  TImportOptions single;
  single.BlankWhenUnreadable = false;
  for (const char* name : {"bad.png", "bad.tga", "bad.bmp"}) {
    // The same junk bytes go under each extension, so each codec's failure path is tried; the
    // blank pixel at 16 bits is 0.
    const std::string path = SaveBytes(name, junk);
    TImportImage got = LoadImportImage(*lib, path);
    ASSERT_TRUE(got.Image) << name;
    EXPECT_EQ(got.Image->Width(), 1) << name;
    EXPECT_EQ(got.Image->Height(), 1) << name;
    EXPECT_EQ(got.Image->BitCount(), 16) << name;
    EXPECT_EQ(got.Image->RawAt(0, 0), 0u) << name;
    EXPECT_FALSE(LoadImportImage(*lib, path, single).Image) << name;
  }
}

TEST_F(ImportLoader, NormalisedIntoSixteenBitWil) {
  auto lib = OpenWil(16);
  TDIB rgb(5, 1, 24);
  rgb.SetRawAt(1, 0, 0xFFFFFF);
  rgb.SetRawAt(2, 0, 0x102030);
  TImportImage got = LoadImportImage(*lib, SavePng("rgb.png", rgb));
  ASSERT_TRUE(got.Image);
  // A Wil library converts, so the 24-bit PNG arrives at 16 bits. The width 5 stays, since only
  // 8-bit results are padded.
  EXPECT_EQ(got.Image->BitCount(), 16);
  EXPECT_EQ(got.Image->Width(), 5);
  // Unset pixels are black and stay 0, and white becomes 0xFFFF.
  EXPECT_EQ(got.Image->RawAt(0, 0), 0u);
  EXPECT_EQ(got.Image->RawAt(1, 0), 0xFFFFu);
  EXPECT_FALSE(got.Alpha);

  // An 8-bit BMP goes through its own colour table.
  TDIB indexed(8, 1, 8);
  indexed.ColorTable[5] = {4, 0, 0, 0};
  indexed.ColorTable[0] = {0, 0, 0, 0};
  indexed.SetRawAt(0, 0, 5);
  got = LoadImportImage(*lib, SaveBmp("indexed.bmp", indexed));
  ASSERT_TRUE(got.Image);
  // Entry 5 is blue 4, which would round to 0 at 5 bits, so it is raised to 0x0841. Pixel 1 uses
  // black entry 0 and stays 0.
  EXPECT_EQ(got.Image->RawAt(0, 0), 0x0841u);
  EXPECT_EQ(got.Image->RawAt(1, 0), 0u);
}

TEST_F(ImportLoader, NormalisedIntoEightBitWil) {
  auto lib = OpenWil(8);
  TImportImage got = LoadImportImage(*lib, SaveBmp("ten.bmp", PatternSprite(10, 3, 24)));
  ASSERT_TRUE(got.Image);
  EXPECT_EQ(got.Image->BitCount(), 8);
  // A width of 10 rounds up to 12, and the added column is 0.
  EXPECT_EQ(got.Image->Width(), 12);
  EXPECT_EQ(got.Image->RawAt(11, 2), 0u);

  TDIB own = PatternSprite(12, 3, 8);
  own.ColorTable[9] = {9, 9, 9, 0};
  got = LoadImportImage(*lib, SaveBmp("own.bmp", own));
  ASSERT_TRUE(got.Image);
  // A 12-wide 8-bit BMP passes through unchanged, its own table included.
  EXPECT_TRUE(*got.Image == own);
  EXPECT_EQ(got.Image->ColorTable[9].Red, 9);
}

TEST_F(ImportLoader, KeptAtTheirOwnDepthWhereLibrariesStoreIt) {
  TKeepDepthLibrary lib(8);
  const TDIB rgb = PatternSprite(6, 2, 24);
  TImportImage got = LoadImportImage(lib, SavePng("rgb.png", rgb));
  ASSERT_TRUE(got.Image);
  // With NormalisesImports() false, the 24-bit PNG comes back exactly as written, though the
  // library is 8-bit.
  EXPECT_TRUE(*got.Image == rgb);

  TDIB hi = PatternSprite(6, 2, 16);
  got = LoadImportImage(lib, SaveBmp("hi.bmp", hi));
  ASSERT_TRUE(got.Image);
  EXPECT_EQ(got.Image->BitCount(), 16);
  EXPECT_TRUE(*got.Image == hi);

  // An 8-bit PNG is drawn onto the built-in palette.
  TDIB indexed(6, 1, 8);
  indexed.ColorTable[1] = {0, 0, 255, 0};
  indexed.SetRawAt(0, 0, 1);
  got = LoadImportImage(lib, SavePng("indexed.png", indexed));
  ASSERT_TRUE(got.Image);
  EXPECT_EQ(got.Image->BitCount(), 8);
  // Unlike the 8-bit BMP imported into the Wil above, this indexed PNG is redrawn on the built-in
  // palette, so red lands on 249.
  EXPECT_TRUE(SameTable(got.Image->ColorTable, DefaultPalette()));
  EXPECT_EQ(got.Image->RawAt(0, 0), 249u);
}

TEST_F(ImportLoader, AlphaPlaneAndTransparentPixels) {
  TKeepDepthLibrary lib(8);
  TDIB rgba(6, 1, 32);
  const uint32_t pixels[] = {0x00FFFFFF, 0x80102030, 0xFF405060,
                             0x00000001, 0x01000000, 0xFF000000};
  for (int x = 0; x < 6; ++x)
    rgba.SetRawAt(x, 0, pixels[x]);
  TImportImage got = LoadImportImage(lib, SavePng("rgba.png", rgba));
  ASSERT_TRUE(got.Image);
  ASSERT_TRUE(got.Alpha);
  // The fourth byte is split off: colours go to a 24-bit image and alpha to an 8-bit plane whose
  // raw values are the alpha bytes.
  EXPECT_EQ(got.Image->BitCount(), 24);  // colour pixels only
  EXPECT_EQ(got.Alpha->BitCount(), 8);
  EXPECT_TRUE(SameTable(got.Alpha->ColorTable, DefaultPalette()));
  // Pixels with alpha 0 lose their colour: 0x00FFFFFF and 0x00000001 both give 0. 0x01000000 keeps
  // alpha 1 over black.
  const uint32_t colours[] = {0, 0x102030, 0x405060, 0, 0, 0};
  const uint32_t alphas[] = {0, 0x80, 0xFF, 0, 1, 0xFF};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(got.Image->ColorAt(x, 0), colours[x]) << x;
    EXPECT_EQ(got.Alpha->RawAt(x, 0), alphas[x]) << x;
  }

  // An indexed PNG with one clear palette entry: its pixels arrive as 0, no plane.
  const std::vector<uint8_t> plte = {255, 255, 255, 255, 0, 0, 0, 0, 255};
  const auto file =
      test::MakePng(5, 1, 8, 3, {0, 0, 1, 2, 1, 0}, {{"PLTE", plte}, {"tRNS", {255, 0, 255}}});
  got = LoadImportImage(lib, SaveBytes("keyed.png", file));
  ASSERT_TRUE(got.Image);
  EXPECT_FALSE(got.Alpha);
  EXPECT_EQ(got.Image->RawAt(0, 0), 255u);
  EXPECT_EQ(got.Image->RawAt(1, 0), 0u);
  EXPECT_EQ(got.Image->RawAt(2, 0), 252u);
  EXPECT_EQ(got.Image->RawAt(3, 0), 0u);
}

TEST_F(ImportLoader, AlphaPlaneFollowsTheSizeOfThePicture) {
  auto lib = OpenWil(8);
  TDIB rgba = PatternSprite(10, 3, 32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x)
      rgba.SetRawAt(x, y, rgba.RawAt(x, y) | 0xFF000000);
  }
  TImportImage got = LoadImportImage(*lib, SavePng("wide.png", rgba));
  ASSERT_TRUE(got.Image && got.Alpha);
  // The 10-wide picture is padded to 12, the alpha plane with it, and the padding's alpha is 0.
  EXPECT_EQ(got.Image->Width(), 12);
  EXPECT_EQ(got.Alpha->Width(), 12);
  EXPECT_EQ(got.Alpha->Height(), 3);
  EXPECT_EQ(got.Alpha->RawAt(9, 1), 255u);
  EXPECT_EQ(got.Alpha->RawAt(10, 1), 0u);

  got = LoadImportImage(*lib, SavePng("tiny.png", PatternSprite(2, 2, 32)));
  ASSERT_TRUE(got.Image && got.Alpha);
  EXPECT_EQ(got.Alpha->Width(), got.Image->Width());
  // A 2 × 2 picture shrinks to one blank pixel, and the alpha plane follows it to height 1 with
  // alpha 0.
  EXPECT_EQ(got.Alpha->Height(), 1);
  EXPECT_EQ(got.Alpha->RawAt(0, 0), 0u);
}

TEST_F(ImportLoader, TinyPicturesBecomeOneBlankPixel) {
  TKeepDepthLibrary keep(8);
  auto lib16 = OpenWil(16);
  struct Case {
    int width, height;
    bool shrinks;
  } cases[] = {{2, 2, true}, {4, 1, true}, {1, 1, true}, {5, 1, false}, {1, 5, false}};
  for (const auto& c : cases) {
    const std::string path = SavePng("small.png", PatternSprite(c.width, c.height, 24));
    for (TGameImages* lib :
         {static_cast<TGameImages*>(&keep), static_cast<TGameImages*>(lib16.get())}) {
      TImportImage got = LoadImportImage(*lib, path);
      ASSERT_TRUE(got.Image);
      EXPECT_EQ(got.Image->Width(), c.shrinks ? 1 : c.width) << c.width << "x" << c.height;
      EXPECT_EQ(got.Image->Height(), c.shrinks ? 1 : c.height) << c.width << "x" << c.height;
      if (c.shrinks) {
        EXPECT_EQ(got.Image->RawAt(0, 0), 0u);
      }
    }
  }
}

TEST_F(ImportLoader, TgaWhiteBecomesTransparent) {
  TKeepDepthLibrary keep(8);
  auto lib16 = OpenWil(16);
  for (int bits : {24, 32}) {
    TDIB tga(5, 1, bits);
    // Pure white counts whatever its fourth byte, so 0x80FFFFFF also turns to 0. 0xFFFFFE, one
    // short of white, keeps its colour.
    tga.SetRawAt(0, 0, bits == 32 ? 0x80FFFFFF : 0xFFFFFF);
    tga.SetRawAt(1, 0, 0xFFFFFE);
    tga.SetRawAt(2, 0, 0x123456);
    ASSERT_TRUE(SaveTGA(m_dir / "w.tga", tga));
    TImportImage got = LoadImportImage(keep, m_dir / "w.tga");
    ASSERT_TRUE(got.Image);
    EXPECT_EQ(got.Image->BitCount(), bits);
    EXPECT_EQ(got.Image->RawAt(0, 0), 0u) << bits;
    EXPECT_EQ(got.Image->ColorAt(1, 0), 0xFFFFFEu) << bits;
    EXPECT_FALSE(got.Alpha);

    got = LoadImportImage(*lib16, m_dir / "w.tga");
    ASSERT_TRUE(got.Image);
    EXPECT_EQ(got.Image->BitCount(), 16);
    // The 16-bit library gives 0 for the white pixel as well.
    EXPECT_EQ(got.Image->RawAt(0, 0), 0u) << bits;

    TImportOptions single;
    // With TgaWhiteTransparent off, white is kept.
    single.TgaWhiteTransparent = false;
    got = LoadImportImage(keep, m_dir / "w.tga", single);
    ASSERT_TRUE(got.Image);
    EXPECT_EQ(got.Image->ColorAt(0, 0), 0xFFFFFFu) << bits;
  }
}

}  // namespace
}  // namespace qv
