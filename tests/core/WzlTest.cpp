#include "TestPlatform.h"
#include "TestSupport.h"
#include "imagelib/Wzl.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/ZlibCodec.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/Wil.h"
#include "util/ByteIO.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// A picture whose pixels depend on their position (never all zero).
TDIB Pattern(int w, int h, int bits, int seed = 0) {
  TDIB dib(w, h, bits);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // 4 × 4 blocks of one value: compresses well at every depth.
      const uint32_t v = static_cast<uint32_t>(seed + 1 + x / 4 + (y / 4) * 3);
      dib.SetRawAt(x, y, v * 0x01030507u);
    }
  }
  return dib;
}

// A picture of random bytes: deflate cannot make it smaller.
TDIB Noise(int w, int h, int bits) {
  TDIB dib(w, h, bits);
  std::mt19937 random(42);
  for (size_t i = 0; i < dib.ImageSize(); ++i)
    dib.PBits()[i] = static_cast<uint8_t>(random());
  return dib;
}

// An opacity bitmap whose value is 8 × column in every row.
TDIB ColumnAlpha(int w, int h) {
  TDIB alpha(w, h, 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      alpha.SetRawAt(x, y, static_cast<uint32_t>(x * 8));
  }
  return alpha;
}

Bytes Head(uint8_t format, int w, int h, int x, int y, int32_t dataLength) {
  Bytes head(16, 0);
  TWzlImageHead fields;
  fields.PixelFormat = format;
  fields.Width = static_cast<int16_t>(w);
  fields.Height = static_cast<int16_t>(h);
  fields.X = static_cast<int16_t>(x);
  fields.Y = static_cast<int16_t>(y);
  fields.DataLength = dataLength;
  fields.Write(head.data());
  return head;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class WzlTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return m_dir / name; }

  static void WriteBytes(const std::string& path, const Bytes& bytes) {
    test::WriteAll(path, bytes);
  }

  // Writes a library pair by hand: every entry's bytes one after another
  // (an empty blob gets offset 0), then the index. Returns the data path.
  std::string WriteLibrary(const std::vector<Bytes>& entries, const std::string& name = "hand.wzl",
                           std::optional<int32_t> claimedCount = std::nullopt) {
    Bytes data(64, 0);
    PutI32(data.data() + 44, static_cast<int32_t>(entries.size()));
    Bytes index(48, 0);
    PutI32(index.data() + 44, claimedCount.value_or(static_cast<int32_t>(entries.size())));
    for (const Bytes& e : entries) {
      uint8_t offset[4] = {};
      if (!e.empty()) {
        PutI32(offset, static_cast<int32_t>(data.size()));
        data.insert(data.end(), e.begin(), e.end());
      }
      index.insert(index.end(), offset, offset + 4);
    }
    const std::string path = PathOf(name);
    WriteBytes(path, data);
    WriteBytes(TWzl::IndexFileName(path), index);
    return path;
  }

  std::string NewLibrary(const std::string& name = "new.wzl") {
    const std::string path = PathOf(name);
    EXPECT_TRUE(TWzl::CreateEmptyFiles(path));
    return path;
  }

  test::TempDir m_dir;
};

TEST_F(WzlTest, CreateFileWritesAnEmptyPair) {
  const std::string path = PathOf("Monsters.wzl");
  TWzl creator(path);
  ASSERT_TRUE(creator.CreateFile(24, ""));
  const Bytes data = ReadFileBytes(path);
  const Bytes index = ReadFileBytes(PathOf("Monsters.wzx"));
  ASSERT_EQ(data.size(), 64u);
  ASSERT_EQ(index.size(), 48u);
  Bytes title(44, 0);
  title[0] = 19;
  std::memcpy(title.data() + 1, "http://quorvane.dev", 19);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 44), title);
  EXPECT_EQ(Bytes(index.begin(), index.begin() + 44), title);
  EXPECT_EQ(Bytes(data.begin() + 44, data.end()), Bytes(20, 0));
  EXPECT_EQ(GetI32(index.data() + 44), 0);

  TWzl wzl(path);
  wzl.Initialize();
  ASSERT_TRUE(wzl.Initialized());
  EXPECT_EQ(wzl.ImageCount(), 0);
  EXPECT_EQ(wzl.BitCount(), 8);
  EXPECT_EQ(wzl.GetBitmap(0), nullptr);
  EXPECT_FALSE(wzl.Delete(0, 0, {}));
  EXPECT_EQ(DetectImageType(path), TImageType::t_Wzl);
}

