/*
 * Builds WIS files in memory with the test helpers, writes them into a per-test temporary folder
 * and checks how TWis reads them back. Initialize scans the trailing index of 12-byte records
 * backwards from the end of the file, stopping at the first record whose Length is 0 or whose
 * offset is below 512. Entries are decoded only on request, as raw rows or as run-length packets,
 * and any entry that is malformed or reaches past the file gives null. The tests also cover the
 * stand-alone RLE decoder, the refusal of every edit, kind detection, the whole-file snapshot and,
 * when a CLI path is built in, the command-line tool.
 */
#include "TestSupport.h"
#include "WisFixture.h"
#include "imagelib/Wis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "imagelib/LibraryKind.h"
#include "util/ByteIO.h"
#include "util/FileSnapshot.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::BuildWis;
using test::Bytes;
using test::TWisSample;

using test::WisPixels;
using test::WisRecord;

// Each test gets its own temporary folder, so files written by one test never collide with those
// of another.
class WisTest : public ::testing::Test {
 protected:
  // Overwrites any earlier file of the same name and returns its full path, ready to hand to TWis.
  std::string Write(const Bytes& bytes, const std::string& name = "test.wis") {
    test::WriteAll(m_dir / name, bytes);
    return m_dir / name;
  }

  test::TempDir m_dir;
};

// Picture row y of a decoded graphic, first count bytes.
Bytes Row(const TGraphic& g, int y, int count) {
  // Only the first count bytes are taken, so the padding that widens each row to a multiple of 4
  // is left out of the comparison.
  const uint8_t* row = g.Dib.ScanLine(y);
  return Bytes(row, row + count);
}

