// Writes stay inside what they mean to change: a symlink is followed to the
// library it names, a file the user may not write is refused rather than
// replaced, a replaced file keeps its permissions, nothing is written into
// what is not a library of its kind, and a write that runs out of room
// fails with one line naming the library and leaves nothing behind.
#include <gtest/gtest.h>

#include "SafetyFixtures.h"
#include "TestPlatform.h"
#include "imageio/ImageFormat.h"

namespace qv::test {
namespace {

constexpr int kEntries = 5;

std::vector<std::string> FilesOf(const std::string& data, const TKind& kind) {
  std::vector<std::string> files{data};
  if (*kind.Index)
    files.push_back(ExtractFilePath(data) + kind.Index);
  return files;
}

TEST(WritePath, ASymlinkedLibraryIsChangedWhereItLies) {
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir real, links;
    const std::string path = MakeKind(real, kind, kEntries);
    for (const std::string& file : FilesOf(path, kind)) {
      if (!test::MakeSymlink(file, links / ExtractFileName(file)))
        GTEST_SKIP() << "no links here: Windows makes them only in Developer Mode or for an "
                        "administrator, and Wine not at all";
    }
    const std::string link = links / kind.File;
    {
      auto library = OpenKind(link, kind);
      ASSERT_TRUE(library) << kind.Name;
      ASSERT_TRUE(library->Delete(0, 0, {})) << kind.Name;
    }
    for (const std::string& file : FilesOf(link, kind))
      EXPECT_TRUE(test::IsSymlink(file)) << kind.Name << ": " << file;
    EXPECT_EQ(OpenKind(path, kind)->ImageCount(), kEntries - 1) << kind.Name;
    EXPECT_EQ(Leftovers(real.Path()), std::vector<std::string>()) << kind.Name;
  }
}

TEST(WritePath, ReplacedFilesKeepTheirPermissions) {
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    for (const std::string& file : FilesOf(path, kind))
      test::SetKeptMark(file);
    if (test::MayChangeOwner())
      test::GiveToOwner(path, 4321);
    ASSERT_TRUE(OpenKind(path, kind)->Delete(0, 0, {}));
    for (const std::string& file : FilesOf(path, kind))
      EXPECT_EQ(test::PermissionsOf(file), test::kKeptMark) << kind.Name << ": " << file;
    if (test::MayChangeOwner()) {
      EXPECT_EQ(test::OwnerOf(path), 4321u) << kind.Name;
    }
  }
}

#ifdef QV_CLI_PATH
// A library marked read-only is never rewritten, whoever runs the tool.
TEST(WritePath, AReadOnlyLibraryIsRefused) {
  TempDir pictures, scratch;
  TDIB sprite = test::PatternSprite(20, 10, 24, 1);
  ASSERT_TRUE(SaveImageFile(pictures / "a.bmp", sprite, TImageFormat::ifBMP));
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    test::SetReadOnly(path);
    const auto before = Snapshot(dir.Path());
    std::vector<std::vector<std::string>> writes = {
        {"delete", path, "0", "0"},
        {"import", path, pictures.Path()},
        {"crop", path, "--all"},
        {"offset", path, "0", "3", "3"},
    };
    if (kind.Type == TImageType::t_Kestrovel)
      writes.push_back({"passwd", path, "--new", "x", "--backup"});
    for (const auto& write : writes) {
      const auto run = RunTool(write, scratch.Path());
      EXPECT_EQ(run.Status, 1) << kind.Name << " " << write[0];
      EXPECT_TRUE(Has(run.Err, "read-only")) << kind.Name << " " << write[0] << ": " << run.Err;
    }
    EXPECT_EQ(Snapshot(dir.Path()), before) << kind.Name;
    EXPECT_EQ(test::PermissionsOf(path), test::kReadOnly) << kind.Name;
    const auto info = RunTool({"info", path}, scratch.Path());
    EXPECT_EQ(info.Status, 0);
    EXPECT_TRUE(Has(info.Out, "\"readOnly\":")) << info.Out;
  }
}

// Nothing is written into a file that is not a library of its kind.
TEST(WritePath, OnlyLibrariesOfTheirKindAreWritten) {
  TempDir dir, pictures, scratch;
  TDIB sprite = test::PatternSprite(20, 10, 24, 1);
  ASSERT_TRUE(SaveImageFile(pictures / "a.bmp", sprite, TImageFormat::ifBMP));
  const std::string notes = dir / "notes.txt";
  test::WriteAll(notes, {'h', 'i', '\n'});
  const std::string existing = MakeKind(dir, kWilV1, kEntries);
  const auto before = Snapshot(dir.Path());
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    int Status;
  } cases[] = {
      {"import into a text file", {"import", notes, pictures.Path()}, 1},
      {"blank entries into a text file", {"import", notes, "--content", "blank"}, 1},
      {"create over a library", {"create", existing}, 1},
      {"create a Wil named .Pak", {"create", dir / "n.Pak", "--kind", "wil"}, 2},
      {"create without a kind's name", {"create", dir / "plain.txt"}, 2},
      {"create an index another library uses", {"create", dir / "lib.wil2.wil"}, 1},
      {"the same with --force", {"create", dir / "lib.wil2.wil", "--force"}, 1},
      {"an offset beyond 16 bits",
       {"import", existing, pictures.Path(), "--offsets", "70000,0"},
       2},
  };
  for (const auto& c : cases) {
    const auto run = RunTool(c.Args, scratch.Path());
    EXPECT_EQ(run.Status, c.Status) << c.What << ": " << run.Err;
    EXPECT_EQ(Snapshot(dir.Path()), before) << c.What;
  }
  // The kind comes from the name; --force replaces an existing library.
  EXPECT_EQ(RunTool({"create", dir / "new.wzl"}, scratch.Path()).Status, 0);
  EXPECT_TRUE(FileExists(dir / "new.wzx"));
  EXPECT_EQ(RunTool({"create", existing, "--force", "--bits", "32"}, scratch.Path()).Status, 0);
  auto replaced = OpenKind(existing, kWilV1);
  EXPECT_EQ(replaced->ImageCount(), 0);
  EXPECT_EQ(replaced->BitCount(), 32);
}

