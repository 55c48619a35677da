/*
 * Checks the pak password list: parsing path|password lines, looking passwords up by bare file
 * name, and reading list files in several encodings. It also covers refusing oversized files, the
 * built-in default when no list exists, saving and reloading, and choosing the folder the list
 * lives in. Each rule is pinned down by a table of inputs and expected results, so a changed rule
 * shows up as a named failing case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KestrovelFixture.h"
#include "ops/PakPasswords.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using test::TempDir;

// Raw bytes of a string, so list files can be written byte for byte.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(PakPasswords, ReadingRules) {
  struct {
    const char* line;
    const char* path;  // nullptr: the line gives no entry
    const char* password;
  } cases[] = {
      {"  D:\\Game\\Data\\a.Pak|secret  ", "D:\\Game\\Data\\a.Pak", "secret"},
      {"\tData/b.pak\t", "Data/b.pak", "kestrovel"},
      {"|c.pak", "c.pak", "kestrovel"},
      {"d.pak||pw", "d.pak", "pw"},
      {"e.pak|pw|third|fourth", "e.pak", "pw"},
      {"f.pak |  pw  x", "f.pak ", "  pw  x"},
      {"g.pak|", "g.pak", "kestrovel"},
      {"1h.pak|pw", nullptr, nullptr},
      {"100", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"   ", nullptr, nullptr},
      {"||", nullptr, nullptr},
      {"甲.pak|密码", "甲.pak", "密码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<TPakPassword> items = ParsePakPasswords(c.line);
    if (c.path == nullptr) {
      EXPECT_TRUE(items.empty());
      continue;
    }
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sFileName, c.path);
    EXPECT_EQ(items[0].sPassWord, c.password);
  }
  // Lines end in LF, CR LF or CR alike, and keep their order.
  const auto items = ParsePakPasswords("a.pak|1\r\nb.pak|2\rc.pak|3\n\nd.pak|4");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].sFileName, "b.pak");
  EXPECT_EQ(items[3].sPassWord, "4");
}

// Lookup compares only the file name, ignoring folder and case, and takes the first match: both
// a.pak entries match D:\Other\a.PAK, so "first" wins. a.pak.bak and a bare a match nothing and
// give an empty string. SetPakPassword changes only that first match, and it returns false without
// adding an entry when nothing matches.
TEST(PakPasswords, LookupByBareFileName) {
  TPakPasswordList list;
  list.Items = {{"Data\\A.pak", "first"},
                {"/other/place/a.pak", "second"},
                {"Data/B.Pak", "bee"},
                {"plain.pak", "p"}};
  struct {
    const char* file;
    const char* password;
  } cases[] = {
      {"D:\\Other\\a.PAK", "first"},
      {"/home/u/game/Data/a.pak", "first"},
      {"b.pak", "bee"},
      {"/x/PLAIN.PAK", "p"},
      {"/x/plain.pak.bak", ""},
      {"/x/a", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPakPassword(list, c.file), c.password) << c.file;
  }
  EXPECT_TRUE(SetPakPassword(list, "/y/A.PAK", "new"));
  EXPECT_EQ(list.Items[0].sPassWord, "new");
  EXPECT_EQ(list.Items[1].sPassWord, "second");
  EXPECT_FALSE(SetPakPassword(list, "/y/none.pak", "x"));
  EXPECT_EQ(list.Items.size(), 4u);
}

// The same one-line list is written in five encodings, and each must load to the same path and
// password. The byte tables are those encodings of utf8.
TEST(PakPasswords, FileEncodings) {
  TempDir dir;
  const std::string utf8 = "甲.pak|密码\n";
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"UTF-8 without mark", Bytes(utf8)},
      {"UTF-8 with mark", Bytes("\xEF\xBB\xBF" + utf8)},
      {"GBK", Bytes("\xBC\xD7.pak|\xC3\xDC\xC2\xEB\r\n")},
      {"UTF-16 LE", {0xFF, 0xFE, 0x32, 0x75, '.',  0,    'p',  0,    'a',  0,
                     'k',  0,    '|',  0,    0xC6, 0x5B, 0x01, 0x78, '\n', 0}},
      {"UTF-16 BE",
       {0xFE, 0xFF, 0x75, 0x32, 0, '.', 0, 'p', 0, 'a', 0, 'k', 0, '|', 0x5B, 0xC6, 0x78, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir / "list.txt", c.bytes);
    TPakPasswordList list;
    list.AppDir = dir / "";
    LoadPakPasswords(list, dir / "list.txt");
    ASSERT_EQ(list.Items.size(), 1u);
    EXPECT_EQ(list.Items[0].sFileName, "甲.pak");
    EXPECT_EQ(list.Items[0].sPassWord, "密码");
  }
  // A byte no GBK character starts with does not cost the rest of the file.
  test::WriteFile(dir / "bad.txt", Bytes("\xFF\xC3\xDC|x\nok.pak|y\n"));
  TPakPasswordList list;
  LoadPakPasswords(list, dir / "bad.txt");
  ASSERT_EQ(list.Items.size(), 2u);
  EXPECT_EQ(list.Items[1].sFileName, "ok.pak");
}

// A list file far larger than any list is refused before anything is
// allocated for it, and the list held stays as it was.
TEST(PakPasswords, OversizedListIsRefused) {
  TempDir dir;
  test::WriteFile(dir / "huge.txt", Bytes("a.pak|x\n"));
  // resize_file extends the file just past kListFileReadCap without writing data, so the test
  // stays cheap. The load must throw EFileError and leave the old items in place.
  std::filesystem::resize_file(dir / "huge.txt", kListFileReadCap + 1);  // sparse
  TPakPasswordList list;
  list.Items = {{"kept.pak", "pw"}};
  EXPECT_THROW(LoadPakPasswords(list, dir / "huge.txt"), EFileError);
  ASSERT_EQ(list.Items.size(), 1u);
  EXPECT_EQ(list.Items[0].sFileName, "kept.pak");
}

// With no list file, loading yields one default entry under AppDir's Data folder. Saving creates
// the folder and writes LF-ended path|password lines, which load back in order.
TEST(PakPasswords, MissingListSaveAndReload) {
  TempDir dir;
  TPakPasswordList list;
  list.AppDir = dir / "config/quorvane/";
  LoadPakPasswords(list);
  ASSERT_EQ(list.Items.size(), 1u);
  EXPECT_EQ(list.Items[0].sFileName, dir / "config/quorvane/Data/Velquist.Pak");
  EXPECT_EQ(list.Items[0].sPassWord, "kestrovel");
  EXPECT_EQ(GetPakPassword(list, "/any/velquist.pak"), "kestrovel");

  list.Items.push_back({"D:\\甲.pak", "密码"});
  ASSERT_TRUE(SavePakPasswords(list)) << "the folder is made when missing";
  const std::vector<uint8_t> saved = ReadFileBytes(list.PasswordFile());
  EXPECT_EQ(std::string(saved.begin(), saved.end()),
            dir / "config/quorvane/Data/Velquist.Pak|kestrovel\nD:\\甲.pak|密码\n");

  TPakPasswordList again;
  again.AppDir = list.AppDir;
  LoadPakPasswords(again);
  ASSERT_EQ(again.Items.size(), 2u);
  EXPECT_EQ(again.Items[1].sPassWord, "密码");

  // A list that cannot be written is reported and kept.
  test::WriteFile(dir / "blocker", {1});
  TPakPasswordList blocked;
  blocked.AppDir = dir / "blocker/sub/";
  blocked.Items = {{"a.pak", "b"}};
  EXPECT_FALSE(SavePakPasswords(blocked));
  EXPECT_EQ(blocked.Items.size(), 1u);
}

// A writable executable folder wins, with a trailing slash added. Otherwise the xdg folder plus
// quorvane/ is used when given, else home plus .config/quorvane/. An empty executable folder falls
// to the home case even when marked writable.
TEST(PakPasswords, ProgramFolder) {
  struct {
    const char* exeDir;
    bool writable;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/opt/q", true, "/x", "/home/u", "/opt/q/"},
      {"/opt/q/", true, "", "/home/u", "/opt/q/"},
      {"/usr/bin/", false, "/x/cfg", "/home/u", "/x/cfg/quorvane/"},
      {"/usr/bin/", false, "", "/home/u", "/home/u/.config/quorvane/"},
      {"", true, "", "/home/u/", "/home/u/.config/quorvane/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseAppDir(c.exeDir, c.writable, c.xdg, c.home), c.expected) << c.exeDir;
  }
  // On the machine running the test, the resolved folder must be non-empty and end in a path
  // delimiter.
  const std::string resolved = ResolveAppDir();
  ASSERT_FALSE(resolved.empty());
  EXPECT_TRUE(IsPathDelimiter(resolved.back())) << resolved;
}

}  // namespace
}  // namespace qv
