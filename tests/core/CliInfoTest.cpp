/*
 * Builds sprite libraries in a temporary folder, runs the command-line tool's info command on them
 * through RunCli, and searches its output for exact JSON fragments. One test fills a 16-bit
 * library with 3000 patterned sprites and checks the header and the first and last entries. The
 * other checks a blank entry and the exit statuses: 0 on success or --help, 1 for a missing or
 * unreadable file, and 2 for a bad command line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "imagelib/Wil.h"

namespace qv {
namespace {

using CliResult = test::CliRun;
using test::RunCli;

TEST(CliInfo, ThousandsOfEntries) {
  test::TempDir dir;
  const std::string path = dir.File("many.wil");
  ASSERT_TRUE(TWil::CreateEmptyFiles(path, 16));
  {
    TWil lib(path);
    lib.Initialize();
    lib.BeginUpdate(-1);
    for (int i = 0; i < 3000; ++i) {
      TDIB dib = test::PatternSprite(3 + i % 40, 2 + i % 7, 16, static_cast<uint32_t>(i));
      // x runs from -50 to 49 and y from 0 down to -32, so entry 2999 gets x = 99 - 50 = 49 and y
      // = -(2999 % 33) = -29.
      lib.Add(dib, i % 100 - 50, -(i % 33), false, nullptr);
    }
    lib.EndUpdate();
  }
  // lib was destroyed at the closing brace above, after EndUpdate, so the tool opens the file only
  // once the writes have finished.
  const CliResult r = RunCli("info " + path);
  ASSERT_EQ(r.Status, 0);
  EXPECT_NE(r.Out.find("\"kind\":\"wil\",\"bitCount\":16,\"count\":3000,\"version\":1"),
            std::string::npos);
  // Entry 0 is 3 × 2 = 6 pixels: real; entry 1 is 4 × 3; entry 2999 is 42 × 5.
  EXPECT_NE(r.Out.find("{\"index\":0,\"empty\":false,\"blank\":false,\"width\":3,\"height\":2,"
                       "\"x\":-50,\"y\":0}"),
            std::string::npos);
  EXPECT_NE(r.Out.find("{\"index\":2999,\"empty\":false,\"blank\":false,\"width\":42,\"height\":"
                       "5,\"x\":49,\"y\":-29}"),
            std::string::npos)
      << r.Out.substr(r.Out.size() - 300);
}

TEST(CliInfo, BlankEntriesAndExitCodes) {
  test::TempDir dir;
  const std::string path = dir.File("b.wil");
  ASSERT_TRUE(TWil::CreateEmptyFiles(path, 8));
  {
    TWil lib(path);
    lib.Initialize();
    lib.BeginUpdate(-1);
    TDIB small = test::PatternSprite(2, 2, 8, 1);
    lib.Add(small, 5, 5, false, nullptr);
    lib.EndUpdate();
  }
  CliResult r = RunCli("info " + path);
  ASSERT_EQ(r.Status, 0);
  // The only sprite added is 2 × 2 at (5, 5), yet the output must list an entry as blank, 1 × 1 at
  // (0, 0).
  EXPECT_NE(r.Out.find("\"blank\":true,\"width\":1,\"height\":1,\"x\":0,\"y\":0"),
            std::string::npos);

  r = RunCli("info " + dir.File("missing.wil"), true);
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("missing.wil"), std::string::npos);

  // The file exists but holds 100 bytes of 0x55, so the command gives status 1 and a "not a valid"
  // message.
  test::WriteAll(dir.File("bad.wil"), std::vector<uint8_t>(100, 0x55));
  r = RunCli("info " + dir.File("bad.wil"), true);
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("not a valid"), std::string::npos);

  // Status 2 is given for info with no path, for an unknown command and for a create with --bits
  // 12.
  EXPECT_EQ(RunCli("info").Status, 2);
  EXPECT_EQ(RunCli("frobnicate x").Status, 2);
  EXPECT_EQ(RunCli("create " + dir.File("x.wil") + " --kind wil --bits 12").Status, 2);
  EXPECT_EQ(RunCli("--help").Status, 0);
}

}  // namespace
}  // namespace qv