TEST_F(WisTest, IndexScanFindsTheEntries) {
  const TWisSample a{0, 4, 2, 1, 2, WisPixels(4, 2, 1)};
  const TWisSample b{0, 4, 3, 3, 4, WisPixels(4, 3, 2)};
  const TWisSample c{0, 8, 1, 5, 6, WisPixels(8, 1, 3)};
  struct Case {
    const char* Name;
    Bytes File;
    int Count;
  };
  // The file is zero-filled up to 624 bytes and ends in one 12-byte record pointing at 512, so the
  // whole index is that single record.
  Bytes single(TWis::kFirstEntryOffset, 0);
  single.resize(512 + 112, 0);
  const Bytes rec = WisRecord(512, 100);
  single.insert(single.end(), rec.begin(), rec.end());
  // A record with Length 0 between the entries' records: the scan stops there,
  // so it and the records before it are not entries.
  Bytes zeroLength = BuildWis({a, b, c});
  // size-24 is the start of the middle record, which belongs to b, and +4 is its Length field;
  // only c's record lies after it, so the count is 1.
  PutI32(zeroLength.data() + zeroLength.size() - 24 + 4, 0);
  Bytes lowOffset = BuildWis({a, b, c});
  // size-36 is the offset field of the first of the three records, so a's record ends the scan and
  // only b and c are found.
  PutI32(lowOffset.data() + lowOffset.size() - 36, 511);
  const std::vector<Case> cases = {
      {"empty file", {}, 0},
      {"header area only", Bytes(512, 0), 0},
      {"shorter than the header area", Bytes(100, 0xFF), 0},
      {"one record at the end", single, 1},
      {"three entries", BuildWis({a, b, c}), 3},
      {"Length 0 ends the scan", zeroLength, 1},
      {"offset below 512 ends the scan", lowOffset, 2},
      {"stray bytes instead of an index",
       [] {
         // The file is 601 bytes and its tail is zeros followed by a 1, which gives no record the
         // scan accepts.
         Bytes f(600, 0);
         f.push_back(1);
         return f;
       }(),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWis wis(Write(c.File));
    wis.Initialize();
    EXPECT_TRUE(wis.Initialized());
    EXPECT_EQ(wis.ImageCount(), c.Count);
    EXPECT_EQ(static_cast<int>(wis.IndexRecords().size()), c.Count);
    // Initialize reads only the index, so no decoded pictures are cached yet.
    EXPECT_TRUE(wis.m_Images.empty());
    EXPECT_EQ(wis.BitCount(), 8);
  }
}

TEST_F(WisTest, RecordsAreInEntryOrder) {
  const TWisSample a{0, 4, 1, 11, 0, WisPixels(4, 1, 1)};
  const TWisSample b{0, 4, 1, 22, 0, WisPixels(4, 1, 2)};
  const Bytes file = BuildWis({a, b});
  TWis wis(Write(file));
  wis.Initialize();
  ASSERT_EQ(wis.ImageCount(), 2);
  EXPECT_EQ(wis.IndexRecords()[0].OffSet, 512);
  EXPECT_EQ(wis.GetPoint(0), (TPoint{11, 0}));
  EXPECT_EQ(wis.GetPoint(1), (TPoint{22, 0}));
  // Two 12-byte records make up the index, so it begins 24 bytes before the end of the file.
  EXPECT_EQ(wis.IndexOffset(), static_cast<int32_t>(file.size() - 24));
}

TEST_F(WisTest, LongIndexIsReadAcrossItsBlocks) {
  // The index is read from the end a block of records at a time: an index
  // of many blocks, and a record cut short in front of it, end where the
  // whole-file scan ends.
  std::vector<TWisSample> samples;
  for (int i = 0; i < 20000; ++i)
    samples.push_back({0, 1, 1, i % 30000, -i % 30000, Bytes{static_cast<uint8_t>(i)}});
  // The extra bytes sit in front of the index, and each kind of record ends the backward scan
  // exactly where the plain index would.
  for (const Bytes& extra : {Bytes{}, WisRecord(511, 4), WisRecord(9999, 0)}) {
    const Bytes file = BuildWis(samples, extra);
    TWis wis(Write(file));
    wis.Initialize();
    ASSERT_EQ(wis.ImageCount(), 20000);
    EXPECT_EQ(wis.IndexOffset(), static_cast<int32_t>(file.size() - 20000 * 12));
    // These points fall on both sides of 8192 and 16384 records, so any mistake in joining
    // consecutive reads would show up as a wrong point.
    for (int i : {0, 1, 8191, 8192, 8193, 16384, 19999}) {
      EXPECT_EQ(wis.GetPoint(i), (TPoint{i % 30000, -i % 30000})) << i;
    }
  }
}

TEST_F(WisTest, MissingFileStaysClosed) {
  TWis wis(m_dir / "none.wis");
  wis.Initialize();
  EXPECT_FALSE(wis.Initialized());
  int32_t x = 0, y = 0;
  EXPECT_EQ(wis.Get(0, x, y), nullptr);
  EXPECT_EQ(wis.GetPoint(0), TPoint{});
}

TEST_F(WisTest, DecodesRawAndRunLengthEntries) {
  const Bytes pixels = WisPixels(30, 3, 5);
  Bytes runs;
  // Row 0 as literal bytes, rows 1 and 2 as runs of one value each.
  runs.push_back(0);
  runs.push_back(30);
  runs.insert(runs.end(), pixels.begin(), pixels.begin() + 30);
  // Two run packets, each a count of 30 followed by one value: 30 times 9, then 30 times 200.
  runs.insert(runs.end(), {30, 9, 30, 200});
  const Bytes file = BuildWis({{0, 30, 3, -4, 9, pixels}, {1, 30, 3, 6, -2, runs}});
  TWis wis(Write(file));
  wis.Initialize();
  ASSERT_EQ(wis.ImageCount(), 2);

  int32_t x = 99, y = 99;
  auto raw = wis.Get(0, x, y);
  ASSERT_NE(raw, nullptr);
  // The pixels keep 30 bytes per row; the bitmap row, however, is 32 bytes wide.
  EXPECT_EQ(raw->Width(), 32);  // 30 rounded up to a multiple of 4
  EXPECT_EQ(raw->Height(), 3);
  EXPECT_EQ(raw->Dib.BitCount(), 8);
  EXPECT_EQ(x, -4);
  EXPECT_EQ(y, 9);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Row(*raw, row, 30), Bytes(pixels.begin() + row * 30, pixels.begin() + row * 30 + 30));
    // The two padding bytes at columns 30 and 31 must be zero, not leftover data.
    EXPECT_EQ(raw->Dib.RawAt(30, row), 0u);
    EXPECT_EQ(raw->Dib.RawAt(31, row), 0u);
  }

  auto packed = wis.Get(1, x, y);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, -2);
  EXPECT_EQ(Row(*packed, 0, 30), Bytes(pixels.begin(), pixels.begin() + 30));
  EXPECT_EQ(Row(*packed, 1, 30), Bytes(30, 9));
  EXPECT_EQ(Row(*packed, 2, 30), Bytes(30, 200));

  // GetBitmap returns a pointer that the library keeps, and an index past the last entry gives
  // null instead of failing.
  TGraphic* kept = wis.GetBitmap(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Dib, packed->Dib);
  EXPECT_EQ(wis.GetBitmap(5), nullptr);
}

