// Repair rebuilds the index of a damaged Wil or Wzl library from its data
// file: the old index is kept as far as it agrees and as a backup, the rest
// is found by walking the data file entry by entry, and what was found is
// reported.
#include <gtest/gtest.h>

#include "SafetyFixtures.h"
#include "imagelib/IndexRepair.h"
#include "ops/RepairLibrary.h"

namespace qv::test {
namespace {

constexpr int kEntries = 12;

// A library whose entries come in every stored form: Wil entries of 4
// pixels or fewer stored as their header alone and blanked entries stored
// with 4 pixel bytes; Wzl empty entries and compressed ones.
std::string MakeVaried(const TempDir& dir, const TKind& kind) {
  const std::string path = MakeKind(dir, kind, kEntries);
  auto library = OpenKind(path, kind);
  EXPECT_TRUE(library->Fill(5, 5, {}));  // also rewrites the small entries as headers
  if (kind.Type == TImageType::t_Wzl) {
    library->BeginUpdate(8);
    TDIB sprite = test::PatternSprite(30, 20, 16, 8);
    EXPECT_TRUE(library->Replace(8, sprite, 8, -8, true, nullptr));
    library->EndUpdate();
  }
  return path;
}

std::vector<std::string> WithoutEmpty(std::vector<std::string> entries,
                                      const TGameImages& library) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!library.m_Images[i]->Empty())
      kept.push_back(entries[i]);
  }
  return kept;
}

struct TDamage {
  const char* What;
  // Damages the pair; returns the index bytes it replaced ("" when none).
  std::function<void(const std::string& data, const std::string& index)> Apply;
  bool EmptiesLost;  // Wzl empty entries are found only through the old index
};

TEST(Repair, RebuildsEveryKindOfDamagedIndex) {
  const std::vector<TDamage> damages = {
      {"the index is missing",
       [](const std::string&, const std::string& index) { std::remove(index.c_str()); }, true},
      {"the index lost its tail",
       [](const std::string&, const std::string& index) {
         Bytes bytes = test::ReadAll(index);
         bytes.resize(bytes.size() - 4 * 7);
         test::WriteAll(index, bytes);
       },
       true},
      {"the index counts -1",
       [](const std::string&, const std::string& index) {
         Bytes bytes = test::ReadAll(index);
         PutI32(bytes.data() + 44, -1);
         test::WriteAll(index, bytes);
       },
       false},
      {"the data file counts more",
       [](const std::string& data, const std::string&) {
         Bytes bytes = test::ReadAll(data);
         PutI32(bytes.data() + 44, kEntries + 5);
         test::WriteAll(data, bytes);
       },
       false},
  };
  for (const TKind& kind : {kWilV1, kWilV2, kWzl}) {
    for (const TDamage& damage : damages) {
      const std::string what = std::string(kind.Name) + ", " + damage.What;
      TempDir dir;
      const std::string path = MakeVaried(dir, kind);
      const std::string index = dir / kind.Index;
      auto sound = OpenKind(path, kind);
      const auto expected = Describe(*sound);
      const auto withoutEmpty = WithoutEmpty(expected, *sound);
      const int empties = static_cast<int>(expected.size() - withoutEmpty.size());
      sound.reset();
      const bool hadIndex = damage.What != std::string("the index is missing");
      damage.Apply(path, index);
      const Bytes damagedIndex = test::ReadAll(index);

      auto library = OpenKind(path, kind);
      ASSERT_FALSE(library->DamageReason().empty()) << what;
      const TRepairResult result = RepairLibrary(*library);
      EXPECT_TRUE(result.Ok) << what << ": " << result.Summary();
      EXPECT_TRUE(result.Ran) << what;
      EXPECT_EQ(library->DamageReason(), "") << what;
      const auto got = Describe(*library);
      if (damage.EmptiesLost && kind.Type == TImageType::t_Wzl) {
        // An empty entry has no bytes: where the old index does not tell,
        // it cannot be found, and the report says how many are missing.
        EXPECT_EQ(WithoutEmpty(got, *library), withoutEmpty) << what;
        EXPECT_GE(result.Report.NotFound, 0) << what;
        EXPECT_LE(result.Report.NotFound, empties) << what;
      } else {
        EXPECT_EQ(got, expected) << what;
      }
      EXPECT_EQ(result.Report.StopReason, "the end of the data file") << what;
      if (hadIndex) {
        EXPECT_EQ(result.Report.Backup, index + ".bak") << what;
        EXPECT_EQ(test::ReadAll(index + ".bak"), damagedIndex) << what;
      } else {
        EXPECT_EQ(result.Report.Backup, "") << what;
      }
      EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>()) << what;
    }
  }
}

