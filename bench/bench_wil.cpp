// Opening a large Wil library and decoding every entry, against reading the
// same file with cat in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "BenchRatios.h"
#include "imagelib/Wil.h"
#include "ops/DecodeEntries.h"

namespace {

// The benchmark's temporary folder, removed when the program ends.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    char folder[] = "/tmp/qvbench-wil-XXXXXX";
    // mkdtemp fills in the XXXXXX of the local array in place, so the name is copied into path
    // before the array goes out of scope.
    path = ::mkdtemp(folder);
  }
  ~BenchFolder() {
    std::error_code ignored;  // nothing to do about a leftover temp folder
    std::filesystem::remove_all(path, ignored);
  }
};

// The library is built once, on the first call. Function-local statics make every later call
// return the same path. The folder is constructed before the path, so it is destroyed after it and
// the files are removed at exit.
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
      // rng() % 225 gives 0 to 224, so each side runs from 32 to 256.
      const int w = 32 + static_cast<int>(rng() % 225), h = 32 + static_cast<int>(rng() % 225);
      qv::TDIB dib(w, h, 16);
      // Random bytes fill every byte of the bitmap, row padding included, so the entries carry
      // noise rather than flat colour.
      for (size_t i = 0; i < dib.ImageSize(); ++i)
        dib.PBits()[i] = static_cast<uint8_t>(rng());
      lib.Add(dib, 0, 0, false, nullptr);
      // The count is each bitmap's size plus 8 per entry. The loop stops at the first sprite that
      // takes the total past 100 MiB.
      total += static_cast<int64_t>(dib.ImageSize()) + 8;
    }
    lib.EndUpdate();
    return file;
  }();
  return path;
}

void BM_CatFile(benchmark::State& state) {
  // The path is quoted for the shell that std::system starts.
  const std::string command = "cat '" + LibraryPath() + "' > /dev/null";
  for (auto _ : state) {
    // A nonzero exit status marks the run as failed rather than timing a failed read.
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("cat failed");
  }
}

// Each iteration opens the file anew. Passing ImageCount to DoNotOptimize keeps the open from
// being optimised away.
void BM_OpenOnly(benchmark::State& state) {
  for (auto _ : state) {
    qv::TWil lib(LibraryPath());
    lib.Initialize();
    benchmark::DoNotOptimize(lib.ImageCount());
  }
}

// The serial branch calls Get for each entry on this thread. The other branch hands the whole
// range to DecodeEntries. Both sum the pixel counts so the decoding has a result that is used.
void OpenAndDecode(benchmark::State& state, bool serial) {
  for (auto _ : state) {
    qv::TWil lib(LibraryPath());
    lib.Initialize();
    int64_t pixels = 0;
    if (serial) {
      for (int i = 0; i < lib.ImageCount(); ++i) {
        int32_t x = 0, y = 0;
        if (auto graphic = lib.Get(i, x, y))
          pixels += graphic->Width() * graphic->Height();
      }
    } else {
      qv::DecodeEntries(lib, 0, lib.ImageCount() - 1, [&](int, qv::TDecodedEntry& entry) {
        if (entry.Graphic)
          pixels += entry.Graphic->Width() * entry.Graphic->Height();
        return true;
      });
    }
    benchmark::DoNotOptimize(pixels);
  }
}
void BM_OpenAndDecodeAll(benchmark::State& state) {
  OpenAndDecode(state, false);
}
void BM_OpenAndDecodeSerially(benchmark::State& state) {
  OpenAndDecode(state, true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qvbench::PrintLoad();
  // Building it here keeps the creation out of the first timed benchmark.
  LibraryPath();  // made before anything is timed
  auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    // Wall time is used because cat runs in a child process, whose CPU time this process does not
    // count. Each of the 25 repetitions is a single iteration.
    benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Repetitions(25)->UseRealTime()->Unit(
        benchmark::kMillisecond);
  };
  add("cat_file", BM_CatFile);
  add("open_decode_all", BM_OpenAndDecodeAll);
  add("open_decode_serially", BM_OpenAndDecodeSerially);
  add("open_only", BM_OpenOnly);
  qvbench::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nratios (%.0f MB 16-bit Wil, wall time):\n",
              static_cast<double>(std::filesystem::file_size(LibraryPath())) / (1 << 20));
  // The reporter looks results up by the names given to add, so the two must match.
  reporter.PrintRatio("open + decode all / cat of the file", "open_decode_all", "cat_file",
                      "aim <= 1.5");
  reporter.PrintRatio("the same, one Get after the other", "open_decode_serially", "cat_file");
  reporter.PrintRatio("open alone / cat of the file", "open_only", "cat_file");
  return 0;
}
