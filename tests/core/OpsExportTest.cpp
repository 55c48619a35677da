// The batch export: files, naming, formats, the mended faults and the workers.
#include <gtest/gtest.h>

#include <filesystem>

#include "OpsFixtures.h"
#include "imageio/Bmp.h"
#include "imageio/Placement.h"
#include "imageio/Png.h"
#include "imageio/Tga.h"
#include "ops/BatchExport.h"
#include "ops/DemoSet.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using test::MakeLibrary;
using test::OpenLibrary;
using test::Sprites;
using test::TempDir;

// Threads defaults to 1, so most tests run a single worker.
TExportParams Params(const std::string& folder, int start, int stop, TExportFormat format,
                     int threads = 1) {
  TExportParams params;
  params.Folder = folder;
  params.Start = start;
  params.Stop = stop;
  params.Format = format;
  params.Threads = threads;
  return params;
}

// Exports entries 2 to 4 of five as PNG. The range is inclusive, so three files are written, each
// named by its five-digit index. Each placement is stored in the PNG and also as a text file under
// Placements, with X and Y on lines ending in CRLF.
TEST(BatchExport, NamesAndPlacements) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(5));
  ASSERT_TRUE(library);
  const std::string out = dir / "out";
  ASSERT_TRUE(ForceDirectories(out));
  const TExportResult result =
      RunBatchExport(*library, Params(out, 2, 4, TExportFormat::Png), nullptr);
  EXPECT_TRUE(result.Ok()) << result.Summary();
  EXPECT_STREQ(result.Message(), kExportSucceeded);
  EXPECT_EQ(result.Written, 3);
  // Entry 1 lies below Start, so it is not written.
  EXPECT_FALSE(FileExists(out + "/00001.PNG"));
  EXPECT_TRUE(FileExists(out + "/00003.PNG"));
  EXPECT_EQ(ReadPlacement(out + "/00003.PNG"), (TPoint{3, -3}));
  const auto bytes = ReadFileBytes(out + "/Placements/00004.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "4\r\n-4\r\n");
}

// Entries 2 and 3 are blanked with Fill. Whether one worker or three share the range, their
// placements must be (0, 0), while their neighbours keep (i, -i).
TEST(BatchExport, BlankEntriesGetZeroOffsetsWhateverTheSplit) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(6, 8, 4));
  ASSERT_TRUE(library);
  ASSERT_TRUE(library->Fill(2, 3, nullptr));
  for (int threads : {1, 3}) {
    const std::string out = dir / ("out" + std::to_string(threads));
    ForceDirectories(out);
    const auto result =
        RunBatchExport(*library, Params(out, 0, 5, TExportFormat::Bmp, threads), nullptr);
    ASSERT_TRUE(result.Ok()) << result.Summary();
    EXPECT_EQ(ReadPlacement(out + "/00001.BMP"), (TPoint{1, -1}));
    EXPECT_EQ(ReadPlacement(out + "/00002.BMP"), (TPoint{0, 0})) << threads;
    EXPECT_EQ(ReadPlacement(out + "/00003.BMP"), (TPoint{0, 0})) << threads;
    EXPECT_EQ(ReadPlacement(out + "/00004.BMP"), (TPoint{4, -4}));
  }
}

// A folder with the name file 00002.PNG would take blocks that one file, and the run goes on past
// it.
TEST(BatchExport, FailedImageIsSkippedCountedAndReported) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 24, Sprites(6));
  const std::string out = dir / "out";
  // A folder where image 2 should go: that file cannot be created.
  ASSERT_TRUE(ForceDirectories(out + "/00002.PNG"));
  const auto result = RunBatchExport(*library, Params(out, 0, 5, TExportFormat::Png), nullptr);
  EXPECT_FALSE(result.Ok());
  EXPECT_STREQ(result.Message(), kExportFailed);
  // Entries 0 to 5 are six images: five written and one failed.
  EXPECT_EQ(result.Written, 5);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.FailedFiles, std::vector<std::string>{"00002"});
  EXPECT_NE(result.FirstError.find("00002.PNG"), std::string::npos) << result.FirstError;
  // The rest of the worker's range went on.
  for (int i : {3, 4, 5})
    EXPECT_TRUE(FileExists(out + Format("/%.5d.PNG", i)));
}

// Every case must make Start return false. The first three ranges are reversed, negative or past
// the end: with four entries, Stop 4 is one too far. These report RangeValid false and no
// FirstError. A missing folder, or a name of only spaces, has a valid range but gives an error.
TEST(BatchExport, MissingFolderOrBadRange) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(4));
  struct Case {
    std::string folder;
    int start, stop;
    bool rangeValid;
  } cases[] = {
      {dir / "out", 3, 2, false},    {dir / "out", -1, 2, false}, {dir / "out", 0, 4, false},
      {dir / "missing", 0, 3, true}, {"   ", 0, 3, true},
  };
  ForceDirectories(dir / "out");
  for (const auto& c : cases) {
    TExportJob job(*library);
    EXPECT_FALSE(job.Start(Params(c.folder, c.start, c.stop, TExportFormat::Png)));
    const auto result = job.Result();
    EXPECT_EQ(result.RangeValid, c.rangeValid) << c.folder << " " << c.start << ".." << c.stop;
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.FirstError.empty(), !c.rangeValid);
  }
  // No refused start creates the Placements folder.
  EXPECT_FALSE(DirectoryExists(dir / "out/Placements"));
}

