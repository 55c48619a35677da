// Peak memory of opening a large library (and reading every entry once, as
// the grid does), as a multiple of the file's size, for every kind.
// Each measurement runs in a fresh process (this program started again with
// --open KIND PATH), which reports its own high-water mark of resident memory.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/Wil.h"
#include "ops/LibraryOpen.h"

extern char** environ;

namespace {

int64_t HighWaterKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stoll(line.substr(6));
  }
  return -1;
}

struct BenchFolder {
  std::string path;
  BenchFolder() {
    char folder[] = "/tmp/qvbench-mem-XXXXXX";
    path = ::mkdtemp(folder);
  }
  ~BenchFolder() {
    std::error_code ignored;  // nothing to do about a leftover temp folder
    std::filesystem::remove_all(path, ignored);
  }
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

// A Wis file of about 200 MB of 8-bit sprites, written byte by byte (the
// kind is read-only here): the 512-byte header area, the entries (a 12-byte
// head and the rows, half of them run-length coded) and the index records at
// the end.
void WriteWis(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::vector<uint8_t> index;
  auto put32 = [](std::vector<uint8_t>& to, int32_t v) {
    for (int i = 0; i < 4; ++i)
      to.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  };
  std::vector<uint8_t> file(512, 0);
  std::mt19937 rng(7);
  for (int n = 0; file.size() < (200u << 20); ++n) {
    const int w = 32 + static_cast<int>(rng() % 225), h = 32 + static_cast<int>(rng() % 225);
    const bool packed = n % 2 == 1;
    std::vector<uint8_t> data;
    if (packed) {
      for (int i = 0; i < w * h; i += 200) {  // runs of 200 and literal runs of 55
        data.push_back(200);
        data.push_back(static_cast<uint8_t>(rng()));
        data.push_back(0);
        data.push_back(55);
        for (int k = 0; k < 55; ++k)
          data.push_back(static_cast<uint8_t>(rng()));
      }
    } else {
      for (int i = 0; i < w * h; ++i)
        data.push_back(static_cast<uint8_t>(rng() >> (i % 3 ? 0 : 5)));
    }
    const int32_t offset = static_cast<int32_t>(file.size());
    std::vector<uint8_t> head(12, 0);
    head[0] = packed ? 1 : 0;
    head[4] = static_cast<uint8_t>(w), head[5] = static_cast<uint8_t>(w >> 8);
    head[6] = static_cast<uint8_t>(h), head[7] = static_cast<uint8_t>(h >> 8);
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), data.begin(), data.end());
    put32(index, offset);
    put32(index, static_cast<int32_t>(data.size()));
    put32(index, 0);
  }
  file.insert(file.end(), index.begin(), index.end());
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// About 200 MB of 16-bit sprites in a library of the kind (compressed where the
// kind compresses).
std::string MakeLibrary(qv::TImageType type) {
  const std::string path = Folder().path + "/big." + qv::ImageTypeName(type);
  if (std::filesystem::exists(path))
    return path;
  if (type == qv::TImageType::t_Wis) {
    WriteWis(path);
    return path;
  }
  auto lib = qv::CreateLibraryObject(path, type);
  lib->CreateFile(16, qv::kDefaultPakPassword);
  lib = qv::OpenLibraryFile(path, type).Library;
  lib->BeginUpdate(-1);
  std::mt19937 rng(7);
  int64_t total = 0;
  while (total < 200ll << 20) {
    const int w = 32 + static_cast<int>(rng() % 225), h = 32 + static_cast<int>(rng() % 225);
    qv::TDIB dib(w, h, 16);
    // Noise with runs, so compressed entries keep a good part of their size.
    for (size_t i = 0; i < dib.ImageSize(); ++i)
      dib.PBits()[i] = static_cast<uint8_t>(rng() >> (i % 3 ? 0 : 5));
    lib->Add(dib, 0, 0, true, nullptr);
    total += static_cast<int64_t>(lib->m_Images.back()->DataSize);
  }
  lib->EndUpdate();
  return path;
}

void BM_OpenPeakMemory(benchmark::State& state, qv::TImageType type) {
  const std::string path = MakeLibrary(type);
  const double fileMiB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  double peakMiB = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0)
      state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const std::string kind = std::to_string(static_cast<int>(type));
    char* argv[] = {const_cast<char*>("bench_memory"), const_cast<char*>("--open"),
                    const_cast<char*>(kind.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (n <= 0)
      state.SkipWithError("the measuring process failed");
    peakMiB = static_cast<double>(std::atoll(buffer)) / 1024.0;
  }
  state.counters["file_MiB"] = fileMiB;
  state.counters["peak_MiB"] = peakMiB;
  state.counters["peak_per_file_byte"] = peakMiB / fileMiB;
}
BENCHMARK_CAPTURE(BM_OpenPeakMemory, wil, qv::TImageType::t_Wil)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPeakMemory, wzl, qv::TImageType::t_Wzl)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPeakMemory, pak, qv::TImageType::t_Kestrovel)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPeakMemory, wis, qv::TImageType::t_Wis)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--open") == 0) {
    auto lib =
        qv::OpenLibraryFile(argv[3], static_cast<qv::TImageType>(std::atoi(argv[2]))).Library;
    if (!lib)
      return 1;
    // Reading one entry after the other, as the grid does.
    for (int i = 0; i < lib->ImageCount(); ++i)
      lib->GetBitmap(i);
    std::printf("%lld\n", static_cast<long long>(HighWaterKiB()));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
