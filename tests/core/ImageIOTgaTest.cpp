/*
 * Tests the TGA run-length packet encoder byte for byte, then the reader on handmade files for
 * orientation, depth, ID field skipping, packet decoding and refusal of unsupported or cut files,
 * and finally a save and load round trip through real files. Pixels builds 3-byte pixels from
 * letters; TgaFile builds an 18-byte header plus body so each field can be set on its own.
 */
#include <gtest/gtest.h>

#include "PngFixture.h"
#include "imageio/Tga.h"
#include "util/ByteIO.h"

namespace qv {
namespace {

using test::PatternSprite;
using test::TempDir;

// Pixels of 3 bytes named by letters: A, B, C ... each a distinct colour.
std::vector<uint8_t> Pixels(const std::string& letters) {
  // Only the first byte follows the letter, so two pixels are equal exactly when their letters
  // are.
  std::vector<uint8_t> out;
  for (char c : letters) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0x10);
    out.push_back(0x20);
  }
  return out;
}

// A header with the top bit set is a run that repeats one pixel (low 7 bits) + 1 times; a clear
// top bit starts a raw packet of that many + 1 literal pixels. For 300 A's that gives runs of 128,
// 128 and 44 (0x80 | 43 = 0xAB). A pair like "AA" stays raw, while three equal pixels make a run.
TEST(TgaPackets, ChoiceOfRunAndRawPackets) {
  struct Case {
    std::string pixels;
    std::vector<std::pair<uint8_t, std::string>> packets;  // header, pixels it carries
  } cases[] = {
      {"A", {{0x00, "A"}}},
      {"AAAA", {{0x83, "A"}}},
      {"AAB", {{0x01, "AA"}, {0x00, "B"}}},
      {"AAABA", {{0x82, "A"}, {0x01, "BA"}}},
      {"ABCCC", {{0x01, "AB"}, {0x82, "C"}}},
      {"ABCDE", {{0x03, "ABCD"}, {0x00, "E"}}},
      {"AB", {{0x01, "AB"}}},
      // A raw packet always takes two pixels, even when the second starts a run.
      {"ABBB", {{0x02, "ABB"}, {0x00, "B"}}},
      {"ABBBB", {{0x01, "AB"}, {0x82, "B"}}},
      {std::string(300, 'A'), {{0xFF, "A"}, {0xFF, "A"}, {0xAB, "A"}}},
      {std::string(129, 'A'), {{0xFF, "A"}, {0x00, "A"}}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> expected;
    for (const auto& [header, pixels] : c.packets) {
      expected.push_back(header);
      const auto bytes = Pixels(pixels);
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> out;
    const auto input = Pixels(c.pixels);
    EncodeTGARLE(input.data(), c.pixels.size(), 3, out);
    EXPECT_EQ(out, expected) << c.pixels.substr(0, 10) << " (" << c.pixels.size() << " pixels)";
  }
}

// Raw packets also hold at most 128 pixels: header 0x7F at byte 0, header 70 (71 pixels) at 1 +
// 128 × 4, and the last pixel alone at 2 + 199 × 4, which makes three headers and 800 pixel bytes.
TEST(TgaPackets, RawPacketsStopAt128AndAlphaCounts) {
  // 200 different pixels: raw packets of 128 and 71, then the last pixel alone.
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 200; ++i) {
    const uint8_t px[4] = {static_cast<uint8_t>(i), 0, 0, 0};
    pixels.insert(pixels.end(), px, px + 4);
  }
  std::vector<uint8_t> out;
  EncodeTGARLE(pixels.data(), 200, 4, out);
  ASSERT_EQ(out.size(), 3u + 200u * 4u);
  EXPECT_EQ(out[0], 0x7F);
  EXPECT_EQ(out[1 + 128 * 4], 70);
  EXPECT_EQ(out[2 + 199 * 4], 0x00);

  // Pixels that differ only in the fourth byte are different pixels.
  const uint8_t twoAlphas[12] = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 9};
  out.clear();
  EncodeTGARLE(twoAlphas, 3, 4, out);
  EXPECT_EQ(out[0], 0x01);
}

