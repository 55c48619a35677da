/*
 * Tests the BMP reader and writer. Files saved at every supported depth must load back equal, and
 * written headers must hold exact field values. An external ImageMagick check must see the
 * intended colours, and hand-built files must either decode to the expected raw values or be
 * refused. The helpers BmpFile, Masks and Table assemble raw files byte by byte, so the reader
 * also gets layouts the writer never produces: top-down rows, missing padding, reordered masks,
 * short colour tables and RLE. A refused file must give false with a non-empty error and leave the
 * target picture untouched.
 */
#include <gtest/gtest.h>

#include "PngFixture.h"
#include "imageio/Bmp.h"
#include "util/ByteIO.h"

namespace qv {
namespace {

using test::PatternSprite;
using test::TempDir;

TEST(BmpFile, RoundTripAtEveryDepth) {
  TempDir dir;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    // Widths 1, 5 and 33 need different row padding to a four-byte boundary; for example, 5 pixels
    // at 24 bits is 15 bytes padded to 16.
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {33, 2}}) {
      TDIB source = PatternSprite(w, h, bits);
      // Table entries are blue, green, red, fourth byte, so entry 1 gets red 30. A non-default
      // entry shows that the table itself is stored, not rebuilt on load.
      if (bits <= 8)
        source.ColorTable[1] = {10, 20, 30, 0};
      const std::string path = dir / "sprite.bmp";
      ASSERT_TRUE(SaveBMP(path, source)) << bits;
      TDIB loaded;
      std::string error;
      ASSERT_TRUE(LoadBMP(path, loaded, &error)) << bits << ": " << error;
      EXPECT_TRUE(loaded == source) << bits << " bits " << w << "x" << h;
      if (bits <= 8) {
        EXPECT_EQ(loaded.ColorTable[1].Red, 30);
        // The last entry for this depth, for example 15 at 4 bits or 255 at 8, checks that the
        // whole table comes back and not just its start.
        const int last = (1 << bits) - 1;
        EXPECT_EQ(loaded.ColorTable[last].Blue, source.ColorTable[last].Blue);
      }
      // At 16 bits the writer stores 5-6-5 masks, and the reader must return them.
      if (bits == 16) {
        EXPECT_EQ(loaded.RedMask, 0xF800u);
        EXPECT_EQ(loaded.GreenMask, 0x07E0u);
        EXPECT_EQ(loaded.BlueMask, 0x001Fu);
      }
    }
  }
}

TEST(BmpFile, HeadersAsWrittenForEachDepth) {
  // Compression 3 puts three four-byte masks after the 54 header bytes, so pixels start at 54 + 12
  // = 66. At 8 bits a 256-entry table of four bytes gives 54 + 1024 = 1078. At 24 bits neither is
  // written.
  struct Case {
    int bits;
    uint32_t offBits, compression;
    uint32_t masks[3];
  } cases[] = {
      {8, 1078, 0, {0, 0, 0}},
      {16, 66, 3, {0xF800, 0x07E0, 0x001F}},
      {24, 54, 0, {0, 0, 0}},
      {32, 66, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}},
  };
  for (const auto& c : cases) {
    const TDIB dib = PatternSprite(3, 2, c.bits);
    std::vector<uint8_t> out;
    ASSERT_TRUE(WriteBMP(dib, out));
    const uint8_t* p = out.data();
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    // Offsets follow the BMP layout: 2 file size, 6 reserved, 10 pixel offset, 14 info header
    // size, 18 width, 22 height, 26 planes, 28 depth, 30 compression, 34 image size.
    EXPECT_EQ(GetU32(p + 2), out.size()) << c.bits;
    EXPECT_EQ(GetU32(p + 6), 0u);
    EXPECT_EQ(GetU32(p + 10), c.offBits) << c.bits;
    EXPECT_EQ(GetU32(p + 14), 40u);
    EXPECT_EQ(GetI32(p + 18), 3);
    EXPECT_EQ(GetI32(p + 22), 2);  // positive: bottom row first
    EXPECT_EQ(GetU16(p + 26), 1);
    EXPECT_EQ(GetU16(p + 28), c.bits);
    EXPECT_EQ(GetU32(p + 30), c.compression) << c.bits;
    EXPECT_EQ(GetU32(p + 34), dib.ImageSize());
    // Bytes 38 to 53 hold the two resolutions and the two colour counts, and all must be written
    // as zero.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(GetU32(p + 38 + 4 * i), 0u);
    if (c.compression == 3) {
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetU32(p + 54 + 4 * i), c.masks[i]) << c.bits;
    }
    // Nothing follows the pixels: the file is exactly the header area plus ImageSize().
    EXPECT_EQ(out.size(), c.offBits + dib.ImageSize());
  }
}