TEST(WisRLE, DecodesPackets) {
  struct Case {
    const char* Name;
    Bytes Source;
    size_t DestLength;
    Bytes Expected;  // the destination afterwards; it starts filled with 0xEE
  };
  // In "packets in a row", 2,4 writes 4,4, then 0,0 writes nothing, 0,2,8,9 writes 8,9 and 1,5
  // writes 5; that is five bytes, so the sixth stays 0xEE.
  const std::vector<Case> cases = {
      {"run", {0x05, 0x07}, 5, Bytes(5, 7)},
      {"literal", {0x00, 0x03, 1, 2, 3}, 3, {1, 2, 3}},
      {"empty packet", {0x00, 0x00}, 2, {0xEE, 0xEE}},
      {"packets in a row", {2, 4, 0, 0, 0, 2, 8, 9, 1, 5}, 6, {4, 4, 8, 9, 5, 0xEE}},
      {"run stops at the end of the destination", {0xFF, 3}, 4, Bytes(4, 3)},
      {"literal stops at the end of the destination", {0, 4, 1, 2, 3, 4}, 2, {1, 2}},
      {"literal cut short by the source", {0, 9, 1, 2}, 4, {1, 2, 0xEE, 0xEE}},
      {"count without a value", {3}, 2, {0xEE, 0xEE}},
      {"literal marker at the end", {1, 6, 0}, 3, {6, 0xEE, 0xEE}},
      {"no source", {}, 2, {0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes dest(c.DestLength, 0xEE);
    DecodeWisRLE(c.Source.data(), c.Source.size(), dest.data(), dest.size());
    EXPECT_EQ(dest, c.Expected);
  }
}

TEST_F(WisTest, HostileEntriesGiveNothing) {
  struct Case {
    const char* Name;
    TWisSample Sample;
    int32_t RecordOffset;  // 0: the entry's own offset
    int32_t RecordLength;  // 0: the data's length
  };
  const std::vector<Case> cases = {
      {"negative width", {0, -30, 4, 0, 0, Bytes(16, 1)}, 0, 0},
      {"negative height", {0, 4, -4, 0, 0, Bytes(16, 1)}, 0, 0},
      {"zero width", {0, 0, 4, 0, 0, Bytes(16, 1)}, 0, 0},
      {"huge picture from a few bytes", {1, 32000, 32000, 0, 0, {0xFF, 1}}, 0, 0},
      {"side too large for a bitmap", {0, 32767, 1, 0, 0, Bytes(16, 1)}, 0, 0},
      {"record past the end of the file", {0, 4, 4, 0, 0, Bytes(16, 0)}, 0x7FFFFF00, 0},
      {"record inside the last bytes", {0, 4, 4, 0, 0, Bytes(16, 0)}, -8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes file = BuildWis({c.Sample});
    if (c.RecordOffset != 0) {
      // A negative RecordOffset counts back from the end of the file, so -8 leaves only 8 bytes,
      // too few for a 12-byte header.
      const int32_t offset =
          c.RecordOffset > 0 ? c.RecordOffset : static_cast<int32_t>(file.size()) + c.RecordOffset;
      // With one entry, the index is a single record, and its offset field sits 12 bytes before
      // the end of the file.
      PutI32(file.data() + file.size() - 12, offset);
    }
    if (c.RecordLength != 0)
      PutI32(file.data() + file.size() - 8, c.RecordLength);
    const std::string path = Write(file);
    TWis wis(path);
    wis.Initialize();
    ASSERT_EQ(wis.ImageCount(), 1);
    int32_t x = 5, y = 5;
    EXPECT_EQ(wis.Get(0, x, y), nullptr);
    EXPECT_EQ(wis.GetBitmap(0), nullptr);
    if (c.RecordOffset != 0) {
      // When the header lies outside the file, GetPoint gives the default point and SetPoint must
      // leave every byte of the file as it was.
      EXPECT_FALSE(wis.HeaderInFile(0));
      EXPECT_EQ(wis.GetPoint(0), TPoint{});
      wis.SetPoint(0, {1, 1});
      EXPECT_EQ(ReadFileBytes(path), file);
    }
  }
}

TEST_F(WisTest, ShortOrOverlongDataReadsAsZero) {
  // The record claims far more data than the file holds; the missing bytes
  // count as 0 and nothing beyond the file is read.
  const Bytes half = WisPixels(8, 2, 3);
  Bytes file = BuildWis({{0, 8, 4, 0, 0, half}});
  // This is the Length field of the only record, set to the largest int32.
  PutI32(file.data() + file.size() - 8, 0x7FFFFFFF);
  TWis wis(Write(file));
  wis.Initialize();
  int32_t x = 0, y = 0;
  auto g = wis.Get(0, x, y);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 8);
  EXPECT_EQ(g->Height(), 4);
  EXPECT_EQ(Row(*g, 0, 8), Bytes(half.begin(), half.begin() + 8));
  EXPECT_EQ(Row(*g, 1, 8), Bytes(half.begin() + 8, half.end()));
  // Rows 2 and 3 come from the bytes after the entry (the 12-byte index
  // record), then the end of the file, which reads as 0.
  Bytes tail(file.end() - 12, file.end());
  // The 12 index bytes supply row 2 and the first 4 bytes of row 3; the remaining 4 bytes lie
  // beyond the file and must read as 0.
  tail.resize(16, 0);
  EXPECT_EQ(Row(*g, 2, 8), Bytes(tail.begin(), tail.begin() + 8));
  EXPECT_EQ(Row(*g, 3, 8), Bytes(tail.begin() + 8, tail.end()));
}

TEST_F(WisTest, HeaderEndingAtTheEndOfTheFileReadsAsZeroPixels) {
  // The last record points at itself: its 12 bytes are the entry header
  // (width 3, height 2 from its length field) and no data follows.
  Bytes file = BuildWis({{0, 3, 2, 0, 0, WisPixels(3, 2, 1)}, {0, 3, 2, 0, 0, WisPixels(3, 2, 2)}});
  // The last record starts here, and it is made to point at its own offset.
  const int32_t last = static_cast<int32_t>(file.size()) - 12;
  PutI32(file.data() + last, last);
  // The bytes after the offset field become the header's size fields, so the entry is 3 wide and 2
  // high with no pixel data after it.
  PutI32(file.data() + last + 4, 0x00020003);
  TWis wis(Write(file));
  wis.Initialize();
  ASSERT_EQ(wis.ImageCount(), 2);
  int32_t x = 0, y = 0;
  auto g = wis.Get(1, x, y);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Row(*g, 0, 3), Bytes(3, 0));
  EXPECT_EQ(Row(*g, 1, 3), Bytes(3, 0));
}

TEST_F(WisTest, EditsAreRefusedAndLeaveTheFileAlone) {
  const Bytes file = BuildWis({{0, 8, 8, 0, 0, Bytes(64, 0)}, {0, 4, 4, 0, 0, WisPixels(4, 4, 1)}});
  const std::string path = Write(file);
  TWis wis(path);
  wis.Initialize();
  TDIB bitmap(8, 8, 8);
  // Every mutating call returns false, and BeginUpdate/EndUpdate around Insert and Replace changes
  // nothing either.
  EXPECT_FALSE(wis.Add(bitmap, 0, 0, false, nullptr));
  EXPECT_FALSE(wis.Delete(0, 0, {}));
  EXPECT_FALSE(wis.Fill(0, 1, {}));
  EXPECT_FALSE(wis.AutoChange(0));
  wis.BeginUpdate(0);
  EXPECT_FALSE(wis.Insert(0, bitmap, 0, 0, false, nullptr));
  EXPECT_FALSE(wis.Replace(0, bitmap, 0, 0, false, nullptr));
  wis.EndUpdate();
  EXPECT_EQ(wis.ImageCount(), 2);
  EXPECT_EQ(ReadFileBytes(path), file);
  TWis creator(m_dir / "new.wis");
  // CreateFile is refused as well and leaves no file on disk.
  EXPECT_FALSE(creator.CreateFile(8, ""));
  EXPECT_FALSE(FileExists(m_dir / "new.wis"));
}

TEST_F(WisTest, KindIsDetectedAndOpened) {
  // The mixed-case name checks that detection does not depend on a lower-case ".wis" extension.
  const std::string path = Write(BuildWis({{0, 4, 2, 0, 0, WisPixels(4, 2, 1)}}), "Monster.WIS");
  EXPECT_EQ(DetectImageType(path), TImageType::t_Wis);
  auto library = CreateLibraryObject(path, TImageType::t_Wis);
  ASSERT_NE(library, nullptr);
  library->Initialize();
  EXPECT_EQ(library->ImageCount(), 1);
}

TEST_F(WisTest, FileSnapshotHoldsTheWholeFile) {
  const Bytes bytes = WisPixels(100, 3, 9);
  TFileSnapshot map;
  ASSERT_TRUE(map.LoadFromFile(Write(bytes, "a.bin")));
  EXPECT_TRUE(map.Initialized());
  ASSERT_EQ(map.Size(), 300);
  EXPECT_EQ(Bytes(map.Memory(), map.Memory() + map.Size()), bytes);
  // A position past the 300-byte size is ignored and the position stays 0, while a position equal
  // to the size is accepted.
  map.SetPosition(400);
  EXPECT_EQ(map.Position(), 0);
  map.SetPosition(300);
  EXPECT_EQ(map.Position(), 300);
  map.SetSize(5);
  EXPECT_EQ(map.Size(), 300);

  // A failed load after a successful one clears the earlier state, so Memory becomes null and
  // Initialized false.
  EXPECT_FALSE(map.LoadFromFile(Write({}, "empty.bin")));
  EXPECT_FALSE(map.Initialized());
  EXPECT_EQ(map.Memory(), nullptr);
  EXPECT_FALSE(map.LoadFromFile(m_dir / "missing.bin"));
  EXPECT_FALSE(map.LoadFromFile(m_dir.Path()));
}

#ifdef QV_CLI_PATH
using qv::test::RunCli;
TEST_F(WisTest, CommandLineListsEntriesAndMovesThem) {
  Bytes file = BuildWis({{0, 30, 2, 1, 2, WisPixels(30, 2, 1)}, {1, 4, 1, 3, 4, {4, 9}}});
  // A third record that points past the end of the file.
  const Bytes stray = WisRecord(0x100000, 10);
  file.insert(file.end(), stray.begin(), stray.end());
  const std::string path = Write(file);
  int status = 0;
  std::string out = RunCli("info '" + path + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"count\":3"), std::string::npos) << out;
  EXPECT_NE(out.find("\"width\":30,\"height\":2,\"x\":1,\"y\":2,\"compressed\":false"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"decodable\":false"), std::string::npos) << out;

  out = RunCli("offset '" + path + "' 0 -5 7", status);
  EXPECT_EQ(status, 0) << out;
  Bytes expected = file;
  // The offset command writes x and y as 16-bit values at bytes 8 and 10 of entry 0's header,
  // which starts at 512.
  PutI16(expected.data() + 512 + 8, -5);
  PutI16(expected.data() + 512 + 10, 7);
  EXPECT_EQ(ReadFileBytes(path), expected);

  // Entry 2 is the stray record and entry 3 does not exist; both exit with status 1 and leave the
  // file as the previous step wrote it.
  for (const char* arguments : {" 2 1 1", " 3 1 1"}) {
    SCOPED_TRACE(arguments);
    out = RunCli("offset '" + path + "'" + arguments, status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(ReadFileBytes(path), expected);
  }
}
#endif

}  // namespace
}  // namespace qv
