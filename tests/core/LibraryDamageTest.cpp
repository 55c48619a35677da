// A damaged library (an index missing, cut short or disagreeing with its
// data file, entries outside the data) opens for viewing with the reason,
// and nothing is ever written into it: not by the library, not by an
// operation, not by the command-line tool.
#include <gtest/gtest.h>

#include <chrono>

#include "SafetyFixtures.h"
#include "imagelib/Wis.h"

namespace qv::test {
namespace {

constexpr int kEntries = 9;  // the last entry has pixels in every kind

struct TDamage {
  const char* What;
  std::function<void(const std::string& data, const std::string& index)> Apply;
  const char* Reason;  // a part of the reason shown
};

void Patch32(const std::string& file, size_t at, int32_t value) {
  Bytes bytes = test::ReadAll(file);
  PutI32(bytes.data() + at, value);
  test::WriteAll(file, bytes);
}

void Cut(const std::string& file, size_t size) {
  Bytes bytes = test::ReadAll(file);
  bytes.resize(size);
  test::WriteAll(file, bytes);
}

size_t IndexHeader(const std::string& index) {
  // A version-2 Wil index has a 52-byte header; the others 48.
  return test::ReadAll(index).size() == 52 + 4 * kEntries ? 52 : 48;
}

const std::vector<TDamage>& PairDamages() {
  static const std::vector<TDamage> damages = {
      {"only the data file was copied",
       [](const std::string&, const std::string& index) { std::remove(index.c_str()); },
       "is missing"},
      {"the index lost its tail",
       [](const std::string&, const std::string& index) {
         Cut(index, IndexHeader(index) + 4 * (kEntries / 2));
       },
       "cut short"},
      {"the index counts -1",
       [](const std::string&, const std::string& index) { Patch32(index, 44, -1); },
       "counts -1 entries"},
      {"the counts disagree",
       [](const std::string& data, const std::string&) { Patch32(data, 44, kEntries + 3); },
       "the data file's header"},
      {"the data header counts 0x7fffffff",
       [](const std::string& data, const std::string&) { Patch32(data, 44, 0x7FFFFFFF); },
       "the data file's header"},
      {"an offset past the end of the data",
       [](const std::string& data, const std::string& index) {
         Patch32(index, IndexHeader(index) + 4, static_cast<int32_t>(test::ReadAll(data).size()));
       },
       "past the end"},
      {"an offset inside the header",
       [](const std::string&, const std::string& index) { Patch32(index, IndexHeader(index), 20); },
       "inside the data file's header"},
      {"the last entry is cut short",
       [](const std::string& data, const std::string&) {
         Cut(data, test::ReadAll(data).size() - 3);
       },
       "cut short by the end"},
  };
  return damages;
}

// What every writer must refuse on a damaged library, without writing.
void ExpectEveryEditRefused(const std::string& path, const TKind& kind, const std::string& reason,
                            const std::string& what) {
  const std::string folder = ExtractFilePath(path);
  const auto before = Snapshot(folder);
  {
    auto library = OpenKind(path, kind);
    ASSERT_TRUE(library && library->Initialized()) << what;
    EXPECT_TRUE(Has(library->DamageReason(), reason)) << what << ": " << library->DamageReason();
    EXPECT_EQ(library->ReadOnlyReason(), library->DamageReason()) << what;
    EXPECT_LE(library->ImageCount(), kEntries) << what << ": loops follow what the index holds";
    TDIB sprite = test::PatternSprite(9, 9, 16, 99);
    EXPECT_FALSE(library->Add(sprite, 0, 0, false, nullptr)) << what;
    const int last = library->ImageCount() - 1;
    if (last >= 0) {
      EXPECT_FALSE(library->Delete(0, last, {})) << what;
      EXPECT_FALSE(library->Fill(0, 0, {})) << what;
      library->BeginUpdate(0);
      EXPECT_FALSE(library->AutoChange(last)) << what;
      library->EndUpdate();  // nothing changed: nothing to write, no error
      EXPECT_THROW(library->SetPoint(last, {5, 5}), EReadOnlyLibrary) << what;
    }
  }
#ifdef QV_CLI_PATH
  TempDir scratch;
  const auto info = RunTool({"info", path}, scratch.Path());
  EXPECT_EQ(info.Status, 0) << what;
  EXPECT_TRUE(Has(info.Out, "\"damaged\":")) << what << ": " << info.Out;
  struct TWrite {
    std::vector<std::string> Args;
  } writes[] = {
      {{"delete", path, "0", "0"}},
      {{"delete", path, "0", "0", "--blank"}},
      {{"crop", path, "--all"}},
      {{"offset", path, "0", "1", "1"}},
      {{"import", path, "--content", "blank", "--count", "2"}},
  };
  for (const auto& write : writes) {
    const auto run = RunTool(write.Args, scratch.Path());
    EXPECT_EQ(run.Status, 1) << what << ": " << write.Args[0] << run.Out;
    EXPECT_TRUE(Has(run.Err, "cannot change")) << what << ": " << run.Err;
    EXPECT_TRUE(Has(run.Err, reason)) << what << ": " << run.Err;
  }
#endif
  EXPECT_EQ(Snapshot(folder), before) << what << ": nothing may be written";
}

TEST(LibraryDamage, PairsOpenReadOnlyWithTheReason) {
  for (const TKind& kind : {kWilV1, kWilV2, kWzl}) {
    for (const TDamage& damage : PairDamages()) {
      TempDir dir;
      const std::string path = MakeKind(dir, kind, kEntries);
      damage.Apply(path, dir / kind.Index);
      ExpectEveryEditRefused(path, kind, damage.Reason,
                             std::string(kind.Name) + ", " + damage.What);
    }
  }
}

TEST(LibraryDamage, PakFileCutShortIsReadOnly) {
  const std::vector<TDamage> damages = {
      {"cut inside its index",
       [](const std::string& data, const std::string&) { Cut(data, 269 + 4 * 3); }, "cut short"},
      {"cut inside its last entry",
       [](const std::string& data, const std::string&) {
         Cut(data, test::ReadAll(data).size() - 5);
       },
       "cut short by the end"},
  };
  for (const TDamage& damage : damages) {
    TempDir dir;
    const std::string path = MakeKind(dir, kPak, kEntries);
    damage.Apply(path, "");
    ExpectEveryEditRefused(path, kPak, damage.Reason, std::string("pak, ") + damage.What);
#ifdef QV_CLI_PATH
    TempDir scratch;
    const auto before = Snapshot(dir.Path());
    const auto passwd = RunTool({"passwd", path, "--new", "other"}, scratch.Path());
    EXPECT_EQ(passwd.Status, 1) << passwd.Err;
    EXPECT_EQ(Snapshot(dir.Path()), before) << "no backup, no new file";
#endif
  }
}

TEST(LibraryDamage, SoundLibrariesAreNotDamaged) {
  for (const TKind& kind : {kWilV1, kWilV2, kWzl, kPak}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    auto library = OpenKind(path, kind);
    ASSERT_TRUE(library) << kind.Name;
    EXPECT_EQ(library->DamageReason(), "") << kind.Name;
    EXPECT_EQ(library->ReadOnlyReason(), "") << kind.Name;
    EXPECT_EQ(library->ImageCount(), kEntries) << kind.Name;
  }
  // An empty library without its index is sound: the index comes at the
  // first save.
  for (const TKind& kind : {kWilV1, kWzl}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, 0);
    std::remove((dir / kind.Index).c_str());
    auto library = OpenKind(path, kind);
    ASSERT_TRUE(library) << kind.Name;
    EXPECT_EQ(library->DamageReason(), "") << kind.Name;
  }
}

#ifdef QV_CLI_PATH
// A header or index counting 0x7fffffff entries does not drive any loop:
// every command works on what the index holds and ends at once.
TEST(LibraryDamage, HugeCountsDriveNoLoop) {
  for (const TKind& kind : {kWilV1, kWzl}) {
    TempDir dir, scratch;
    const std::string path = MakeKind(dir, kind, kEntries);
    Patch32(path, 44, 0x7FFFFFFF);
    Patch32(dir / kind.Index, 44, 0x7FFFFFFF);
    const auto start = std::chrono::steady_clock::now();
    const auto exported = RunTool({"export", path, dir / "out", "--format", "bmp"}, scratch.Path());
    EXPECT_EQ(exported.Status, 0) << kind.Name << exported.Err;
    EXPECT_TRUE(Has(exported.Out, Format("\"to\":%d", kEntries - 1))) << exported.Out;
    const auto crop = RunTool({"crop", path, "--all"}, scratch.Path());
    EXPECT_EQ(crop.Status, 1) << kind.Name;
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(seconds.count(), 10.0) << kind.Name;
  }
}

// An offset change never writes outside the entry's header: not past the
// end of the file, not into a Wis index.
TEST(LibraryDamage, OffsetsAreWrittenOnlyIntoEntryHeaders) {
  TempDir dir, scratch;
  // A Wis file: one 4 × 2 entry at 512, then two index records, the second
  // pointing into the index itself.
  Bytes wis(512, 0);
  const Bytes head = {0, 0, 0, 0, 4, 0, 2, 0, 1, 0, 2, 0};
  wis.insert(wis.end(), head.begin(), head.end());
  wis.resize(wis.size() + 8, 7);
  const int32_t indexStart = static_cast<int32_t>(wis.size());
  wis.resize(wis.size() + 24, 0);
  PutI32(wis.data() + indexStart, 512);
  PutI32(wis.data() + indexStart + 4, 8);
  PutI32(wis.data() + indexStart + 12, indexStart + 4);
  PutI32(wis.data() + indexStart + 16, 8);
  const std::string path = dir / "odd.wis";
  test::WriteAll(path, wis);
  const auto into = RunTool({"offset", path, "1", "-5", "7"}, scratch.Path());
  EXPECT_EQ(into.Status, 1) << into.Out << into.Err;
  EXPECT_EQ(test::ReadAll(path), wis) << "the index must stay as it was";
  const auto sound = RunTool({"offset", path, "0", "-5", "7"}, scratch.Path());
  EXPECT_EQ(sound.Status, 0) << sound.Err;
  EXPECT_EQ(test::ReadAll(path).size(), wis.size());

  // A Wil entry stored past the end of its data file: the file never grows.
  const std::string wil = MakeKind(dir, kWilV1, 3);
  Patch32(dir / "lib.WIX", 48 + 8, 0x7FFFFF00);
  const auto size = test::ReadAll(wil).size();
  const auto past = RunTool({"offset", wil, "2", "1", "1"}, scratch.Path());
  EXPECT_EQ(past.Status, 1);
  EXPECT_EQ(test::ReadAll(wil).size(), size);
}
#endif

}  // namespace
}  // namespace qv::test
