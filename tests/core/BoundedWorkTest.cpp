// Hostile files cannot make the tool work or allocate without bound: an
// entry or a picture that would decode to more than 256 MiB is damage or a
// refusal, and a listing never holds the pixels it streams through.
#include <gtest/gtest.h>
#include <zlib.h>

#include "SafetyFixtures.h"
#include "imageio/ImageFormat.h"
#include "imagelib/Wzl.h"

namespace qv::test {
namespace {

// One zlib stream of `count` zero bytes, made a megabyte at a time.
Bytes ZeroStream(size_t count) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const Bytes zeros(1 << 20, 0);
  Bytes out;
  Bytes chunk(1 << 16);
  size_t fed = 0;
  int code = Z_OK;
  do {
    if (z.avail_in == 0 && fed < count) {
      const size_t n = std::min(zeros.size(), count - fed);
      z.next_in = const_cast<Bytef*>(zeros.data());
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    code = deflate(&z, fed == count ? Z_FINISH : Z_NO_FLUSH);
    out.insert(out.end(), chunk.begin(), chunk.end() - z.avail_out);
  } while (code != Z_STREAM_END);
  deflateEnd(&z);
  return out;
}

// A Wzl library of 32-bit entries of the given sizes, each stored as a
// stream of zeros as long as its colour rows.
std::string MakeBombs(const TempDir& dir, const std::vector<std::pair<int, int>>& sizes,
                      size_t streamCap) {
  Bytes data(64, 0), index(48, 0);
  for (const auto& [w, h] : sizes) {
    const size_t colour = std::min(static_cast<size_t>(w) * h * 4, streamCap);
    const Bytes stream = ZeroStream(colour);
    index.resize(index.size() + 4);
    PutI32(index.data() + index.size() - 4, static_cast<int32_t>(data.size()));
    TWzlImageHead head;
    head.PixelFormat = 7;
    head.Width = static_cast<int16_t>(w);
    head.Height = static_cast<int16_t>(h);
    head.DataLength = static_cast<int32_t>(stream.size());
    const size_t at = data.size();
    data.resize(at + TWzlImageHead::kSize);
    head.Write(data.data() + at);
    data.insert(data.end(), stream.begin(), stream.end());
  }
  PutI32(data.data() + 44, static_cast<int32_t>(sizes.size()));
  PutI32(index.data() + 44, static_cast<int32_t>(sizes.size()));
  test::WriteAll(dir / "bomb.wzl", data);
  test::WriteAll(dir / "bomb.wzx", index);
  return dir / "bomb.wzl";
}

TEST(BoundedWork, AnEntryBeyond256MiBIsDamageAndNeverDecoded) {
  TempDir dir;
  const std::string path = MakeBombs(dir, {{32767, 32767}, {16, 16}}, 1 << 20);
  auto library = OpenKind(path, kWzl);
  ASSERT_TRUE(library);
  EXPECT_TRUE(Has(library->DamageReason(), "more than any sprite holds"))
      << library->DamageReason();
  int32_t x = 0, y = 0;
  EXPECT_EQ(library->Get(0, x, y), nullptr);
  EXPECT_FALSE(library->Summarize(0).Decodable);
  EXPECT_NE(library->Get(1, x, y), nullptr);
}

#ifdef QV_CLI_PATH
// A listing streams a compressed entry through to learn its length; an
// export holds the decoded picture. Both measured in one run.
TEST(BoundedWork, ListingsNeverHoldInflatedPixels) {
  TempDir dir, scratch;
  const std::string path = MakeBombs(dir, {{32767, 32767}, {4096, 4096}}, 64u << 20);
  EXPECT_LT(test::ReadAll(path).size(), 1u << 20) << "a small file";
  const auto info = RunTool({"info", path}, scratch.Path());
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_TRUE(Has(info.Out, "\"damaged\":")) << info.Out;
  EXPECT_TRUE(Has(info.Out, "\"index\":1,\"empty\":false,\"blank\":false,\"width\":4096"))
      << info.Out;
  const auto exported = RunTool(
      {"export", path, dir / "out", "--from", "1", "--to", "1", "--format", "bmp"}, scratch.Path());
  ASSERT_EQ(exported.Status, 0) << exported.Err;
  std::printf("peak memory: info %ld KiB, export of the 64 MiB entry %ld KiB (ratio %.2f)\n",
              info.MaxRssKb, exported.MaxRssKb,
              static_cast<double>(info.MaxRssKb) / static_cast<double>(exported.MaxRssKb));
  EXPECT_LT(info.MaxRssKb + 32 * 1024, exported.MaxRssKb);
  // The entry beyond the limit is counted as failed, not exported.
  const auto all =
      RunTool({"export", path, dir / "all", "--format", "bmp", "--threads", "4"}, scratch.Path());
  EXPECT_EQ(all.Status, 1);
  EXPECT_TRUE(Has(all.Out, "\"written\":1,\"failed\":1,\"unreadable\":1")) << all.Out;
}
#endif

// A picture header claiming more than 256 MiB of pixels is refused before
// anything of that size is allocated.
TEST(BoundedWork, HugePicturesAreRefusedBeforeDecoding) {
  TempDir dir;
  // PNG: 16384 × 16384 RGBA, a stub of an image stream.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto chunk = [&png](const char* type, const Bytes& body) {
    Bytes length(4);
    length[0] = static_cast<uint8_t>(body.size() >> 24);
    length[1] = static_cast<uint8_t>(body.size() >> 16);
    length[2] = static_cast<uint8_t>(body.size() >> 8);
    length[3] = static_cast<uint8_t>(body.size());
    png.insert(png.end(), length.begin(), length.end());
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const uLong crc = crc32(0, typed.data(), static_cast<uInt>(typed.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
      png.push_back(static_cast<uint8_t>(crc >> shift));
  };
  chunk("IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
  chunk("IDAT", ZeroStream(1024));
  chunk("IEND", {});
  test::WriteAll(dir / "huge.png", png);
  // BMP: 16384 × 16384 at 32 bits, no pixels.
  Bytes bmp(54, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutI32(bmp.data() + 10, 54);
  PutI32(bmp.data() + 14, 40);
  PutI32(bmp.data() + 18, 16384);
  PutI32(bmp.data() + 22, 16384);
  PutI16(bmp.data() + 26, 1);
  PutI16(bmp.data() + 28, 32);
  test::WriteAll(dir / "huge.bmp", bmp);
  // TGA: 16384 × 16384 at 32 bits, run-length coded.
  Bytes tga(18, 0);
  tga[2] = 10;
  PutI16(tga.data() + 12, 16384);
  PutI16(tga.data() + 14, 16384);
  tga[16] = 32;
  tga.resize(tga.size() + 5 * 1024, 0xFF);
  test::WriteAll(dir / "huge.tga", tga);
  for (const char* name : {"huge.png", "huge.bmp", "huge.tga"}) {
    TDIB picture;
    std::string error;
    EXPECT_FALSE(LoadImageFile(dir / name, picture, TImageFormat::ifAuto, &error)) << name;
    EXPECT_TRUE(Has(error, "256 MiB")) << name << ": " << error;
  }
}

}  // namespace
}  // namespace qv::test
