// The batch operations on a large library, each measured once against a
// reference taken in the same run:
// - export to PNG and BMP with one worker and with the automatic workers
//   (scaling: one worker ÷ all workers);
// - export to PNG with one worker against a plain libpng loop writing the
//   same pixels at the same level (overhead);
// - import of the exported folders against reading the same files (bytes
//   only, and decoded by plain libpng);
// - conversion Wil → Pak compressed and cropping all entries, against
//   opening the library and decoding every entry.
// QV_BENCH_SPRITES (default 20000) sets the library size, QV_BENCH_DIR the
// working folder (default: a new folder under /tmp, removed at the end).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "BenchSprites.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/Wil.h"
#include "ops/BatchExport.h"
#include "ops/BatchImport.h"
#include "ops/ConvertLibrary.h"
#include "ops/CropEntries.h"
#include "ops/DecodeEntries.h"
#include "ops/LibraryOpen.h"
#include "ops/WorkerRanges.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace {

using qvbench::PickSide;
using qvbench::SpriteCount;

using namespace qv;

// The working folder: when QV_BENCH_DIR is set, it is wiped, recreated and left in place at exit;
// otherwise a new temporary folder is made, and Owned marks it for removal.
struct TBenchFolder {
  std::string Path;
  bool Owned = false;
  TBenchFolder() {
    if (const char* dir = std::getenv("QV_BENCH_DIR")) {
      Path = dir;
      // Wiping first keeps files from an earlier run out of the exports and imports that list this
      // folder.
      std::filesystem::remove_all(Path);
      std::filesystem::create_directories(Path);
      return;
    }
    char folder[] = "/tmp/qvbench-ops-XXXXXX";
    Path = ::mkdtemp(folder);
    Owned = true;
  }
  ~TBenchFolder() {
    std::error_code ignored;  // a leftover temporary folder is no reason to fail
    if (Owned)
      std::filesystem::remove_all(Path, ignored);
  }
  // Joins with a slash, so Folder() / "big.wil" gives the folder path followed by /big.wil.
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};

TBenchFolder& Folder() {
  // A function-local static: it is made on first use and destroyed after main returns, so an owned
  // folder outlives every benchmark.
  static TBenchFolder folder;
  return folder;
}

// A 16-bit sprite: a shaded disc with some texture on a transparent ground.
TDIB MakeSprite(std::mt19937& rng) {
  // Width and height are drawn separately, so a sprite may be 32 wide and 256 high.
  const int w = PickSide(rng), h = PickSide(rng);
  TDIB dib(w, h, 16);
  const uint32_t tint = rng();
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each axis is scaled to -1..1, so d <= 1 fills an ellipse that touches all four sides; x =
      // 0 gives dx = -1.
      const double dx = (x - cx) / cx, dy = (y - cy) / cy;
      const double d = dx * dx + dy * dy;
      if (d > 1.0)
        continue;
      // The shade is 31 at the centre and falls to 0 at the rim; d = 0.5 gives 15.
      const uint32_t shade = static_cast<uint32_t>((1.0 - d) * 31.0);
      const uint32_t grain = (rng() & 3);
      // Red and blue are masked to 5 bits and green to 6, wrapping rather than clamping, and then
      // packed 5-6-5 below.
      const uint32_t r = (shade + ((tint >> 3) & 7) + grain) & 31;
      const uint32_t g = ((shade * 2) + ((tint >> 8) & 15) + grain) & 63;
      const uint32_t b = (shade + (tint & 7)) & 31;
      // The | 1 keeps every disc pixel's raw value nonzero, even when all three channels wrap to
      // 0.
      dib.SetRawAt(x, y, (r << 11 | g << 5 | b) | 1);
    }
  }
  return dib;
}