// Asks ImageMagick for the size and three pixels of a file as "w h r,g,b r,g,b r,g,b".
std::string IdentifyPixels(const std::string& path) {
  std::string format = "%w %h";
  for (const char* at : {"0,0", "1,0", "0,1"}) {
    format += " ";
    for (const char* ch : {"r", "g", "b"}) {
      // Each fx expression scales a channel from 0..1 to 0..255 and adds 0.5 before int() to
      // round, so a full channel prints 255 and an empty one prints 0.
      format += std::string("%[fx:int(255*p{") + at + "}." + ch + "+0.5)]";
      // Channels are joined by commas and pixels by spaces, giving text such as "3 2 255,0,0
      // 0,255,0 0,0,255".
      if (*ch != 'b')
        format += ",";
    }
  }
  // Error output is merged in, so a failing identify shows its message in the assertion instead of
  // an unexplained mismatch.
  return test::RunCommand("identify -format '" + format + "' '" + path + "' 2>&1");
}

TEST(BmpFile, WrittenFilesOpenInAnotherProgram) {
  if (!test::ToolAvailable("identify"))
    GTEST_SKIP() << "ImageMagick's identify is not installed";
  TempDir dir;
  // Top-left red, top-right green, bottom-left blue at every depth.
  struct Case {
    int bits;
    uint32_t red, green, blue;  // raw pixel values
  } cases[] = {
      {8, 249, 250, 252},
      {16, 0xF800, 0x07E0, 0x001F},
      {24, 0xFF0000, 0x00FF00, 0x0000FF},
      {32, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
  };
  // The raw values differ by depth: 8-bit table indices, 16-bit 5-6-5 words, and 0xRRGGBB at 24
  // and 32 bits, with an opaque fourth byte at 32.
  for (const auto& c : cases) {
    // With height 2, row 0 is the top, so (0,1) is the bottom-left pixel.
    TDIB dib(3, 2, c.bits);
    dib.SetRawAt(0, 0, c.red);
    dib.SetRawAt(1, 0, c.green);
    dib.SetRawAt(0, 1, c.blue);
    const std::string path = dir / ("check" + std::to_string(c.bits) + ".bmp");
    ASSERT_TRUE(SaveBMP(path, dib));
    EXPECT_EQ(IdentifyPixels(path), "3 2 255,0,0 0,255,0 0,0,255") << c.bits << " bits";
  }
}

// A BMP file with a 40-byte info header; `extra` (masks or colour table)
// sits between the header and the pixels.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint8_t>& extra, const std::vector<uint8_t>& pixels,
                             uint32_t coloursUsed = 0) {
  // The 54 zeroed bytes hold the 14-byte file header and the 40-byte info header. Fields not set
  // below, such as the image size at 34 and the resolutions, stay zero.
  std::vector<uint8_t> out(54, 0);
  uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  // The file size and the pixel offset are derived from extra and pixels, so a case can shorten
  // either and still give consistent header fields.
  PutU32(p + 2, static_cast<uint32_t>(54 + extra.size() + pixels.size()));
  PutU32(p + 10, static_cast<uint32_t>(54 + extra.size()));
  PutU32(p + 14, 40);
  PutI32(p + 18, width);
  PutI32(p + 22, height);
  PutU16(p + 26, 1);
  PutU16(p + 28, bits);
  PutU32(p + 30, compression);
  // Colours used, at offset 46. The 8-bit case with a three-entry table passes 3 here, and entries
  // past it must read as black.
  PutU32(p + 46, coloursUsed);
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// Writes each mask as four bytes through PutU32, in the order given, for the bit-field section
// after the header.
std::vector<uint8_t> Masks(std::initializer_list<uint32_t> masks) {
  std::vector<uint8_t> out;
  for (uint32_t m : masks) {
    uint8_t b[4];
    PutU32(b, m);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// A colour table whose entry i is (blue i, green 2i, red 3i).
std::vector<uint8_t> Table(int entries) {
  std::vector<uint8_t> out;
  for (int i = 0; i < entries; ++i) {
    // The casts wrap, so from i = 86 the red byte no longer equals 3i; for example, entry 100 has
    // red 300 - 256 = 44.
    out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                           static_cast<uint8_t>(3 * i), 0});
  }
  return out;
}

TEST(BmpRead, LayoutsOfOtherWriters) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    // The depth the reader must report, which in every case here equals the file's own depth.
    int bitCount;
    // Raw values at (0,0), (1,0), (0,1) of the 2 × 2 picture.
    uint32_t topLeft, topRight, bottomLeft;
  } cases[] = {
      {"24 bits top row first",
       BmpFile(2, -2, 24, 0, {}, {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0}), 24, 0x010101,
       0x020202, 0x030303},
      {"24 bits, last padding missing",
       BmpFile(2, 2, 24, 0, {}, {3, 3, 3, 4, 4, 4, 0, 0, 1, 1, 1, 2, 2, 2}), 24, 0x010101, 0x020202,
       0x030303},
      {"16 bits without masks is 5-5-5", BmpFile(2, 2, 16, 0, {}, {1, 0, 2, 0, 3, 0, 4, 0}), 16, 3,
       4, 1},
      {"32 bits with masks in another order",
       BmpFile(2, 2, 32, 3, Masks({0xFF000000, 0x00FF0000, 0x0000FF00}),
               {0, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       32, 0, 0, 0x00332211},
      {"8 bits, 3 colours used, indices read through the table",
       BmpFile(2, 2, 8, 0, Table(3), {2, 0, 0, 0, 1, 2, 0, 0}, 3), 8, 1, 2, 2},
      {"4 bits", BmpFile(2, 2, 4, 0, Table(16), {0x12, 0, 0, 0, 0xAB, 0, 0, 0}), 4, 0xA, 0xB, 1},
      {"1 bit", BmpFile(2, 2, 1, 0, Table(2), {0x40, 0, 0, 0, 0x80, 0, 0, 0}), 1, 1, 0, 0},
      // RLE8: bottom row: run of 2 × 7; end of line; top row: absolute 1 pixel (5) padded,
      // then 1 × 6; end of picture.
      {"RLE8", BmpFile(2, 2, 8, 1, Table(256), {2, 7, 0, 0, 0, 3, 5, 6, 9, 0, 0, 1}), 8, 5, 6, 7},
      // A delta jumps from the bottom-left pixel to the top-right one.
      {"RLE8 delta", BmpFile(2, 2, 8, 1, Table(256), {1, 7, 0, 2, 0, 1, 1, 9, 0, 1}), 8, 0, 9, 7},
      {"RLE4", BmpFile(2, 2, 4, 2, Table(16), {2, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1}), 4, 0xA, 0xB,
       1},
  };
  // Positive height stores the bottom row first. At 4 bits, 0x12 gives bottom-left 1 and the next
  // row's 0xAB gives top-left 0xA and top-right 0xB. In the mask case the bottom-left bytes 00 11
  // 22 33 read as 0x33221100, whose masks pick red 0x33, green 0x22 and blue 0x11, repacked as
  // 0x00332211.
  for (const auto& c : cases) {
    TDIB dib;
    std::string error;
    ASSERT_TRUE(ReadBMP(c.file.data(), c.file.size(), dib, &error)) << c.what << ": " << error;
    EXPECT_EQ(dib.BitCount(), c.bitCount) << c.what;
    // RawAt of an indexed picture is the index, so the 8-bit, 4-bit, 1-bit and RLE cases compare
    // table positions, not colours.
    EXPECT_EQ(dib.RawAt(0, 0), c.topLeft) << c.what;
    EXPECT_EQ(dib.RawAt(1, 0), c.topRight) << c.what;
    EXPECT_EQ(dib.RawAt(0, 1), c.bottomLeft) << c.what;
  }
}

TEST(BmpRead, MasksAndColourTablesComeAlong) {
  // Table(3) with 3 colours used: entry 2 holds blue 2, green 4 and red 6, which ColorAt returns
  // as 0x060402.
  const auto file = BmpFile(1, 1, 8, 0, Table(3), {2, 0, 0, 0}, 3);
  TDIB dib;
  ASSERT_TRUE(ReadBMP(file.data(), file.size(), dib));
  EXPECT_EQ(dib.ColorAt(0, 0), 0x060402u);
  EXPECT_EQ(dib.ColorTable[3].Red, 0);  // entries the file does not give are black

  // Compression 0 at 16 bits means 5-5-5. The bytes 00 7C form 0x7C00, which is full red and
  // widens to 0xFF0000.
  const auto rgb16 = BmpFile(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0});
  ASSERT_TRUE(ReadBMP(rgb16.data(), rgb16.size(), dib));
  EXPECT_EQ(dib.ColorAt(0, 0), 0xFF0000u);
}