// A folder in a library's place, or in its index's, is said to be one.
TEST(WritePath, FoldersAreNamedAsSuch) {
  TempDir dir, scratch;
  std::filesystem::create_directory(dir / "box.wil");
  const auto info = RunTool({"info", dir / "box.wil"}, scratch.Path());
  EXPECT_EQ(info.Status, 1);
  EXPECT_TRUE(Has(info.Err, "is a folder")) << info.Err;
  const auto create = RunTool({"create", dir / "box.wil", "--force"}, scratch.Path());
  EXPECT_EQ(create.Status, 1);
  EXPECT_TRUE(Has(create.Err, "is a folder")) << create.Err;
  // An empty library whose index name is taken by a folder: nothing is
  // written, not even the data file.
  const std::string lone = MakeKind(dir, kWilV1, 0);
  std::remove((dir / "lib.WIX").c_str());
  std::filesystem::create_directory(dir / "lib.WIX");
  const Bytes data = test::ReadAll(lone);
  const auto import = RunTool({"import", lone, "--content", "blank"}, scratch.Path());
  EXPECT_EQ(import.Status, 1);
  EXPECT_TRUE(Has(import.Err, "is a folder")) << import.Err;
  EXPECT_EQ(test::ReadAll(lone), data);
}

// A file-size limit: the write fails (the process is not killed), the tool
// says so in one line naming the library, and no temporary or half-made
// target is left.
TEST(WritePath, AFileSizeLimitFailsCleanly) {
  TempDir pictures, scratch;
  for (int i = 0; i < 6; ++i) {
    TDIB sprite = test::PatternSprite(200, 200, 32, i);
    ASSERT_TRUE(SaveImageFile(pictures / Format("%d.bmp", i), sprite, TImageFormat::ifBMP));
  }
  if (!test::CanLimitFileSize())
    GTEST_SKIP() << "Windows has no per-process file-size limit";
  const int64_t limit = 256 * 1024;
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    const auto before = Snapshot(dir.Path());
    const auto run = RunTool({"import", path, pictures.Path()}, scratch.Path(), {}, limit);
    EXPECT_EQ(run.Signal, 0) << kind.Name << ": killed by signal " << run.Signal;
    EXPECT_EQ(run.Status, 1) << kind.Name;
    EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
    EXPECT_TRUE(Has(run.Err, path)) << run.Err;
    EXPECT_FALSE(Has(run.Err, ".tmp")) << run.Err;
    EXPECT_EQ(Snapshot(dir.Path()), before) << kind.Name;
  }
  // A conversion that runs out of room leaves no target at all.
  TempDir dir;
  const std::string source = dir / "big.wil";
  std::vector<test::TSpriteShape> shapes(12, {200, 200, 0, 0});
  ASSERT_TRUE(test::MakeLibrary(source, TImageType::t_Wil, 32, shapes));
  const auto before = Snapshot(dir.Path());
  for (const char* target : {"big.Pak", "big.wzl"}) {
    const auto run = RunTool({"convert", source, dir / target}, scratch.Path(), {}, limit);
    EXPECT_EQ(run.Signal, 0) << target;
    EXPECT_EQ(run.Status, 1) << target;
    EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
    EXPECT_TRUE(Has(run.Err, dir / target)) << run.Err;
    EXPECT_FALSE(Has(run.Err, ".convert-")) << run.Err;
    EXPECT_EQ(Snapshot(dir.Path()), before) << target;
    EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>()) << target;
  }
}
#endif

TEST(WritePath, RefusalsAreSaidPlainly) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  test::WriteAll(dir / "ro.wil", {1});
  test::SetReadOnly(dir / "ro.wil");
  test::WriteAll(dir / "ok.wil", {1});
  struct TCase {
    std::string Path;
    const char* Says;
  } cases[] = {
      {dir / "sub", "is a folder"},
      {dir / "ro.wil", "is read-only"},
      {dir / "missing/x.wil", "does not exist"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(Has(WriteRefusal(c.Path), c.Says)) << c.Path << ": " << WriteRefusal(c.Path);
  EXPECT_EQ(WriteRefusal(dir / "ok.wil"), "");
  EXPECT_EQ(WriteRefusal(dir / "new.wil"), "");
}

}  // namespace
}  // namespace qv::test
