// The batch import on real folders and libraries.
#include <gtest/gtest.h>

#include "OpsFixtures.h"
#include "imageio/Bmp.h"
#include "imageio/ImageFormat.h"
#include "imageio/Placement.h"
#include "imagelib/Wil.h"
#include "imagelib/Wis.h"
#include "ops/BatchImport.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using test::MakeLibrary;
using test::OpenLibrary;
using test::PatternSprite;
using test::Sprites;
using test::TempDir;

// A picture whose width tells it apart (w × 3, 24 bits), written under name.
void WritePicture(const std::string& folder, const std::string& name, int w) {
  // ASSERT_TRUE inside a void helper only returns from this helper, so a failed save ends the
  // picture's writing but not the calling test. The seed is the width, and the file format follows
  // the extension of name.
  ASSERT_TRUE(SaveImageFile(folder + "/" + name, PatternSprite(w, 3, 24, w), GetImageFormat(name)));
}

// Placement files go in a Placements subfolder next to the pictures, named after the picture's
// stem. The offsets test shows that the import reads b.png's offset from Placements/b.txt.
void WritePlacementOf(const std::string& folder, const std::string& stem, TPoint p) {
  ForceDirectories(folder + "/Placements");
  ASSERT_TRUE(WritePlacement(folder + "/Placements/" + stem + ".txt", p));
}

// Every picture written here has its own width, so the list of widths shows which picture sits at
// each position. Entries from Sprites are 8 wide, blank entries are 1 wide, and -1 marks an entry
// that Get could not decode.
std::vector<int> Widths(TGameImages& library) {
  std::vector<int> widths;
  for (int i = 0; i < library.ImageCount(); ++i) {
    int32_t x = 0, y = 0;
    auto graphic = library.Get(i, x, y);
    widths.push_back(graphic ? graphic->Width() : -1);
  }
  return widths;
}

// Start and Stop are 0 unless given. Every other field keeps the default of TImportParams.
TImportParams Params(const std::string& folder, TImportContent content, TImportMode mode,
                     int start = 0, int stop = 0) {
  TImportParams params;
  params.Folder = folder;
  params.Content = content;
  params.Mode = mode;
  params.Start = start;
  params.Stop = stop;
  return params;
}

// The expected order is 00001.bmp (11), 00002.png (12), 00010.png (13), a.TGA (14). Zero-padded
// names sort numerically, extensions and case don't split the list, and notes.txt is skipped, so
// the total is 4, not 5.
TEST(BatchImport, FilesComeInSortedOrder) {
  TempDir dir;
  const std::string in = dir / "in";
  ForceDirectories(in);
  WritePicture(in, "00002.png", 12);
  WritePicture(in, "00010.png", 13);
  WritePicture(in, "00001.bmp", 11);
  WritePicture(in, "a.TGA", 14);
  SaveFileBytes(in + "/notes.txt", "x", 1);
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 24, {});
  int steps = 0;
  const auto result = RunBatchImport(
      *library, Params(in, TImportContent::Images, TImportMode::Append), [&](int done, int total) {
        // Progress must count up by one from 1, with no repeats or skips.
        EXPECT_EQ(done, ++steps);
        EXPECT_EQ(total, 4);
      });
  EXPECT_TRUE(result.Ok()) << result.Summary();
  EXPECT_STREQ(result.Message(), kImportSucceeded);
  EXPECT_EQ(Widths(*library), (std::vector<int>{11, 12, 13, 14}));
  // Saved once, at the end.
  auto reopened = OpenLibrary(dir / "a.wil", TImageType::t_Wil);
  EXPECT_EQ(Widths(*reopened), (std::vector<int>{11, 12, 13, 14}));
}

// Only b has a placement file. With placement offsets on, a falls back to (0,0), not to the typed
// "3,4". With them off, the typed offset goes to both pictures. With pictures only, the typed
// offset still applies, and empty text gives (0,0).
TEST(BatchImport, OffsetsFromPlacementFilesOrOneForAll) {
  TempDir dir;
  const std::string in = dir / "in";
  ForceDirectories(in);
  WritePicture(in, "a.png", 5);
  WritePicture(in, "b.png", 6);
  WritePlacementOf(in, "b", {-7, 9});
  struct Case {
    TImportContent content;
    bool fromPlacement;
    const char* text;
    TPoint a, b;
  } cases[] = {
      {TImportContent::ImagesAndOffsets, true, "3,4", {0, 0}, {-7, 9}},
      {TImportContent::ImagesAndOffsets, false, "3,4", {3, 4}, {3, 4}},
      // Pictures only: the common offset, even though the dialog greys it out.
      {TImportContent::Images, true, "-3,7", {-3, 7}, {-3, 7}},
      {TImportContent::Images, true, "", {0, 0}, {0, 0}},
  };
  // MakeLibrary recreates a.wil for every case, so each case starts from an empty library.
  for (const auto& c : cases) {
    auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, {});
    TImportParams params = Params(in, c.content, TImportMode::Append);
    params.OffsetsFromPlacement = c.fromPlacement;
    params.OffsetText = c.text;
    ASSERT_TRUE(RunBatchImport(*library, params, nullptr).Ok());
    EXPECT_EQ(library->GetPoint(0), c.a) << c.text;
    EXPECT_EQ(library->GetPoint(1), c.b) << c.text;
  }
}

