// Opening a ~100 MB compressed Pak library and decoding every entry, against
// opening and decoding the same sprites from a Wil library in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "imagelib/Kestrovel.h"
#include "imagelib/Wil.h"

namespace {

// The benchmark's temporary folder, removed when the program ends.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    char folder[] = "/tmp/qvbench-pak-XXXXXX";
    path = ::mkdtemp(folder);
  }
  ~BenchFolder() {
    std::error_code ignored;  // nothing to do about a leftover temp folder
    std::filesystem::remove_all(path, ignored);
  }
};

// A 32-bit sprite as games have them: a transparent margin around a shape of
// shaded colour with a little noise, so zlib finds some but not all
// redundancy.
qv::TDIB MakeSprite(std::mt19937& rng) {
  const int w = 64 + static_cast<int>(rng() % 193), h = 64 + static_cast<int>(rng() % 193);
  qv::TDIB dib(w, h, 32);
  const int cx = w / 2, cy = h / 2;
  const int64_t r2 = static_cast<int64_t>(std::min(w, h) / 2) * (std::min(w, h) / 2);
  const uint32_t base = rng() & 0x00FFFFFF;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int64_t d =
          static_cast<int64_t>(x - cx) * (x - cx) + static_cast<int64_t>(y - cy) * (y - cy);
      if (d > r2)
        continue;
      const uint32_t shade = static_cast<uint32_t>((x + y) & 0x3F) * 0x010101;
      const uint32_t noise = rng() & 0x0F0F0F;
      dib.SetRawAt(x, y, 0xFF000000u | ((base + shade) & 0x00E0E0E0) | noise);
    }
  }
  return dib;
}

struct Libraries {
  BenchFolder folder;
  std::string pak;
  std::string wil;
  int64_t pakBytes = 0;
  int64_t pixelBytes = 0;
  int count = 0;
};

const Libraries& Built() {
  static Libraries libs = [] {
    Libraries out;
    out.pak = out.folder.path + "/big.Pak";
    out.wil = out.folder.path + "/big.wil";
    {
      qv::TKestrovel maker(out.pak);
      maker.CreateFile(32, qv::kDefaultPakPassword);
    }
    qv::TKestrovel pak(out.pak);
    pak.InputPassWord(qv::kDefaultPakPassword);
    pak.CheckPassword();
    pak.Initialize();
    qv::TWil::CreateEmptyFiles(out.wil, 32);
    qv::TWil wil(out.wil);
    wil.Initialize();
    pak.BeginUpdate(-1);
    wil.BeginUpdate(-1);
    std::mt19937 rng(7);
    while (out.pakBytes < (100ll << 20)) {
      qv::TDIB sprite = MakeSprite(rng);
      qv::TDIB copy = sprite;
      pak.Add(sprite, 1, 2, true, nullptr);
      wil.Add(copy, 1, 2, false, nullptr);
      out.pakBytes += pak.m_Images.back()->DataSize + 4;
      out.pixelBytes += static_cast<int64_t>(copy.ImageSize());
      ++out.count;
    }
    pak.EndUpdate();
    wil.EndUpdate();
    return out;
  }();
  return libs;
}

int64_t DecodeAll(qv::TGameImages& lib) {
  int64_t pixels = 0;
  for (int i = 0; i < lib.ImageCount(); ++i) {
    int32_t x = 0, y = 0;
    auto graphic = lib.Get(i, x, y);
    if (graphic)
      pixels += static_cast<int64_t>(graphic->Width()) * graphic->Height();
    benchmark::DoNotOptimize(graphic);
  }
  return pixels;
}

void BM_PakOpenDecodeAll(benchmark::State& state) {
  const Libraries& libs = Built();
  for (auto _ : state) {
    qv::TKestrovel pak(libs.pak);
    pak.InputPassWord(qv::kDefaultPakPassword);
    if (!pak.CheckPassword())
      state.SkipWithError("password refused");
    pak.Initialize();
    benchmark::DoNotOptimize(DecodeAll(pak));
  }
  state.SetBytesProcessed(state.iterations() * libs.pixelBytes);
  state.counters["entries"] = libs.count;
  state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(libs.pak)) / (1 << 20);
}
BENCHMARK(BM_PakOpenDecodeAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WilOpenDecodeAll(benchmark::State& state) {
  const Libraries& libs = Built();
  for (auto _ : state) {
    qv::TWil wil(libs.wil);
    wil.Initialize();
    benchmark::DoNotOptimize(DecodeAll(wil));
  }
  state.SetBytesProcessed(state.iterations() * libs.pixelBytes);
  state.counters["entries"] = libs.count;
  state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(libs.wil)) / (1 << 20);
}
BENCHMARK(BM_WilOpenDecodeAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening alone (password check, index, entry bytes into memory).
void BM_PakOpenOnly(benchmark::State& state) {
  const Libraries& libs = Built();
  for (auto _ : state) {
    qv::TKestrovel pak(libs.pak);
    pak.InputPassWord(qv::kDefaultPakPassword);
    pak.CheckPassword();
    pak.Initialize();
    benchmark::DoNotOptimize(pak.ImageCount());
  }
}
BENCHMARK(BM_PakOpenOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
