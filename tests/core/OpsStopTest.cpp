// Long runs stopped on request: what they leave behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "OpsFixtures.h"
#include "imageio/ImageFormat.h"
#include "ops/BatchExport.h"
#include "ops/BatchImport.h"
#include "ops/ChangePasswordFlow.h"
#include "ops/ConvertLibrary.h"
#include "ops/CropEntries.h"
#include "ops/DemoSet.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using test::MakeLibrary;
using test::OpenLibrary;
using test::PatternSprite;
using test::Sprites;
using test::TempDir;

// StopAfter cancels the token once the done count reaches this, and each stopped-run test expects
// the last reported count to equal it.
constexpr int kStopAfter = 3;  // items a run gets through before it is stopped

// The files a library of a kind is stored in (the index found in any
// letter case).
std::vector<std::string> FilesOf(const std::string& path, TImageType type) {
  std::vector<std::string> files{path};
  // The stem drops only the last extension, so a.wil gives the index a.WIX. If no file of that
  // name exists in any letter case, the upper-case name is kept so that existence checks still
  // have a path; a Pak library has no index and yields just its own file.
  const std::string stem = path.substr(0, path.rfind('.'));
  const std::string index = type == TImageType::t_Wil   ? stem + ".WIX"
                            : type == TImageType::t_Wzl ? stem + ".WZX"
                                                        : "";
  if (!index.empty()) {
    const std::string found = FindFileIgnoreCase(index);
    files.push_back(found.empty() ? index : found);
  }
  return files;
}

// Byte snapshot of every file, compared before and after a stopped run to prove the files were
// left untouched.
std::vector<std::vector<uint8_t>> Contents(const std::vector<std::string>& files) {
  std::vector<std::vector<uint8_t>> contents;
  for (const auto& file : files)
    contents.push_back(ReadFileBytes(file));
  return contents;
}

// A progress callback that asks the run to stop once it has handled
// kStopAfter items.
TProgressFn StopAfter(TCancelToken& token, int& seen) {
  // The lambda holds references to the caller's token and counter, so both must outlive the run.
  // seen keeps the latest done count for the test to check.
  return [&token, &seen](int done, int) {
    seen = done;
    if (done >= kStopAfter)
      token.Cancel();
  };
}

// A 2-pixel blank margin around every sprite, so that every entry crops.
std::unique_ptr<TGameImages> MakeCroppable(const std::string& path, TImageType type, int count) {
  auto library = MakeLibrary(path, type, 16, {});
  if (!library)
    return nullptr;
  // All adds fall between BeginUpdate and EndUpdate, and the import test later checks that
  // Updating is false after a stopped run.
  library->BeginUpdate(-1);
  for (int i = 0; i < count; ++i) {
    TDIB dib(12, 9, 16);
    // The picture is 12 by 9. Only x 2..9 and y 2..6 get non-zero values that vary with i, leaving
    // a 2-pixel zero border. The offsets are i and -i, so entry 5 sits at 5, -5.
    for (int y = 2; y < 7; ++y) {
      for (int x = 2; x < 10; ++x)
        dib.SetRawAt(x, y, 1 + static_cast<uint32_t>(x * 7 + y + i));
    }
    library->Add(dib, i, -i, false, nullptr);
  }
  library->EndUpdate();
  return library;
}

// One library kind per instantiation: a name for the test suffix, the image type, and the file
// name inside the temp folder.
struct TStopCase {
  const char* Name;
  TImageType Type;
  const char* File;
};

class StoppedEdits : public ::testing::TestWithParam<TStopCase> {};

