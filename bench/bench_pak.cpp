// Opening a ~100 MB compressed Pak library and decoding every entry, against
// opening and decoding the same sprites from a Wil library in the same run;
// both through the decode-all path (every core) and, for reference, one Get
// after the other. Also the size of the stored streams against zlib's own
// at the same level.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "BenchRatios.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wil.h"
#include "ops/DecodeEntries.h"
#include "util/OrderedPipeline.h"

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
  int64_t streamBytes = 0;      // our compressed streams
  int64_t zlibStreamBytes = 0;  // zlib's own streams of the same pixels, same level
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
      uLongf zlibLength = compressBound(sprite.ImageSize());
      std::vector<uint8_t> zlibStream(zlibLength);
      compress2(zlibStream.data(), &zlibLength, sprite.PBits(), sprite.ImageSize(),
                Z_DEFAULT_COMPRESSION);
      pak.Add(sprite, 1, 2, true, nullptr);
      wil.Add(copy, 1, 2, false, nullptr);
      const qv::TImageData& entry = *pak.m_Images.back();
      out.pakBytes += entry.DataSize + 4;
      if (entry.boCompression) {
        out.streamBytes += entry.DataSize - entry.HeaderSize;
        out.zlibStreamBytes += static_cast<int64_t>(zlibLength);
      }
      out.pixelBytes += static_cast<int64_t>(copy.ImageSize());
      ++out.count;
    }
    pak.EndUpdate();
    wil.EndUpdate();
    return out;
  }();
  return libs;
}

std::unique_ptr<qv::TGameImages> Open(bool isPak) {
  const Libraries& libs = Built();
  if (!isPak) {
    auto wil = std::make_unique<qv::TWil>(libs.wil);
    wil->Initialize();
    return wil;
  }
  auto pak = std::make_unique<qv::TKestrovel>(libs.pak);
  pak->InputPassWord(qv::kDefaultPakPassword);
  pak->CheckPassword();
  pak->Initialize();
  return pak;
}

// Every core through the product's decode-all path.
int64_t DecodeAll(qv::TGameImages& lib) {
  int64_t pixels = 0;
  qv::DecodeEntries(lib, 0, lib.ImageCount() - 1, [&](int, qv::TDecodedEntry& entry) {
    if (entry.Graphic)
      pixels += static_cast<int64_t>(entry.Graphic->Width()) * entry.Graphic->Height();
    return true;
  });
  return pixels;
}

// One Get after the other on the calling thread.
int64_t DecodeAllSerially(qv::TGameImages& lib) {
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

void OpenDecode(benchmark::State& state, bool isPak, bool serial) {
  const Libraries& libs = Built();
  for (auto _ : state) {
    auto lib = Open(isPak);
    benchmark::DoNotOptimize(serial ? DecodeAllSerially(*lib) : DecodeAll(*lib));
  }
  state.SetBytesProcessed(state.iterations() * libs.pixelBytes);
  state.counters["entries"] = libs.count;
}

void BM_PakOpenDecodeAll(benchmark::State& state) {
  OpenDecode(state, true, false);
}
void BM_WilOpenDecodeAll(benchmark::State& state) {
  OpenDecode(state, false, false);
}
void BM_PakOpenDecodeSerially(benchmark::State& state) {
  OpenDecode(state, true, true);
}
void BM_WilOpenDecodeSerially(benchmark::State& state) {
  OpenDecode(state, false, true);
}

// Opening alone (password check, index, entry bytes into memory).
void BM_PakOpenOnly(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Open(true)->ImageCount());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qvbench::PrintLoad();
  const Libraries& libs = Built();  // before anything is timed
  auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Repetitions(7)->UseRealTime()->Unit(
        benchmark::kMillisecond);
  };
  add("pak_open_decode_all", BM_PakOpenDecodeAll);
  add("wil_open_decode_all", BM_WilOpenDecodeAll);
  add("pak_open_decode_serially", BM_PakOpenDecodeSerially);
  add("wil_open_decode_serially", BM_WilOpenDecodeSerially);
  add("pak_open_only", BM_PakOpenOnly);
  qvbench::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nratios (%d sprites, %.0f MB Pak, %d threads, wall time):\n", libs.count,
              static_cast<double>(std::filesystem::file_size(libs.pak)) / (1 << 20),
              qv::PipelineThreads());
  reporter.PrintRatio("Pak open + decode all / the same from Wil", "pak_open_decode_all",
                      "wil_open_decode_all", "aim <= 3");
  reporter.PrintRatio("the same, one Get after the other", "pak_open_decode_serially",
                      "wil_open_decode_serially");
  reporter.PrintRatio("Pak decode all: one thread / every core", "pak_open_decode_serially",
                      "pak_open_decode_all");
  reporter.PrintRatio("Pak open alone / Wil open + decode all", "pak_open_only",
                      "wil_open_decode_all");
  std::printf("  %-58s %6.3f x  (%lld / %lld bytes)\n", "stored streams / zlib's at the same level",
              static_cast<double>(libs.streamBytes) / static_cast<double>(libs.zlibStreamBytes),
              static_cast<long long>(libs.streamBytes),
              static_cast<long long>(libs.zlibStreamBytes));
  return 0;
}
