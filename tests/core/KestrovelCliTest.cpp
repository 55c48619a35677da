/*
 * Runs the library tool's create, info and passwd commands through RunCli, only when QV_CLI_PATH
 * gives the tool's path, and checks exit status and JSON-like output. Status 0 means success, 1 a
 * refused operation such as a wrong password or a non-Pak file, and 2 a missing required option.
 * Some libraries are built directly with TKestrovel so the tool reads entries it did not write.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

#include "KestrovelFixture.h"
#include "TestSupport.h"
#include "imagelib/Kestrovel.h"
#include "util/TextUtils.h"

#ifdef QV_CLI_PATH
using qv::test::RunCli;

namespace qv {
namespace {

using namespace test;

// Substring test used on the tool's output.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Only the exact password opens the library: no password, a differently cased one or another word
// all give status 1 and "wrong password".
TEST(KestrovelCli, CreateOpensWithTheGivenOrDefaultPassword) {
  TempDir dir;
  const std::string plain = dir / "plain.Pak", secret = dir / "secret.Pak";
  int status = 0;
  std::string out = RunCli("create '" + plain + "' --kind pak --bits 16", status);
  ASSERT_EQ(status, 0) << out;
  out = RunCli("create '" + secret + "' --kind pak --password s3cret", status);
  ASSERT_EQ(status, 0) << out;

  out = RunCli("info '" + plain + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out, "\"kind\":\"pak\"")) << out;
  EXPECT_TRUE(Has(out, "\"bitCount\":16")) << out;
  EXPECT_TRUE(Has(out, "\"flavour\":2,\"layout\":\"current\"")) << out;
  EXPECT_TRUE(Has(out, "\"count\":0")) << out;

  struct {
    const char* options;
    int status;
  } cases[] = {
      {"", 1}, {"--password S3CRET", 1}, {"--password kestrovel", 1}, {"--password s3cret", 0}};
  for (const auto& c : cases) {
    out = RunCli("info '" + secret + "' " + c.options, status);
    EXPECT_EQ(status, c.status) << c.options << ": " << out;
    if (c.status != 0) {
      EXPECT_TRUE(Has(out, "wrong password")) << out;
    }
  }
}

// Builds a library with a 32-bit compressed entry carrying an alpha plane at (3,4) and an 8-bit
// uncompressed one at (-1,-2). The inner block ends both TKestrovel objects before the tool
// touches the file.
TEST(KestrovelCli, PasswdRekeysAndInfoShowsEntries) {
  TempDir dir;
  const std::string path = dir / "p.Pak";
  {
    TKestrovel maker(path);
    ASSERT_TRUE(maker.CreateFile(8, "old"));
    TKestrovel pak(path);
    pak.InputPassWord("old");
    ASSERT_TRUE(pak.CheckPassword());
    pak.Initialize();
    pak.BeginUpdate(-1);
    TDIB a = Sprite(9, 9, 32, 1), alpha = AlphaFor(9, 9, 2), b = Sprite(7, 3, 8, 3);
    pak.Add(a, 3, 4, true, &alpha);
    pak.Add(b, -1, -2, false, nullptr);
    pak.EndUpdate();
  }
  // Snapshot to prove a refused passwd leaves the file unchanged and makes no backup.
  const std::vector<uint8_t> before = ReadFileBytes(path);
  int status = 0;
  std::string out = RunCli("passwd '" + path + "' --new fresh --backup --password wrong", status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(Has(out, "wrong password")) << out;
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_FALSE(FileExists(path + ".bak"));

  out = RunCli("passwd '" + path + "' --new fresh --backup --password old", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFileBytes(path + ".bak"), before);
  // After rekeying, the old password must fail and the new one must list both entries with their
  // offsets and flags.
  out = RunCli("info '" + path + "' --password old", status);
  EXPECT_EQ(status, 1) << out;
  out = RunCli("info '" + path + "' --password fresh", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out, "\"x\":3,\"y\":4,\"pixelFormat\":7,\"compressed\":true,\"alpha\":true"))
      << out;
  EXPECT_TRUE(Has(out, "\"x\":-1,\"y\":-2,\"pixelFormat\":3,\"compressed\":false,\"alpha\":false"))
      << out;

  out = RunCli("passwd '" + path + "' --password fresh", status);
  EXPECT_EQ(status, 2) << out;  // --new is required
  // An empty --new value lets info open the library without any --password.
  out = RunCli("passwd '" + path + "' --password fresh --new ''", status);
  ASSERT_EQ(status, 0) << out;
  out = RunCli("info '" + path + "'", status);
  EXPECT_EQ(status, 0) << "an empty new password is the default one: " << out;

  // passwd applies only to Pak libraries; a wil file gives status 1.
  const std::string wil = dir / "x.wil";
  out = RunCli("create '" + wil + "' --kind wil", status);
  ASSERT_EQ(status, 0) << out;
  out = RunCli("passwd '" + wil + "' --new a", status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(Has(out, "not a Pak library")) << out;
}

// The tool reads "path|password" lines from Pak.txt beside itself and matches on the file name
// alone, ignoring folder and case. The test skips rather than overwrite an existing list. Without
// --password, info and passwd must take the listed password, and passwd must rewrite that line
// with the new one, keeping its listed path.
TEST(KestrovelCli, PasswordComesFromTheListBesideTheProgram) {
  const std::string listFile = ExtractFilePath(QV_CLI_PATH) + "Pak.txt";
  if (FileExists(listFile))
    GTEST_SKIP() << "a password list already lies beside the tool";
  TempDir dir;
  const std::string path = dir / "Listed-Cli-Test.Pak";
  TKestrovel maker(path);
  ASSERT_TRUE(maker.CreateFile(8, "fromlist"));
  const std::string list = "elsewhere\\LISTED-cli-test.pak|fromlist\n";
  WriteFile(listFile, std::vector<uint8_t>(list.begin(), list.end()));
  int status = 0;
  const std::string info = RunCli("info '" + path + "'", status);
  const int infoStatus = status;
  const std::string passwd = RunCli("passwd '" + path + "' --new changed", status);
  const int passwdStatus = status;
  // The list is read back and removed before any expectation is checked.
  const std::vector<uint8_t> updated = ReadFileBytes(listFile);
  std::remove(listFile.c_str());
  EXPECT_EQ(infoStatus, 0) << info;
  EXPECT_EQ(passwdStatus, 0) << passwd;
  EXPECT_TRUE(Has(passwd, "\"passwordListUpdated\":true")) << passwd;
  EXPECT_EQ(std::string(updated.begin(), updated.end()),
            "elsewhere\\LISTED-cli-test.pak|changed\n");
}

}  // namespace
}  // namespace qv

#endif  // QV_CLI_PATH