TEST_F(WzlTest, SavedTitleAreasCarryTheAddress) {
  const std::string path = NewLibrary();
  TWzl wzl(path);
  wzl.Initialize();
  wzl.BeginUpdate(-1);
  TDIB picture = Pattern(8, 8, 24);
  ASSERT_TRUE(wzl.Add(picture, 0, 0, false, nullptr));
  wzl.EndUpdate();
  for (const std::string& file : {path, PathOf("new.wzx")}) {
    SCOPED_TRACE(file);
    const Bytes bytes = ReadFileBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 19), "http://quorvane.dev");
    EXPECT_EQ(bytes[19], 'v');
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 44), Bytes(24, 0));
    EXPECT_EQ(GetI32(bytes.data() + 44), 1);
  }
}

// Every pixel format, raw and compressed, with and without an alpha plane:
// saved, reopened and read back.
TEST_F(WzlTest, RoundTripsEveryFormat) {
  struct Case {
    int Bits;
    uint8_t Code;
  };
  const std::vector<Case> formats = {{8, 3}, {16, 5}, {24, 6}, {32, 7}};
  const std::string path = NewLibrary();
  struct Added {
    TDIB Picture;
    bool Compress;
    bool Alpha;
    uint8_t Code;
  };
  std::vector<Added> added;
  {
    TWzl wzl(path);
    wzl.Initialize();
    wzl.BeginUpdate(-1);
    int n = 0;
    for (const Case& f : formats) {
      for (const bool compress : {false, true}) {
        for (const bool withAlpha : {false, true}) {
          TDIB picture = Pattern(32, 10, f.Bits, n);
          TDIB alpha = ColumnAlpha(32, 10);
          added.push_back({picture, compress, withAlpha, f.Code});
          ASSERT_TRUE(wzl.Add(picture, n, -n, compress, withAlpha ? &alpha : nullptr));
          ++n;
        }
      }
    }
    wzl.EndUpdate();
  }
  TWzl wzl(path);
  wzl.Initialize();
  ASSERT_EQ(wzl.ImageCount(), static_cast<int>(added.size()));
  for (size_t i = 0; i < added.size(); ++i) {
    const Added& a = added[i];
    SCOPED_TRACE(testing::Message() << "bits " << a.Picture.BitCount() << " compress " << a.Compress
                                    << " alpha " << a.Alpha);
    const int n = static_cast<int>(i);
    const auto head = wzl.GetImageInfo(n);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->PixelFormat, a.Code);
    EXPECT_EQ(head->Width, 32);
    EXPECT_EQ(head->Height, 10);
    // The pattern compresses well; an alpha plane is always compressed.
    EXPECT_EQ(head->DataLength > 0, a.Compress || a.Alpha);
    EXPECT_EQ(wzl.m_Images[i]->boCompression, a.Compress || a.Alpha);
    if (a.Alpha) {
      // A half plane: 16 samples a row, 160 bytes after the colour rows.
      const auto inflated = DecompressBuffer(
          {wzl.m_Images[i]->Image.data() + 16, static_cast<size_t>(head->DataLength)}, 1 << 20);
      EXPECT_EQ(inflated.size(), a.Picture.ImageSize() + 160);
    }
    int32_t x = 0, y = 0;
    auto g = wzl.Get(n, x, y);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(x, n);
    EXPECT_EQ(y, -n);
    EXPECT_EQ(g->Dib, a.Picture);
    EXPECT_EQ(g->HasAlphaChannel(), a.Alpha);
    if (a.Alpha) {
      // Samples 8x·2 at even, averaged pairs at odd positions: 0, 20, 32, 52 …
      // Odd columns average two neighbouring samples.
      const uint8_t firstColumns[] = {0, 10, 20, 26, 32, 42};
      for (int col = 0; col < 6; ++col)
        EXPECT_EQ(g->AlphaAt(col, 0), firstColumns[col]);
      // The last column reaches the next row's first sample; in the last
      // row it reaches past the plane and repeats the last sample.
      EXPECT_EQ(g->AlphaAt(31, 0), (244 + 0) / 2);
      EXPECT_EQ(g->AlphaAt(31, 9), 244);
    }
  }
}

