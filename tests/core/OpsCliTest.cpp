// The command-line tool's batch commands, end to end.
#include <gtest/gtest.h>

#include <cstdio>

#include "OpsFixtures.h"
#include "TestSupport.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::OpenLibrary;
using test::SamePicture;
using test::TempDir;

using TCliRun = test::CliRun;
// Every command line in this file goes through this wrapper, which returns the run's exit Status
// and its captured Out text.
TCliRun Cli(const std::string& arguments) {
  return test::RunCli(arguments);
}

// Every entry of b shows the same sprite at the same offset as in a.
void ExpectSameEntries(TGameImages& a, TGameImages& b, const std::string& what) {
  // Counts are asserted first, so the loop below never reads past the end of the shorter library.
  ASSERT_EQ(a.ImageCount(), b.ImageCount()) << what;
  for (int i = 0; i < a.ImageCount(); ++i) {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    auto ga = a.Get(i, ax, ay);
    auto gb = b.Get(i, bx, by);
    ASSERT_TRUE(ga && gb) << what << " entry " << i;
    // A picture of at most 4 pixels, such as 2×2 or 1×4, counts as blank. The product is taken in
    // 64 bits so a wide sprite cannot overflow int.
    const bool blankA = int64_t{ga->Width()} * ga->Height() <= 4;
    const bool blankB = int64_t{gb->Width()} * gb->Height() <= 4;
    EXPECT_EQ(blankA, blankB) << what << " entry " << i;
    if (blankA) {
      // For blank entries only the target's offset is checked: it must be (0, 0), whatever offset
      // the source gave the entry. Picture content is not compared.
      EXPECT_EQ((TPoint{bx, by}), (TPoint{0, 0})) << what << " entry " << i;
      continue;
    }
    EXPECT_TRUE(SamePicture(*ga, *gb)) << what << " entry " << i;
    EXPECT_EQ((TPoint{ax, ay}), (TPoint{bx, by})) << what << " entry " << i;
  }
}

// For each writable kind, this test exports a demo library to a folder and creates an empty target
// with the case's create options. It then imports the folder into the target and expects the
// target to match the source entry by entry.
TEST(CliBatch, ExportImportRoundTripForEveryKind) {
  TempDir dir;
  // The demo command writes the sample libraries under dir/demo, and every case reads its source
  // from there.
  ASSERT_EQ(Cli("demo " + dir / "demo").Status, 0);
  struct Case {
    const char* source;
    TImageType sourceType;
    const char* format;
    const char* target;  // created by the test, then imported into
    const char* create;
    TImageType targetType;
  } cases[] = {
      {"DemoWil.Wil", TImageType::t_Wil, "auto", "wil16.wil", "--kind wil --bits 16",
       TImageType::t_Wil},
      {"DemoWil.Wil", TImageType::t_Wil, "png", "wil16p.wil", "--kind wil --bits 16",
       TImageType::t_Wil},
      {"DemoWil.Wil", TImageType::t_Wil, "tga", "wil16t.wil", "--kind wil --bits 16",
       TImageType::t_Wil},
      {"DemoWzl.Wzl", TImageType::t_Wzl, "auto", "w.wzl", "--kind wzl", TImageType::t_Wzl},
      {"DemoWzl.Wzl", TImageType::t_Wzl, "png", "wp.wzl", "--kind wzl", TImageType::t_Wzl},
      {"DemoPak.Pak", TImageType::t_Kestrovel, "auto", "p.pak", "--kind pak",
       TImageType::t_Kestrovel},
      {"DemoPak.Pak", TImageType::t_Kestrovel, "png", "pp.pak", "--kind pak",
       TImageType::t_Kestrovel},
      // Wis libraries cannot be written: their sprites go into an 8-bit Wil.
      {"DemoWis.Wis", TImageType::t_Wis, "bmp", "wis8.wil", "--kind wil --bits 8",
       TImageType::t_Wil},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.source) + " as " + c.format;
    // Each case gets its own export folder, named after its target plus ".out", so one case never
    // sees another's files.
    const std::string out = dir / (std::string(c.target) + ".out");
    const std::string source = dir / "demo" + "/" + c.source;
    const std::string target = dir / c.target;
    ASSERT_EQ(Cli("export " + source + " " + out + " --format " + c.format).Status, 0) << what;
    ASSERT_EQ(Cli("create " + target + " " + c.create).Status, 0) << what;
    // The import run is kept whole so its Out text can be printed when its status is not 0.
    const TCliRun import = Cli("import " + target + " " + out);
    ASSERT_EQ(import.Status, 0) << what << import.Out;
    auto a = OpenLibrary(source, c.sourceType);
    auto b = OpenLibrary(target, c.targetType);
    ASSERT_TRUE(a && b) << what;
    ExpectSameEntries(*a, *b, what);
  }
}