// only(n) makes a folder in<n> that holds the first n pictures, 100..100+n-1 wide. Traced cases:
// insert at 3 pushes old entries 3..9 after the four new ones. Insert at 50 into 3 entries lands
// before the last entry, not after it. Overwrite 2..99 on 6 entries with 3 files replaces only
// 2..4. Overwrite 99..2 is read as 2..99 and clipped to 2..5, so only four of the five files are
// used and the count stays 6.
TEST(BatchImport, PositionsOfInsertAndOverwrite) {
  TempDir dir;
  const std::string in = dir / "in";
  ForceDirectories(in);
  for (int i = 0; i < 5; ++i)
    WritePicture(in, Format("%.5d.bmp", i), 100 + i);
  auto only = [&](int n) {
    // The first n pictures of the folder.
    const std::string folder = dir / ("in" + std::to_string(n));
    ForceDirectories(folder);
    for (int i = 0; i < n; ++i)
      WritePicture(folder, Format("%.5d.bmp", i), 100 + i);
    return folder;
  };
  const std::vector<int> ten = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  struct Case {
    const char* what;
    int entries;
    int files;
    TImportMode mode;
    int start, stop;
    std::vector<int> widths;  // the old entries are 8 wide
  } cases[] = {
      {"insert at 3",
       10,
       4,
       TImportMode::Insert,
       3,
       0,
       {8, 8, 8, 100, 101, 102, 103, 8, 8, 8, 8, 8, 8, 8}},
      {"insert beyond the end", 3, 2, TImportMode::Insert, 50, 0, {8, 8, 100, 101, 8}},
      {"insert into empty", 0, 2, TImportMode::Insert, 4, 0, {100, 101}},
      {"overwrite 2..99", 6, 3, TImportMode::Overwrite, 2, 99, {8, 8, 100, 101, 102, 8}},
      {"overwrite 99..2", 6, 5, TImportMode::Overwrite, 99, 2, {8, 8, 100, 101, 102, 103}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh library of c.entries 8×6 sprites.
    auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 24, Sprites(c.entries));
    const auto result = RunBatchImport(
        *library, Params(only(c.files), TImportContent::Images, c.mode, c.start, c.stop), nullptr);
    EXPECT_TRUE(result.Ok()) << c.what << ": " << result.Summary();
    EXPECT_EQ(Widths(*library), c.widths) << c.what;
  }
}

// Blank entries come out 1 wide. Appending 3 to 4 entries gives 7, and the typed offset "2,-2"
// goes to each blank, shown here on entry 5.
TEST(BatchImport, BlankEntries) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(4));
  TImportParams params = Params("", TImportContent::Blank, TImportMode::Append);
  params.Count = 3;
  params.OffsetText = "2,-2";
  ASSERT_TRUE(RunBatchImport(*library, params, nullptr).Ok());
  EXPECT_EQ(Widths(*library), (std::vector<int>{8, 8, 8, 8, 1, 1, 1}));
  EXPECT_EQ(library->GetPoint(5), (TPoint{2, -2}));

  // Params clears OffsetText. The two blanks take positions 1 and 2, so old entry 1 moves to 3 and
  // keeps its offset (1,-1), which shows that offsets move with their pictures.
  params = Params("", TImportContent::Blank, TImportMode::Insert, 1);  // 2 before entry 1
  params.Count = 2;
  ASSERT_TRUE(RunBatchImport(*library, params, nullptr).Ok());
  EXPECT_EQ(Widths(*library), (std::vector<int>{8, 1, 1, 8, 8, 8, 1, 1, 1}));
  EXPECT_EQ(library->GetPoint(3), (TPoint{1, -1}));
}

// Each case must import nothing and say so: an empty folder, offsets only from an empty folder, no
// folder at all, and blank entries over -5..-1, which lies wholly before entry 0.
TEST(BatchImport, NothingImportedIsAFailure) {
  TempDir dir;
  ForceDirectories(dir / "empty");
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(4));
  struct Case {
    const char* what;
    TImportParams params;
  } cases[] = {
      {"empty folder", Params(dir / "empty", TImportContent::Images, TImportMode::Append)},
      {"offsets only",
       Params(dir / "empty", TImportContent::Offsets, TImportMode::Overwrite, 0, 3)},
      {"no folder", Params("", TImportContent::Images, TImportMode::Append)},
      {"overwrite outside", Params("", TImportContent::Blank, TImportMode::Overwrite, -5, -1)},
  };
  for (const auto& c : cases) {
    const auto result = RunBatchImport(*library, c.params, nullptr);
    EXPECT_FALSE(result.Ok()) << c.what;
    EXPECT_STREQ(result.Message(), kImportFailed) << c.what;
    // The same library is shared by every case, so a failed case that still added entries would
    // also break the cases after it.
    EXPECT_EQ(library->ImageCount(), 4) << c.what;
  }
}