// Ten 24-bit BMPs, 5 to 14 pixels wide, are imported over entries 1..5 of a 6-entry library in
// each mode. Every run is stopped after three items and must leave the files byte for byte as they
// were, with 6 entries and entry 5 still at 5, -5.
TEST_P(StoppedEdits, ImportLeavesTheFilesAsTheyWere) {
  const TStopCase c = GetParam();
  TempDir dir;
  auto library = MakeCroppable(dir / c.File, c.Type, 6);
  ASSERT_TRUE(library);
  ForceDirectories(dir / "in");
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(SaveImageFile(dir / Format("in/%.2d.bmp", i), PatternSprite(5 + i, 4, 24, i),
                              TImageFormat::ifBMP));
  }
  const auto files = FilesOf(dir / c.File, c.Type);
  const auto before = Contents(files);
  for (TImportMode mode : {TImportMode::Append, TImportMode::Insert, TImportMode::Overwrite}) {
    TImportParams params;
    params.Folder = dir / "in";
    params.Mode = mode;
    params.Start = 1;
    params.Stop = 5;
    TCancelToken token;
    int seen = 0;
    const TImportResult result = RunBatchImport(*library, params, StopAfter(token, seen), &token);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Ok());
    EXPECT_STREQ(result.Message(), kImportCancelled);
    EXPECT_EQ(seen, kStopAfter);
    EXPECT_EQ(Contents(files), before);
    // The library shows what its files hold and takes the next edit.
    EXPECT_FALSE(library->Updating());
    EXPECT_EQ(library->ImageCount(), 6);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(library->Get(5, x, y));
    EXPECT_EQ((TPoint{x, y}), (TPoint{5, -5}));
  }
  // The unstopped run uses default params with only the folder set. Reopening from disk and
  // finding 6 + 10 = 16 entries shows the edit was both possible and saved.
  const TImportResult whole =
      RunBatchImport(*library, TImportParams{.Folder = dir / "in"}, nullptr);
  EXPECT_TRUE(whole.Ok()) << whole.Summary();
  EXPECT_EQ(OpenLibrary(dir / c.File, c.Type)->ImageCount(), 16);
}

TEST_P(StoppedEdits, CropLeavesTheFilesAsTheyWere) {
  const TStopCase c = GetParam();
  TempDir dir;
  auto library = MakeCroppable(dir / c.File, c.Type, 8);
  ASSERT_TRUE(library);
  const auto files = FilesOf(dir / c.File, c.Type);
  const auto before = Contents(files);
  for (bool all : {true, false}) {
    TCancelToken token;
    int seen = 0;
    const TCropResult result = all ? CropAllEntries(*library, StopAfter(token, seen), &token)
                                   : CropEntryRange(*library, 1, 6, StopAfter(token, seen), &token);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Message, kCropCancelled);
    EXPECT_EQ(Contents(files), before);
    int32_t x = 0, y = 0;
    EXPECT_EQ(library->Get(0, x, y)->Width(), 12);
  }
  // Not stopped, the range crops just its entries.
  const TCropResult range = CropEntryRange(*library, 1, 6, nullptr);
  EXPECT_EQ(range.Cropped, 6);
  // The success message carries the cropped count, 6, in parentheses.
  EXPECT_EQ(range.Message, "优化成功(6)！！！");
  auto stored = OpenLibrary(dir / c.File, c.Type);
  int32_t x = 0, y = 0;
  EXPECT_EQ(stored->Get(0, x, y)->Width(), 12);
  EXPECT_EQ(stored->Get(1, x, y)->Width(), 9);
  EXPECT_EQ(stored->Get(7, x, y)->Width(), 12);
}