const std::string& WilPath() {
  // The lambda runs once, on the first call; later calls get the same path without rebuilding the
  // library.
  static const std::string path = [] {
    const std::string file = Folder() / "big.wil";
    TWil::CreateEmptyFiles(file, 16);
    TWil lib(file);
    lib.Initialize();
    lib.BeginUpdate(-1);
    // A fixed seed gives the same library on every run for a given sprite count.
    std::mt19937 rng(7);
    const int n = SpriteCount();
    for (int i = 0; i < n; ++i) {
      TDIB sprite = MakeSprite(rng);
      lib.Add(sprite, -sprite.Width() / 2, -sprite.Height(), false, nullptr);
    }
    lib.EndUpdate();
    std::cerr << "library: " << n << " sprites, " << FileSizeOf(file) / (1 << 20) << " MB\n";
    return file;
  }();
  return path;
}

std::unique_ptr<TGameImages> OpenWil() {
  // Each call opens a fresh library object, owned by its caller.
  return OpenLibraryFile(WilPath(), TImageType::t_Wil).Library;
}

void Export(benchmark::State& state, TExportFormat format, int threads, const std::string& name) {
  auto library = OpenWil();
  for (auto _ : state) {
    const std::string out = Folder() / name;
    // The output folder is emptied on every iteration so earlier files never count; these steps
    // run inside the timed loop.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    TExportParams params;
    params.Folder = out;
    params.Start = 0;
    // Stop is the last index and is inclusive: 20,000 sprites give 0..19999.
    params.Stop = library->ImageCount() - 1;
    params.Format = format;
    params.Threads = threads;
    // Split is set exactly when the worker count is left automatic (0).
    params.Split = threads == 0;
    const TExportResult result = RunBatchExport(*library, params, nullptr);
    if (!result.Ok())
      state.SkipWithError(result.Summary().c_str());
  }
  state.counters["sprites"] = library->ImageCount();
}

// The pixels of every sprite as 24-bit rows, ready for libpng.
struct TRgbSprite {
  int Width, Height;
  std::vector<uint8_t> Rgb;
};

const std::vector<TRgbSprite>& RgbSprites() {
  // Built once, in main before timing starts, so the plain libpng loop times only encoding and
  // writing.
  static const std::vector<TRgbSprite> sprites = [] {
    std::vector<TRgbSprite> all;
    auto library = OpenWil();
    for (int i = 0; i < library->ImageCount(); ++i) {
      // x and y are passed to Get and are not used afterwards.
      int32_t x = 0, y = 0;
      auto graphic = library->Get(i, x, y);
      TDIB dib = graphic->Dib;
      // The byte swap below reads 3 bytes per pixel, which the 24-bit conversion provides.
      dib.ChangeBitCount(24);
      TRgbSprite s{dib.Width(), dib.Height(), {}};
      // Packed without row padding: a 40 x 32 sprite takes 3,840 bytes, and row r starts at r *
      // Width * 3.
      s.Rgb.resize(static_cast<size_t>(s.Width) * s.Height * 3);
      for (int row = 0; row < s.Height; ++row) {
        const uint8_t* src = dib.ScanLine(row);
        uint8_t* dst = s.Rgb.data() + static_cast<size_t>(row) * s.Width * 3;
        for (int px = 0; px < s.Width; ++px) {  // B, G, R to R, G, B
          dst[3 * px] = src[3 * px + 2];
          dst[3 * px + 1] = src[3 * px + 1];
          dst[3 * px + 2] = src[3 * px];
        }
      }
      all.push_back(std::move(s));
    }
    return all;
  }();
  return sprites;
}