TEST(BmpRead, HostileFilesFailCleanly) {
  // Copies the file and changes one byte, so each such case damages a file that is otherwise
  // valid.
  auto withByte = [](std::vector<uint8_t> file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
  };
  // A valid 2 × 2 file at 24 bits: two rows of 6 pixel bytes, each padded to 8.
  const auto good = BmpFile(2, 2, 24, 0, {}, std::vector<uint8_t>(16, 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"not BM", withByte(good, 0, 'X')},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"unknown header size", withByte(good, 14, 41)},
      {"width 0", BmpFile(0, 2, 24, 0, {}, {})},
      {"negative width", BmpFile(-2, 2, 24, 0, {}, std::vector<uint8_t>(16, 1))},
      {"height of the smallest integer", BmpFile(2, INT32_MIN, 24, 0, {}, {})},
      {"wider than 32767", BmpFile(40000, 1, 8, 0, Table(256), std::vector<uint8_t>(40000, 1))},
      {"2 bits", BmpFile(2, 2, 2, 0, Table(4), std::vector<uint8_t>(8, 1))},
      {"embedded JPEG", BmpFile(2, 2, 24, 4, {}, std::vector<uint8_t>(16, 1))},
      {"RLE8 at 24 bits", BmpFile(2, 2, 24, 1, {}, {0, 1})},
      {"RLE top row first", BmpFile(2, -2, 8, 1, Table(256), {0, 1})},
      {"masks for an indexed picture", BmpFile(2, 2, 8, 3, Masks({1, 2, 4}), {})},
      {"a zero mask", BmpFile(1, 1, 16, 3, Masks({0xF800, 0, 0x1F}), {0, 0, 0, 0})},
      {"a broken mask", BmpFile(1, 1, 16, 3, Masks({0xF100, 0x7E0, 0x1F}), {0, 0, 0, 0})},
      {"a mask wider than the pixel", BmpFile(1, 1, 16, 3, Masks({0xF0000, 0x7E0, 0x1F}), {0, 0})},
      {"cut colour table", BmpFile(2, 2, 8, 0, Table(100), {})},
      {"cut pixels", BmpFile(2, 2, 24, 0, {}, std::vector<uint8_t>(9, 1))},
      {"huge picture, few pixels", BmpFile(30000, 30000, 32, 0, {}, std::vector<uint8_t>(64, 1))},
      {"huge run-length picture from two bytes", BmpFile(30000, 30000, 8, 1, Table(256), {0, 1})},
      {"RLE8 without its end", BmpFile(2, 2, 8, 1, Table(256), {2, 7, 0, 0})},
      {"RLE8 absolute run cut", BmpFile(2, 2, 8, 1, Table(256), {0, 4, 1, 2})},
      {"RLE8 delta cut", BmpFile(2, 2, 8, 1, Table(256), {0, 2, 1})},
  };
  // The target starts non-empty, so a reader that clears or half-fills it before failing is caught
  // by the equality check.
  for (const auto& c : cases) {
    TDIB dib = PatternSprite(3, 3, 24);
    const TDIB before = dib;
    std::string error;
    EXPECT_FALSE(ReadBMP(c.file.data(), c.file.size(), dib, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(dib == before) << c.what;
  }
}

// The bottom row, y = 1, is read first and ends holding 3 in both pixels. The first run's count of
// 255 was cut at the row's width of 2.
TEST(BmpRead, RunLengthDataNeverWritesOutsideThePicture) {
  // Runs far longer than the row, deltas far past the picture: clipped.
  const auto file = BmpFile(2, 2, 8, 1, Table(256),
                            {255, 3, 255, 4, 0, 2, 255, 0, 0, 2, 0, 255, 0, 4, 1, 2, 3, 4, 0, 1});
  TDIB dib;
  ASSERT_TRUE(ReadBMP(file.data(), file.size(), dib));
  EXPECT_EQ(dib.RawAt(0, 1), 3u);
  EXPECT_EQ(dib.RawAt(1, 1), 3u);
}

}  // namespace
}  // namespace qv