TEST_F(WzlTest, AlphaPlaneIsStoredCompressedEvenWhenItDoesNotPay) {
  const std::string path = NewLibrary();
  TWzl wzl(path);
  wzl.Initialize();
  wzl.BeginUpdate(-1);
  TDIB noise = Noise(40, 40, 24);
  TDIB opaque(40, 40, 8);
  opaque.Fill(255);
  ASSERT_TRUE(wzl.Add(noise, 0, 0, false, &opaque));
  EXPECT_TRUE(wzl.m_Images[0]->boCompression);
  EXPECT_GT(GetI32(wzl.m_Images[0]->Image.data() + 12), 0);
  wzl.EndUpdate();
}

TEST_F(WzlTest, SmallPicturesBecomeEmptyEntries) {
  const std::string path = NewLibrary();
  {
    TWzl wzl(path);
    wzl.Initialize();
    wzl.BeginUpdate(-1);
    TDIB tiny = Pattern(2, 2, 16);
    TDIB real = Pattern(5, 1, 16);
    ASSERT_TRUE(wzl.Add(real, 1, 1, false, nullptr));
    ASSERT_TRUE(wzl.Add(tiny, 3, 3, false, nullptr));
    ASSERT_TRUE(wzl.Add(real, 2, 2, false, nullptr));
    EXPECT_TRUE(wzl.m_Images[1]->Empty());
    wzl.EndUpdate();
  }
  const Bytes index = ReadFileBytes(PathOf("new.wzx"));
  ASSERT_EQ(index.size(), 48u + 12);
  const int32_t first = GetI32(index.data() + 48);
  EXPECT_EQ(first, 64);
  EXPECT_EQ(GetI32(index.data() + 52), 0);
  // The empty entry has no bytes: the third entry follows the first directly.
  EXPECT_EQ(GetI32(index.data() + 56), 64 + 16 + 12);
  EXPECT_EQ(ReadFileBytes(path).size(), 64u + 2 * (16 + 12));

  TWzl wzl(path);
  wzl.Initialize();
  int32_t x = 77, y = 88;
  auto blank = wzl.Get(1, x, y);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Width(), 1);
  EXPECT_EQ(blank->Height(), 1);
  EXPECT_EQ(blank->Dib.BitCount(), 8);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(y, 88);
  EXPECT_EQ(wzl.GetPoint(1), TPoint{});
  EXPECT_FALSE(wzl.GetImageInfo(1).has_value());
}