// What each format writes for each kind of sprite: file extension, depth
// of the file written.
TEST(BatchExport, FormatsByKindOfSprite) {
  TempDir dir;
  const auto demo = WriteDemoSet(dir / "demo");
  ASSERT_TRUE(demo.Ok) << demo.Error;
  // In the demo Wzl library entry 0 is 8-bit, 1 16-bit, 2 24-bit, 3 32-bit
  // and 5 a 32-bit sprite with an alpha plane.
  auto wzl = OpenLibrary(dir / "demo/DemoWzl.Wzl", TImageType::t_Wzl);
  ASSERT_TRUE(wzl);
  // In these cases BMP keeps 8, 16 and 32 bits but writes the alpha sprite as 24, and TGA gives 24
  // for every entry tried. Auto writes the 16-bit entry as BMP and the alpha entry as PNG, and PNG
  // keeps 32 bits for alpha and 24 for the 24-bit entry.
  struct Case {
    TExportFormat format;
    int index;
    const char* ext;
    int bits;  // of the picture read back; 0: no file
  } cases[] = {
      {TExportFormat::Bmp, 0, "BMP", 8},   {TExportFormat::Bmp, 1, "BMP", 16},
      {TExportFormat::Bmp, 3, "BMP", 32},  {TExportFormat::Bmp, 5, "BMP", 24},
      {TExportFormat::Tga, 0, "TGA", 24},  {TExportFormat::Tga, 1, "TGA", 24},
      {TExportFormat::Tga, 2, "TGA", 24},  {TExportFormat::Tga, 5, "TGA", 24},
      {TExportFormat::Auto, 1, "BMP", 16}, {TExportFormat::Auto, 5, "PNG", 32},
      {TExportFormat::Png, 5, "PNG", 32},  {TExportFormat::Png, 2, "PNG", 24},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string out = dir / ("out" + std::to_string(n++));
    ForceDirectories(out);
    const auto result = RunBatchExport(*wzl, Params(out, c.index, c.index, c.format), nullptr);
    ASSERT_TRUE(result.Ok()) << result.Summary();
    // Index 5 with PNG gives 00005.PNG: five digits, zero-padded, with the extension in upper
    // case.
    const std::string file = out + Format("/%.5d.", c.index) + c.ext;
    ASSERT_TRUE(FileExists(file)) << file;
    TDIB picture;
    bool read = false;
    // Each file is read back with the loader for its extension.
    if (std::string(c.ext) == "BMP")
      read = LoadBMP(file, picture);
    if (std::string(c.ext) == "TGA")
      read = LoadTGA(file, picture);
    if (std::string(c.ext) == "PNG")
      read = LoadPNG(file, picture);
    ASSERT_TRUE(read) << file;
    // A TGA stored top row first keeps 24 bits; everything else as written.
    EXPECT_EQ(picture.BitCount(), c.bits) << file;
    int32_t x = 0, y = 0;
    auto graphic = wzl->Get(c.index, x, y);
    ASSERT_TRUE(graphic);
    for (int py = 0; py < picture.Height(); ++py) {
      for (int px = 0; px < picture.Width(); ++px) {
        // Colours match wherever the sprite is visible.
        if (graphic->HasAlphaChannel() && graphic->AlphaAt(px, py) == 0)
          continue;
        ASSERT_EQ(picture.ColorAt(px, py), graphic->Dib.ColorAt(px, py)) << file;
      }
    }
  }
}

// Entry 0 keeps its fourth bytes as opacities. Entry 1 is a 24-bit picture widened to 32 bits,
// whose fourth bytes are 0. As PNG, entry 1 must be written as colour type 2 (RGB with no alpha)
// rather than 6 (RGBA), so it is not saved fully transparent.
TEST(BatchExport, OpaqueThirtyTwoBitSpritesStayVisibleAsPng) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 32, Sprites(2));
  ASSERT_TRUE(library);
  // Entry 1: fourth bytes all 0, as sprites imported from 24-bit pictures are.
  TDIB opaque = test::PatternSprite(8, 6, 24, 9);
  opaque.ChangeBitCount(32);
  // Replace runs between BeginUpdate and EndUpdate on the library.
  library->BeginUpdate(1);
  ASSERT_TRUE(library->Replace(1, opaque, 0, 0, false, nullptr));
  library->EndUpdate();
  const std::string out = dir / "out";
  ForceDirectories(out);
  ASSERT_TRUE(RunBatchExport(*library, Params(out, 0, 1, TExportFormat::Png), nullptr).Ok());
  TPngImage png0, png1;
  ASSERT_TRUE(LoadPngImage(out + "/00000.PNG", png0));
  ASSERT_TRUE(LoadPngImage(out + "/00001.PNG", png1));
  EXPECT_EQ(png0.ColorType, 6);  // its fourth bytes are opacities
  EXPECT_EQ(png1.ColorType, 2);  // no opacity at all: written opaque
}