// The data file decides: an old index that no longer fits it (here: the
// data file of a later save beside the index of an earlier one) is kept
// only as far as it agrees, and the walk finds the rest.
TEST(Repair, AnIndexThatNoLongerFitsTheDataIsOverruled) {
  for (const TKind& kind : {kWilV1, kWzl}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    const std::string index = dir / kind.Index;
    const Bytes oldIndex = test::ReadAll(index);
    ASSERT_TRUE(OpenKind(path, kind)->Delete(1, 1, {}));
    auto saved = OpenKind(path, kind);
    const auto expected = Describe(*saved);
    const auto withBytes = WithoutEmpty(expected, *saved);
    saved.reset();
    test::WriteAll(index, oldIndex);
    Bytes data = test::ReadAll(path);
    PutI32(data.data() + 44, kEntries);  // as the old save counted
    test::WriteAll(path, data);
    auto library = OpenKind(path, kind);
    const TRepairResult result = RepairLibrary(*library);
    EXPECT_TRUE(result.Ok) << kind.Name << ": " << result.Summary();
    // Every entry with bytes comes back in its place. Where a Wzl empty
    // entry stood, an index that does not describe the data cannot tell.
    const auto got = Describe(*library);
    if (kind.Type == TImageType::t_Wzl)
      EXPECT_EQ(WithoutEmpty(got, *library), withBytes) << kind.Name;
    else
      EXPECT_EQ(got, expected) << kind.Name;
  }
}

TEST(Repair, TheWalkStopsWhereTheDataStopsMakingSenseAndKeepsTheRest) {
  TempDir dir;
  const std::string path = MakeKind(dir, kWilV1, kEntries);
  const std::string index = dir / kWilV1.Index;
  Bytes data = test::ReadAll(path);
  const size_t end = data.size();
  const Bytes junk = {0xFF, 0xFF, 0x01, 0x00, 0, 0, 0, 0, 9, 9, 9};
  data.insert(data.end(), junk.begin(), junk.end());
  test::WriteAll(path, data);
  std::remove(index.c_str());
  test::WriteAll(index + ".bak", {1, 2, 3});  // an older backup is never overwritten
  auto library = OpenKind(path, kWilV1);
  const TRepairResult result = RepairLibrary(*library);
  EXPECT_TRUE(result.Ok) << result.Summary();
  EXPECT_EQ(result.Report.Entries, kEntries);
  EXPECT_EQ(result.Report.WalkStoppedAt, static_cast<int64_t>(end));
  EXPECT_TRUE(Has(result.Report.StopReason, "negative size")) << result.Report.StopReason;
  EXPECT_EQ(test::ReadAll(path).size(), data.size()) << "the bytes after the walk stay";
  EXPECT_EQ(test::ReadAll(index + ".bak"), (Bytes{1, 2, 3}));
  // A second repair keeps the index it replaces under the next free name.
  Bytes broken = test::ReadAll(index);
  PutI32(broken.data() + 44, -1);
  test::WriteAll(index, broken);
  auto again = OpenKind(path, kWilV1);
  const TRepairResult second = RepairLibrary(*again);
  EXPECT_TRUE(second.Ok) << second.Summary();
  EXPECT_EQ(second.Report.Backup, index + ".bak2");
  EXPECT_EQ(test::ReadAll(index + ".bak2"), broken);
}

TEST(Repair, OnlyDamagedIndexesAreRebuilt) {
  TempDir dir;
  const std::string wil = MakeKind(dir, kWilV1, 3);
  const auto before = Snapshot(dir.Path());
  auto sound = OpenKind(wil, kWilV1);
  const TRepairResult nothing = RepairLibrary(*sound);
  EXPECT_TRUE(nothing.Ok);
  EXPECT_FALSE(nothing.Ran);
  EXPECT_STREQ(nothing.Message(), kRepairNotNeeded);
  EXPECT_EQ(Snapshot(dir.Path()), before);

  const std::string pak = MakeKind(dir, kPak, 3);
  auto library = OpenKind(pak, kPak);
  const TRepairResult refused = RepairLibrary(*library);
  EXPECT_FALSE(refused.Ok);
  EXPECT_TRUE(Has(refused.Error, "only Wil and Wzl")) << refused.Error;
}

#ifdef QV_CLI_PATH
TEST(Repair, TheCommandReportsWhatItFound) {
  TempDir dir, scratch;
  const std::string path = MakeKind(dir, kWzl, kEntries);
  std::remove((dir / kWzl.Index).c_str());
  const auto run = RunTool({"repair", path}, scratch.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const char* field :
       {"\"repaired\":true", "\"damage\":", "\"foundByWalk\":", "\"walkStoppedAt\":",
        "\"stopReason\":\"the end of the data file\"", "\"backup\":null", "\"notFound\":2"}) {
    EXPECT_TRUE(Has(run.Out, field)) << field << " in " << run.Out;
  }
  EXPECT_TRUE(Has(run.Err, "warning")) << run.Err;  // the two empty entries are lost
  const auto info = RunTool({"info", path}, scratch.Path());
  EXPECT_FALSE(Has(info.Out, "\"damaged\"")) << info.Out;
  EXPECT_EQ(RunTool({"repair", path}, scratch.Path()).Status, 0);  // sound: nothing to do
  EXPECT_EQ(RunTool({"repair", dir / "none.wil"}, scratch.Path()).Status, 1);
}
#endif

}  // namespace
}  // namespace qv::test
