// One writer at a time: every write holds the library's lock for its whole
// read-modify-write, a second writer waits and then gives up with "library
// in use", and a library changed behind an open copy's back is not
// overwritten by it.
#include <gtest/gtest.h>

#include <chrono>

#include "SafetyFixtures.h"
#include "imageio/ImageFormat.h"
#include "util/LibraryLock.h"

namespace qv::test {
namespace {

constexpr int kEntries = 6;

std::vector<TPoint> Offsets(TGameImages& library) {
  std::vector<TPoint> points;
  for (int i = 0; i < library.ImageCount(); ++i)
    points.push_back(library.GetPoint(i));
  return points;
}

#ifdef QV_CLI_PATH
// Two real processes change one library at the same time: an import of one
// picture (at 1000, 1000) and the deletion of entry 0. Whatever the timing,
// each change that reports success is in the result, and the pair is sound.
TEST(WriteLock, TwoWritersNeverLoseAnUpdate) {
  TempDir pictures, scratch;
  TDIB sprite = test::PatternSprite(40, 30, 24, 5);
  ASSERT_TRUE(SaveImageFile(pictures / "p.bmp", sprite, TImageFormat::ifBMP));
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    for (int run = 0; run < 4; ++run) {
      const std::string what = Format("%s, run %d", kind.Name, run);
      TempDir dir;
      const std::string path = MakeKind(dir, kind, kEntries);
      TToolProcess import(
          {"import", path, pictures.Path(), "--content", "images", "--offsets", "1000,1000"},
          scratch.Path());
      TToolProcess remove({"delete", path, "0", "0"}, scratch.Path());
      const TToolRun imported = import.Wait(), removed = remove.Wait();
      for (const TToolRun* r : {&imported, &removed}) {
        EXPECT_TRUE(r->Status == 0 || (r->Status == 1 && Has(r->Err, "library in use")))
            << what << ": " << r->Err;
      }
      EXPECT_TRUE(imported.Status == 0 || removed.Status == 0) << what;
      auto library = OpenKind(path, kind);
      ASSERT_TRUE(library) << what;
      EXPECT_EQ(library->ReadOnlyReason(), "") << what;
      const auto points = Offsets(*library);
      const int expected = kEntries + (imported.Status == 0) - (removed.Status == 0);
      EXPECT_EQ(static_cast<int>(points.size()), expected) << what;
      const bool hasFirst = !points.empty() && points.front() == TPoint{0, 0};
      EXPECT_EQ(hasFirst, removed.Status != 0) << what << ": the deletion was lost";
      const bool hasNew = !points.empty() && points.back() == TPoint{1000, 1000};
      EXPECT_EQ(hasNew, imported.Status == 0) << what << ": the import was lost";
    }
  }
}

// A writer that cannot get the lock within its wait changes nothing and
// says "library in use" (exit 1); a lock file left by a dead process is no
// obstacle.
TEST(WriteLock, ASecondWriterGivesUpWithLibraryInUse) {
  for (const TKind& kind : {kWilV1, kPak}) {
    TempDir dir, scratch;
    const std::string path = MakeKind(dir, kind, kEntries);
    const auto before = Snapshot(dir.Path());
    {
      TLibraryLock held;
      held.Acquire(path, std::chrono::milliseconds(0));
      const auto start = std::chrono::steady_clock::now();
      const auto run =
          RunTool({"delete", path, "0", "0"}, scratch.Path(), {"QUORVANE_LOCK_WAIT=300"});
      const auto waited = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(run.Status, 1) << kind.Name << run.Out;
      EXPECT_TRUE(Has(run.Err, "library in use")) << run.Err;
      EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
      EXPECT_GE(waited, std::chrono::milliseconds(300));
      EXPECT_LT(waited, std::chrono::seconds(5));
      // The editor's way: a save in the same situation fails the same way.
      auto library = OpenKind(path, kind);
      test::SetEnvironment("QUORVANE_LOCK_WAIT", "100");
      EXPECT_THROW(library->Delete(0, 0, {}), ELibraryInUse) << kind.Name;
      test::ClearEnvironment("QUORVANE_LOCK_WAIT");
      EXPECT_EQ(library->ImageCount(), kEntries);
    }
    auto files = Snapshot(dir.Path());
    EXPECT_EQ(files, before) << kind.Name;
    // A lock file nobody holds (its writer died) does not stop the next one.
    test::WriteAll(TLibraryLock::LockFileName(path), {});
    const auto run =
        RunTool({"delete", path, "0", "0"}, scratch.Path(), {"QUORVANE_LOCK_WAIT=300"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(FileExists(TLibraryLock::LockFileName(path))) << "the holder removes it";
  }
}
#endif

// A copy of a library opened before someone else changed it refuses to
// save over that change, and shows the library as it now is.
TEST(WriteLock, AStaleCopyNeverOverwritesAnotherChange) {
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir dir;
    const std::string path = MakeKind(dir, kind, kEntries);
    auto editor = OpenKind(path, kind);
    ASSERT_TRUE(editor);
    {
      auto other = OpenKind(path, kind);
      ASSERT_TRUE(other->Delete(kEntries - 1, kEntries - 1, {}));
    }
    const auto changed = Snapshot(dir.Path());
    EXPECT_THROW(editor->Delete(0, 0, {}), EStaleLibrary) << kind.Name;
    EXPECT_EQ(Snapshot(dir.Path()), changed) << kind.Name;
    EXPECT_EQ(editor->ImageCount(), kEntries - 1) << kind.Name << ": read again";
    // Read again, it saves normally.
    EXPECT_TRUE(editor->Delete(0, 0, {})) << kind.Name;
    // An offset change written in place is checked the same way.
    {
      auto other = OpenKind(path, kind);
      ASSERT_TRUE(other->Delete(0, 0, {}));
    }
    EXPECT_THROW(editor->SetPoint(0, {7, 7}), EStaleLibrary) << kind.Name;
    EXPECT_EQ(editor->ImageCount(), kEntries - 3) << kind.Name;
  }
}

}  // namespace
}  // namespace qv::test
