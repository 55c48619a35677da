// Delete, crop and create as the dialogs run them, on real library files.
#include <gtest/gtest.h>

#include "OpsFixtures.h"
#include "imagelib/Wil.h"
#include "ops/CreateLibrary.h"
#include "ops/CropEntries.h"
#include "ops/DeleteRange.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::MakeLibrary;
using test::Sprites;
using test::TempDir;

// The offsets of every entry, which tell the pattern sprites apart (entry i
// was added with (i, -i)).
std::vector<int> EntryTags(TGameImages& library) {
  // Sprites gives entry i the offset (i, -i), so each entry's X offset equals its index before any
  // delete.
  std::vector<int> tags;
  for (int i = 0; i < library.ImageCount(); ++i)
    tags.push_back(library.GetPoint(i).X);
  return tags;
}

// Both ends are included: Iota(0, 2) is {0, 1, 2}.
std::vector<int> Iota(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i)
    v.push_back(i);
  return v;
}

// Indexes 0..count-1 with from..to taken out, both ends included.
std::vector<int> Without(int count, int from, int to) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) {
    if (i < from || i > to)
      v.push_back(i);
  }
  return v;
}

// Traced on 60 entries: -4..2 is clipped to 0..2. 50..80 is clipped to 50..59, leaving 0..49. The
// reversed 9..3 removes only entry 3. 100..200, wholly past the end, removes only the last entry,
// 59.
TEST(DeleteRange, RemovesTheClippedRangeAndSaves) {
  struct Case {
    int start, stop;
    std::vector<int> left;
  } cases[] = {
      {7, 7, Without(60, 7, 7)}, {-4, 2, Without(60, 0, 2)}, {50, 80, Iota(0, 49)},
      {9, 3, Without(60, 3, 3)}, {100, 200, Iota(0, 58)},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(60));
    ASSERT_TRUE(library);
    int select = -1;
    int steps = 0;
    const TDeleteResult result =
        DeleteRange(*library, {c.start, c.stop, false}, select, [&](int, int) { ++steps; });
    EXPECT_TRUE(result.Ok);
    EXPECT_STREQ(result.Message(), kDeleteSucceeded);
    // Range is the range after clipping, and progress is called once for each entry in it.
    EXPECT_EQ(steps, result.Range.Stop - result.Range.Start + 1);
    EXPECT_EQ(EntryTags(*library), c.left) << c.start << ".." << c.stop;
    // A separate reopen from the file checks that the delete was saved.
    TWil reopened(dir / "a.wil");
    reopened.Initialize();
    EXPECT_EQ(EntryTags(reopened), c.left);
  }
}

// With the blank flag set, entries 10..12 become 1-wide blanks at (0,0). Nothing shifts, so the
// count stays 20, the selection stays 11, and entry 13 keeps (13,-13).
TEST(DeleteRange, BlankingKeepsTheCountAndTheSelection) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(20));
  ASSERT_TRUE(library);
  int select = 11;
  const auto result = DeleteRange(*library, {10, 12, true}, select, nullptr);
  EXPECT_TRUE(result.Ok);
  EXPECT_EQ(select, 11);
  EXPECT_EQ(library->ImageCount(), 20);
  for (int i = 10; i <= 12; ++i) {
    int32_t x = 5, y = 5;
    auto graphic = library->Get(i, x, y);
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->Width(), 1);
    EXPECT_EQ(library->GetPoint(i), (TPoint{0, 0}));
  }
  EXPECT_EQ(library->GetPoint(13), (TPoint{13, -13}));
}

// Deleting entry 7 resets a selection of 7 to -1. The expected values show that 8 stays 8 and is
// not moved down.
TEST(DeleteRange, SelectionInsideTheRemovedRangeIsReset) {
  struct Case {
    int select, expected;
  } cases[] = {{7, -1}, {6, 6}, {8, 8}, {-1, -1}};
  for (const auto& c : cases) {
    TempDir dir;
    auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, Sprites(10));
    int select = c.select;
    DeleteRange(*library, {7, 7, false}, select, nullptr);
    EXPECT_EQ(select, c.expected);
  }
}

// On an empty library nothing runs and there is no message at all, neither success nor failure.
TEST(DeleteRange, EmptyLibraryDoesNothing) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 8, {});
  int select = 0;
  const auto result = DeleteRange(*library, {0, 5, false}, select, nullptr);
  EXPECT_FALSE(result.Ran);
  EXPECT_EQ(result.Message(), nullptr);
}

