// How the programs tell an installed copy from one run where it was built,
// and which demo folder a first start shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "ops/InstallLayout.h"

namespace qv {
namespace {

TEST(InstallLayout, InstalledDataAndDemoFolder) {
  test::TempDir dir;
  // The data folder is named without links or "..", so compare with the same.
  const std::string root = std::filesystem::canonical(dir.Path()).string();
  for (const char* folder :
       {"usr/bin", "usr/share/quorvane/demo", "local/bin", "local/share/quorvane",
        "build/src/app/demo", "plain/bin", "plain/share/other"}) {
    std::filesystem::create_directories(root + "/" + folder);
  }
  struct Case {
    const char* exeDir;
    const char* data;  // "" when not installed
    const char* demo;
  } cases[] = {
      // An installed copy: its data beside bin, the demo libraries in it.
      {"usr/bin", "usr/share/quorvane/", "usr/share/quorvane/demo"},
      {"usr/bin/", "usr/share/quorvane/", "usr/share/quorvane/demo"},
      // Installed without demo libraries: the (missing) folder beside bin.
      {"local/bin", "local/share/quorvane/", "local/bin/demo"},
      // Run from the build folder, where the run script writes the demo.
      {"build/src/app", "", "build/src/app/demo"},
      {"plain/bin", "", "plain/bin/demo"},
      {"missing/bin", "", "missing/bin/demo"},
  };
  for (const auto& c : cases) {
    const std::string exeDir = root + "/" + c.exeDir;
    const std::string data = *c.data ? root + "/" + c.data : std::string();
    EXPECT_EQ(InstalledDataDir(exeDir), data) << c.exeDir;
    const std::string demo = root + "/" + c.demo;
    EXPECT_EQ(DemoFolder(exeDir), demo) << c.exeDir;
  }
  EXPECT_EQ(InstalledDataDir(""), "");
}

TEST(InstallLayout, ExecutableFolderIsTheTestsOwn) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "quorvane_tests")) << folder;
}

}  // namespace
}  // namespace qv
