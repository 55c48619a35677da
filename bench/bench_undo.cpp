// What the editor's history of edits costs on a large library:
// - the memory one history step keeps alive after a one-entry edit (replace
//   and append), as a ratio to the library's size, on a library of N
//   sprites and on one of N / 10 (a step must not grow with the library);
// - the memory the step needs while its edit runs (the list of the
//   entries as they were, shared, for finding what the edit changed);
// - undo of "优化所有" (crop every entry) against the crop itself, and redo.
// QV_BENCH_SPRITES (default 20000) sets N. Memory is counted in bytes by
// this program's own operator new and delete, so every block the history
// keeps is seen, however small, whatever malloc does with freed blocks.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>

#include "BenchSprites.h"
#include "imagelib/Wil.h"
#include "ops/CropEntries.h"
#include "ops/EditHistory.h"
#include "ops/LibraryOpen.h"
#include "util/FileUtils.h"

namespace {

using qvbench::PickSide;
using qvbench::SpriteCount;

std::atomic<int64_t> g_liveBytes{0};

// Each block carries its size in front of it (16 bytes keep the alignment
// malloc gives).
constexpr size_t kSizeSlot = 16;

void* Allocate(size_t size) {
  void* block = std::malloc(size + kSizeSlot);
  if (block == nullptr)
    throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  g_liveBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
  return static_cast<char*>(block) + kSizeSlot;
}

void Release(void* p) noexcept {
  if (p == nullptr)
    return;
  void* block = static_cast<char*>(p) - kSizeSlot;
  g_liveBytes.fetch_sub(static_cast<int64_t>(*static_cast<size_t*>(block)),
                        std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}

namespace {

using namespace qv;
using TClock = std::chrono::steady_clock;

struct TBenchFolder {
  std::string Path;
  TBenchFolder() {
    char folder[] = "/tmp/qvbench-undo-XXXXXX";
    Path = ::mkdtemp(folder);
  }
  ~TBenchFolder() {
    std::error_code ignored;  // a leftover temporary folder is no reason to fail
    std::filesystem::remove_all(Path, ignored);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
};

int64_t InUse() {
  return g_liveBytes.load();
}

// A 16-bit sprite: a disc inside a blank margin, so cropping has work.
TDIB MakeSprite(std::mt19937& rng) {
  const int w = PickSide(rng), h = PickSide(rng);
  TDIB dib(w, h, 16);
  const uint32_t tint = rng() | 1;
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / cx, dy = (y - cy) / cy;
      if (dx * dx + dy * dy <= 0.8)
        dib.SetRawAt(x, y, ((tint + static_cast<uint32_t>(x * 3 + y)) & 0xFFFF) | 1);
    }
  }
  return dib;
}

std::string MakeLibrary(const std::string& folder, int n) {
  const std::string file = folder + "/big" + std::to_string(n) + ".wil";
  TWil::CreateEmptyFiles(file, 16);
  TWil lib(file);
  lib.Initialize();
  lib.BeginUpdate(-1);
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) {
    TDIB sprite = MakeSprite(rng);
    lib.Add(sprite, -sprite.Width() / 2, -sprite.Height(), false, nullptr);
  }
  lib.EndUpdate();
  return file;
}

struct TStepMemory {
  int64_t Library = 0;    // the data file's size
  int64_t Entry = 0;      // the bytes of the entry replaced
  int64_t Replace = 0;    // kept by the step of a one-entry replace
  int64_t Append = 0;     // kept by the step of a one-entry append
  int64_t Transient = 0;  // held by the history while the edit runs
};

TStepMemory MeasureSteps(const std::string& path) {
  TStepMemory m;
  m.Library = FileSizeOf(path);
  auto library = OpenLibraryFile(path, TImageType::t_Wil).Library;
  TEditHistory history;
  // The first edit after opening compares the files with a save once; the
  // steps measured come after it.
  history.Record(*library, "坐标", [&] { library->SetPoint(0, {1, 2}); });
  history.Clear();
  const int middle = library->ImageCount() / 2;
  m.Entry = library->m_Images[static_cast<size_t>(middle)]->DataSize;

  std::mt19937 rng(11);
  TDIB sprite = MakeSprite(rng);
  const int64_t before = InUse();
  history.Record(*library, "导入", [&] {
    m.Transient = InUse() - before;
    library->BeginUpdate(middle);
    library->Replace(-1, sprite, 0, 0, false, nullptr);
    library->EndUpdate();
  });
  const int64_t withStep = InUse();
  history.Clear();
  m.Replace = withStep - InUse();

  sprite = MakeSprite(rng);
  history.Record(*library, "导入", [&] {
    library->BeginUpdate(-1);
    library->Add(sprite, 0, 0, false, nullptr);
    library->EndUpdate();
  });
  const int64_t withAppend = InUse();
  history.Clear();
  m.Append = withAppend - InUse();
  return m;
}

double Seconds(TClock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  const TBenchFolder folder;
  const int n = SpriteCount();
  std::printf("load average before the run: ");
  std::fflush(stdout);
  std::system("cut -d' ' -f1-3 /proc/loadavg");

  const std::string big = MakeLibrary(folder.Path, n);
  const std::string small = MakeLibrary(folder.Path, std::max(n / 10, 1));
  const TStepMemory mb = MeasureSteps(big);
  const TStepMemory ms = MeasureSteps(small);
  std::printf("\nmemory one history step keeps alive (bytes; ratio to the library's size):\n");
  for (const auto& [count, m] : {std::pair{n, mb}, std::pair{std::max(n / 10, 1), ms}}) {
    std::printf("  %6d sprites, %7.1f MB library:\n", count, m.Library / 1e6);
    std::printf("    replace one entry: %8lld  (%.2e; the entry itself %lld, overhead %lld)\n",
                static_cast<long long>(m.Replace), static_cast<double>(m.Replace) / m.Library,
                static_cast<long long>(m.Entry), static_cast<long long>(m.Replace - m.Entry));
    std::printf("    append one entry:  %8lld  (%.2e)\n", static_cast<long long>(m.Append),
                static_cast<double>(m.Append) / m.Library);
    std::printf("    while the edit runs (the old entry list, shared): %lld (%.2e)\n",
                static_cast<long long>(m.Transient), static_cast<double>(m.Transient) / m.Library);
  }

  // "优化所有" recorded, then taken back and made again; the fastest of three
  // rounds counts (the machine is shared).
  auto library = OpenLibraryFile(big, TImageType::t_Wil).Library;
  TEditHistory history;
  history.Record(*library, "坐标", [&] { library->SetPoint(0, {3, 4}); });
  double crop = 1e9, undo = 1e9, redo = 1e9;
  int cropped = 0;
  for (int round = 0; round < 3; ++round) {
    auto t0 = TClock::now();
    history.Record(*library, "优化所有", [&] { cropped = CropAllEntries(*library, {}).Cropped; });
    auto t1 = TClock::now();
    const bool undone = history.Undo(*library).Ok();
    auto t2 = TClock::now();
    const bool redone = history.Redo(*library).Ok();
    auto t3 = TClock::now();
    const bool back = history.Undo(*library).Ok();
    if (!undone || !redone || !back) {
      std::printf("undo or redo failed\n");
      return 1;
    }
    crop = std::min(crop, Seconds(t1 - t0));
    undo = std::min(undo, Seconds(t2 - t1));
    redo = std::min(redo, Seconds(t3 - t2));
  }
  std::printf("\n\"优化所有\" of %d sprites (%d cropped), fastest of 3 rounds:\n",
              library->ImageCount(), cropped);
  std::printf("  undo / crop all   %6.2f x  (%.3f s / %.3f s)  aim: about 1 or less\n", undo / crop,
              undo, crop);
  std::printf("  redo / crop all   %6.2f x  (%.3f s / %.3f s)\n", redo / crop, redo, crop);
  std::printf("  history held after undo: %.1f MB (%.2f of the library)\n",
              history.HeldBytes() / 1e6, static_cast<double>(history.HeldBytes()) / mb.Library);
  return 0;
}
