// Opening a large Wil library and decoding every entry, against reading the
// same file with cat in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "imagelib/Wil.h"

namespace {

// The benchmark's temporary folder, removed when the program ends.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    char folder[] = "/tmp/qvbench-wil-XXXXXX";
    path = ::mkdtemp(folder);
  }
  ~BenchFolder() {
    std::error_code ignored;  // nothing to do about a leftover temp folder
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& LibraryPath() {
  static BenchFolder folder;
  static const std::string path = [] {
    const std::string dir = folder.path;
    const std::string file = dir + "/big.wil";
    qv::TWil::CreateEmptyFiles(file, 16);
    qv::TWil lib(file);
    lib.Initialize();
    lib.BeginUpdate(-1);
    std::mt19937 rng(1);
    int64_t total = 0;
    // About 100 MB of 16-bit sprites from 32 × 32 to 256 × 256.
    while (total < 100ll << 20) {
      const int w = 32 + static_cast<int>(rng() % 225), h = 32 + static_cast<int>(rng() % 225);
      qv::TDIB dib(w, h, 16);
      for (size_t i = 0; i < dib.ImageSize(); ++i)
        dib.PBits()[i] = static_cast<uint8_t>(rng());
      lib.Add(dib, 0, 0, false, nullptr);
      total += static_cast<int64_t>(dib.ImageSize()) + 8;
    }
    lib.EndUpdate();
    return file;
  }();
  return path;
}

void BM_CatFile(benchmark::State& state) {
  const std::string command = "cat '" + LibraryPath() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("cat failed");
  }
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_OpenAndDecodeAll(benchmark::State& state) {
  for (auto _ : state) {
    qv::TWil lib(LibraryPath());
    lib.Initialize();
    int64_t pixels = 0;
    for (int i = 0; i < static_cast<int>(lib.m_Images.size()); ++i) {
      int32_t x = 0, y = 0;
      auto graphic = lib.Get(i, x, y);
      if (graphic)
        pixels += graphic->Width() * graphic->Height();
    }
    benchmark::DoNotOptimize(pixels);
  }
}
BENCHMARK(BM_OpenAndDecodeAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
