// Saving sprites as PNG (level 9), BMP and TGA, each measured against a
// plain libpng write of the same pixels at the same level in the same run.
//
//   bench_imageio            2,000 sprites of 96 × 96 at 32 bits
//   bench_imageio --quick    200 sprites
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "imageio/ImageFormat.h"
#include "imageio/Png.h"
#include "imagelib/DIB.h"

namespace {

// Every sprite is kSide square, and PlainLibpngWrite takes its PNG size from this same constant,
// so each row array it gets must hold kSide rows of kSide * 4 bytes.
constexpr int kSide = 96;
int g_spriteCount = 2000;
std::vector<qv::TDIB> g_sprites;
std::vector<std::vector<uint8_t>> g_rgba;  // the same pixels, RGBA top row first
std::string g_folder;

// A sprite-like picture: a shaded blob on a transparent background.
qv::TDIB MakeSprite(int n) {
  qv::TDIB dib(kSide, kSide, 32);
  // The centre moves by -3..3 and -2..2 and the radius runs 30..41, so the disc always fits: n =
  // 10 gives cx = 48, cy = 46 and radius 40, and the widest case reaches x = 51 + 41 = 92.
  const int cx = kSide / 2 + (n % 7) - 3;
  const int cy = kSide / 2 + (n % 5) - 2;
  const int radius = 30 + n % 12;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > radius * radius)
        continue;
      // The channels wrap at 256, so colours vary with n as well as with position; pixels outside
      // the disc are left as the constructor made them.
      const uint32_t r = static_cast<uint32_t>((x * 3 + n) & 0xFF);
      const uint32_t g = static_cast<uint32_t>((y * 2 + n * 7) & 0xFF);
      const uint32_t b = static_cast<uint32_t>(((x ^ y) + n * 13) & 0xFF);
      dib.SetRawAt(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
    }
  }
  return dib;
}

void Prepare() {
  // Each benchmark calls Prepare; only the first call builds the folder and the pixels, and later
  // calls reuse them.
  if (!g_sprites.empty())
    return;
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/qv-bench-imageio-XXXXXX";
  if (::mkdtemp(pattern) == nullptr)
    std::abort();
  g_folder = std::string(pattern) + "/";
  for (int n = 0; n < g_spriteCount; ++n) {
    g_sprites.push_back(MakeSprite(n));
    std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
      const uint8_t* src = g_sprites.back().ScanLine(y);
      uint8_t* dst = rgba.data() + static_cast<size_t>(y) * kSide * 4;
      for (int x = 0; x < kSide; ++x) {
        // The scan line is read as B, G, R, A bytes, and the first and third are swapped to give
        // the RGBA order libpng is told to expect.
        dst[4 * x] = src[4 * x + 2];
        dst[4 * x + 1] = src[4 * x + 1];
        dst[4 * x + 2] = src[4 * x];
        dst[4 * x + 3] = src[4 * x + 3];
      }
    }
    g_rgba.push_back(std::move(rgba));
  }
}

std::string SpritePath(int n, const char* ext) {
  char name[32];
  // Five zero-padded digits plus the extension, so n = 42 with ".PNG" gives "00042.PNG".
  std::snprintf(name, sizeof name, "%05d%s", n, ext);
  return g_folder + name;
}

// The plain libpng write: the setjmp frame owns nothing with a destructor.
bool PlainLibpngWrite(const char* path, png_bytepp rows) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by a longjmp back here with a nonzero result; this branch frees the
  // structs, closes the file and reports failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // This is the same level constant the PNG save uses, so both sides compress alike.
  png_set_compression_level(png, qv::kPngSaveLevel);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

void BM_PlainLibpngPng(benchmark::State& state) {
  Prepare();
  std::vector<png_bytep> rows(kSide);
  for (auto _ : state) {
    for (int n = 0; n < g_spriteCount; ++n) {
      for (int y = 0; y < kSide; ++y)
        rows[y] = g_rgba[n].data() + static_cast<size_t>(y) * kSide * 4;
      if (!PlainLibpngWrite(SpritePath(n, ".ref.png").c_str(), rows.data())) {
        // Returning right after SkipWithError ends the benchmark, and the reporter then leaves the
        // errored run out of the ratios.
        state.SkipWithError("write failed");
        return;
      }
    }
  }
}

void SaveAll(benchmark::State& state, qv::TImageFormat format, const char* ext) {
  Prepare();
  for (auto _ : state) {
    for (int n = 0; n < g_spriteCount; ++n) {
      if (!qv::SaveImageFile(SpritePath(n, ext), g_sprites[n], format)) {
        state.SkipWithError("save failed");
        return;
      }
    }
  }
}

void BM_SavePng(benchmark::State& state) {
  SaveAll(state, qv::TImageFormat::ifPNG, ".PNG");
}
void BM_SaveBmp(benchmark::State& state) {
  SaveAll(state, qv::TImageFormat::ifBMP, ".BMP");
}
void BM_SaveTga(benchmark::State& state) {
  SaveAll(state, qv::TImageFormat::ifTGA, ".TGA");
}

// Keeps each benchmark's time per iteration so the ratios can be printed.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) {
        // Adjusted times are per iteration and in the benchmark's display unit; all four
        // benchmarks use milliseconds, so the units cancel in the ratios.
        m_times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::pair<double, double> reference{0, 0};
    for (const auto& [name, times] : m_times) {
      // This is a prefix test (rfind at 0), because the reported name carries suffixes such as the
      // iteration count.
      if (name.rfind("BM_PlainLibpngPng", 0) == 0)
        reference = times;
    }
    // With no reference (filtered out, failed or zero), no table is printed, which also avoids
    // dividing by zero.
    if (reference.first <= 0 || reference.second <= 0)
      return;
    std::printf(
        "\n%d sprites of %d x %d at 32 bits; time relative to a plain libpng write (level %d):\n"
        "  %-32s %8s %8s\n",
        g_spriteCount, kSide, kSide, qv::kPngSaveLevel, "", "wall", "CPU");
    for (const auto& [name, times] : m_times) {
      std::printf("  %-32s %8.2f %8.2f\n", name.c_str(), times.first / reference.first,
                  times.second / reference.second);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> m_times;  // wall, CPU
};

}  // namespace

BENCHMARK(BM_PlainLibpngPng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveTga)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // --quick is taken out so the benchmark library never sees it; every other argument passes
    // through.
    if (std::strcmp(argv[i], "--quick") == 0) {
      g_spriteCount = 200;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  std::error_code ec;
  // g_folder stays empty when no benchmark called Prepare; the error_code overload keeps a failed
  // removal from throwing.
  if (!g_folder.empty())
    std::filesystem::remove_all(g_folder, ec);
  return 0;
}
