// Library conversion and the Pak password change flow.
#include <gtest/gtest.h>

#include "OpsFixtures.h"
#include "imagelib/Kestrovel.h"
#include "ops/ChangePasswordFlow.h"
#include "ops/ConvertLibrary.h"
#include "ops/DemoSet.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::MakeLibrary;
using test::OpenLibrary;
using test::SamePicture;
using test::Sprites;
using test::TempDir;

// Unlike the command-line test's helper, this one has no rule for blank entries. Every entry must
// match in picture and offset.
void ExpectSameEntries(TGameImages& a, TGameImages& b) {
  ASSERT_EQ(a.ImageCount(), b.ImageCount());
  for (int i = 0; i < a.ImageCount(); ++i) {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    auto ga = a.Get(i, ax, ay);
    auto gb = b.Get(i, bx, by);
    ASSERT_TRUE(ga && gb) << i;
    EXPECT_TRUE(SamePicture(*ga, *gb)) << i;
    EXPECT_EQ((TPoint{ax, ay}), (TPoint{bx, by})) << i;
  }
}

// Each case is converted through ConvertLibrary. The test then reopens the source and the target
// and compares them entry by entry, in order.
TEST(ConvertLibrary, EveryPairKeepsEntriesInOrder) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoSet(dir / "demo").Ok);
  // A 100-entry 16-bit Wil gives the first case a larger source than the demo set.
  ASSERT_TRUE(MakeLibrary(dir / "hundred.wil", TImageType::t_Wil, 16, Sprites(100, 12, 9)));
  struct Case {
    TConvertKind kind;
    std::string source;
    TImageType sourceType;
    bool compress;
  } cases[] = {
      {TConvertKind::WilToPak, dir / "hundred.wil", TImageType::t_Wil, false},
      {TConvertKind::WilToPak, dir / "demo/DemoWil.Wil", TImageType::t_Wil, true},
      {TConvertKind::WisToPak, dir / "demo/DemoWis.Wis", TImageType::t_Wis, true},
      {TConvertKind::WzlToPak, dir / "demo/DemoWzl.Wzl", TImageType::t_Wzl, false},
      {TConvertKind::WzlToPak, dir / "demo/DemoWzl.Wzl", TImageType::t_Wzl, true},
      {TConvertKind::WilToWzl, dir / "demo/DemoWil.Wil", TImageType::t_Wil, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    TConvertParams params;
    params.Kind = c.kind;
    params.SourceName = c.source;
    // Each case gets a distinct base name: t0.x, t1.x and so on. ConvertTargetName then replaces
    // the extension with the kind's own, as NamesAndKinds shows with Hum.Wil becoming Hum.Pak.
    params.TargetName = ConvertTargetName(dir / ("t" + std::to_string(n++) + ".x"), c.kind);
    params.Compress = c.compress;
    // The callback keeps only the latest (done, count) pair, so only the final report is checked.
    int last = 0, total = 0;
    const TConvertResult result = ConvertLibrary(params, [&](int done, int count) {
      last = done;
      total = count;
    });
    ASSERT_TRUE(result.Ok) << params.TargetName << ": " << result.Error;
    EXPECT_STREQ(result.Message(), kConvertSucceeded);
    // Count is what was written and SourceCount is what the source held; a full conversion makes
    // them equal.
    EXPECT_EQ(result.Count, result.SourceCount);
    EXPECT_EQ(last, total);  // the last step reports N/N ("数据转换(100/100)")
    auto source = OpenLibrary(c.source, c.sourceType);
    // ConvertTargetType gives the library type the kind writes, so the target is opened with the
    // matching reader.
    auto target = OpenLibrary(params.TargetName, ConvertTargetType(c.kind));
    ASSERT_TRUE(source && target);
    ExpectSameEntries(*source, *target);
  }
}

// A Pak written with an empty password opens with "kestrovel" and not with another password.
TEST(ConvertLibrary, EmptyPasswordMeansTheDefault) {
  TempDir dir;
  ASSERT_TRUE(MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(3)));
  TConvertParams params{TConvertKind::WilToPak, dir / "a.wil", dir / "a.pak", "", false};
  ASSERT_TRUE(ConvertLibrary(params, nullptr).Ok);
  EXPECT_TRUE(OpenLibraryFile(dir / "a.pak", TImageType::t_Kestrovel, "kestrovel"));
  EXPECT_FALSE(OpenLibraryFile(dir / "a.pak", TImageType::t_Kestrovel, "other"));
}

