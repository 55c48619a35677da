// The recent-files list and the error log.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "OpsFixtures.h"
#include "ops/ErrorLog.h"
#include "ops/RecentFiles.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::TempDir;

// Raw bytes turned into a string, so a byte order mark and CR LF line ends stay visible to the
// comparisons.
std::string ReadText(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A one-byte file is enough for the path to exist, which is what Load checks before keeping an
// entry.
void Touch(const std::string& path) {
  SaveFileBytes(path, "x", 1);
}

// 21 adds keep only the newest 20. Re-adding the head rewrites the config byte for byte. A path
// that differs only in letter case replaces its old entry and moves to the front without growing
// the list.
TEST(RecentFiles, NewestFirstAtMostTwenty) {
  TempDir dir;
  TRecentFiles recent(dir.Path());
  for (int i = 0; i < 21; ++i)
    EXPECT_TRUE(recent.Add(dir / ("f" + std::to_string(i) + ".wil")));
  ASSERT_EQ(recent.Files().size(), 20u);
  EXPECT_EQ(recent.Files().front(), dir / "f20.wil");
  EXPECT_EQ(recent.Files().back(), dir / "f1.wil");  // the oldest, f0, dropped

  const std::string before = ReadText(recent.ConfigPath());
  recent.Add(dir / "f20.wil");  // already at the head: file rewritten unchanged
  EXPECT_EQ(ReadText(recent.ConfigPath()), before);

  recent.Add(dir / "F5.WIL");  // matched ignoring case, moved to the head
  ASSERT_EQ(recent.Files().size(), 20u);
  EXPECT_EQ(recent.Files()[0], dir / "F5.WIL");
  EXPECT_EQ(recent.Files()[1], dir / "f20.wil");
}

// The config has a UTF-8 byte order mark and mixed CR LF and LF ends. Load keeps only the paths
// that exist, and the next save keeps the mark but writes LF ends.
TEST(RecentFiles, LoadDropsMissingFilesAndKeepsAByteOrderMark) {
  TempDir dir;
  Touch(dir / "a.wil");
  Touch(dir / "c.wil");
  const std::string text = "\xEF\xBB\xBF" + (dir / "a.wil") + "\r\n" + (dir / "gone.wil") + "\r\n" +
                           (dir / "c.wil") + "\n";
  SaveFileBytes(dir / "Config.ini", text.data(), text.size());
  TRecentFiles recent(dir.Path());
  recent.Load();
  EXPECT_EQ(recent.Files(), (std::vector<std::string>{dir / "a.wil", dir / "c.wil"}));
  recent.Add(dir / "c.wil");
  EXPECT_EQ(ReadText(recent.ConfigPath()),
            "\xEF\xBB\xBF" + (dir / "c.wil") + "\n" + (dir / "a.wil") + "\n");
}

// A failed write makes Add return false, but the entry still stays in memory.
TEST(RecentFiles, MissingOrUnwritableConfigIsNoError) {
  TempDir dir;
  TRecentFiles missing(dir / "sub");
  missing.Load();
  EXPECT_TRUE(missing.Files().empty());
  // A "folder" that is a file cannot hold Config.ini, even for root.
  Touch(dir / "plain");
  TRecentFiles recent(dir / "plain");
  EXPECT_FALSE(recent.Add(dir / "a.wil"));
  EXPECT_EQ(recent.Files().size(), 1u);
}

// With the flag set, the line is prefixed by a date and time; without it, the bare text is
// written. Both lines end in CR LF.
TEST(ErrorLog, OneLinePerCallWithTime) {
  TempDir dir;
  WriteLog(dir.Path(), "Access violation at address 0", true);
  WriteLog(dir.Path(), "plain", false);
  const std::string text = ReadText(dir / kLogFileName);
  EXPECT_TRUE(std::regex_match(
      text,
      std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Access violation at address 0\r\nplain\r\n)")))
      << text;
}

// Four threads writing 50 lines each must give exactly 200 CR LF ends, and the whole text must
// match whole lines only, with no line cut into another.
TEST(ErrorLog, ConcurrentWritersKeepWholeLines) {
  TempDir dir;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i)
        WriteLog(dir.Path(), "thread " + std::to_string(t), false);
    });
  }
  for (auto& thread : threads)
    thread.join();
  const std::string text = ReadText(dir / kLogFileName);
  size_t lines = 0;
  for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2)
    ++lines;
  EXPECT_EQ(lines, 200u);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"((thread \d\r\n)+)")));
}

TEST(ErrorLog, UnwritableLogIsAbsorbed) {
  WriteLog("/nonexistent/folder/for/the/log", "lost", true);  // must neither throw nor crash
  SUCCEED();
}

}  // namespace
}  // namespace qv
