// A save puts a library's new files in place as one change: failing or
// dying at any step of it leaves the old library or the new one, never the
// new data file with the old index, and the next writer removes what an
// interrupted save left behind.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "ChildRole.h"
#include "SafetyFixtures.h"
#include "util/CommitRecord.h"

namespace qv::test {
namespace {

constexpr int kEntries = 6;

// The hook fires its action at the k-th step of a save (counted from 1).
class TStepFault {
 public:
  TStepFault(int at, std::function<void(const char*)> action) : m_at(at) {
    TCommitRecord::SetStepHook([this, action](const char* step) {
      if (++m_seen == m_at)
        action(step);
    });
  }
  ~TStepFault() { TCommitRecord::SetStepHook({}); }
  TStepFault(const TStepFault&) = delete;
  TStepFault& operator=(const TStepFault&) = delete;
  int Seen() const { return m_seen; }

 private:
  int m_at;
  int m_seen = 0;
};

// The change every test makes: entry 0 is deleted.
void DeleteFirst(const std::string& path, const TKind& kind) {
  auto library = OpenKind(path, kind);
  ASSERT_TRUE(library);
  library->Delete(0, 0, {});
}

// The library's entries before and after the change.
struct TStates {
  std::vector<std::string> Old, New;
  int Steps = 0;
};

TStates StatesOf(const TKind& kind) {
  TempDir dir;
  const std::string path = MakeKind(dir, kind, kEntries);
  TStates states;
  states.Old = Describe(*OpenKind(path, kind));
  {
    TStepFault counter(-1, [](const char*) {});
    DeleteFirst(path, kind);
    states.Steps = counter.Seen();
  }
  states.New = Describe(*OpenKind(path, kind));
  return states;
}

const TKind& KindNamed(const std::string& name) {
  for (const TKind* kind : {&kWilV1, &kWilV2, &kWzl, &kPak}) {
    if (name == kind->Name)
      return *kind;
  }
  std::_Exit(125);
}

// A child's work: the change, with the process ending (status 7) at a step.
// Words: the kind's name, the library, the step.
const bool kDieAtStepRole =
    test::RegisterRole("commit-die-at-step", [](const std::vector<std::string>& words) {
      TStepFault fault(std::stoi(words.at(2)), [](const char*) { std::_Exit(7); });
      DeleteFirst(words.at(1), KindNamed(words.at(0)));
      return 0;
    });

// A child's work until it is killed: grow and shrink the library for ever;
// entry i always sits at (i, -i). Words: the kind's name, the library, the
// sprites' width and height.
const bool kGrowAndShrinkRole =
    test::RegisterRole("commit-grow-and-shrink", [](const std::vector<std::string>& words) {
      const TKind& kind = KindNamed(words.at(0));
      const int width = std::stoi(words.at(2)), height = std::stoi(words.at(3));
      for (;;) {
        auto library = OpenKind(words.at(1), kind);
        if (!library)
          return 3;
        const int n = library->ImageCount();
        if (n % 2 == 0) {
          library->Delete(n - 1, n - 1, {});
        } else {
          library->BeginUpdate(-1);
          TDIB sprite = test::PatternSprite(width, height, 16, n);
          library->Add(sprite, n, -n, false, nullptr);
          library->EndUpdate();
        }
      }
    });

TEST(CommitProtocol, AFailureAtEveryStepLeavesOldOrNew) {
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    const TStates states = StatesOf(kind);
    EXPECT_GE(states.Steps, kind.Type == TImageType::t_Kestrovel ? 1 : 8) << kind.Name;
    for (int k = 1; k <= states.Steps; ++k) {
      const std::string what = Format("%s, failure at step %d", kind.Name, k);
      TempDir dir;
      const std::string path = MakeKind(dir, kind, kEntries);
      std::string step;
      bool failed = false;
      {
        TStepFault fault(k, [&step](const char* name) {
          step = name;
          throw EFileError(std::string("injected failure after ") + name);
        });
        auto library = OpenKind(path, kind);
        try {
          library->Delete(0, 0, {});
        } catch (const EFileError&) {
          failed = true;
          // A failed save shows what is on disk again.
          EXPECT_EQ(Describe(*library), states.Old) << what;
        }
      }
      auto reopened = OpenKind(path, kind);
      ASSERT_TRUE(reopened) << what;
      EXPECT_EQ(reopened->DamageReason(), "") << what;
      // Once the commit record is in place the save counts as done: a later
      // failure is completed at once and the save succeeds.
      EXPECT_EQ(Describe(*reopened), failed ? states.Old : states.New)
          << what << " (" << step << ")";
      EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>()) << what;
    }
  }
}

TEST(CommitProtocol, ADeathAtEveryStepLeavesOldOrNew) {
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    const TStates states = StatesOf(kind);
    for (int k = 1; k <= states.Steps; ++k) {
      const std::string what = Format("%s, killed at step %d", kind.Name, k);
      TempDir dir;
      const std::string path = MakeKind(dir, kind, kEntries);
      ASSERT_EQ(test::RunRole("commit-die-at-step", {kind.Name, path, std::to_string(k)}), 7)
          << what;
      {
        auto reopened = OpenKind(path, kind);
        ASSERT_TRUE(reopened) << what;
        EXPECT_EQ(reopened->ReadOnlyReason(), "") << what;
        const auto got = Describe(*reopened);
        EXPECT_TRUE(got == states.Old || got == states.New) << what;
        // Before the record is written nothing has changed; after it is in
        // place, the open has completed the save.
        if (kind.Type != TImageType::t_Kestrovel) {
          EXPECT_EQ(got, k <= 3 ? states.Old : states.New) << what;
        }
      }
      // The next writer removes what the interrupted save left.
      DeleteFirst(path, kind);
      EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>()) << what;
    }
  }
}

