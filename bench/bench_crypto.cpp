// Costs of the per-entry work when a Pak library is read: deciphering a
// 16-byte entry header and inflating the pixels. Each is set beside a
// reference measured in the same run (one DES block; zlib's own uncompress).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "codec/ZlibCodec.h"
#include "crypto/ChainCipher.h"

namespace {

using namespace qv;

void BM_DesBlock(benchmark::State& state) {
  const TKeyMaterial material = PrepareKey("123456");
  uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    DESEncryptBlock(block, block, material.KeyData);
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_DesBlock);

void BM_DecryptChainedHeader16(benchmark::State& state) {
  const TKeyMaterial material = PrepareKey("123456");
  uint8_t header[16] = {};
  uint8_t plain[16];
  for (auto _ : state) {
    TChain chain = material.Chain;  // every entry header starts from the stored chain
    DecryptChained(header, plain, sizeof header, chain, material.KeyData);
    benchmark::DoNotOptimize(plain);
  }
}
BENCHMARK(BM_DecryptChainedHeader16);

void BM_PrepareKey(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(PrepareKey("123456"));
}
BENCHMARK(BM_PrepareKey);

// A 256 x 256 32-bit sprite: a soft-edged blob on a transparent ground with
// some noise, about as compressible as real sprites.
std::vector<uint8_t> SpritePixels() {
  const int size = 256;
  std::vector<uint8_t> pixels(size * size * 4, 0);
  std::mt19937 random(1);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x - 128, dy = y - 128;
      if (dx * dx + dy * dy > 100 * 100)
        continue;
      uint8_t* p = &pixels[(y * size + x) * 4];
      p[0] = static_cast<uint8_t>(x + random() % 4);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xF0);
      p[3] = 255;
    }
  }
  return pixels;
}

const std::vector<uint8_t>& Pixels() {
  static const std::vector<uint8_t> pixels = SpritePixels();
  return pixels;
}

const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> stream = CompressBuffer(Pixels());
  return stream;
}

void BM_ZlibUncompress(benchmark::State& state) {
  std::vector<uint8_t> out(Pixels().size());
  for (auto _ : state) {
    uLongf length = out.size();
    uncompress(out.data(), &length, Stream().data(), Stream().size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Pixels().size()));
}
BENCHMARK(BM_ZlibUncompress);

// The same, allocating the output each time as a whole-buffer inflate must.
void BM_ZlibUncompressFreshBuffer(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> out(Pixels().size());
    uLongf length = out.size();
    uncompress(out.data(), &length, Stream().data(), Stream().size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Pixels().size()));
  state.counters["stream_bytes"] = double(Stream().size());
}
BENCHMARK(BM_ZlibUncompressFreshBuffer);

void BM_DecompressBuffer(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> out = DecompressBuffer(Stream(), Pixels().size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Pixels().size()));
}
BENCHMARK(BM_DecompressBuffer);

void BM_InflateInto(benchmark::State& state) {
  std::vector<uint8_t> out(Pixels().size());
  for (auto _ : state) {
    InflateInto(Stream(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Pixels().size()));
}
BENCHMARK(BM_InflateInto);

}  // namespace

BENCHMARK_MAIN();