TEST_F(WzlTest, AlphaPlanesOfEveryLength) {
  // 6 × 5 at 32 bits: P = 120 colour bytes, a full plane is 30 bytes, a
  // half plane 15.
  const TDIB colour = Pattern(6, 5, 32);
  const Bytes pixels(colour.PBits(), colour.PBits() + colour.ImageSize());
  Bytes full(30);
  for (size_t i = 0; i < full.size(); ++i)
    full[i] = static_cast<uint8_t>(i * 7 + 1);
  auto entry = [&](const Bytes& tail) {
    const Bytes stream = CompressBuffer(Concat(pixels, tail));
    return Concat(Head(7, 6, 5, 0, 0, static_cast<int32_t>(stream.size())), stream);
  };
  const std::string path =
      WriteLibrary({entry(full), entry({}), entry(Bytes(15, 100)), entry(Bytes(7, 9))});
  TWzl wzl(path);
  wzl.Initialize();
  ASSERT_EQ(wzl.ImageCount(), 4);
  struct Case {
    int Index;
    bool Alpha;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.Index);
    int32_t x = 0, y = 0;
    auto g = wzl.Get(c.Index, x, y);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Dib, colour);
    EXPECT_EQ(g->HasAlphaChannel(), c.Alpha);
  }
  // The full plane is stored bottom row first.
  int32_t x = 0, y = 0;
  auto g = wzl.Get(0, x, y);
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 6; ++col) {
      EXPECT_EQ(g->AlphaAt(col, row), full[static_cast<size_t>((4 - row) * 6 + col)]);
    }
  }
  g = wzl.Get(2, x, y);
  EXPECT_EQ(g->AlphaAt(5, 4), 100);
}

TEST_F(WzlTest, FifteenBitCodeReadsAs565) {
  const TDIB colour = Pattern(4, 3, 16);
  const Bytes pixels(colour.PBits(), colour.PBits() + colour.ImageSize());
  const std::string path = WriteLibrary({Concat(Head(4, 4, 3, 0, 0, 0), pixels)});
  TWzl wzl(path);
  wzl.Initialize();
  TGraphic* g = wzl.GetBitmap(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Dib.BitCount(), 16);
  EXPECT_EQ(g->Dib.RedMask, 0xF800u);
  EXPECT_EQ(g->Dib, colour);
}