// A recorded save that cannot be completed (here the index's place is
// taken by a folder) leaves the library read-only, showing the saved state;
// once the way is clear, the next open completes it.
TEST(CommitProtocol, AnUnfinishedSaveIsShownAndCompletedLater) {
  for (const TKind& kind : {kWilV1, kWzl}) {
    const TStates states = StatesOf(kind);
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    // Step 4 is "record in place".
    ASSERT_EQ(test::RunRole("commit-die-at-step", {kind.Name, path, "4"}), 7) << kind.Name;
    const std::string index = dir / kind.Index;
    const Bytes oldIndex = test::ReadAll(index);
    std::remove(index.c_str());
    std::filesystem::create_directory(index);
    {
      auto library = OpenKind(path, kind);
      ASSERT_TRUE(library) << kind.Name;
      EXPECT_TRUE(Has(library->ReadOnlyReason(), "interrupted")) << library->ReadOnlyReason();
      EXPECT_EQ(Describe(*library), states.New) << kind.Name;
      EXPECT_FALSE(library->Delete(0, 0, {})) << kind.Name;
    }
    std::filesystem::remove(index);
    test::WriteAll(index, oldIndex);  // whatever is there is replaced by the saved index
    auto library = OpenKind(path, kind);
    ASSERT_TRUE(library) << kind.Name;
    EXPECT_EQ(library->ReadOnlyReason(), "") << kind.Name;
    EXPECT_EQ(Describe(*library), states.New) << kind.Name;
    EXPECT_FALSE(TCommitRecord::Exists(path)) << kind.Name;
  }
}

// A torn or foreign commit record was never followed by a rename: it is
// dropped and the library stays as it is.
TEST(CommitProtocol, ADamagedRecordIsDropped) {
  TempDir dir;
  const std::string path = MakeKind(dir, kWzl, kEntries);
  const auto before = Describe(*OpenKind(path, kWzl));
  for (const Bytes& record : {Bytes{}, Bytes{'Q', 'V', 'C', 'O'}, Bytes(200, 0x41)}) {
    test::WriteAll(TCommitRecord::PathFor(path), record);
    auto library = OpenKind(path, kWzl);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->ReadOnlyReason(), "");
    EXPECT_EQ(Describe(*library), before);
    EXPECT_FALSE(TCommitRecord::Exists(path));
  }
}

// Saves killed at random instants, again and again: every state left
// behind is a sound library whose entry i still is entry i.
TEST(CommitProtocol, KilledAtRandomInstantsNeverMixesAPair) {
  std::mt19937 random(20240607);
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir dir;
    std::vector<test::TSpriteShape> shapes;
    for (int i = 0; i < 60; ++i)
      shapes.push_back({96, 64, i, -i});
    const std::string path = dir / kind.File;
    ASSERT_TRUE(test::MakeLibrary(path, kind.Type, 16, shapes)) << kind.Name;
    int kills = 0;
    for (int round = 0; round < 15; ++round) {
      const auto child = test::StartRole("commit-grow-and-shrink", {kind.Name, path, "96", "64"});
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 25000));
      child->Kill();
      kills += child->Wait().Killed;
      auto library = OpenKind(path, kind);
      ASSERT_TRUE(library) << kind.Name << " round " << round;
      ASSERT_EQ(library->ReadOnlyReason(), "") << kind.Name << " round " << round;
      for (int i = 0; i < library->ImageCount(); ++i) {
        ASSERT_EQ(library->GetPoint(i), (TPoint{i, -i})) << kind.Name << " round " << round;
        int32_t x = 0, y = 0;
        ASSERT_TRUE(library->Get(i, x, y)) << kind.Name << " round " << round;
      }
    }
    EXPECT_GT(kills, 0) << kind.Name;
    DeleteFirst(path, kind);  // a writer cleans up
    EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>()) << kind.Name;
  }
}

// A reader takes no lock: opening while another process saves again and
// again still reads one state of the library, never half of a save.
TEST(CommitProtocol, AReaderNeverSeesHalfASave) {
  for (const TKind& kind : {kWilV1, kWzl}) {
    TempDir dir;
    std::vector<test::TSpriteShape> shapes;
    for (int i = 0; i < 40; ++i)
      shapes.push_back({64, 64, i, -i});
    const std::string path = dir / kind.File;
    ASSERT_TRUE(test::MakeLibrary(path, kind.Type, 16, shapes)) << kind.Name;
    const auto child = test::StartRole("commit-grow-and-shrink", {kind.Name, path, "64", "64"});
    int changing = 0;
    for (int round = 0; round < 60; ++round) {
      auto opened = OpenLibraryFile(path, kind.Type, "kestrovel");
      auto library = std::move(opened.Library);
      ASSERT_TRUE(library) << kind.Name << " round " << round << ": " << opened.Message();
      EXPECT_EQ(library->DamageReason(), "") << kind.Name << " round " << round;
      changing += !library->ReadOnlyReason().empty();
      for (int i = 0; i < library->ImageCount(); ++i)
        ASSERT_EQ(library->GetPoint(i), (TPoint{i, -i})) << kind.Name << " round " << round;
    }
    child->Kill();
    child->Wait();
    EXPECT_LT(changing, 10) << kind.Name << ": a reader rarely needs more than a few tries";
  }
}

}  // namespace
}  // namespace qv::test
