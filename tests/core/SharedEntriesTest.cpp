// Index records that name the same stored bytes share one copy: the budget
// of an open counts distinct bytes, every such entry shows its sprite, and
// a save keeps them all. What cannot be loaded makes the library read-only
// and an export counts it as failed.
#include <gtest/gtest.h>

#include "KestrovelFixture.h"
#include "SafetyFixtures.h"
#include "ops/BatchExport.h"

namespace qv::test {
namespace {

constexpr int kRecords = 1000;

// A library whose index names its one 64 × 64 sprite kRecords times.
std::string MakeShared(const TempDir& dir, const TKind& kind) {
  const std::string path = dir / kind.File;
  if (kind.Type == TImageType::t_Kestrovel) {
    test::TPak pak;
    test::TEntry sprite;
    sprite.PixelFormat = 5;
    sprite.Width = 64;
    sprite.Height = 64;
    sprite.X = 3;
    sprite.Y = -3;
    const TDIB pixels = test::PatternSprite(64, 64, 16, 1);
    sprite.Pixels.assign(pixels.PBits(), pixels.PBits() + pixels.ImageSize());
    pak.Entries.push_back(sprite);
    test::TEntry again;
    again.Empty = true;
    again.IndexOffset = test::kDataStart[2] + 4 * kRecords;
    pak.Entries.resize(kRecords, again);
    test::WriteAll(path, test::Build(pak));
    return path;
  }
  EXPECT_TRUE(test::MakeLibrary(path, kind.Type, 16, {{64, 64, 3, -3}}));
  const std::string index = dir / kind.Index;
  Bytes bytes = test::ReadAll(index);
  const int32_t offset = GetI32(bytes.data() + 48);
  bytes.resize(48);
  PutI32(bytes.data() + 44, kRecords);
  for (int i = 0; i < kRecords; ++i) {
    bytes.resize(bytes.size() + 4);
    PutI32(bytes.data() + bytes.size() - 4, offset);
  }
  test::WriteAll(index, bytes);
  Bytes data = test::ReadAll(path);
  PutI32(data.data() + 44, kRecords);
  test::WriteAll(path, data);
  return path;
}

TEST(SharedEntries, OneSpriteNamedAThousandTimes) {
  for (const TKind& kind : {kWilV1, kWzl, kPak}) {
    TempDir dir, out;
    const std::string path = MakeShared(dir, kind);
    auto library = OpenKind(path, kind);
    ASSERT_TRUE(library) << kind.Name;
    EXPECT_EQ(library->DamageReason(), "") << kind.Name;
    ASSERT_EQ(library->ImageCount(), kRecords) << kind.Name;
    for (int i = 1; i < kRecords; ++i) {
      ASSERT_TRUE(library->m_Images[i]->Image.SameBytes(library->m_Images[0]->Image))
          << kind.Name << ": entry " << i << " holds a copy of its own";
    }
    const auto entries = Describe(*library);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), entries.front()), kRecords) << kind.Name;
    EXPECT_EQ(entries.front().substr(0, 11), "3,-3 64x64 ") << kind.Name;

    TExportParams params;
    params.Folder = out.Path();
    params.Stop = kRecords - 1;
    params.Format = TExportFormat::Bmp;
    params.Threads = 2;
    const TExportResult exported = RunBatchExport(*library, params, nullptr, 10);
    EXPECT_EQ(exported.Written, kRecords) << kind.Name;
    EXPECT_EQ(exported.Failed, 0) << kind.Name;

    // An offset change of one of them changes that one only.
    library->SetPoint(5, {40, 41});
    EXPECT_EQ(library->GetPoint(5), (TPoint{40, 41})) << kind.Name;
    EXPECT_EQ(library->GetPoint(6), (TPoint{3, -3})) << kind.Name;
    // A save keeps every entry's sprite.
    ASSERT_TRUE(library->Delete(kRecords - 1, kRecords - 1, {})) << kind.Name;
    auto reopened = OpenKind(path, kind);
    ASSERT_EQ(reopened->ImageCount(), kRecords - 1) << kind.Name;
    const auto after = Describe(*reopened);
    EXPECT_EQ(std::count(after.begin(), after.end(), entries.front()), kRecords - 2) << kind.Name;
    EXPECT_EQ(reopened->GetPoint(5), (TPoint{40, 41})) << kind.Name;
  }
}

// Thousands of records claiming 400 × 400 pixels each from a file of a few
// kilobytes: what the open's budget cannot give is not silently emptied.
TEST(SharedEntries, EntriesThatCannotBeLoadedAreReportedAndNeverSaved) {
  TempDir dir, out;
  const std::string path = dir / "claims.wil";
  ASSERT_TRUE(test::MakeLibrary(path, TImageType::t_Wil, 16, {}));
  Bytes data = test::ReadAll(path);
  Bytes index = test::ReadAll(dir / "claims.WIX");
  index.resize(48);
  const int records = 2000;
  for (int i = 0; i < records; ++i) {
    const size_t at = data.size();
    data.resize(at + 8, 0);
    PutI16(data.data() + at, 400);
    PutI16(data.data() + at + 2, 400);
    index.resize(index.size() + 4);
    PutI32(index.data() + index.size() - 4, static_cast<int32_t>(at));
  }
  PutI32(data.data() + 44, records);
  PutI32(index.data() + 44, records);
  test::WriteAll(path, data);
  test::WriteAll(dir / "claims.WIX", index);
  const auto before = Snapshot(dir.Path());

  auto library = OpenKind(path, kWilV1);
  ASSERT_TRUE(library);
  // The first problem is named, the others counted.
  EXPECT_TRUE(Has(library->DamageReason(), "more problems")) << library->DamageReason();
  int unloaded = 0;
  int64_t held = 0;
  for (const auto& entry : library->m_Images) {
    unloaded += entry->Unloaded;
    held += static_cast<int64_t>(entry->Image.size());
  }
  EXPECT_GT(unloaded, 0);
  EXPECT_LE(held, 2 * static_cast<int64_t>(data.size()) + (2 << 20));
  TExportParams params;
  params.Folder = out.Path();
  params.Stop = records - 1;
  params.Format = TExportFormat::Bmp;
  const TExportResult exported = RunBatchExport(*library, params, nullptr, 10);
  EXPECT_EQ(exported.Unreadable, unloaded);
  EXPECT_EQ(exported.Written + exported.Failed, records);
  EXPECT_FALSE(exported.Ok());
  EXPECT_FALSE(library->Delete(0, 0, {}));
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

}  // namespace
}  // namespace qv::test