// Every bad call must fail with kConvertFailed and a non-empty Error. Afterwards the source data,
// its index and the .wzx file must be unchanged, byte for byte.
TEST(ConvertLibrary, FailuresAreReportedAndTheSourceIsKept) {
  TempDir dir;
  ASSERT_TRUE(MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(3)));
  // A Wil library whose name ends in .wzx: a Wzl target b.Wzl would put
  // its index over it.
  ASSERT_TRUE(MakeLibrary(dir / "b.wzx", TImageType::t_Wil, 8, Sprites(2)));
  // The snapshots are taken before any case runs and compared after all of them, so a write by any
  // case is caught.
  const auto oddBefore = ReadFileBytes(dir / "b.wzx");
  const auto dataBefore = ReadFileBytes(dir / "a.wil");
  // The Wil made by MakeLibrary has its index in a separate a.WIX beside a.wil, so the index is
  // snapshotted too.
  const auto indexBefore = ReadFileBytes(dir / "a.WIX");
  struct Case {
    const char* what;
    TConvertKind kind;
    std::string source, target;
  } cases[] = {
      {"missing source", TConvertKind::WilToPak, dir / "none.wil", dir / "b.pak"},
      {"no target", TConvertKind::WilToPak, dir / "a.wil", ""},
      {"target is the source", TConvertKind::WilToPak, dir / "a.wil", dir / "a.wil"},
      {"target is the source in other case", TConvertKind::WilToWzl, dir / "a.wil", dir / "A.WIL"},
      {"target is the source's index", TConvertKind::WilToPak, dir / "a.wil", dir / "a.wix"},
      {"target's index is the source", TConvertKind::WilToWzl, dir / "b.wzx", dir / "b.Wzl"},
      {"target folder missing", TConvertKind::WilToPak, dir / "a.wil", dir / "no/b.pak"},
  };
  // The A.WIL and a.wix cases expect names to be compared without regard to letter case, so these
  // targets are refused even on a file system that tells them apart.
  for (const auto& c : cases) {
    // No password, no compression and no progress callback; the cases differ only in kind, source
    // and target.
    const TConvertResult result = ConvertLibrary({c.kind, c.source, c.target, "", false}, nullptr);
    EXPECT_FALSE(result.Ok) << c.what;
    EXPECT_STREQ(result.Message(), kConvertFailed) << c.what;
    EXPECT_FALSE(result.Error.empty()) << c.what;
  }
  EXPECT_EQ(ReadFileBytes(dir / "a.wil"), dataBefore);
  EXPECT_EQ(ReadFileBytes(dir / "a.WIX"), indexBefore);
  EXPECT_EQ(ReadFileBytes(dir / "b.wzx"), oddBefore);
}

// ConvertTargetName swaps the last extension for the kind's target extension and keeps the folder,
// so an empty name gives just ".Pak". ConvertKindFor returns no kind for pairs such as Wzl to Wzl
// or Pak to Pak.
TEST(ConvertLibrary, NamesAndKinds) {
  EXPECT_EQ(ConvertTargetName("/x/Hum.Wil", TConvertKind::WilToPak), "/x/Hum.Pak");
  EXPECT_EQ(ConvertTargetName("/x/Hum.Wil", TConvertKind::WilToWzl), "/x/Hum.Wzl");
  EXPECT_EQ(ConvertTargetName("", TConvertKind::WisToPak), ".Pak");
  EXPECT_EQ(ConvertKindFor(TImageType::t_Wis, TImageType::t_Kestrovel), TConvertKind::WisToPak);
  EXPECT_EQ(ConvertKindFor(TImageType::t_Wzl, TImageType::t_Wzl), std::nullopt);
  EXPECT_EQ(ConvertKindFor(TImageType::t_Kestrovel, TImageType::t_Kestrovel), std::nullopt);
}

// A 3×2 32-bit colour sprite with an 8-bit alpha plane is prepared for a Pak target. The result
// must be a 32-bit sprite plus a mask that carries the alpha values, with the pixel of alpha 0
// cleared to 0 in the sprite.
TEST(PrepareConvertImage, AlphaBecomesAMaskAndClearsHiddenPixels) {
  TempDir dir;
  TGameImages target(dir / "t.pak", TImageType::t_Kestrovel);
  TDIB colour = test::PatternSprite(3, 2, 32, 4);
  TDIB alpha(3, 2, 8);
  // Pixel (0,0) is fully hidden, (1,0) half visible and (2,1) fully visible.
  alpha.SetRawAt(0, 0, 0);
  alpha.SetRawAt(1, 0, 128);
  alpha.SetRawAt(2, 1, 255);
  // Read before preparing, to show that a partly visible pixel keeps its colour while the hidden
  // pixel at (0,0) is cleared.
  const uint32_t kept = colour.RawAt(1, 0);
  TPreparedImage prepared = PrepareConvertImage(target, TGraphic::WithAlpha(colour, alpha));
  ASSERT_TRUE(prepared.Mask);
  EXPECT_EQ(prepared.Sprite.BitCount(), 32);
  EXPECT_EQ(prepared.Sprite.RawAt(0, 0), 0u);
  EXPECT_EQ(prepared.Sprite.RawAt(1, 0), kept);
  EXPECT_EQ(prepared.Mask->RawAt(1, 0), 128u);
  EXPECT_EQ(prepared.Mask->RawAt(2, 1), 255u);

  // Without an alpha plane no mask is made and the sprite keeps its 8 bits.
  TPreparedImage plain = PrepareConvertImage(target, TGraphic(test::PatternSprite(3, 2, 8, 1)));
  EXPECT_FALSE(plain.Mask);
  EXPECT_EQ(plain.Sprite.BitCount(), 8);
}