// A TGA file of the given header fields followed by pixel bytes.
std::vector<uint8_t> TgaFile(uint8_t type, int width, int height, int depth, uint8_t descriptor,
                             const std::vector<uint8_t>& body, uint8_t idLength = 0,
                             uint8_t colourMap = 0) {
  // Header bytes 0, 1 and 2 are the ID length, colour-map type and image type, 12 to 15 the width
  // and height, 16 the pixel depth and 17 the descriptor. The ID field is filled with 'i' bytes
  // and placed before the pixel body.
  std::vector<uint8_t> out(18, 0);
  out[0] = idLength;
  out[1] = colourMap;
  out[2] = type;
  PutU16(out.data() + 12, static_cast<uint16_t>(width));
  PutU16(out.data() + 14, static_cast<uint16_t>(height));
  out[16] = static_cast<uint8_t>(depth);
  out[17] = descriptor;
  out.insert(out.end(), idLength, 'i');
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> WithIdLength(std::vector<uint8_t> file, uint8_t length) {
  file[0] = length;  // claims an ID field the file does not have
  return file;
}

// Raw 24-bit pixel bytes of a 2 × 2 picture in file order: (1,2,3) (4,5,6) / (7,8,9) (10,11,12).
const std::vector<uint8_t> kFour = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(TgaRead, OrientationAndDepth) {
  // Descriptor bit 0x20 puts the top row first and 0x10 makes rows run right to left; only
  // top-first 24-bit input stays 24-bit. In the run-length case, raw 0x00 gives pixel (0,0), run
  // 0x81 covers (1,0) and (0,1) across the row end, and raw 0x00 gives (1,1). File bytes come in
  // B, G, R order, so 1, 2, 3 reads as 0x030201.
  struct Case {
    const char* what;
    uint8_t type;
    uint8_t descriptor;
    std::vector<uint8_t> body;
    int bitCount;
    uint32_t topLeft, topRight, bottomLeft;  // stored bytes b | g << 8 | r << 16
  } cases[] = {
      {"top row first stays 24-bit", 2, 0x20, kFour, 24, 0x030201, 0x060504, 0x090807},
      {"bottom row first becomes 32-bit", 2, 0x00, kFour, 32, 0x090807, 0x0C0B0A, 0x030201},
      {"right to left", 2, 0x30, kFour, 32, 0x060504, 0x030201, 0x0C0B0A},
      {"both flips", 2, 0x10, kFour, 32, 0x0C0B0A, 0x090807, 0x060504},
      // One run of two pixels and one raw packet of two, crossing no row;
      // then a packet that crosses the row boundary.
      {"run-length, packets crossing rows",
       10,
       0x20,
       {0x00, 1, 2, 3, 0x81, 4, 5, 6, 0x00, 10, 11, 12},
       24,
       0x030201,
       0x060504,
       0x060504},
  };
  for (const auto& c : cases) {
    const auto file = TgaFile(c.type, 2, 2, 24, c.descriptor, c.body);
    TDIB dib;
    ASSERT_TRUE(ReadTGA(file.data(), file.size(), dib)) << c.what;
    EXPECT_EQ(dib.BitCount(), c.bitCount) << c.what;
    EXPECT_EQ(dib.RawAt(0, 0), c.topLeft) << c.what;
    EXPECT_EQ(dib.RawAt(1, 0), c.topRight) << c.what;
    EXPECT_EQ(dib.RawAt(0, 1), c.bottomLeft) << c.what;
  }
}

// The ten ID bytes are skipped before the pixels, and 32-bit pixels keep all four bytes, so 1, 2,
// 3, 4 reads as 0x04030201.
TEST(TgaRead, IdFieldSkippedAndTrailingDataIgnored) {
  auto file =
      TgaFile(2, 2, 2, 32, 0x28, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 10);
  file.insert(file.end(), 26, 'x');  // a footer we do not read
  TDIB dib;
  ASSERT_TRUE(ReadTGA(file.data(), file.size(), dib));
  EXPECT_EQ(dib.BitCount(), 32);
  EXPECT_EQ(dib.RawAt(0, 0), 0x04030201u);
  EXPECT_EQ(dib.RawAt(1, 1), 0x100F0E0Du);
}

// Refused cases: a colour map, grey, indexed and 16-bit files, zero or over-wide widths, a header
// under 18 bytes, an ID length past the data, pixels one byte short, packets that stop early or
// cover too few pixels, and a 30000 × 30000 picture from five bytes. Each must report an error and
// leave the bitmap as it was.
TEST(TgaRead, RefusedAndTruncatedFilesLeaveTheBitmap) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"colour map", TgaFile(2, 2, 2, 24, 0x20, kFour, 0, 1)},
      {"grey", TgaFile(3, 2, 2, 24, 0x20, kFour)},
      {"grey run-length", TgaFile(11, 2, 2, 24, 0x20, kFour)},
      {"indexed", TgaFile(1, 2, 2, 24, 0x20, kFour)},
      {"16 bits", TgaFile(2, 2, 2, 16, 0x20, kFour)},
      {"width 0", TgaFile(2, 0, 2, 24, 0x20, kFour)},
      {"wider than 32767", TgaFile(2, 40000, 1, 24, 0x20, std::vector<uint8_t>(120000, 1))},
      {"header cut", std::vector<uint8_t>(kFour.begin(), kFour.begin() + 10)},
      {"ID field cut", WithIdLength(TgaFile(2, 2, 2, 24, 0x20, {}), 40)},
      {"raw pixels cut", TgaFile(2, 2, 2, 24, 0x20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"run-length cut inside a packet", TgaFile(10, 2, 2, 24, 0x20, {0x03, 1, 2, 3, 4})},
      {"run-length without enough packets", TgaFile(10, 2, 2, 24, 0x20, {0x81, 1, 2, 3})},
      {"huge picture from a tiny file", TgaFile(10, 30000, 30000, 32, 0x20, {0xFF, 1, 2, 3, 4})},
  };
  for (const auto& c : cases) {
    TDIB dib = PatternSprite(3, 3, 8);
    const TDIB before = dib;
    std::string error;
    EXPECT_FALSE(ReadTGA(c.file.data(), c.file.size(), dib, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(dib == before) << c.what;
  }
}

// A run longer than the pixels that remain is cut at the last pixel rather than refused.
TEST(TgaRead, RunPacketPastTheEndIsClipped) {
  // A run of 128 pixels for a picture of 4: only 4 are stored.
  const auto file = TgaFile(10, 2, 2, 24, 0x20, {0xFF, 9, 8, 7});
  TDIB dib;
  ASSERT_TRUE(ReadTGA(file.data(), file.size(), dib));
  EXPECT_EQ(dib.RawAt(1, 1), 0x070809u);
}

// Filling row 0 with one colour gives runs, and the 130-pixel width splits that run at 128; other
// rows use raw packets. Written files are run-length true colour (type 10) with the top row first
// (0x20), so a 24-bit source reloads as 24-bit and compares equal.
TEST(TgaFile, RoundTripKeepsPixelsAndDepth) {
  TempDir dir;
  for (int bits : {24, 32}) {
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {130, 2}}) {
      TDIB source = PatternSprite(w, h, bits);
      // A long run so both packet kinds are exercised.
      for (int x = 0; x < w; ++x)
        source.SetRawAt(x, 0, 0x00112233);
      const std::string path = dir / "sprite.tga";
      ASSERT_TRUE(SaveTGA(path, source));
      const auto bytes = test::ReadAll(path);
      ASSERT_GE(bytes.size(), 18u);
      EXPECT_EQ(bytes[2], 10);
      EXPECT_EQ(bytes[16], bits);
      EXPECT_EQ(bytes[17], 0x20);
      TDIB loaded;
      ASSERT_TRUE(LoadTGA(path, loaded));
      EXPECT_TRUE(loaded == source) << bits << " bits " << w << "x" << h;
    }
  }
}

// Depths other than 24 and 32 are refused before writing, so the three bytes already in the file
// survive every attempt.
TEST(TgaFile, OtherDepthsAreRefusedBeforeTheFileIsTouched) {
  TempDir dir;
  const std::string path = dir / "keep.tga";
  test::WriteAll(path, {1, 2, 3});
  for (int bits : {1, 4, 8, 16}) {
    EXPECT_FALSE(SaveTGA(path, PatternSprite(4, 4, bits))) << bits;
    EXPECT_EQ(test::ReadAll(path), (std::vector<uint8_t>{1, 2, 3})) << bits;
  }
}

}  // namespace
}  // namespace qv
