// The operations on one entry the editor's tool bar runs: import of one
// picture, export of one entry, and an offset change.
#include <gtest/gtest.h>

#include "OpsFixtures.h"
#include "TestSupport.h"
#include "WisFixture.h"
#include "imageio/ImageFormat.h"
#include "ops/EntryExport.h"
#include "ops/EntryOffset.h"
#include "ops/SingleImport.h"
#include "util/FileUtils.h"

namespace qv::test {
namespace {

// Collects the X offset of each entry, in order. The test sprites carry X 0, 1, 2 and the imported
// picture X 9, so the vector shows where each entry sits.
std::vector<int32_t> Xs(TGameImages& library) {
  std::vector<int32_t> xs;
  for (int i = 0; i < library.ImageCount(); ++i)
    xs.push_back(library.GetPoint(i).X);
  return xs;
}

// Each case imports the same 6×5 24-bit PNG into a fresh three-entry Wil with offset (9, -9), so
// the new entry shows as X 9.
TEST(SingleImport, AppendsInsertsOrReplacesAndSavesAtOnce) {
  struct Case {
    const char* What;
    TImportMode Mode;
    int Target;
    bool Ok;
    std::vector<int32_t> Xs;  // the entries afterwards, told apart by X
  } cases[] = {
      {"append", TImportMode::Append, 1, true, {0, 1, 2, 9}},
      {"insert before entry 1", TImportMode::Insert, 1, true, {0, 9, 1, 2}},
      {"replace entry 2", TImportMode::Overwrite, 2, true, {0, 1, 9}},
      {"insert outside the entries", TImportMode::Insert, 3, false, {0, 1, 2}},
      {"replace outside the entries", TImportMode::Overwrite, -1, false, {0, 1, 2}},
  };
  // Append ignores Target (1 here) and adds at the end. Insert and Overwrite only accept the index
  // of an existing entry, so 3 fails for Insert and -1 for Overwrite on three entries. A failure
  // leaves the library as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(3));
    ASSERT_TRUE(SaveImageFile(dir / "in.png", PatternSprite(6, 5, 24, 3), TImageFormat::ifPNG));
    TImportImage picture = LoadSinglePicture(*library, dir / "in.png");
    ASSERT_TRUE(picture.Image);
    TSingleImportParams params;
    params.Mode = c.Mode;
    params.Target = c.Target;
    params.Offset = {9, -9};
    const TSingleImportResult result = ImportSinglePicture(*library, picture, params);
    EXPECT_EQ(result.Ok, c.Ok) << result.Error;
    EXPECT_STREQ(result.Message(), c.Ok ? kImportSucceeded : kImportFailed);
    EXPECT_EQ(result.Error.empty(), c.Ok);
    EXPECT_EQ(Xs(*library), c.Xs);
    // Reopening the file shows the result was saved, not only changed in memory.
    EXPECT_EQ(Xs(*OpenLibrary(dir / "a.wil", TImageType::t_Wil)), c.Xs);  // saved
  }
}

// bad.bmp starts with the BMP signature but is far too short, and none.png does not exist. Both
// must fail with an error that names the file and leave the library at one entry.
TEST(SingleImport, AnUnreadablePictureFailsWithItsReason) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(1));
  WriteAll(dir / "bad.bmp", {'B', 'M', 1, 2, 3});
  for (const std::string name : {"bad.bmp", "none.png"}) {
    SCOPED_TRACE(name);
    TImportImage picture = LoadSinglePicture(*library, dir / name);
    EXPECT_FALSE(picture.Image);  // no blank stand-in for a single picture
    // Default parameters, since the picture was never loaded.
    const TSingleImportResult result = ImportSinglePicture(*library, picture, {});
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find(name), std::string::npos) << result.Error;
    EXPECT_EQ(library->ImageCount(), 1);
  }
}

// Bmp export has its own success message, kExportSucceededBmp. A missing folder gives
// kExportFailed and no file.
TEST(SingleExport, MessagesFollowTheOutcome) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(1));
  struct Case {
    TSingleFormat Format;
    std::string File;
    const char* Message;
  } cases[] = {{TSingleFormat::Png, dir / "00000.PNG", kExportSucceeded},
               {TSingleFormat::Bmp, dir / "00000.BMP", kExportSucceededBmp},
               {TSingleFormat::Tga, dir / "00000.TGA", kExportSucceeded},
               {TSingleFormat::Png, dir / "missing/00000.PNG", kExportFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const TSingleExportResult result = ExportSingleEntry(*library, 0, c.File, c.Format);
    EXPECT_STREQ(result.Message(), c.Message);
    EXPECT_EQ(result.Ok(), FileExists(c.File));
    EXPECT_EQ(result.Error.empty(), result.Ok()) << result.Error;
  }
  // Index 5 in a one-entry library has nothing to decode, so the outcome is Undecodable.
  const TSingleExportResult none =
      ExportSingleEntry(*library, 5, dir / "x.PNG", TSingleFormat::Png);
  EXPECT_EQ(none.Outcome, TSingleExport::Undecodable);
  EXPECT_STREQ(none.Message(), kExportFailed);
}

// Offset (-3, 4) is set on entries of three library kinds. An empty Refusal means success;
// otherwise it is the exact Error text expected.
TEST(EntryOffset, RefusalsSayWhy) {
  TempDir dir;
  auto wil = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(2));
  auto wzl = MakeLibrary(dir / "a.wzl", TImageType::t_Wzl, 16, {{2, 2, 0, 0}, {8, 6, 1, -1}});
  // A Wis file whose second record points past the end of the file.
  Bytes wisFile = BuildWis({{0, 4, 2, 0, 0, WisPixels(4, 2, 1)}});
  // A second index record appended by hand points far past the end of this small file. The library
  // still counts two entries, but the second cannot be reached.
  const Bytes stray = WisRecord(0x100000, 10);
  wisFile.insert(wisFile.end(), stray.begin(), stray.end());
  WriteAll(dir / "a.wis", wisFile);
  auto wis = OpenLibrary(dir / "a.wis", TImageType::t_Wis);
  ASSERT_TRUE(wil && wzl && wis);
  ASSERT_EQ(wis->ImageCount(), 2);
  struct Case {
    TGameImages* Library;
    int Index;
    std::string Refusal;
  } cases[] = {
      {wil.get(), 1, ""},
      {wil.get(), 2, "index out of range"},
      {wil.get(), -1, "index out of range"},
      {wzl.get(), 0, "the entry is empty and has no place in the file"},
      {wis.get(), 0, ""},
      {wis.get(), 1, "its index record points past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Library->FileName() + " " + std::to_string(c.Index));
    const TOffsetResult result = SetEntryOffset(*c.Library, c.Index, {-3, 4});
    EXPECT_EQ(result.Ok, c.Refusal.empty());
    EXPECT_EQ(result.Error, c.Refusal);
    EXPECT_STREQ(result.Message(), c.Refusal.empty() ? kOffsetChanged : kOffsetFailed);
    if (result.Ok) {
      // Only a successful change is read back.
      EXPECT_EQ(c.Library->GetPoint(c.Index), (TPoint{-3, 4}));
    }
  }
}

}  // namespace
}  // namespace qv::test