TEST(BatchExport, ManyWorkersWriteEveryImageOnce) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(1300, 4, 4));
  ASSERT_TRUE(library);
  const std::string out = dir / "out";
  ForceDirectories(out);
  TExportJob job(*library);
  // Threads 0 leaves the number of workers to the job, which takes it from Processors.
  TExportParams params = Params(out, 0, 1299, TExportFormat::Bmp, 0);
  params.Processors = 2;
  ASSERT_TRUE(job.Start(params));
  int lastSeen = 0;
  // WaitFor(20) returns false while the job is still running, so the loop samples progress until
  // the job ends. Wait is still called before Result is read.
  while (!job.WaitFor(20)) {
    const int processed = job.Processed();
    EXPECT_GE(processed, lastSeen);  // progress never goes back
    lastSeen = processed;
  }
  job.Wait();
  const auto result = job.Result();
  EXPECT_TRUE(result.Ok()) << result.Summary();
  EXPECT_EQ(result.Written, 1300);
  EXPECT_EQ(job.Processed(), 1300);
  // The first cut gave 2 × 2 + 1 workers; a worker past 500 images may have
  // handed its rest over. Every index was handled by exactly one worker:
  // the ranges that ran add up to the total.
  const auto ranges = job.WorkerRanges();
  EXPECT_GE(ranges.size(), 5u);
  // Only regular files are counted, so the Placements folder is left out. 1300 files means every
  // index produced its own file.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 1300u);
}

TEST(BatchExport, LongWorkerSplitsWhenCoresAreFree) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(2000, 4, 1));
  ASSERT_TRUE(library);
  const std::string out = dir / "out";
  ForceDirectories(out);
  // One worker of 2000 images on 4 processors: past 500 it hands over to 3
  // workers of 168, 168 and 1164; the last of them, past its own 500, hands
  // over again (3 running < 5); its last part (328) is too short to split.
  TExportJob job(*library);
  TExportParams params = Params(out, 0, 1999, TExportFormat::Bmp, 1);
  // Split lets a running worker hand part of its range to new workers. Threads 1 starts the job
  // with a single worker.
  params.Split = true;
  params.Processors = 4;
  ASSERT_TRUE(job.Start(params));
  job.Wait();
  // Each worker is listed with the range it was given, in start order. The first still shows
  // 0..1999 although it handed over at 500. Its ranges hold 168, 168 and 1164 images. The third
  // starts at 836 and hands over at 1336 (836 + 500), splitting 1336..1999 into 168, 168 and 328.
  EXPECT_EQ(job.WorkerRanges(), (std::vector<TWorkerRange>{{0, 1999},
                                                           {500, 667},
                                                           {668, 835},
                                                           {836, 1999},
                                                           {1336, 1503},
                                                           {1504, 1671},
                                                           {1672, 1999}}));
  const auto result = job.Result();
  EXPECT_TRUE(result.Ok()) << result.Summary();
  EXPECT_EQ(result.Written, 2000);
  EXPECT_EQ(job.Processed(), 2000);
  // Once Wait returns, ThreadCount is 0: no worker is left running.
  EXPECT_EQ(job.ThreadCount(), 0);
}

// Each demo library is exported in Auto format with one worker and with eight. Every file the
// single worker wrote must match, byte for byte, the eight-worker file of the same name.
TEST(BatchExport, ConcurrentReadsMatchOneThread) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoSet(dir / "demo").Ok);
  struct Case {
    const char* file;
    TImageType type;
  } cases[] = {
      {"DemoWis.Wis", TImageType::t_Wis},
      {"DemoWzl.Wzl", TImageType::t_Wzl},
      {"DemoPak.Pak", TImageType::t_Kestrovel},
      {"DemoWil.Wil", TImageType::t_Wil},
  };
  for (const auto& c : cases) {
    auto library = OpenLibrary(dir / "demo/" + c.file, c.type);
    ASSERT_TRUE(library) << c.file;
    // Stop is inclusive, so 0..last covers every entry.
    const int last = library->ImageCount() - 1;
    const std::string one = dir / (std::string(c.file) + ".one");
    const std::string many = dir / (std::string(c.file) + ".many");
    ForceDirectories(one);
    ForceDirectories(many);
    ASSERT_TRUE(
        RunBatchExport(*library, Params(one, 0, last, TExportFormat::Auto, 1), nullptr).Ok());
    ASSERT_TRUE(
        RunBatchExport(*library, Params(many, 0, last, TExportFormat::Auto, 8), nullptr).Ok());
    for (const auto& entry : std::filesystem::directory_iterator(one)) {
      if (!entry.is_regular_file())
        continue;
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(ReadFileBytes(one + "/" + name), ReadFileBytes(many + "/" + name))
          << c.file << " " << name;
    }
  }
}

}  // namespace
}  // namespace qv