// Entries whose bytes cannot be trusted decode to nothing, never crash or
// allocate without bound, and are written back exactly as they were read.
TEST_F(WzlTest, HostileEntriesDecodeToNothingAndKeepTheirBytes) {
  const TDIB colour = Pattern(6, 5, 24);
  const Bytes pixels(colour.PBits(), colour.PBits() + colour.ImageSize());  // 5 rows of 20
  const Bytes tooLong = CompressBuffer(Concat(pixels, Bytes(31, 1)));       // P + W·H + 1
  const Bytes corrupt = [&] {
    Bytes s = CompressBuffer(pixels);
    s[s.size() / 2] ^= 0x5A;
    s[s.size() / 2 + 1] ^= 0xA5;
    return s;
  }();
  Bytes noStream(30, 0xFF);
  struct Case {
    const char* Name;
    Bytes Entry;
    bool LastInFile;  // only the last entry may run past the end of the file
  };
  const std::vector<Case> cases = {
      {"stream longer than colour rows and a full plane",
       Concat(Head(6, 6, 5, 1, 1, static_cast<int32_t>(tooLong.size())), tooLong), false},
      {"corrupt stream", Concat(Head(6, 6, 5, 1, 1, static_cast<int32_t>(corrupt.size())), corrupt),
       false},
      {"not a zlib stream", Concat(Head(6, 6, 5, 1, 1, 30), noStream), false},
      {"unknown pixel format", Concat(Head(9, 6, 5, 1, 1, 0), Bytes()), false},
      {"one-bit format", Concat(Head(1, 6, 5, 1, 1, 0), Bytes()), false},
      {"huge raw picture", Concat(Head(7, 32000, 32000, 1, 1, 0), pixels), true},
      {"huge compressed picture",
       Concat(Head(7, 32000, 32000, 1, 1, static_cast<int32_t>(tooLong.size())), tooLong), false},
      {"data length past the file", Concat(Head(6, 6, 5, 1, 1, 5000), CompressBuffer(pixels)),
       true},
      {"absurd data length", Concat(Head(6, 6, 5, 1, 1, 0x7FFFFFF0), CompressBuffer(pixels)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A sound entry before and (unless the case must end the file) after.
    const Bytes good = Concat(Head(6, 6, 5, 2, 3, 0), pixels);
    std::vector<Bytes> entries = {good, c.Entry};
    if (!c.LastInFile)
      entries.push_back(good);
    const std::string path = WriteLibrary(entries);
    const Bytes before = ReadFileBytes(path);
    TWzl wzl(path);
    wzl.Initialize();
    ASSERT_EQ(wzl.ImageCount(), static_cast<int>(entries.size()));
    int32_t x = 0, y = 0;
    EXPECT_EQ(wzl.Get(1, x, y), nullptr);
    EXPECT_EQ(wzl.GetBitmap(1), nullptr);
    EXPECT_FALSE(wzl.AutoChange(1));
    auto first = wzl.Get(0, x, y);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Dib, colour);
    EXPECT_EQ(wzl.GetPoint(1), (TPoint{1, 1}));
    // A save writes the entry's stored bytes back unchanged.
    wzl.BeginUpdate(-1);
    wzl.EndUpdate();
    const Bytes after = ReadFileBytes(path);
    EXPECT_EQ(Bytes(after.begin() + 64, after.end()), Bytes(before.begin() + 64, before.end()));
    EXPECT_EQ(ReadFileBytes(TWzl::IndexFileName(path)).size(), 48 + 4 * entries.size());
  }
}

TEST_F(WzlTest, IndexOddities) {
  const TDIB colour = Pattern(6, 5, 8);
  const Bytes entry = Concat(Head(3, 6, 5, 4, 4, 0), Bytes(colour.PBits(), colour.PBits() + 40));
  struct Case {
    const char* Name;
    int32_t ClaimedCount;
    int Count;
  };
  for (const Case c : {Case{"count larger than the index holds", 1000, 2},
                       Case{"negative count", -5, 0}, Case{"count below the offsets", 1, 1}}) {
    SCOPED_TRACE(c.Name);
    TWzl wzl(WriteLibrary({entry, entry}, "odd.wzl", c.ClaimedCount));
    wzl.Initialize();
    EXPECT_EQ(static_cast<int>(wzl.m_Images.size()), c.Count);
  }
  // Offsets 1 … 63 point into the header: those entries are empty.
  const std::string path = WriteLibrary({entry});
  {
    Bytes index = ReadFileBytes(TWzl::IndexFileName(path));
    index.resize(56);
    PutI32(index.data() + 44, 2);
    PutI32(index.data() + 52, 63);
    WriteBytes(TWzl::IndexFileName(path), index);
  }
  TWzl wzl(path);
  wzl.Initialize();
  ASSERT_EQ(wzl.m_Images.size(), 2u);
  EXPECT_FALSE(wzl.m_Images[0]->Empty());
  EXPECT_TRUE(wzl.m_Images[1]->Empty());
}

TEST_F(WzlTest, IndexNameMatchesInAnyCase) {
  const TDIB colour = Pattern(6, 5, 8);
  const std::string path = WriteLibrary(
      {Concat(Head(3, 6, 5, 4, 4, 0), Bytes(colour.PBits(), colour.PBits() + 40))}, "Hero.wzl");
  // Written anew rather than renamed: a rename that changes only the letter
  // case keeps the old name on Windows.
  const Bytes index = ReadFileBytes(TWzl::IndexFileName(path));
  ASSERT_TRUE(platform::RemoveFile(TWzl::IndexFileName(path)));
  WriteBytes(PathOf("hero.wzx"), index);
  TWzl wzl(path);
  wzl.Initialize();
  ASSERT_EQ(wzl.ImageCount(), 1);
  wzl.Delete(0, 0, {});
  // The save rewrote the index under its own name; no second index appeared.
  EXPECT_EQ(GetI32(ReadFileBytes(PathOf("hero.wzx")).data() + 44), 0);
  // (Looked up in the listing: on Windows "Hero.WZX" names the same file.)
  std::vector<platform::TFolderItem> items;
  ASSERT_TRUE(platform::ListFolder(m_dir.Path(), items));
  int indexes = 0;
  for (const auto& item : items) {
    if (SameTextAscii(item.Name, "hero.wzx")) {
      ++indexes;
      EXPECT_EQ(item.Name, "hero.wzx");
    }
  }
  EXPECT_EQ(indexes, 1);
}

TEST_F(WzlTest, ImageInfoIsRefusedDuringAnUpdate) {
  const std::string path = NewLibrary();
  TWzl wzl(path);
  wzl.Initialize();
  wzl.BeginUpdate(-1);
  TDIB a = Pattern(8, 8, 16);
  wzl.Add(a, 1, 2, true, nullptr);
  EXPECT_FALSE(wzl.GetImageInfo(0).has_value());
  wzl.EndUpdate();
  EXPECT_TRUE(wzl.GetImageInfo(0).has_value());
}

TEST_F(WzlTest, UnreadableFormatsKeepTheirHeader) {
  // A raw entry of the 1-bit format has no pixel bytes: its header alone is
  // read, it cannot be shown, and it is written back as that header.
  const Bytes oneBit = Head(1, 16, 16, 3, 3, 0);
  const TDIB colour = Pattern(6, 5, 8);
  const Bytes good = Concat(Head(3, 6, 5, 4, 4, 0), Bytes(colour.PBits(), colour.PBits() + 40));
  const std::string path = WriteLibrary({oneBit, good});
  TWzl wzl(path);
  wzl.Initialize();
  EXPECT_EQ(wzl.m_Images[0]->DataSize, 16);
  int32_t x = 0, y = 0;
  EXPECT_EQ(wzl.Get(0, x, y), nullptr);
  EXPECT_EQ(wzl.GetPoint(0), (TPoint{3, 3}));
  wzl.BeginUpdate(-1);
  wzl.EndUpdate();
  const Bytes index = ReadFileBytes(TWzl::IndexFileName(path));
  EXPECT_EQ(GetI32(index.data() + 52), 64 + 16);
}

TEST_F(WzlTest, PicturesAreStoredInAFormatTheReaderShows) {
  const std::string path = NewLibrary();
  TWzl wzl(path);
  wzl.Initialize();
  wzl.BeginUpdate(-1);
  // 16 bits with 5-5-5 masks: stored as 5-6-5, colours kept.
  TDIB fifteen(4, 4, 16);
  fifteen.Set555();
  fifteen.SetRawAt(1, 1, 0x7C00);  // pure red in 5-5-5
  ASSERT_TRUE(wzl.Add(fifteen, 0, 0, false, nullptr));
  // 4 bits: stored as 8 bits of the built-in palette.
  TDIB nibbles(6, 4, 4);
  nibbles.SetRawAt(2, 2, 1);
  ASSERT_TRUE(wzl.Add(nibbles, 0, 0, false, nullptr));
  // An alpha bitmap of another size is refused.
  TDIB picture = Pattern(8, 8, 24);
  TDIB wrongAlpha(4, 4, 8);
  EXPECT_FALSE(wzl.Add(picture, 0, 0, false, &wrongAlpha));
  wzl.EndUpdate();
  EXPECT_EQ(wzl.GetImageInfo(0)->PixelFormat, 5);
  EXPECT_EQ(wzl.GetImageInfo(1)->PixelFormat, 3);
  int32_t x = 0, y = 0;
  auto red = wzl.Get(0, x, y);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->Dib.ColorAt(1, 1), 0xFF0000u);
  auto indexed = wzl.Get(1, x, y);
  ASSERT_NE(indexed, nullptr);
  EXPECT_EQ(indexed->Dib.ColorAt(2, 2), nibbles.ColorAt(2, 2));
}