// Delete, crop and convert run in turn on the same demo Wil. Each step works on the library the
// step before left behind, so the order matters.
TEST(CliBatch, DeleteCropAndConvert) {
  TempDir dir;
  ASSERT_EQ(Cli("demo " + dir / "demo").Status, 0);
  const std::string wil = dir / "demo/DemoWil.Wil";
  // 37 entries; the blank one is entry 11.
  EXPECT_NE(Cli("delete " + wil + " 11 11").Out.find("\"count\":36"), std::string::npos);
  // With --blank, entries 0 and 1 are blanked in place instead of removed, so the count stays 36,
  // as the convert step checks below.
  EXPECT_NE(Cli("delete " + wil + " 0 1 --blank").Out.find("\"blanked\":2,"), std::string::npos);
  // Only checks that a cropped count is reported, not what it is.
  EXPECT_NE(Cli("crop " + wil + " --all").Out.find("\"cropped\":"), std::string::npos);
  // The Pak target is compressed and keyed with "pw", so below it is opened with OpenLibraryFile
  // and that password rather than with OpenLibrary.
  const TCliRun convert = Cli("convert " + wil + " " + dir / "c.pak --compress --password pw");
  ASSERT_EQ(convert.Status, 0);
  EXPECT_NE(convert.Out.find("\"count\":36"), std::string::npos) << convert.Out;
  auto source = OpenLibrary(wil, TImageType::t_Wil);
  const TOpenResult target = OpenLibraryFile(dir / "c.pak", TImageType::t_Kestrovel, "pw");
  ASSERT_TRUE(source && target) << target.Message();
  // Compares the edited Wil with the Pak, so the blanked and cropped entries must come through the
  // conversion unchanged.
  ExpectSameEntries(*source, *target.Library, "converted");
}

// In these cases, 0 is success and 1 marks arguments that parse but whose work fails: a missing
// file or folder, entries out of range, an empty folder or a Wis target. 2 marks arguments refused
// outright: an unknown format or mode, a negative thread count, a reversed or non-numeric range, a
// target equal to the source, or a Wzl-to-Wzl conversion.
TEST(CliBatch, ExitStatusOfBadCalls) {
  TempDir dir;
  ASSERT_EQ(Cli("demo " + dir / "demo").Status, 0);
  // An existing but empty folder, so that this case differs from the "nowhere" case, whose folder
  // does not exist.
  ForceDirectories(dir / "empty");
  const std::string wil = dir / "demo/DemoWil.Wil";
  const std::string wis = dir / "demo/DemoWis.Wis";
  struct Case {
    std::string arguments;
    int status;
  } cases[] = {
      {"export " + wil + " " + dir / "o1 --from 5 --to 99", 1},
      {"export " + wil + " " + dir / "o2 --format gif", 2},
      {"export " + wil + " " + dir / "o3 --threads -1", 2},
      {"export " + dir / "missing.wil " + dir / "o4", 1},
      {"import " + wil + " " + dir / "empty", 1},
      {"import " + wil + " " + dir / "nowhere", 1},
      {"import " + wis + " " + dir / "demo", 1},
      {"import " + wil + " " + dir / "empty --mode sideways", 2},
      {"import " + wil + " --content blank --count 2", 0},
      {"delete " + wil + " 5 3", 2},
      {"delete " + wil + " 30 90", 1},
      {"delete " + wil + " x 3", 2},
      {"crop " + wil + " 900", 1},
      {"crop " + wis + " --all", 1},
      {"convert " + wil + " " + wil, 2},
      {"convert " + wil + " " + dir / "demo/DemoWil.pak", 0},
      {"convert " + wil + " " + dir / "demo/DemoWil.WIX.wzl", 0},
      {"convert " + dir / "demo/DemoWzl.Wzl " + dir / "x.wzl", 2},
      {"convert " + dir / "missing.wil " + dir / "x.pak", 1},
      {"convert " + wil + " " + dir / "no/such/folder/x.pak", 1},
  };
  // EXPECT rather than ASSERT, so one wrong status does not hide the rest, and the arguments name
  // the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(Cli(c.arguments).Status, c.status) << c.arguments;
}

}  // namespace
}  // namespace qv