// Entry 0 is a full pattern with no margin, so cropping it fails. Entry 1 has content from column
// 3 and row 5. The result is 10×6 with the offset moved by (+2,+4), so one blank column and one
// blank row are kept before the content. After that, CropAll finds nothing more to crop and fails.
TEST(CropEntries, OneAndAll) {
  TempDir dir;
  auto library = MakeLibrary(dir / "a.wil", TImageType::t_Wil, 16, Sprites(3, 12, 10));
  ASSERT_TRUE(library);
  // Entry 1 gets a blank margin: content from row 5 and column 3 on.
  {
    TDIB sprite(12, 10, 16);
    for (int y = 5; y < 10; ++y) {
      for (int x = 3; x < 12; ++x)
        sprite.SetRawAt(x, y, 0x1234);
    }
    // The single Replace is still wrapped in BeginUpdate/EndUpdate.
    library->BeginUpdate(1);
    ASSERT_TRUE(library->Replace(1, sprite, 1, -1, false, nullptr));
    library->EndUpdate();
  }
  TCropResult none = CropEntry(*library, 0);
  EXPECT_EQ(none.Message, kCropFailed);
  TCropResult one = CropEntry(*library, 1);
  EXPECT_EQ(one.Message, kCropSucceeded);
  int32_t x = 0, y = 0;
  auto graphic = library->Get(1, x, y);
  EXPECT_EQ(graphic->Width(), 10);
  EXPECT_EQ(graphic->Height(), 6);
  EXPECT_EQ(x, 1 + 2);
  EXPECT_EQ(y, -1 + 4);
  EXPECT_EQ(CropAllEntries(*library, nullptr).Message, kCropFailed);

  // The two 20×20 frames each hold a single set pixel. They are the only entries left to crop, so
  // Cropped is 2, the message carries the count 2, and progress runs once for each of the 5
  // entries.
  TDIB framed(20, 20, 16);
  framed.SetRawAt(10, 10, 0xFFFF);
  library->BeginUpdate(-1);
  library->Add(framed, 0, 0, false, nullptr);
  library->Add(framed, 0, 0, false, nullptr);
  library->EndUpdate();
  int steps = 0;
  const TCropResult all = CropAllEntries(*library, [&](int, int) { ++steps; });
  EXPECT_EQ(all.Cropped, 2);
  EXPECT_EQ(all.Message, "优化成功(2)！！！");
  EXPECT_EQ(steps, 5);
}

// 16 and 32 bits create; 12 bits, the Wis kind and a missing folder each fail with a non-empty
// Error. Each file that was created reopens with the requested bit count and 0 entries.
TEST(CreateLibrary, KindsAndFailures) {
  TempDir dir;
  struct Case {
    TCreateKind kind;
    int bits;
    const char* name;
    bool ok;
  } cases[] = {
      {TCreateKind::Wil, 16, "a.Wil", true},
      {TCreateKind::Wil, 32, "b.Wil", true},
      {TCreateKind::Wil, 12, "c.Wil", false},
      {TCreateKind::Wis, 8, "d.Wis", false},
      {TCreateKind::Wil, 8, "missing-folder/e.Wil", false},
  };
  for (const auto& c : cases) {
    const TCreateResult result = CreateLibrary({c.kind, c.bits, dir / c.name, ""});
    EXPECT_EQ(result.Ok, c.ok) << c.name << ": " << result.Error;
    EXPECT_STREQ(result.Message(), c.ok ? kCreateSucceeded : kCreateFailed);
    if (!c.ok) {
      EXPECT_FALSE(result.Error.empty());
    } else {
      TWil library(dir / c.name);
      library.Initialize();
      EXPECT_TRUE(library.Initialized());
      EXPECT_EQ(library.BitCount(), c.bits);
      EXPECT_EQ(library.ImageCount(), 0);
    }
  }
}

// The kind's extension replaces every trailing extension, so ".wil.wil" goes completely. An empty
// path gives just the extension. Item 0 maps to 8 bits and item 3 to 32.
TEST(CreateLibrary, ProposedNames) {
  EXPECT_EQ(ProposedCreateName("", TCreateKind::Wil), ".Wil");
  EXPECT_EQ(ProposedCreateName("/x/Hum.Wil", TCreateKind::Pak), "/x/Hum.Pak");
  EXPECT_EQ(ProposedCreateName("/x/Hum.wil.wil", TCreateKind::Wzl), "/x/Hum.Wzl");
  EXPECT_EQ(CreateBitCountFromItem(0), 8);
  EXPECT_EQ(CreateBitCountFromItem(3), 32);
}

}  // namespace
}  // namespace qv