TEST_F(WzlTest, ConvertFromWilKeepsPixelsAndOffsets) {
  for (const int bits : {8, 16, 24, 32}) {
    for (const bool compress : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, compress " << compress);
      const std::string wilPath = PathOf("source.wil");
      ASSERT_TRUE(TWil::CreateEmptyFiles(wilPath, bits));
      {
        TWil wil(wilPath);
        wil.Initialize();
        wil.BeginUpdate(-1);
        TDIB a = Pattern(30, 7, bits, 1), b = Noise(13, 11, bits), tiny = Pattern(2, 2, bits);
        wil.Add(a, -10, 20, false, nullptr);
        wil.Add(tiny, 0, 0, false, nullptr);
        wil.Add(b, 300, -400, false, nullptr);
        wil.EndUpdate();
      }
      TWil wil(wilPath);
      wil.Initialize();
      ASSERT_EQ(wil.m_Images.size(), 3u);
      const std::string wzlPath = NewLibrary("target.wzl");
      {
        TWzl wzl(wzlPath);
        wzl.Initialize();
        wzl.BeginUpdate(-1);
        for (const auto& entry : wil.m_Images)
          wzl.Convert(entry.get(), wil, compress);
        wzl.EndUpdate();
      }
      TWzl wzl(wzlPath);
      wzl.Initialize();
      ASSERT_EQ(wzl.ImageCount(), 3);
      EXPECT_TRUE(wzl.m_Images[1]->Empty());  // the blank Wil entry
      for (const int i : {0, 2}) {
        int32_t wx = 0, wy = 0, zx = 1, zy = 1;
        auto expected = wil.Get(i, wx, wy);
        auto got = wzl.Get(i, zx, zy);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->Dib, expected->Dib);
        EXPECT_EQ(zx, wx);
        EXPECT_EQ(zy, wy);
        EXPECT_EQ(wzl.GetImageInfo(i)->PixelFormat, PixelFormatOfBits(bits));
      }
      // The pattern compresses, the noise never does.
      EXPECT_EQ(wzl.m_Images[0]->boCompression, compress);
      EXPECT_FALSE(wzl.m_Images[2]->boCompression);
    }
  }
  // Any other source kind gives an empty entry.
  const std::string other = NewLibrary("other.wzl");
  TWzl source(other);
  source.Initialize();
  source.BeginUpdate(-1);
  TDIB p = Pattern(8, 8, 8);
  source.Add(p, 0, 0, false, nullptr);
  TWzl target(NewLibrary("t2.wzl"));
  target.Initialize();
  target.BeginUpdate(-1);
  target.Convert(source.m_Images[0].get(), source, true);
  ASSERT_EQ(target.m_Images.size(), 1u);
  EXPECT_TRUE(target.m_Images[0]->Empty());
  target.EndUpdate();
  source.EndUpdate();
}