// A Wil library that refuses pictures 6 pixels wide.
class TPickyWil : public TWil {
 public:
  using TWil::TWil;

 protected:
  // A null result stands for a refused entry, and the import counts it in Refused.
  std::unique_ptr<TImageData> BuildImageData(TDIB& bitmap, int32_t x, int32_t y, bool compress,
                                             TDIB* alpha) const override {
    if (bitmap.Width() == 6)
      return nullptr;
    return TWil::BuildImageData(bitmap, x, y, compress, alpha);
  }
};

// One refusal fails the run, but the other pictures are still added in order. So a run that isn't
// Ok can still change the library.
TEST(BatchImport, RefusedEntriesFailTheRun) {
  TempDir dir;
  const std::string in = dir / "in";
  ForceDirectories(in);
  WritePicture(in, "a.bmp", 5);
  WritePicture(in, "b.bmp", 6);
  WritePicture(in, "c.bmp", 7);
  // The object returned by MakeLibrary is freed at once. Only the file it wrote is used, opened
  // again through the picky subclass.
  ASSERT_TRUE(MakeLibrary(dir / "a.wil", TImageType::t_Wil, 24, Sprites(2)));
  TPickyWil library(dir / "a.wil");
  library.Initialize();
  const auto result =
      RunBatchImport(library, Params(in, TImportContent::Images, TImportMode::Append), nullptr);
  EXPECT_FALSE(result.Ok());
  EXPECT_STREQ(result.Message(), kImportFailed);
  EXPECT_EQ(result.Imported, 2);
  EXPECT_EQ(result.Refused, 1);
  EXPECT_EQ(Widths(library), (std::vector<int>{8, 8, 5, 7}));

  // This Wis object is built on a path where no file was created, and importing into it must fail.
  TWis wis(dir / "x.wis");
  const auto refused =
      RunBatchImport(wis, Params(in, TImportContent::Images, TImportMode::Append), nullptr);
  EXPECT_FALSE(refused.Ok());
}

// A file that can't be decoded doesn't fail the run. A 1-wide blank keeps its position, so later
// pictures don't shift, and its path is listed and named in the summary.
TEST(BatchImport, UnreadablePictureBecomesBlankAndIsNamed) {
  TempDir dir;
  const std::string in = dir / "in";
  ForceDirectories(in);
  WritePicture(in, "a.bmp", 5);
  SaveFileBytes(in + "/b.png", "not a png", 9);
  WritePicture(in, "c.bmp", 7);
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, {});
  const auto result =
      RunBatchImport(*library, Params(in, TImportContent::Images, TImportMode::Append), nullptr);
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.UnreadableFiles, std::vector<std::string>{in + "/b.png"});
  EXPECT_NE(result.Summary().find("b.png"), std::string::npos);
  EXPECT_EQ(Widths(*library), (std::vector<int>{5, 1, 7}));
}

// The mask keeps the low 24 bits of each pixel in row 0 and clears the top byte. The checks expect
// row 0 to come back fully transparent with zero colour bits, and row 1 fully opaque, through a
// compressed import into 8-bit Wzl and Pak libraries.
TEST(BatchImport, CompressionAndAlphaReachTheLibrary) {
  TempDir dir;
  const std::string in = dir / "in";
  ForceDirectories(in);
  // A 32-bit picture with opacities saved as PNG arrives with an alpha plane.
  TDIB picture = PatternSprite(6, 4, 32, 1, {.Opaque = true});
  for (int x = 0; x < 6; ++x)
    picture.SetRawAt(x, 0, picture.RawAt(x, 0) & 0x00FFFFFF);
  ASSERT_TRUE(SaveImageFile(in + "/a.png", picture, TImageFormat::ifPNG));
  for (TImageType type : {TImageType::t_Wzl, TImageType::t_Kestrovel}) {
    // The name must carry the kind's extension. t_Kestrovel libraries are written as .pak.
    auto library = MakeLibrary(dir / (type == TImageType::t_Wzl ? "a.wzl" : "a.pak"), type, 8, {});
    ASSERT_TRUE(library) << ImageTypeName(type);
    TImportParams params = Params(in, TImportContent::Images, TImportMode::Append);
    params.Compress = true;
    ASSERT_TRUE(RunBatchImport(*library, params, nullptr).Ok());
    int32_t x = 0, y = 0;
    auto graphic = library->Get(0, x, y);
    ASSERT_TRUE(graphic);
    EXPECT_TRUE(graphic->HasAlphaChannel()) << ImageTypeName(type);
    EXPECT_EQ(graphic->Dib.RawAt(0, 0) & 0xFFFFFF, 0u) << ImageTypeName(type);
    EXPECT_EQ(graphic->AlphaAt(0, 0), 0) << ImageTypeName(type);
    EXPECT_EQ(graphic->AlphaAt(0, 1), 255) << ImageTypeName(type);
  }
}

}  // namespace
}  // namespace qv