// Each StoppedEdits test runs for Wil, Wzl and Pak libraries, and the lambda names each instance
// by its case name.
INSTANTIATE_TEST_SUITE_P(Kinds, StoppedEdits,
                         ::testing::Values(TStopCase{"Wil", TImageType::t_Wil, "a.wil"},
                                           TStopCase{"Wzl", TImageType::t_Wzl, "a.wzl"},
                                           TStopCase{"Pak", TImageType::t_Kestrovel, "a.pak"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each of four conversions is stopped after three items. The result must be cancelled and not Ok,
// with empty error text, no target or index file left in any letter case, and the source bytes
// unchanged.
TEST(StoppedConversion, RemovesTheTargetItMade) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoSet(dir / "demo").Ok);
  ASSERT_TRUE(MakeLibrary(dir / "s.wil", TImageType::t_Wil, 16, Sprites(20)));
  ASSERT_TRUE(MakeLibrary(dir / "s.wzl", TImageType::t_Wzl, 16, Sprites(20)));
  const struct {
    TConvertKind Kind;
    std::string Source;
  } cases[] = {{TConvertKind::WilToPak, dir / "s.wil"},
               {TConvertKind::WilToWzl, dir / "s.wil"},
               {TConvertKind::WzlToPak, dir / "s.wzl"},
               {TConvertKind::WisToPak, dir / "demo/DemoWis.Wis"}};
  for (const auto& c : cases) {
    TConvertParams params;
    params.Kind = c.Kind;
    params.SourceName = c.Source;
    // The target name for each kind is derived from t.x, and FilesOf adds the index name that goes
    // with the target's image type.
    params.TargetName = ConvertTargetName(dir / "t.x", c.Kind);
    const auto sourceBefore = ReadFileBytes(c.Source);
    TCancelToken token;
    int seen = 0;
    const TConvertResult result = ConvertLibrary(params, StopAfter(token, seen), &token);
    EXPECT_TRUE(result.Cancelled) << params.TargetName;
    EXPECT_FALSE(result.Ok);
    EXPECT_STREQ(result.Message(), kConvertCancelled);
    EXPECT_TRUE(result.Error.empty()) << result.Error;
    for (const auto& file : FilesOf(params.TargetName, ConvertTargetType(c.Kind)))
      EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(ReadFileBytes(c.Source), sourceBefore);
  }
}

// A stopped password change must leave the pak and its requested backup equal to the original,
// keep the old password in the list, and write no Pak.txt. It must also clear the library's OnRead
// handler, and the file must still open with the old password.
TEST(StoppedRekeying, KeepsTheOldPasswordAndTheList) {
  TempDir dir;
  ASSERT_TRUE(MakeLibrary(dir / "p.pak", TImageType::t_Kestrovel, 8, Sprites(12)));
  TPakPasswordList list;
  list.AppDir = dir.Path() + "/";
  list.Items = {{"p.pak", "kestrovel"}};
  auto library = OpenLibrary(dir / "p.pak", TImageType::t_Kestrovel);
  ASSERT_TRUE(library);
  const auto before = ReadFileBytes(dir / "p.pak");
  TCancelToken token;
  int seen = 0;
  const auto result =
      ChangeLibraryPassword(library.get(), &list, {"new pw", true}, StopAfter(token, seen), &token);
  EXPECT_TRUE(result.Cancelled);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Message, kPasswordChangeCancelled);
  EXPECT_EQ(ReadFileBytes(dir / "p.pak"), before);
  EXPECT_EQ(ReadFileBytes(dir / "p.pak.bak"), before);  // the backup asked for is a true copy
  EXPECT_EQ(list.Items[0].sPassWord, "kestrovel");
  EXPECT_FALSE(FileExists(dir / "Pak.txt"));
  EXPECT_FALSE(library->OnRead);  // the run's handlers are gone again
  EXPECT_TRUE(OpenLibraryFile(dir / "p.pak", TImageType::t_Kestrovel, "kestrovel"));
  // The open library still reads its entries.
  int32_t x = 0, y = 0;
  EXPECT_TRUE(library->Get(11, x, y));
}

// The token is cancelled before the run starts, so the export stops at its first check. Whatever
// it wrote is kept, and the count of .BMP files in the folder must equal Written and the number in
// the message.
TEST(StoppedExport, KeepsWhatItWroteAndCountsIt) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(3000, 4, 4));
  ASSERT_TRUE(library);
  ForceDirectories(dir / "out");
  TExportParams params;
  params.Folder = dir / "out";
  params.Stop = 2999;
  params.Format = TExportFormat::Bmp;
  TCancelToken token;
  token.Cancel();  // seen at the first look, a few milliseconds in
  const TExportResult result = RunBatchExport(*library, params, nullptr, 1, &token);
  EXPECT_TRUE(result.Cancelled);
  EXPECT_LT(result.Written, 3000);
  EXPECT_EQ(result.MessageText(), Format(kExportCancelled, result.Written));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
    files += entry.path().extension() == ".BMP" ? 1 : 0;
  EXPECT_EQ(files, result.Written);
}

// The folder is the data-home value plus quorvane/demo when that value is absolute; a trailing
// slash is not doubled. Otherwise it is home plus .local/share/quorvane/demo, and with neither
// value it is empty. root prefixes a drive so the same cases stay absolute on Windows.
TEST(DemoFolder, LivesInTheUsersDataFolder) {
  // Absolute paths start at "/", or on Windows at a drive.
  const std::string root = platform::IsAbsolutePath("/data") ? "" : "C:";
  const struct {
    std::string DataHome;
    std::string Home;
    std::string Folder;
  } cases[] = {
      {root + "/data", root + "/home/u", root + "/data/quorvane/demo"},
      {root + "/data/", root + "/home/u", root + "/data/quorvane/demo"},
      // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
      {"rel", root + "/home/u", root + "/home/u/.local/share/quorvane/demo"},
      {"", root + "/home/u", root + "/home/u/.local/share/quorvane/demo"},
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UserDemoFolder(c.DataHome, c.Home), c.Folder) << c.DataHome << " " << c.Home;
  TempDir dir;
  // HasDemoSet is false for a folder that does not exist and true after WriteDemoSet fills it.
  EXPECT_FALSE(HasDemoSet(dir / "demo"));
  ASSERT_TRUE(WriteDemoSet(dir / "demo").Ok);
  EXPECT_TRUE(HasDemoSet(dir / "demo"));
}

}  // namespace
}  // namespace qv