TEST(ChangePasswordFlow, RekeysAndRecordsThePassword) {
  TempDir dir;
  ASSERT_TRUE(MakeLibrary(dir / "p.pak", TImageType::t_Kestrovel, 8, Sprites(12)));
  TPakPasswordList list;
  list.AppDir = dir.Path() + "/";
  // Three entries: another file in another folder, one whose bare name matches p.pak only when
  // case and folder are ignored, and a later exact "p.pak". The checks below show that only the
  // first match is changed.
  list.Items = {{"/elsewhere/other.pak", "x"}, {"Data/P.PAK", "kestrovel"}, {"p.pak", "y"}};
  auto library = OpenLibrary(dir / "p.pak", TImageType::t_Kestrovel);
  ASSERT_TRUE(library);
  int steps = 0;
  // The first call passes an empty new password and no backup, and reports "kestrovel" as the
  // password used.
  const auto result =
      ChangeLibraryPassword(library.get(), &list, {"", false}, [&](int, int) { ++steps; });
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Message, kPasswordChanged);
  EXPECT_EQ(result.PasswordUsed, "kestrovel");
  EXPECT_TRUE(result.ListSaved);
  EXPECT_FALSE(library->OnRead);  // the run's handlers are gone again

  // The second flag asks for a backup, so p.pak.bak must exist after this call.
  const auto second = ChangeLibraryPassword(library.get(), &list, {"new pw", true}, nullptr);
  ASSERT_TRUE(second.Ok) << second.Error;
  EXPECT_TRUE(FileExists(dir / "p.pak.bak"));
  // Only the first entry with the same bare file name changed.
  EXPECT_EQ(list.Items[1].sPassWord, "new pw");
  EXPECT_EQ(list.Items[2].sPassWord, "y");
  // A fresh list loaded from the same AppDir shows that the new password reached the saved file,
  // not only the list in memory.
  TPakPasswordList saved;
  saved.AppDir = list.AppDir;
  LoadPakPasswords(saved);
  EXPECT_EQ(GetPakPassword(saved, dir / "p.pak"), "new pw");
  EXPECT_TRUE(OpenLibraryFile(dir / "p.pak", TImageType::t_Kestrovel, "new pw"));
  EXPECT_FALSE(OpenLibraryFile(dir / "p.pak", TImageType::t_Kestrovel, "kestrovel"));
}

// The editor writes the list after every change; the command-line tool only
// when the list names the file, and neither adds an entry.
TEST(ChangePasswordFlow, TheListIsWrittenAsTheCallerAsks) {
  struct Case {
    const char* What;
    bool Listed;
    bool SaveUnlisted;
    bool Written;
  } cases[] = {{"listed", true, false, true},
               {"unlisted, the editor", false, true, true},
               {"unlisted, the tool", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    ASSERT_TRUE(MakeLibrary(dir / "p.pak", TImageType::t_Kestrovel, 8, Sprites(2)));
    TPakPasswordList list;
    list.AppDir = dir.Path() + "/";
    // The listed case names the file as "P.pak", so the match ignores letter case; the unlisted
    // case names only another file.
    list.Items = {{c.Listed ? "P.pak" : "other.pak", "kestrovel"}};
    auto library = OpenLibrary(dir / "p.pak", TImageType::t_Kestrovel);
    TChangePasswordParams params{"fresh", false};
    params.SaveUnlistedList = c.SaveUnlisted;
    const auto result = ChangeLibraryPassword(library.get(), &list, params, nullptr);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Listed, c.Listed);
    EXPECT_EQ(result.ListSaved, c.Written);
    // Pak.txt in AppDir is the saved list. Each case starts in a fresh folder, so the file exists
    // only if this run wrote it.
    EXPECT_EQ(FileExists(dir / "Pak.txt"), c.Written);
    EXPECT_EQ(list.Items.size(), 1u);
  }
}

// Both refusals come before any work, so Ran is false: one has no library and the other has a
// library that is not a Pak. Neither writes Pak.txt.
TEST(ChangePasswordFlow, RefusesWithoutAPakLibrary) {
  TempDir dir;
  TPakPasswordList list;
  list.AppDir = dir.Path() + "/";
  const auto none = ChangeLibraryPassword(nullptr, &list, {"a", false}, nullptr);
  EXPECT_FALSE(none.Ran);
  EXPECT_EQ(none.Message, kNoPakOpen);
  auto wil = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(1));
  const auto notPak = ChangeLibraryPassword(wil.get(), &list, {"a", false}, nullptr);
  EXPECT_FALSE(notPak.Ran);
  EXPECT_EQ(notPak.Message, kNotAPak);
  EXPECT_FALSE(FileExists(dir / "Pak.txt"));
}

}  // namespace
}  // namespace qv