TEST_F(WzlTest, AutoChangeCropsAndKeepsStorage) {
  const std::string path = NewLibrary();
  TWzl wzl(path);
  wzl.Initialize();
  wzl.BeginUpdate(-1);
  // Content from row 5 and column 3 to row 9 and column 12 of 20 × 16.
  TDIB picture(20, 16, 24);
  for (int y = 5; y <= 9; ++y) {
    for (int x = 3; x <= 12; ++x)
      picture.SetRawAt(x, y, 0x102030);
  }
  wzl.Add(picture, 100, 200, true, nullptr);
  // With alpha: the colour is everywhere, the opacity only in a window.
  TDIB colour = Pattern(20, 16, 32);
  TDIB alpha(20, 16, 8);
  for (int y = 2; y <= 6; ++y) {
    for (int x = 4; x <= 9; ++x)
      alpha.SetRawAt(x, y, 200);
  }
  wzl.Add(colour, 0, 0, false, &alpha);
  TDIB small = Pattern(4, 4, 8);
  wzl.Add(small, 0, 0, false, nullptr);
  TDIB raw(20, 16, 16);
  raw.SetRawAt(10, 10, 0xFFFF);
  raw.SetRawAt(13, 12, 0x1234);
  wzl.Add(raw, 0, 0, false, nullptr);
  wzl.EndUpdate();

  wzl.BeginUpdate(-1);
  EXPECT_TRUE(wzl.AutoChange(0));
  EXPECT_TRUE(wzl.AutoChange(1));
  EXPECT_FALSE(wzl.AutoChange(2));  // 16 pixels: too small to crop
  EXPECT_TRUE(wzl.AutoChange(3));
  wzl.EndUpdate();

  int32_t x = 0, y = 0;
  auto cropped = wzl.Get(0, x, y);
  ASSERT_NE(cropped, nullptr);
  EXPECT_EQ(cropped->Width(), 11);  // one blank column kept on the left
  EXPECT_EQ(cropped->Height(), 6);  // one blank row kept above
  EXPECT_EQ(x, 102);
  EXPECT_EQ(y, 204);
  EXPECT_GT(wzl.GetImageInfo(0)->DataLength, 0);

  // The margins follow the stored half plane, whose averaged odd columns
  // widen the opaque window by one column on the left (column 3 reads 100).
  auto withAlpha = wzl.Get(1, x, y);
  ASSERT_NE(withAlpha, nullptr);
  EXPECT_TRUE(withAlpha->HasAlphaChannel());
  EXPECT_EQ(withAlpha->Width(), 8);
  EXPECT_EQ(withAlpha->Height(), 6);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(withAlpha->Dib, colour.CopyWindow(2, 1, 8, 6));
  EXPECT_EQ(withAlpha->AlphaAt(0, 0), 0);
  EXPECT_EQ(withAlpha->AlphaAt(1, 1), 100);
  EXPECT_EQ(withAlpha->AlphaAt(2, 1), 200);

  EXPECT_EQ(wzl.GetImageInfo(3)->DataLength, 0);
  EXPECT_EQ(wzl.GetImageInfo(3)->Width, 5);
  EXPECT_EQ(wzl.GetImageInfo(3)->Height, 4);
}