bool WritePlainPng(const std::string& name, const TRgbSprite& s) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On a libpng error, control returns here with a nonzero value; the structs are freed, the file
  // is closed and false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.Width), static_cast<png_uint_32>(s.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // Rows are written one at a time straight from the packed buffer, so no row-pointer array is
  // needed.
  for (int row = 0; row < s.Height; ++row) {
    png_write_row(png, s.Rgb.data() + static_cast<size_t>(row) * s.Width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes the last bytes, so its failure reports the write as failed.
  return std::fclose(file) == 0;
}

bool ReadPlainPng(const std::string& name, std::vector<uint8_t>& pixels) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // No transforms are requested, so rows come back in the file's own layout; an RGB row 96 pixels
  // wide gives 288 bytes.
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // The caller reuses pixels across files, so resize reallocates only when a file needs more room.
  pixels.resize(rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 r = 0; r < height; ++r)
    rows[r] = pixels.data() + r * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

std::vector<std::string> FilesOf(const std::string& folder) {
  return ListImportFiles(folder);
}

void BM_ExportPngOneWorker(benchmark::State& state) {
  Export(state, TExportFormat::Png, 1, "png1");
}
void BM_ExportPngAllWorkers(benchmark::State& state) {
  Export(state, TExportFormat::Png, 0, "png");
}
void BM_ExportBmpOneWorker(benchmark::State& state) {
  Export(state, TExportFormat::Bmp, 1, "bmp1");
}
void BM_ExportBmpAllWorkers(benchmark::State& state) {
  Export(state, TExportFormat::Bmp, 0, "bmp");
}

void BM_PlainLibpngLoop(benchmark::State& state) {
  const auto& sprites = RgbSprites();
  for (auto _ : state) {
    const std::string out = Folder() / "plain";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    for (size_t i = 0; i < sprites.size(); ++i) {
      // Names follow %.5d, so i = 7 writes 00007.PNG; a failed write is recorded, and the loop
      // still tries the rest.
      if (!WritePlainPng(out + Format("/%.5d.PNG", static_cast<int>(i)), sprites[i])) {
        state.SkipWithError("libpng write failed");
      }
    }
  }
}

void Import(benchmark::State& state, const std::string& from) {
  for (auto _ : state) {
    // Creating and opening the empty target happen with the clock stopped, so only RunBatchImport
    // is measured.
    state.PauseTiming();
    const std::string target = Folder() / ("import-" + from + ".wil");
    TWil::CreateEmptyFiles(target, 16);
    auto library = OpenLibraryFile(target, TImageType::t_Wil).Library;
    state.ResumeTiming();
    TImportParams params;
    // This reads the folder written by the all-workers export of the same format, which is why
    // main registers the exports first.
    params.Folder = Folder() / from;
    const TImportResult result = RunBatchImport(*library, params, nullptr);
    if (!result.Ok())
      state.SkipWithError(result.Summary().c_str());
  }
}
void BM_ImportPng(benchmark::State& state) {
  Import(state, "png");
}
void BM_ImportBmp(benchmark::State& state) {
  Import(state, "bmp");
}

void ReadFiles(benchmark::State& state, const std::string& from, bool decode) {
  // The file list is taken once, before the timed loop.
  const auto files = FilesOf(Folder() / from);
  for (auto _ : state) {
    size_t bytes = 0;
    std::vector<uint8_t> pixels;
    for (const auto& file : files) {
      if (decode) {
        if (!ReadPlainPng(file, pixels))
          state.SkipWithError("libpng read failed");
        // After a failed read, pixels keeps whatever size it was left with, and that size still
        // adds to the total.
        bytes += pixels.size();
      } else {
        bytes += ReadFileBytes(file).size();
      }
    }
    // Keeps the reads from being optimised away as unused.
    benchmark::DoNotOptimize(bytes);
  }
}
void BM_ReadPngBytes(benchmark::State& state) {
  ReadFiles(state, "png", false);
}
void BM_DecodePngPlain(benchmark::State& state) {
  ReadFiles(state, "png", true);
}
void BM_ReadBmpBytes(benchmark::State& state) {
  ReadFiles(state, "bmp", false);
}

// Through the decode-all path, on every core like the batch steps it is
// compared with.
void BM_OpenAndDecodeAll(benchmark::State& state) {
  for (auto _ : state) {
    // Opening the library is part of the measured time.
    auto library = OpenWil();
    int64_t pixels = 0;
    DecodeEntries(*library, 0, library->ImageCount() - 1, [&](int, TDecodedEntry& entry) {
      if (entry.Graphic)
        pixels += entry.Graphic->Width() * entry.Graphic->Height();
      return true;
    });
    benchmark::DoNotOptimize(pixels);
  }
}

void BM_ConvertWilToPakCompressed(benchmark::State& state) {
  for (auto _ : state) {
    TConvertParams params;
    params.Kind = TConvertKind::WilToPak;
    params.SourceName = WilPath();
    // The target name is fixed, so each repetition writes the same file again.
    params.TargetName = Folder() / "big.pak";
    params.Compress = true;
    const TConvertResult result = ConvertLibrary(params, nullptr);
    if (!result.Ok)
      state.SkipWithError(result.Error.c_str());
  }
}

void BM_CropAll(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Both the data file and its index file are copied with the clock stopped, so cropping changes
    // only the copy and big.wil stays as it was for later benchmarks.
    std::filesystem::copy_file(WilPath(), Folder() / "crop.wil",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(TWil::IndexFileName(WilPath()),
                               TWil::IndexFileName(Folder() / "crop.wil"),
                               std::filesystem::copy_options::overwrite_existing);
    auto library = OpenLibraryFile(Folder() / "crop.wil", TImageType::t_Wil).Library;
    state.ResumeTiming();
    const TCropResult result = CropAllEntries(*library, nullptr);
    if (!result.Error.empty())
      state.SkipWithError(result.Error.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qvbench::PrintLoad();
  // Building the library and its RGB copy here keeps that cost out of the first timed benchmark.
  WilPath();  // built before anything is timed
  RgbSprites();
  // The long exports run once; the shorter steps a few times (the fastest
  // run counts).
  auto add = [](const char* name, void (*fn)(benchmark::State&), int repetitions = 1) {
    // Each repetition is one iteration, measured in wall time, which is what the ratios compare;
    // when repetitions exceed 1, the mean, median and deviation rows are aggregates, and
    // TRatioReporter skips them.
    benchmark::RegisterBenchmark(name, fn)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
  };
  // In this order: the imports read what the exports wrote.
  add("export_png_1_worker", BM_ExportPngOneWorker);
  add("export_png_all_workers", BM_ExportPngAllWorkers);
  add("plain_libpng_loop", BM_PlainLibpngLoop);
  add("export_bmp_1_worker", BM_ExportBmpOneWorker);
  add("export_bmp_all_workers", BM_ExportBmpAllWorkers);
  add("import_png_folder", BM_ImportPng);
  add("read_png_files", BM_ReadPngBytes);
  add("decode_png_files_plain_libpng", BM_DecodePngPlain);
  add("import_bmp_folder", BM_ImportBmp);
  add("read_bmp_files", BM_ReadBmpBytes);
  // Five and three repetitions here; the reporter keeps the fastest of each.
  add("open_and_decode_all", BM_OpenAndDecodeAll, 5);
  add("convert_wil_to_pak_compressed", BM_ConvertWilToPakCompressed, 3);
  add("crop_all", BM_CropAll, 3);
  qvbench::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nratios (%d sprites, %d logical processors, wall time):\n", SpriteCount(),
              ProcessorCount());
  // For example, 40 s with one worker against 21 s with all workers gives 1.90 x, which meets the
  // aim; a line whose benchmarks were not run prints nothing.
  reporter.PrintRatio("export PNG scaling: 1 worker / all workers", "export_png_1_worker",
                      "export_png_all_workers", "aim >= 1.85 on 2 cores");
  reporter.PrintRatio("export BMP scaling: 1 worker / all workers", "export_bmp_1_worker",
                      "export_bmp_all_workers");
  reporter.PrintRatio("export PNG overhead: 1 worker / plain libpng loop", "export_png_1_worker",
                      "plain_libpng_loop");
  reporter.PrintRatio("import PNG folder / decoding its files with libpng", "import_png_folder",
                      "decode_png_files_plain_libpng");
  reporter.PrintRatio("import PNG folder / reading its files' bytes", "import_png_folder",
                      "read_png_files");
  reporter.PrintRatio("import BMP folder / reading its files' bytes", "import_bmp_folder",
                      "read_bmp_files");
  // For example, 12 s to convert against 1.5 s to open and decode gives 8.00 x, within the aim of
  // 10.
  reporter.PrintRatio("convert Wil -> Pak compressed / open and decode all",
                      "convert_wil_to_pak_compressed", "open_and_decode_all", "aim <= 10");
  reporter.PrintRatio("crop all / open and decode all", "crop_all", "open_and_decode_all",
                      "aim <= 2");
  return 0;
}
