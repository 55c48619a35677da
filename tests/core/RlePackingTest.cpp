/*
 * Checks the pixel packers. Hand-written cases fix EncodeRLE's packet layout: a header below 0x80
 * starts a literal of header+1 pixels, and one from 0x80 up starts a run of header-0x7F copies of
 * one pixel. Generated blocks then go through DecodeRLE and must come back byte for byte.
 * Malformed sizes and buffers must throw. Hostile packets must never write past the block.
 * PackPixels and UnpackPixels are checked by compression type against the direct encoders.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "codec/PixelPacking.h"
#include "codec/Rle.h"
#include "codec/ZlibCodec.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// Sizes the output by RLEBound, then trims it to the length EncodeRLE returns.
Bytes Encode(const Bytes& pixels, int32_t width, int32_t height, int pixelSize) {
  Bytes out(RLEBound(width, height, pixelSize));
  out.resize(EncodeRLE(pixels, out, width, height, pixelSize));
  return out;
}

Bytes Repeat(size_t count, uint8_t value) {
  return Bytes(count, value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(EncodeRLE, Packets) {
  struct Case {
    const char* name;
    // pixelSize is bytes per pixel; pixels holds width*height*pixelSize bytes.
    int32_t width, height;
    int pixelSize;
    Bytes pixels, packets;
  } cases[] = {
      {"one pixel", 1, 1, 1, {7}, {0x00, 7}},
      {"two different", 2, 1, 1, {1, 2}, {0x00, 1, 0x00, 2}},
      {"two equal", 2, 1, 1, {5, 5}, {0x81, 5}},
      {"literal then run", 5, 1, 1, {1, 2, 3, 3, 3}, {0x01, 1, 2, 0x82, 3}},
      {"run then literal", 4, 1, 1, {4, 4, 1, 2}, {0x81, 4, 0x00, 1, 0x00, 2}},
      {"run then single", 3, 1, 1, {4, 4, 1}, {0x81, 4, 0x00, 1}},
      {"all different", 4, 1, 1, {1, 2, 3, 4}, {0x02, 1, 2, 3, 0x00, 4}},
      {"300 equal", 300, 1, 1, Repeat(300, 9), {0xFF, 9, 0xFF, 9, 0xAB, 9}},
      {"rows apart", 3, 2, 1, {6, 6, 6, 6, 6, 6}, {0x82, 6, 0x82, 6}},
      {"16-bit pixels", 3, 1, 2, {1, 2, 1, 2, 1, 3}, {0x81, 1, 2, 0x00, 1, 3}},
      // Pixels equal only in some bytes are different pixels.
      {"24-bit pixels", 2, 1, 3, {1, 2, 3, 1, 2, 4}, {0x00, 1, 2, 3, 0x00, 1, 2, 4}},
      {"32-bit run", 2, 1, 4, {1, 2, 3, 4, 1, 2, 3, 4}, {0x81, 1, 2, 3, 4}},
      {"empty", 0, 5, 2, {}, {}},
  };
  // The 300 equal pixels split into runs of 128, 128 and 44 (headers 0xFF, 0xFF, 0xAB). The 3x2
  // block gives one run per row, so runs never cross rows.
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.pixels, c.width, c.height, c.pixelSize), c.packets) << c.name;
  }

  // A row of 200 pixels with no equal neighbours: 128, then 71, then the
  // last pixel alone.
  Bytes ramp(200);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<uint8_t>(i);
  // 128+71+1 pixels plus three headers make 203 bytes. The second header sits at 1+128 = 129 and
  // the third at 129+1+71 = 201, followed by pixel 199.
  const Bytes packets = Encode(ramp, 200, 1, 1);
  ASSERT_EQ(packets.size(), 203u);
  EXPECT_EQ(packets[0], 127);
  EXPECT_EQ(packets[129], 70);
  EXPECT_EQ(packets[201], 0);
  EXPECT_EQ(packets[202], 199);
}

// Blocks that exercise long literals, long runs, runs of exactly 128/129 and
// alternating patterns, besides noise.
std::vector<Bytes> SampleBlocks(int32_t width, int32_t height, int pixelSize) {
  const size_t size = static_cast<size_t>(width) * height * pixelSize;
  // Seeding from the dimensions gives every size its own data that repeats on every run.
  std::mt19937 random(width * 31 + height * 7 + pixelSize);
  std::vector<Bytes> blocks;
  Bytes noise(size), sparse(size), stripes(size), flat(size, 0xAB);
  for (auto& b : noise)
    b = static_cast<uint8_t>(random());
  for (auto& b : sparse)
    b = random() % 8 == 0 ? static_cast<uint8_t>(random()) : 0;
  for (size_t i = 0; i < size; ++i)
    stripes[i] = static_cast<uint8_t>((i / pixelSize / 129) % 2);
  // Two values that only differ in their last byte, alternating.
  Bytes alternate(size, 0x11);
  for (size_t px = 0; px < size / pixelSize; ++px)
    alternate[px * pixelSize + pixelSize - 1] = static_cast<uint8_t>(px % 2);
  blocks = {noise, sparse, stripes, flat, alternate};
  return blocks;
}

TEST(EncodeRLE, DecodeRestoresEveryBlockWithinTwiceItsSize) {
  struct Size {
    int32_t width, height;
  } sizes[] = {{1, 1}, {2, 1}, {1, 7}, {13, 5}, {128, 2}, {129, 3}, {300, 4}, {517, 9}};
  for (int pixelSize = 1; pixelSize <= 4; ++pixelSize) {
    for (const auto& s : sizes) {
      for (const Bytes& block : SampleBlocks(s.width, s.height, pixelSize)) {
        const Bytes packets = Encode(block, s.width, s.height, pixelSize);
        // The packets may take at most twice the block's bytes.
        EXPECT_LE(packets.size(), 2 * block.size());
        // Filled with 0xEE so that any byte the decoder skips would fail the comparison.
        Bytes decoded(block.size(), 0xEE);
        const size_t pixels = DecodeRLE(packets, decoded, s.width, s.height, pixelSize);
        // DecodeRLE counts pixels, not bytes.
        EXPECT_EQ(pixels, block.size() / pixelSize);
        ASSERT_EQ(decoded, block) << s.width << "x" << s.height << " P=" << pixelSize;
      }
    }
  }
}

TEST(EncodeRLE, RefusesTooSmallBuffersAndBadSizes) {
  const Bytes pixels = {1, 2, 3, 4};
  Bytes out(4);  // the packets need 5 bytes
  EXPECT_THROW(EncodeRLE(pixels, out, 4, 1, 1), std::length_error);
  Bytes room(16);
  EXPECT_THROW(EncodeRLE(pixels, room, 5, 1, 1), std::invalid_argument);  // short source
  // A negative width is refused.
  EXPECT_THROW(EncodeRLE(pixels, room, -1, 1, 1), std::invalid_argument);
  // A pixel size of 5 is refused; these tests use 1 to 4.
  EXPECT_THROW(EncodeRLE(pixels, room, 1, 1, 5), std::invalid_argument);
  // Dimensions this large are refused when only the bound is asked for.
  EXPECT_THROW(RLEBound(0x7FFFFFFF, 0x7FFFFFFF, 4), std::invalid_argument);
}

// Packed data from a file is hostile: decoding stops at the block's end and at
// the source's end, whatever the packets say.
TEST(DecodeRLE, StaysInsideBothBuffers) {
  struct Case {
    const char* name;
    Bytes packets;
    size_t pixels;
    // pixels is the count DecodeRLE must return for the packets.
    Bytes block;  // 4 pixels of 1 byte; unwritten ones keep 0xEE
  } cases[] = {
      {"run past the end is cut", {0xFF, 7}, 4, {7, 7, 7, 7}},
      {"literal past the end is cut", {0x05, 1, 2, 3, 4, 5, 6}, 4, {1, 2, 3, 4}},
      {"packets after the block are ignored", {0x83, 1, 0x00, 9}, 4, {1, 1, 1, 1}},
      {"source ends inside a literal", {0x03, 1, 2}, 2, {1, 2, 0xEE, 0xEE}},
      {"source ends after a run header", {0x00, 5, 0x82}, 1, {5, 0xEE, 0xEE, 0xEE}},
      {"empty source", {}, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const auto& c : cases) {
    Bytes destination(6, 0xEE);  // two bytes past the block watch for overruns
    EXPECT_EQ(DecodeRLE(c.packets, destination, 4, 1, 1), c.pixels) << c.name;
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 4), c.block) << c.name;
    EXPECT_EQ(destination[4], 0xEE) << c.name;
    EXPECT_EQ(destination[5], 0xEE) << c.name;
  }

  // A source that ends inside a multi-byte pixel does not produce it.
  Bytes destination(8, 0xEE);
  // The literal header asks for 2 pixels of 2 bytes, but only 3 bytes follow. Pixel (1,2) is
  // written and the half pixel is dropped, giving 1.
  EXPECT_EQ(DecodeRLE(Bytes{0x01, 1, 2, 3}, destination, 4, 1, 2), 1u);
  EXPECT_EQ(destination, (Bytes{1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

  Bytes small(3);
  // A destination of 3 bytes cannot hold the 4-pixel block.
  EXPECT_THROW(DecodeRLE(Bytes{0x83, 1}, small, 4, 1, 1), std::invalid_argument);
}

TEST(DecodeRLE, RandomGarbageNeverOverruns) {
  // A fixed seed makes the 500 garbage cases the same on every run.
  std::mt19937 random(42);
  for (int i = 0; i < 500; ++i) {
    Bytes packets(random() % 64);
    for (auto& b : packets)
      b = static_cast<uint8_t>(random());
    const int pixelSize = 1 + static_cast<int>(random() % 4);
    // A width of 0 gives an empty block, and then nothing may be written.
    const int32_t width = static_cast<int32_t>(random() % 20);
    const size_t blockBytes = static_cast<size_t>(width) * 3 * pixelSize;
    Bytes destination(blockBytes + 8, 0xEE);
    const size_t pixels = DecodeRLE(packets, destination, width, 3, pixelSize);
    EXPECT_LE(pixels, blockBytes / pixelSize);
    // The 8 bytes past the block must stay 0xEE.
    for (size_t k = blockBytes; k < destination.size(); ++k)
      ASSERT_EQ(destination[k], 0xEE);
  }
}

TEST(PackPixels, ByCompressionType) {
  const int32_t width = 9, height = 4;
  const int pixelSize = 3;
  Bytes block(static_cast<size_t>(width) * height * pixelSize);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(i / 20);
  const Bytes source = Concat({block, Repeat(5, 0x77)});  // bytes past the block are not packed

  struct Case {
    uint8_t type;
    bool raw;
  } cases[] = {{ctRaw, true}, {ctRLE, false}, {ctZlib, false}, {3, true}, {255, true}};
  for (const auto& c : cases) {
    // The larger of both bounds fits every type.
    Bytes packed(std::max(RLEBound(width, height, pixelSize), DeflateBound(block.size())));
    packed.resize(PackPixels(c.type, source, packed, width, height, pixelSize));
    if (c.raw) {
      EXPECT_EQ(packed, block) << int(c.type);
    } else if (c.type == ctRLE) {
      EXPECT_EQ(packed, Encode(block, width, height, pixelSize));
    } else {
      EXPECT_EQ(packed, CompressBuffer(block));
    }

    Bytes restored(block.size() + 4, 0xEE);
    // UnpackPixels returns bytes, where DecodeRLE returns pixels.
    EXPECT_EQ(UnpackPixels(c.type, packed, restored, width, height, pixelSize), block.size())
        << int(c.type);
    EXPECT_EQ(Bytes(restored.begin(), restored.begin() + block.size()), block) << int(c.type);
    EXPECT_EQ(Bytes(restored.begin() + block.size(), restored.end()), Repeat(4, 0xEE));
  }
}

TEST(UnpackPixels, ShortOrOversizedPackedData) {
  // A raw entry shorter than its block restores what it has.
  Bytes destination(6, 0xEE);
  // A raw entry of 3 bytes in a 6-byte block restores 3 bytes and leaves the rest untouched.
  EXPECT_EQ(UnpackPixels(ctRaw, Bytes{1, 2, 3}, destination, 3, 2, 1), 3u);
  EXPECT_EQ(destination, (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE}));

  // A zlib stream holding more than the block fails instead of overrunning.
  const Bytes bigger = CompressBuffer(Repeat(7, 1));
  Bytes six(6 + 10, 0xEE);
  // Seven bytes do not fit a 3x2 block of 1-byte pixels, and the 10 guard bytes must stay 0xEE.
  EXPECT_THROW(UnpackPixels(ctZlib, bigger, six, 3, 2, 1), EDecompressionError);
  EXPECT_EQ(Bytes(six.begin() + 6, six.end()), Repeat(10, 0xEE));

  Bytes tooSmall(5);
  // A destination of 5 bytes is shorter than the 6-byte block.
  EXPECT_THROW(UnpackPixels(ctRaw, Bytes{1}, tooSmall, 3, 2, 1), std::invalid_argument);
  Bytes packedTooSmall(5);
  // Packing, like EncodeRLE, throws length_error when the output buffer is short.
  EXPECT_THROW(PackPixels(ctRaw, Repeat(6, 1), packedTooSmall, 3, 2, 1), std::length_error);
}

}  // namespace
}  // namespace qv
