/*
 * These tests drive the Wil library through real data and index files in temporary folders. The
 * order is always: construct, Initialize, then BeginUpdate with a position, edits such as Add,
 * Insert, Replace, Delete, Fill or AutoChange, and EndUpdate, which writes both files. Most cases
 * reopen the files to check pixels, offsets and exact byte sizes. Version-2 pairs, header variants
 * and damaged files are built by hand to check reading and byte-exact write-back. A child process
 * under a file-size limit checks that a failed save leaves the old files as they were.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ChildRole.h"
#include "TestSupport.h"
#include "imagelib/Wil.h"
#include "util/ByteIO.h"

namespace qv {
namespace {

using test::CanLimitFileSize;
using test::PatternSprite;
using test::ReadAll;
using test::RegisterRole;
using test::RunRole;
using test::TempDir;
using test::WriteAll;

// Size and x/y offset of one sprite for MakeLibrary.
struct Sprite {
  int width, height;
  int32_t x, y;
};

// Creates a library of `bits` holding the given sprites (pattern seeded by position).
std::string MakeLibrary(const TempDir& dir, int bits, const std::vector<Sprite>& sprites,
                        const std::string& name = "lib.wil") {
  // Each sprite is drawn with PatternSprite seeded by its position i, so tests can rebuild the
  // expected pixels. Adds are uncompressed and without alpha, and EndUpdate writes the pair.
  const std::string path = dir.File(name);
  EXPECT_TRUE(TWil::CreateEmptyFiles(path, bits));
  TWil lib(path);
  lib.Initialize();
  EXPECT_TRUE(lib.Initialized());
  lib.BeginUpdate(-1);
  for (size_t i = 0; i < sprites.size(); ++i) {
    TDIB dib = PatternSprite(sprites[i].width, sprites[i].height, bits, static_cast<uint32_t>(i));
    EXPECT_TRUE(lib.Add(dib, sprites[i].x, sprites[i].y, false, nullptr));
  }
  lib.EndUpdate();
  return path;
}

// The files have the same sizes for every bit count: a 1080-byte data file and a 56-byte index. An
// empty library answers nullptr for Get and GetBitmap and refuses Delete(0, 0).
TEST(WilCreate, EmptyLibraryPerBitCount) {
  for (int bits : {8, 16, 24, 32}) {
    TempDir dir;
    const std::string path = dir.File("new.wil");
    ASSERT_TRUE(TWil::CreateEmptyFiles(path, bits));
    EXPECT_EQ(ReadAll(path).size(), 1080u);
    EXPECT_EQ(ReadAll(dir.File("new.WIX")).size(), 56u);
    TWil lib(path);
    lib.Initialize();
    ASSERT_TRUE(lib.Initialized()) << bits;
    EXPECT_EQ(lib.Version(), 1);
    EXPECT_EQ(lib.BitCount(), bits);
    EXPECT_EQ(lib.ImageCount(), 0);
    int32_t x = 0, y = 0;
    EXPECT_EQ(lib.GetBitmap(0), nullptr);
    EXPECT_EQ(lib.Get(0, x, y), nullptr);
    EXPECT_FALSE(lib.Delete(0, 0, nullptr));
  }
}

// The offsets include the int16 extremes 32767 and -32768. x and y start at 99, so a Get that does
// not write them fails.
TEST(WilRoundTrip, PixelsAndOffsetsSurviveReopen) {
  const std::vector<Sprite> sprites = {
      {30, 20, -12, 7}, {31, 5, 0, 0}, {1, 17, 32767, -32768}, {64, 64, -1, -1}, {3, 3, 5, 5}};
  for (int bits : {8, 16, 24, 32}) {
    TempDir dir;
    const std::string path = MakeLibrary(dir, bits, sprites);
    TWil lib(path);
    lib.Initialize();
    ASSERT_TRUE(lib.Initialized());
    ASSERT_EQ(lib.ImageCount(), static_cast<int>(sprites.size()));
    for (size_t i = 0; i < sprites.size(); ++i) {
      int32_t x = 99, y = 99;
      auto graphic = lib.Get(static_cast<int>(i), x, y);
      ASSERT_NE(graphic, nullptr);
      EXPECT_EQ(graphic->Dib,
                PatternSprite(sprites[i].width, sprites[i].height, bits, static_cast<uint32_t>(i)))
          << bits << " bits, entry " << i;
      EXPECT_EQ(x, sprites[i].x);
      EXPECT_EQ(y, sprites[i].y);
      EXPECT_EQ(lib.GetPoint(static_cast<int>(i)), (TPoint{sprites[i].x, sprites[i].y}));
    }
  }
}

// DataSize is the 8-byte entry header plus the row size times the height, with rows padded to 4
// bytes. At 8 bits, width 30 gives 32; at 16 bits, 30 × 2 = 60; at 24 bits, 31 × 3 = 93 becomes
// 96; at 32 bits, 5 × 4 = 20. A source of another bit count is converted in place to the
// library's.
TEST(WilRoundTrip, RowSizesFollowBitCount) {
  struct Case {
    int bits, width, height, sourceBits;
    int32_t expectedDataSize;
  } cases[] = {
      {8, 30, 20, 24, 8 + 32 * 20},  // 30 rounded up to 32 bytes a row
      {16, 30, 2, 16, 8 + 60 * 2},   // rows of 60 bytes
      {24, 31, 2, 24, 8 + 96 * 2},   // rows of 96 bytes
      {32, 5, 3, 8, 8 + 20 * 3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.File("r.wil");
    ASSERT_TRUE(TWil::CreateEmptyFiles(path, c.bits));
    TWil lib(path);
    lib.Initialize();
    lib.BeginUpdate(-1);
    TDIB dib = PatternSprite(c.width, c.height, c.sourceBits, 1);
    ASSERT_TRUE(lib.Add(dib, 0, 0, false, nullptr));
    EXPECT_EQ(dib.BitCount(), c.bits);  // converted in place
    EXPECT_EQ(lib.m_Images[0]->DataSize, c.expectedDataSize);
    lib.EndUpdate();
    // The data file grows by exactly that one entry.
    EXPECT_EQ(ReadAll(path).size(), 1080u + static_cast<size_t>(c.expectedDataSize));
  }
}

// Three 10 × 10 sprites with X offsets 0, 1 and 2, so Xs shows the entry order after each edit.
class WilEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    path = MakeLibrary(dir, 16, {{10, 10, 0, 0}, {10, 10, 1, 1}, {10, 10, 2, 2}});
    lib = std::make_unique<TWil>(path);
    lib->Initialize();
    ASSERT_TRUE(lib->Initialized());
  }
  // The X offsets of the entries, which tell them apart.
  std::vector<int32_t> Xs() {
    std::vector<int32_t> xs;
    for (int i = 0; i < static_cast<int>(lib->m_Images.size()); ++i)
      xs.push_back(lib->GetPoint(i).X);
    return xs;
  }
  TDIB Sprite10() { return PatternSprite(10, 10, 16, 77); }

  TempDir dir;
  std::string path;
  std::unique_ptr<TWil> lib;
};

TEST_F(WilEdit, InsertAndReplacePositions) {
  TDIB a = Sprite10();
  // Position 3 equals the count, and -1 means append, so neither has an entry to insert before or
  // replace.
  lib->BeginUpdate(3);  // == Count: no place to insert or replace at
  EXPECT_FALSE(lib->Insert(0, a, 9, 0, false, nullptr));
  EXPECT_FALSE(lib->Replace(0, a, 9, 0, false, nullptr));
  lib->EndUpdate();
  lib->BeginUpdate(-1);
  EXPECT_FALSE(lib->Insert(0, a, 9, 0, false, nullptr));
  EXPECT_FALSE(lib->Replace(0, a, 9, 0, false, nullptr));
  lib->EndUpdate();

  lib->BeginUpdate(2);  // before the last entry, twice in a row
  // Each Insert moves the position on, so 8 lands after 7 and both land before the old last entry.
  EXPECT_TRUE(lib->Insert(0, a, 7, 0, false, nullptr));
  EXPECT_TRUE(lib->Insert(0, a, 8, 0, false, nullptr));
  lib->EndUpdate();
  EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 1, 7, 8, 2}));

  lib->BeginUpdate(4);  // the last entry
  // Position 4 is now the old X=2 entry, which Replace overwrites in place.
  EXPECT_TRUE(lib->Replace(0, a, 9, 0, false, nullptr));
  lib->EndUpdate();
  EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 1, 7, 8, 9}));

  // A reopen proves the edits were saved.
  TWil reopened(path);
  reopened.Initialize();
  EXPECT_EQ(reopened.ImageCount(), 5);
  EXPECT_EQ(reopened.GetPoint(4).X, 9);
}

TEST_F(WilEdit, DeleteRanges) {
  // The range is inclusive. It is refused when the start is past the end, when it is negative, or
  // when the end is 3 with only indices 0 to 2.
  EXPECT_FALSE(lib->Delete(2, 1, nullptr));
  EXPECT_FALSE(lib->Delete(-1, 1, nullptr));
  EXPECT_FALSE(lib->Delete(0, 3, nullptr));
  int calls = 0;
  EXPECT_TRUE(lib->Delete(1, 1, [&](TGameImages&) { ++calls; }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 2}));
  // Once every entry is gone, only the headers are left: 1080 data bytes and a 48-byte index.
  EXPECT_TRUE(lib->Delete(0, 1, nullptr));
  EXPECT_EQ(lib->ImageCount(), 0);
  EXPECT_EQ(ReadAll(path).size(), 1080u);
  EXPECT_EQ(ReadAll(dir.File("lib.WIX")).size(), 48u);
}

TEST(WilFill, FilledEntriesAreStoredAsBlank) {
  TempDir dir;
  const std::string path = MakeLibrary(dir, 8, {{10, 10, 3, 4}, {10, 10, 5, 6}});
  TWil lib(path);
  lib.Initialize();
  // Fill blanks entry 0: it becomes 1 × 1 at offset (0, 0), and entry 1 keeps its place and
  // offset.
  EXPECT_TRUE(lib.Fill(0, 0, nullptr));
  EXPECT_EQ(lib.ImageCount(), 2);
  EXPECT_EQ(lib.GetPoint(0), (TPoint{0, 0}));
  const auto bytes = ReadAll(path);
  // 8 header bytes (1, 1, 0, 0) and one 4-byte blank row.
  const std::vector<uint8_t> blank = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(blank.begin(), blank.end(), bytes.begin() + 1080));
  EXPECT_EQ(GetI32(ReadAll(dir.File("lib.WIX")).data() + 52), 1080 + 12);

  TWil reopened(path);
  reopened.Initialize();
  int32_t x = 42, y = 43;
  auto graphic = reopened.Get(0, x, y);
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->Width(), 1);
  EXPECT_EQ(graphic->Height(), 1);
  // Get on a blank entry does not touch the caller's x and y.
  EXPECT_EQ(x, 42);  // left as the caller set them
  EXPECT_EQ(reopened.GetPoint(1), (TPoint{5, 6}));
}

TEST(WilBlank, SmallEntryIsBlankAndSavedAsHeaderAlone) {
  TempDir dir;
  const std::string path = MakeLibrary(dir, 16, {{2, 2, 9, 9}, {6, 6, 1, 1}});
  TWil lib(path);
  lib.Initialize();
  // A 2 × 2 sprite reads back as blank: 1 × 1 at (0, 0).
  EXPECT_EQ(lib.GetPoint(0), (TPoint{0, 0}));
  auto* graphic = lib.GetBitmap(0);
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->Width(), 1);
  // A save with no edits still rewrites the blank as its 8-byte header alone. So entry 1 moves
  // from 1080 + 16 to 1088.
  lib.BeginUpdate(-1);
  lib.EndUpdate();
  const auto index = ReadAll(dir.File("lib.WIX"));
  EXPECT_EQ(GetI32(index.data() + 48), 1080);
  EXPECT_EQ(GetI32(index.data() + 52), 1088);  // the blank entry is its 8-byte header alone
  const auto data = ReadAll(path);
  EXPECT_EQ(GetI16(data.data() + 1080), 1);
  EXPECT_EQ(GetI16(data.data() + 1082), 1);
}

// AutoChange trims blank margins but keeps one blank row and column before the content. It moves
// the offset by what it removed. For ink at (3, 5) and (6, 7) in 10 × 10, left becomes 2 and top
// 4. The width is then 6 - 2 + 1 = 5, the height 7 - 4 + 1 = 4, and the offset goes from (10, 20)
// to (12, 24). The 4 × 4 sprite is left alone while 17 × 1 is cropped.
TEST(WilCrop, MarginRules) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> ink;  // non-blank pixels
    bool changed;
    int newWidth, newHeight;
    int32_t dx, dy;
  } cases[] = {
      {"4x4 is too small", 4, 4, {{3, 3}}, false, 4, 4, 0, 0},
      {"17x1 proceeds", 17, 1, {{5, 0}}, true, 2, 1, 4, 0},
      {"only (0,0)", 8, 8, {{0, 0}}, true, 1, 1, 0, 0},
      {"content from row 5 col 3", 10, 10, {{3, 5}, {6, 7}}, true, 5, 4, 2, 4},
      {"all blank", 8, 8, {}, false, 8, 8, 0, 0},
      {"no margin", 5, 5, {{0, 0}, {4, 4}}, false, 5, 5, 0, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.File("c.wil");
    ASSERT_TRUE(TWil::CreateEmptyFiles(path, 16));
    TWil lib(path);
    lib.Initialize();
    TDIB dib(c.width, c.height, 16);
    for (auto [x, y] : c.ink)
      dib.SetRawAt(x, y, 0xF800);
    lib.BeginUpdate(-1);
    ASSERT_TRUE(lib.Add(dib, 10, 20, false, nullptr));
    lib.EndUpdate();
    lib.BeginUpdate(0);
    EXPECT_EQ(lib.AutoChange(0), c.changed) << c.what;
    lib.EndUpdate();
    // Read the stored header: a result of 4 pixels or fewer reads back as blank.
    const auto& head = lib.m_Images[0]->Image;
    EXPECT_EQ(GetI16(head.data()), c.newWidth) << c.what;
    EXPECT_EQ(GetI16(head.data() + 2), c.newHeight) << c.what;
    EXPECT_EQ(GetI16(head.data() + 4), 10 + c.dx) << c.what;
    EXPECT_EQ(GetI16(head.data() + 6), 20 + c.dy) << c.what;
  }
}

// At 32 bits a pixel is blank only when all four bytes are zero, so 0x01000000 counts as ink. The
// content spans columns 3 to 5 and rows 5 to 6. Keeping column 2 and row 4 gives 4 × 3, and the
// pixel at (3, 5) lands at (1, 1).
TEST(WilCrop, KeepsOneBlankRowAndColumnBeforeContent) {
  TempDir dir;
  const std::string path = dir.File("c.wil");
  ASSERT_TRUE(TWil::CreateEmptyFiles(path, 32));
  TWil lib(path);
  lib.Initialize();
  TDIB dib(10, 10, 32);
  dib.SetRawAt(3, 5, 0x01000000);  // black but with a fourth byte: not blank
  dib.SetRawAt(5, 6, 0x00FFFFFF);
  lib.BeginUpdate(-1);
  lib.Add(dib, 0, 0, false, nullptr);
  ASSERT_TRUE(lib.AutoChange(0));
  lib.EndUpdate();
  auto* g = lib.GetBitmap(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 4);
  EXPECT_EQ(g->Height(), 3);
  EXPECT_EQ(g->Dib.Pixel(1, 1), 0x01000000u);
  EXPECT_EQ(g->Dib.Pixel(0, 0), 0u);
}

// A version-2 pair as another tool writes it: 60-byte header, 16-byte entry
// headers with reserved bytes, 52-byte index header.
void WriteVersion2(const std::string& path, const std::string& indexPath,
                   const std::vector<std::vector<uint8_t>>& entries) {
  // The header holds the entry count at 44 and the color count 0x10000 at 48, which gives 16 bits
  // as in the WilHeader table. The value at 52 is 1084, and a value at 56 other than 0 or -1 marks
  // version 2. A 1024-byte filled palette follows the 60-byte header.
  std::vector<uint8_t> data(60 + 1024, 0);
  data[0] = 3;
  std::memcpy(data.data() + 1, "abc", 3);
  PutI32(data.data() + 44, static_cast<int32_t>(entries.size()));
  PutU32(data.data() + 48, 0x10000);
  PutI32(data.data() + 52, 1084);
  PutI32(data.data() + 56, 7777);  // neither 0 nor -1: version 2
  for (int i = 0; i < 1024; ++i)
    data[60 + i] = static_cast<uint8_t>(i * 7);
  // The index has a 52-byte header with the title area and the count at 44. Each entry's offset is
  // the data size just before that entry is appended.
  std::vector<uint8_t> index(52, 0);
  const auto title = MakeTitleArea(kWilCompanyTitle);
  std::memcpy(index.data(), title.data(), title.size());
  PutI32(index.data() + 44, static_cast<int32_t>(entries.size()));
  for (const auto& e : entries) {
    index.resize(index.size() + 4);
    PutI32(index.data() + index.size() - 4, static_cast<int32_t>(data.size()));
    data.insert(data.end(), e.begin(), e.end());
  }
  WriteAll(path, data);
  WriteAll(indexPath, index);
}

std::vector<uint8_t> Version2Entry(int width, int height, int16_t x, int16_t y) {
  // Rows are 16-bit and padded to 4 bytes: width 7 is 112 bits, and (112 + 31) / 32 × 4 = 16
  // bytes.
  const size_t row = static_cast<size_t>(((width * 16 + 31) / 32) * 4);
  std::vector<uint8_t> e(16 + row * static_cast<size_t>(height));
  PutI16(e.data(), width);
  PutI16(e.data() + 2, height);
  PutI16(e.data() + 4, x);
  PutI16(e.data() + 6, y);
  // Bytes 8 to 15 get 0xA8 to 0xAF, and the test expects them kept through a save.
  for (int i = 8; i < 16; ++i)
    e[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);  // reserved
  for (size_t i = 16; i < e.size(); ++i)
    e[i] = static_cast<uint8_t>(i * 13 + 1);
  return e;
}

TEST(WilVersion2, ReadsAndWritesBackByteForByte) {
  TempDir dir;
  const std::string path = dir.File("v2.wil"), indexPath = dir.File("v2.wix");
  WriteVersion2(
      path, indexPath,
      {Version2Entry(7, 3, -4, 5), Version2Entry(2, 2, 0, 0), Version2Entry(16, 16, 100, -100)});
  const auto dataBefore = ReadAll(path), indexBefore = ReadAll(indexPath);
  TWil lib(path);
  // The index is named with lower case here, and it is still found.
  lib.Initialize();  // finds v2.wix although the name rule says .WIX
  ASSERT_TRUE(lib.Initialized());
  EXPECT_EQ(lib.Version(), 2);
  EXPECT_EQ(lib.ImageHeaderSize(), 16);
  EXPECT_EQ(lib.BitCount(), 16);
  ASSERT_EQ(lib.ImageCount(), 3);
  EXPECT_EQ(lib.GetPoint(0), (TPoint{-4, 5}));
  EXPECT_EQ(lib.GetPoint(2), (TPoint{100, -100}));
  auto* g = lib.GetBitmap(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 7);
  lib.BeginUpdate(-1);
  lib.EndUpdate();
  // The 2 × 2 entry is blank: it comes back as its header alone, 1 × 1 at (0, 0).
  auto expected = dataBefore;
  // Entry 0 takes 16 + 16 × 3 = 64 bytes, so the 2 × 2 entry starts at 1084 + 64. That entry is 16
  // header bytes plus 2 rows of 4, and it becomes its 16-byte header alone, with the reserved
  // bytes kept.
  const size_t blankAt = 1084 + 16 + 16 * 3;
  const std::vector<uint8_t> blankHead = {1,    0,    1,    0,    0,    0,    0,    0,
                                          0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
  expected.erase(expected.begin() + blankAt, expected.begin() + blankAt + 16 + 8);
  expected.insert(expected.begin() + blankAt, blankHead.begin(), blankHead.end());
  EXPECT_EQ(ReadAll(path), expected);
  auto expectedIndex = indexBefore;
  // Only the third entry's offset moves, to just after that 16-byte header.
  PutI32(expectedIndex.data() + 52 + 8, static_cast<int32_t>(blankAt + 16));
  EXPECT_EQ(ReadAll(indexPath), expectedIndex);

  // Unchanged the second time round: byte for byte.
  TWil again(path);
  again.Initialize();
  again.BeginUpdate(-1);
  again.EndUpdate();
  EXPECT_EQ(ReadAll(path), expected);
  EXPECT_EQ(ReadAll(indexPath), expectedIndex);
}

TEST(WilHeader, VersionAndBitCountFromHeader) {
  struct Case {
    uint32_t colorCount;
    int32_t at56;
    bool opens;
    int bits;
    int version;
  } cases[] = {
      {0, 0, true, 8, 1},          {256, -1, true, 8, 1},       {65535, 0, true, 8, 1},
      {0x10000, 0, true, 16, 1},   {0x1000000, 5, true, 24, 2}, {0xFFFFFFFF, 0, true, 32, 1},
      {0x1000001, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.File("h.wil");
    std::vector<uint8_t> data(1084, 0);
    PutU32(data.data() + 48, c.colorCount);
    PutI32(data.data() + 56, c.at56);
    WriteAll(path, data);
    TWil lib(path);
    lib.Initialize();
    EXPECT_EQ(lib.Initialized(), c.opens) << c.colorCount;
    if (!c.opens)
      continue;
    EXPECT_EQ(lib.BitCount(), c.bits);
    EXPECT_EQ(lib.Version(), c.version);
    EXPECT_EQ(lib.ImageCount(), 0);  // no index file: no entries
  }
}

// Files nobody vouches for: every one must open or refuse cleanly, and every
// entry must decode or come back empty, without reading or allocating wildly.
TEST(WilHostile, DamagedFilesNeverCrash) {
  TempDir dir;
  const std::string good = MakeLibrary(dir, 16, {{40, 30, 1, 2}, {8, 8, 3, 4}, {12, 3, 5, 6}});
  const auto data = ReadAll(good);
  const auto index = ReadAll(dir.File("lib.WIX"));

  struct Case {
    const char* what;
    std::vector<uint8_t> data, index;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"data cut inside the second entry", {data.begin(), data.begin() + 1080 + 2400 + 20}, index});
  cases.push_back({"data cut inside the palette", {data.begin(), data.begin() + 300}, index});
  cases.push_back({"empty data file", {}, index});
  auto claims = index;
  PutI32(claims.data() + 44, 0x7FFFFFFF);
  cases.push_back({"index claims more entries than it holds", data, claims});
  auto negative = index;
  PutI32(negative.data() + 44, -5);
  cases.push_back({"negative entry count", data, negative});
  auto wild = index;
  PutI32(wild.data() + 48, -1000);
  PutI32(wild.data() + 52, 0x7FFFFFF0);
  cases.push_back({"offsets before and far past the file", data, wild});
  auto huge = data;
  PutI16(huge.data() + 1080, 32767);
  PutI16(huge.data() + 1082, 32767);
  cases.push_back({"entry claims 32767 x 32767", huge, index});
  auto negativeSize = data;
  PutI16(negativeSize.data() + 1080, -400);
  PutI16(negativeSize.data() + 1082, -400);
  cases.push_back({"negative width and height", negativeSize, index});
  // Many index entries all pointing at one entry claiming a huge size.
  std::vector<uint8_t> many(48 + 4 * 5000, 0);
  PutI32(many.data() + 44, 5000);
  for (int i = 0; i < 5000; ++i)
    PutI32(many.data() + 48 + 4 * i, 1080);
  cases.push_back({"thousands of entries on one huge entry", huge, many});

  for (const auto& c : cases) {
    TempDir d;
    const std::string path = d.File("h.wil");
    WriteAll(path, c.data);
    WriteAll(d.File("h.WIX"), c.index);
    TWil lib(path);
    lib.Initialize();
    if (!lib.Initialized())
      continue;
    int64_t held = 0;
    for (const auto& e : lib.m_Images)
      held += static_cast<int64_t>(e->Image.size());
    EXPECT_LE(held, 2 * static_cast<int64_t>(c.data.size()) + (1 << 20)) << c.what;
    for (int i = 0; i < static_cast<int>(lib.m_Images.size()); ++i) {
      int32_t x = 0, y = 0;
      lib.Get(i, x, y);
    }
    lib.BeginUpdate(-1);
    for (int i = 0; i < static_cast<int>(lib.m_Images.size()); ++i)
      lib.AutoChange(i);
    lib.EndUpdate();
  }
}

// A save that cannot finish (here: the file size limit is hit half way) must
// leave the library on disk exactly as it was.
// The child's work: a big sprite added and saved; 3 when the save failed
// and said so.
const bool kAddBigRole = RegisterRole("wil-add-big", [](const std::vector<std::string>& words) {
  // The child opens the library path given as its first word. A 200 × 200 32-bit sprite is 160000
  // bytes, more than the 64 KiB limit the parent sets. It exits with 3 when EndUpdate throws
  // EFileError, and 0 otherwise.
  TWil lib(words.at(0));
  lib.Initialize();
  lib.BeginUpdate(-1);
  TDIB big = PatternSprite(200, 200, 32, 9);
  lib.Add(big, 0, 0, false, nullptr);
  try {
    lib.EndUpdate();
  } catch (const EFileError&) {
    return 3;
  }
  return 0;
});

TEST(WilSave, FailedSaveLeavesOldFiles) {
  if (!CanLimitFileSize())
    GTEST_SKIP() << "Windows has no per-process file-size limit";
  TempDir dir;
  const std::string path = MakeLibrary(dir, 32, {{64, 64, 1, 2}});
  const auto dataBefore = ReadAll(path), indexBefore = ReadAll(dir.File("lib.WIX"));
  // RunRole starts the child with a file-size limit of 64 × 1024 bytes. Exit code 3 means the save
  // failed and said so, and both files must still match their bytes from before.
  EXPECT_EQ(RunRole("wil-add-big", {path}, 64 * 1024), 3);
  EXPECT_EQ(ReadAll(path), dataBefore);
  EXPECT_EQ(ReadAll(dir.File("lib.WIX")), indexBefore);
}

}  // namespace
}  // namespace qv
