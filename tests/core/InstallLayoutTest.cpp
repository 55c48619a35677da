// How the programs tell an installed copy (which keeps its files in the
// user's folder) from one run where it was built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "ops/InstallLayout.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

TEST(InstallLayout, BinBesideShareIsInstalled) {
  test::TempDir dir;
  const std::string root = dir.Path();
  for (const char* folder :
       {"usr/bin", "usr/share", "local/bin", "local/share/quorvane", "build/src/app", "build/share",
        "alone/bin", "odd/binary", "odd/share"}) {
    std::filesystem::create_directories(root + "/" + folder);
  }
  struct Case {
    const char* exeDir;
    bool installed;
  } cases[] = {
      {"usr/bin", true},     {"usr/bin/", true},       {"usr/bin//", true},
      {"local/bin", true},   {"build/src/app", false},  // run where it was built
      {"alone/bin", false},                             // a bin folder with no share beside it
      {"odd/binary", false}, {"missing/bin", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstalledLayout(root + "/" + c.exeDir), c.installed) << c.exeDir;
  }
  EXPECT_FALSE(InstalledLayout(""));
  EXPECT_FALSE(InstalledLayout("/"));
}

TEST(InstallLayout, ExecutableFolderIsTheTestsOwn) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(IsPathDelimiter(folder.back())) << folder;
  EXPECT_EQ(folder, ExtractFilePath(test::SelfPath()));
  EXPECT_FALSE(InstalledLayout(folder));
}

}  // namespace
}  // namespace qv