// The batch export reads one library from several threads through Get.
#ifdef QV_CLI_PATH
using qv::test::RunCli;
TEST_F(WzlTest, CommandLineCreatesInspectsAndMovesEntries) {
  const std::string path = PathOf("cli.wzl");
  int status = 0;
  std::string out = RunCli("create '" + path + "' --kind wzl", status);
  EXPECT_EQ(status, 0) << out;
  {
    TWzl wzl(path);
    wzl.Initialize();
    wzl.BeginUpdate(-1);
    TDIB a = Pattern(8, 8, 24), alpha = ColumnAlpha(8, 8), tiny = Pattern(1, 1, 8);
    wzl.Add(a, 4, 5, false, &alpha);
    wzl.Add(tiny, 0, 0, false, nullptr);
    wzl.EndUpdate();
  }
  out = RunCli("info '" + path + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"kind\":\"wzl\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"pixelFormat\":6,\"compressed\":true,\"alpha\":true"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\"empty\":true"), std::string::npos) << out;

  out = RunCli("offset '" + path + "' 0 -3 9", status);
  EXPECT_EQ(status, 0) << out;
  TWzl wzl(path);
  wzl.Initialize();
  EXPECT_EQ(wzl.GetPoint(0), (TPoint{-3, 9}));

  struct Case {
    const char* Arguments;
    int Status;
  };
  for (const Case c : {Case{" 1 2 3", 1}, Case{" 7 2 3", 1}, Case{" -1 2 3", 1},
                       Case{" 0 40000 3", 2}, Case{" 0 x 3", 2}, Case{" 0 1", 2}}) {
    SCOPED_TRACE(c.Arguments);
    out = RunCli("offset '" + path + "'" + c.Arguments, status);
    EXPECT_EQ(status, c.Status) << out;
  }
  out = RunCli("create '" + PathOf("x.abc") + "' --kind wis", status);
  EXPECT_EQ(status, 2) << out;
}
#endif

}  // namespace
}  // namespace qv
