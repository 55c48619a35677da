/*
 * Exercises TKestrovel's writing side: Add between BeginUpdate and EndUpdate, Fill, Delete,
 * AutoChange, Convert and ChangePassword. Results are checked by reopening the file and by reading
 * its header and index straight from disk with the fixture's DiskHeader and Dec. Empty containers
 * come from CreateFile or from MakeEmpty, which builds them from the format so that every flavour
 * and layout can be written to. ExpectNoKeyOnDisk and DiskIndex read the file without the library,
 * so the tests pin down the on-disk layout and not only what the open object reports.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KestrovelFixture.h"
#include "crypto/ZlibCodec.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/Wil.h"

namespace qv {
namespace {

using namespace test;

// The key fields of the header on disk hold nothing.
void ExpectNoKeyOnDisk(const std::string& path, int flavour) {
  // Bytes 108..255 are where an old header kept key data and chain, and every save must leave them
  // zero.
  const std::vector<uint8_t> header = DiskHeader(ReadFileBytes(path), flavour);
  for (int i = 108; i < 256; ++i)
    ASSERT_EQ(header[i], 0) << path << " key byte " << i;
}

// An empty container of a flavour and layout, made from the format.
void MakeEmpty(const std::string& path, int flavour, bool legacy, int bits,
               const std::string& password, bool longSignature = false) {
  TPak pak;
  pak.Flavour = flavour;
  pak.Legacy = legacy;
  pak.BitCount = static_cast<uint16_t>(bits);
  pak.Password = password;
  pak.LongSignature = longSignature;
  // The check text matches the signature Build writes for each flavour.
  pak.CheckText = flavour == 0 ? "ZQ7XV" : flavour == 1 ? "KESTROVEL" : "KESTROVEL2";
  WriteFile(path, Build(pak));
}

// A record of what was added, kept for comparing with what is read back: the colour picture, an
// optional 8-bit alpha plane of the same size, and the offsets.
struct TSprite {
  TDIB Colour;
  std::optional<TDIB> Alpha;
  int X = 0, Y = 0;
};

// 6 container kinds x 4 depths, and into each four sprites in order: raw, raw with alpha,
// compressed, compressed with alpha. Entries 2 and 3 are therefore the compressed ones.
TEST(KestrovelWrite, RoundTripsEveryFlavourLayoutDepthAndCompression) {
  TempDir dir;
  const std::string path = dir / "r.Pak";
  struct TKind {
    int flavour;
    bool legacy;
    bool created;  // made by CreateFile rather than by the fixture
  };
  const TKind kinds[] = {{2, false, true}, {0, false, false}, {1, false, false},
                         {0, true, false}, {1, true, false},  {2, true, false}};
  for (const TKind& kind : kinds) {
    for (const int bits : {8, 16, 24, 32}) {
      SCOPED_TRACE("flavour " + std::to_string(kind.flavour) +
                   (kind.legacy ? " legacy " : " current ") + std::to_string(bits));
      if (kind.created) {
        TKestrovel maker(path);
        ASSERT_TRUE(maker.CreateFile(bits, "kestrovel"));
      } else {
        MakeEmpty(path, kind.flavour, kind.legacy, bits, "kestrovel");
      }
      auto lib = Open(path, "kestrovel");
      ASSERT_TRUE(lib);
      std::vector<TSprite> sprites;
      lib->BeginUpdate(-1);
      int k = 0;
      for (const bool compress : {false, true}) {
        for (const bool withAlpha : {false, true}) {
          TSprite s;
          // Sizes run 11 x 6, 12 x 8, 13 x 10 and 14 x 12; offsets run X = 0, -7, -14, -21 and Y =
          // 1, 4, 7, 10.
          s.Colour = Sprite(11 + k, 6 + 2 * k, bits, static_cast<uint32_t>(bits * 10 + k));
          if (withAlpha)
            s.Alpha = AlphaFor(s.Colour.Width(), s.Colour.Height(), 50u + k);
          s.X = -7 * k;
          s.Y = 3 * k + 1;
          // Add receives a copy, so s.Colour stays as drawn for comparison even if Add alters the
          // picture it is given.
          TDIB copy = s.Colour;
          ASSERT_TRUE(lib->Add(copy, s.X, s.Y, compress, s.Alpha ? &*s.Alpha : nullptr));
          sprites.push_back(std::move(s));
          ++k;
        }
      }
      lib->EndUpdate();
      ExpectNoKeyOnDisk(path, kind.flavour);
      // Dropping the library before reopening makes the second open see only what is on disk.
      lib.reset();

      auto again = Open(path, "kestrovel");
      ASSERT_TRUE(again);
      ASSERT_EQ(again->ImageCount(), 4);
      EXPECT_EQ(again->LegacyLayout(), kind.legacy);
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const TSprite& s = sprites[static_cast<size_t>(i)];
        int32_t x = 0, y = 0;
        auto g = again->Get(i, x, y);
        ASSERT_TRUE(g);
        EXPECT_EQ(x, s.X);
        EXPECT_EQ(y, s.Y);
        ASSERT_EQ(g->Width(), s.Colour.Width());
        ASSERT_EQ(g->Height(), s.Colour.Height());
        EXPECT_EQ(g->Dib.BitCount(), bits);
        if (kind.legacy) {
          // The legacy block covers width x height x P bytes of the buffer.
          const size_t block = static_cast<size_t>(s.Colour.Width() * s.Colour.Height() * bits / 8);
          EXPECT_TRUE(std::equal(g->Dib.PBits(), g->Dib.PBits() + block, s.Colour.PBits()));
          EXPECT_FALSE(g->IsPng) << "the legacy layout has no alpha planes";
          // Legacy entries report their packing in boCompression, set only for entries 2 and 3.
          EXPECT_EQ(again->m_Images[static_cast<size_t>(i)]->boCompression, i >= 2);
        } else {
          EXPECT_EQ(Bits(g->Dib), Bits(s.Colour));
          ASSERT_EQ(g->HasAlphaChannel(), s.Alpha.has_value());
          if (s.Alpha) {
            for (int yy = 0; yy < s.Colour.Height(); ++yy) {
              for (int xx = 0; xx < s.Colour.Width(); ++xx) {
                ASSERT_EQ(g->AlphaAt(xx, yy), s.Alpha->RawAt(xx, yy));
              }
            }
          }
          const TPakImageHead* info = again->GetImageInfo(i);
          ASSERT_NE(info, nullptr);
          EXPECT_EQ(info->DataLength > 0, i >= 2) << "these sprites compress well";
        }
      }
    }
  }
}

// Reads a current-layout index from disk with the password's key.
std::vector<int32_t> DiskIndex(const std::string& path, int flavour, const std::string& password) {
  // Header byte 50 selects the entry size. A 0 (legacy) gives 8 bytes per entry, an offset then a
  // length; otherwise each entry is 4 bytes, an offset only. Values come back flat, so two legacy
  // entries read as offset, length, offset, length.
  const std::vector<uint8_t> file = ReadFileBytes(path);
  const std::vector<uint8_t> header = DiskHeader(file, flavour);
  const uint32_t count = GetU32(header.data() + 46);
  const uint32_t at = GetU32(header.data() + 54);
  const size_t bytes = header[50] == 0 ? 8 * count : 4 * count;
  const std::vector<uint8_t> index =
      Dec(std::vector<uint8_t>(file.begin() + at, file.begin() + at + static_cast<long>(bytes)),
          PrepareKey(password));
  std::vector<int32_t> values;
  for (size_t i = 0; i < bytes; i += 4)
    values.push_back(GetI32(index.data() + i));
  return values;
}

// Three 16-bit pictures: 10 x 4, 2 x 2 and 5 x 1. The 4-pixel one is expected to be stored as an
// empty entry and the 5-pixel one as a real entry.
TEST(KestrovelWrite, SaveLaysOutHeaderIndexAndEntries) {
  TempDir dir;
  const std::string path = dir / "s.Pak";
  TKestrovel maker(path);
  ASSERT_TRUE(maker.CreateFile(16, "kestrovel"));
  auto lib = Open(path, "kestrovel");
  ASSERT_TRUE(lib);
  lib->BeginUpdate(-1);
  TDIB a = Sprite(10, 4, 16, 1), tiny(2, 2, 16), b = Sprite(5, 1, 16, 2);
  ASSERT_TRUE(lib->Add(a, 1, 1, false, nullptr));
  ASSERT_TRUE(lib->Add(tiny, 0, 0, false, nullptr));  // 4 pixels: an empty entry
  ASSERT_TRUE(lib->Add(b, 2, 2, false, nullptr));     // 5 pixels: a real one
  lib->EndUpdate();
  ASSERT_EQ(lib->ImageCount(), 3);
  EXPECT_TRUE(lib->m_Images[1]->Empty());
  const int32_t s0 = lib->m_Images[0]->DataSize;
  const int32_t s1 = lib->m_Images[2]->DataSize;
  // A 16-byte head plus raw rows: 10 pixels x 2 bytes = 20 a row, times 4 rows = 80. The 5 x 1
  // picture's 10 bytes pad to a 12-byte row.
  EXPECT_EQ(s0, 16 + 20 * 4);
  EXPECT_EQ(s1, 16 + 12);
  // The three 4-byte index slots take 12 bytes after the 269-byte start, so the first entry sits
  // at 281, the empty one has offset 0, and the third follows the first.
  EXPECT_EQ(DiskIndex(path, 2, "kestrovel"), (std::vector<int32_t>{269 + 12, 0, 269 + 12 + s0}));
  EXPECT_EQ(lib->m_Images[0]->OffSet, 281);
  EXPECT_EQ(lib->m_Images[1]->OffSet, 0);
  EXPECT_EQ(lib->m_Images[2]->OffSet, 281 + s0);
  EXPECT_EQ(FileSizeOf(path), 281 + s0 + s1);
  ExpectNoKeyOnDisk(path, 2);

  // Delete and blank rewrite the file too.
  EXPECT_TRUE(lib->Fill(0, 0, nullptr));
  // Once entry 0 is blanked its offset becomes 0, and the remaining real entry moves up to 281.
  EXPECT_EQ(DiskIndex(path, 2, "kestrovel"), (std::vector<int32_t>{0, 0, 281}));
  // After this Delete a single entry is left; its index is 4 bytes, so the entry lands at 269 + 4
  // = 273.
  EXPECT_TRUE(lib->Delete(0, 1, nullptr));
  EXPECT_EQ(DiskIndex(path, 2, "kestrovel"), (std::vector<int32_t>{273}));
  EXPECT_EQ(FileSizeOf(path), 273 + s1);
  // Deleting the last entry leaves the bare 269-byte container.
  EXPECT_TRUE(lib->Delete(0, 0, nullptr));
  EXPECT_EQ(FileSizeOf(path), 269);
  ExpectNoKeyOnDisk(path, 2);
}

TEST(KestrovelWrite, LegacySaveOfFlavourZero) {
  TempDir dir;
  for (const bool longSignature : {false, true}) {
    SCOPED_TRACE(longSignature ? "Kestrovel" : "ZQ7XV");
    const std::string path = dir / "legacy.Pak";
    MakeEmpty(path, 0, true, 8, "pw", longSignature);
    auto lib = Open(path, "pw");
    ASSERT_TRUE(lib);
    lib->BeginUpdate(-1);
    TDIB a = Sprite(6, 3, 8, 1), b = Sprite(9, 2, 24, 2);  // b is brought to 8 bits
    ASSERT_TRUE(lib->Add(a, 0, 0, false, nullptr));
    ASSERT_TRUE(lib->Add(b, 0, 0, true, nullptr));
    lib->EndUpdate();
    const std::vector<uint8_t> file = ReadFileBytes(path);
    EXPECT_EQ(std::string(file.begin(), file.begin() + (longSignature ? 9 : 5)),
              longSignature ? "Kestrovel" : "ZQ7XV");
    // Byte 261 lies between flavour 0's header (5..260) and the data start at 262, and it must
    // stay zero.
    EXPECT_EQ(file[261], 0);
    EXPECT_EQ(lib->m_Images[0]->OffSet, 262);
    // Entry 0 is 6 x 3 at 8 bits, stored without padding as 18 bytes after its 12-byte head, so
    // entry 1 starts at 262 + 30.
    EXPECT_EQ(lib->m_Images[1]->OffSet, 262 + 12 + 18);
    const int32_t end = lib->m_Images[1]->OffSet + lib->m_Images[1]->DataSize;
    const std::vector<uint8_t> header = DiskHeader(file, 0);
    EXPECT_EQ(GetU32(header.data() + 54), static_cast<uint32_t>(end));
    EXPECT_EQ(header[50], 0);
    // The legacy index follows the last entry: two offset and length pairs, 16 bytes.
    EXPECT_EQ(file.size(), static_cast<size_t>(end + 16));
    // Legacy lengths count the stored bytes without the 12-byte head, so entry 0 records 18.
    EXPECT_EQ(DiskIndex(path, 0, "pw"),
              (std::vector<int32_t>{262, 18, 262 + 30, lib->m_Images[1]->DataSize - 12}));
    ExpectNoKeyOnDisk(path, 0);
    lib.reset();
    auto again = Open(path, "pw");
    ASSERT_TRUE(again) << "the file is still recognised and opens";
    int32_t x, y;
    auto g = again->Get(1, x, y);
    ASSERT_TRUE(g);
    // The 24-bit picture b reads back at the file's 8 bits.
    EXPECT_EQ(g->Dib.BitCount(), 8);
    EXPECT_EQ(g->Width(), 9);
  }
}

TEST(KestrovelWrite, AutoChangeCropsAndKeepsTheCompression) {
  TempDir dir;
  struct {
    const char* name;
    bool legacy;
    int width, height;
    bool compress;
    bool alpha;
    bool changes;
  } cases[] = {
      {"10 x 1 is too small", false, 10, 1, false, false, false},
      {"raw stays raw", false, 20, 10, false, false, true},
      {"compressed stays compressed", false, 20, 10, true, false, true},
      {"alpha decides the margins", false, 20, 10, false, true, true},
      {"legacy keeps its packing", true, 20, 10, true, false, true},
      {"legacy raw", true, 20, 10, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "a.Pak";
    MakeEmpty(path, 2, c.legacy, 16, "kestrovel");
    auto lib = Open(path, "kestrovel");
    ASSERT_TRUE(lib);
    // Content at rows 3..5 and columns 4..7 of a blank picture.
    TDIB picture(c.width, c.height, 16);
    // The y < height guard skips rows that the 10 x 1 picture does not have, leaving it blank.
    for (int y = 3; y <= 5 && y < c.height; ++y) {
      for (int x = 4; x <= 7; ++x)
        picture.SetRawAt(x, y, 0x1234u + static_cast<uint32_t>(x));
    }
    std::optional<TDIB> alpha;
    if (c.alpha) {
      // The alpha plane marks a larger visible area (rows 2..6, columns 2..9).
      alpha.emplace(c.width, c.height, 8);
      for (int y = 2; y <= 6; ++y) {
        for (int x = 2; x <= 9; ++x)
          alpha->SetRawAt(x, y, 200);
      }
    }
    lib->BeginUpdate(-1);
    ASSERT_TRUE(lib->Add(picture, 10, 20, c.compress, alpha ? &*alpha : nullptr));
    lib->EndUpdate();
    const auto before = lib->CompressionOf(0);
    EXPECT_EQ(lib->AutoChange(0), c.changes);
    if (!c.changes)
      continue;
    // An update round with no changes sits between the crop and the checks, and the compression
    // kind must survive both.
    lib->BeginUpdate(-1);
    lib->EndUpdate();
    EXPECT_EQ(lib->CompressionOf(0), before);
    int32_t x, y;
    auto g = lib->Get(0, x, y);
    ASSERT_TRUE(g);
    // With an alpha plane, the plane's area (columns 2..9, rows 2..6) decides the crop, which
    // moves the offset by (1, 1).
    if (c.alpha) {
      EXPECT_EQ(g->Width(), 9);   // columns 1..9
      EXPECT_EQ(g->Height(), 6);  // rows 1..6
      EXPECT_EQ(x, 11);
      EXPECT_EQ(y, 21);
      EXPECT_EQ(g->AlphaAt(1, 1), 200);
      EXPECT_EQ(g->AlphaAt(0, 0), 0);
    } else {
      EXPECT_EQ(g->Width(), 5);   // columns 3..7
      EXPECT_EQ(g->Height(), 4);  // rows 2..5
      EXPECT_EQ(x, 13);
      EXPECT_EQ(y, 22);
      // Picture pixel (1, 1) is the original pixel (4, 3), which holds 0x1234 + 4.
      EXPECT_EQ(g->Dib.RawAt(1, 1), 0x1238u);
    }
    EXPECT_FALSE(lib->AutoChange(0)) << "nothing more to crop";
  }
}

// Passes Convert the entries of a Wil library, of hand-made Wzl entries, and one entry with a Wis
// library as source. It then checks what each becomes once saved and reopened.
TEST(KestrovelWrite, ConvertTakesWilAndWzlEntriesAsStored) {
  TempDir dir;
  // A Wil library of 16-bit entries, one of them blank.
  const std::string wilPath = dir / "src.wil";
  ASSERT_TRUE(TWil::CreateEmptyFiles(wilPath, 16));
  TWil wil(wilPath);
  wil.Initialize();
  ASSERT_TRUE(wil.Initialized());
  const TDIB first = Sprite(12, 7, 16, 1), second = Sprite(2, 2, 16, 2);
  wil.BeginUpdate(-1);
  TDIB copy = first;
  wil.Add(copy, -5, 6, false, nullptr);
  copy = second;
  wil.Add(copy, 1, 1, false, nullptr);
  wil.EndUpdate();

  // Wzl entries made by hand: raw, full alpha plane, half alpha plane.
  TGameImages wzl(dir / "src.wzl", TImageType::t_Wzl);
  const TDIB colour = Sprite(6, 4, 24, 3);
  // Builds a Wzl entry: a 16-byte head with format 6, size 6 x 4 and offsets (7, -8), followed by
  // the 24-bit colour bytes and any extra bytes. When compressed, the whole stream is compressed
  // and its length goes at 12.
  auto wzlEntry = [&](std::vector<uint8_t> extra, bool compress) {
    auto e = std::make_unique<TImageData>();
    std::vector<uint8_t> pixels = Bits(colour);
    pixels.insert(pixels.end(), extra.begin(), extra.end());
    std::vector<uint8_t> head(16, 0);
    head[0] = 6;
    PutI16(head.data() + 4, 6);
    PutI16(head.data() + 6, 4);
    PutI16(head.data() + 8, 7);
    PutI16(head.data() + 10, -8);
    if (compress) {
      pixels = CompressBuffer(pixels);
      PutI32(head.data() + 12, static_cast<int32_t>(pixels.size()));
    }
    e->HeaderSize = 16;
    e->Image = head;
    e->Image.insert(e->Image.end(), pixels.begin(), pixels.end());
    e->DataSize = static_cast<int32_t>(e->Image.size());
    return e;
  };
  // 6 x 4 = 24 alpha bytes are a full plane, one per pixel; 12 bytes are half, read as 3 samples a
  // row.
  std::vector<uint8_t> full(24);
  for (size_t i = 0; i < full.size(); ++i)
    full[i] = static_cast<uint8_t>(i * 10);
  std::vector<uint8_t> half(12);
  for (size_t i = 0; i < half.size(); ++i)
    half[i] = static_cast<uint8_t>(i * 20);
  wzl.m_Images.push_back(wzlEntry({}, false));
  wzl.m_Images.push_back(wzlEntry(full, true));
  wzl.m_Images.push_back(wzlEntry(half, true));
  wzl.m_Images.push_back(wzlEntry({1, 2, 3}, true));  // no plane form: dropped
  TGameImages wis(dir / "src.wis", TImageType::t_Wis);

  const std::string path = dir / "conv.Pak";
  TKestrovel maker(path);
  ASSERT_TRUE(maker.CreateFile(8, "kestrovel"));
  auto lib = Open(path, "kestrovel");
  ASSERT_TRUE(lib);
  lib->BeginUpdate(-1);
  for (const auto& e : wil.m_Images)
    lib->Convert(e.get(), wil, true);
  for (const auto& e : wzl.m_Images)
    lib->Convert(e.get(), wzl, false);
  // A Wzl entry passed in with the Wis library as its source.
  lib->Convert(wzl.m_Images[0].get(), wis, true);
  lib->EndUpdate();
  lib.reset();

  auto again = Open(path, "kestrovel");
  ASSERT_TRUE(again);
  // 2 Wil entries, 4 Wzl entries and 1 from the Wis source make 7.
  ASSERT_EQ(again->ImageCount(), 7);
  int32_t x, y;
  auto g = again->Get(0, x, y);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Dib.BitCount(), 16);
  EXPECT_EQ(Bits(g->Dib), Bits(first));
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 6);
  // The Wil picture was added raw, yet the converted entry has boCompression set.
  EXPECT_TRUE(again->m_Images[0]->boCompression);
  EXPECT_TRUE(again->m_Images[1]->Empty()) << "a blank Wil entry stays empty";

  for (int i = 2; i <= 5; ++i) {
    SCOPED_TRACE("wzl entry " + std::to_string(i - 2));
    g = again->Get(i, x, y);
    ASSERT_TRUE(g);
    EXPECT_EQ(Bits(g->Dib), Bits(colour));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -8);
    // Entries 3 and 4 carried full and half planes. Entry 2 had no extra bytes, and entry 5's 3
    // extra bytes form no plane.
    EXPECT_EQ(g->HasAlphaChannel(), i == 3 || i == 4);
  }
  g = again->Get(3, x, y);
  // Full plane: bottom row first, so picture row 0 is plane row 3.
  EXPECT_EQ(g->AlphaAt(0, 0), full[18]);
  // Plane rows are 6 bytes, so picture (0, 0) is byte 3 * 6 = 18 and picture (5, 3), the bottom
  // row, is byte 5.
  EXPECT_EQ(g->AlphaAt(5, 3), full[5]);
  g = again->Get(4, x, y);
  // Half plane: top row first, 3 samples a row, odd columns averaged.
  EXPECT_EQ(g->AlphaAt(0, 0), half[0]);
  // Column 2 of row 1 is that row's sample 1, index 3 + 1 = 4. Odd column 5 of row 3 would also
  // take sample 3, past the row's end, so only sample 2, index 11, is used.
  EXPECT_EQ(g->AlphaAt(1, 0), (half[0] + half[1]) / 2);
  EXPECT_EQ(g->AlphaAt(2, 1), half[4]);
  EXPECT_EQ(g->AlphaAt(5, 3), half[11]) << "past the last sample counts as the last";
  EXPECT_TRUE(again->m_Images[6]->Empty()) << "a Wis source gives an empty entry";
}

// Re-keys a filled file in both layouts. With a backup requested, the old bytes go to path + .bak;
// afterwards the file keeps its size and every entry's pixel bytes.
TEST(KestrovelWrite, ChangePasswordRekeysHeadsAndIndexOnly) {
  TempDir dir;
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "current");
    const std::string path = dir / "p.Pak";
    MakeEmpty(path, legacy ? 1 : 2, legacy, 24, "first");
    auto lib = Open(path, "first");
    ASSERT_TRUE(lib);
    lib->BeginUpdate(-1);
    for (int k = 0; k < 3; ++k) {
      TDIB s = Sprite(8 + k, 5, 24, static_cast<uint32_t>(k));
      ASSERT_TRUE(lib->Add(s, k, -k, k == 1, nullptr));
    }
    TDIB tiny(1, 1, 24);
    // A 1 x 1 picture adds a fourth entry, and the loop below checks each entry's emptiness before
    // and after.
    ASSERT_TRUE(lib->Add(tiny, 0, 0, false, nullptr));
    lib->EndUpdate();
    const std::vector<uint8_t> before = ReadFileBytes(path);
    std::vector<std::vector<uint8_t>> pixelsBefore;
    for (const auto& e : lib->m_Images) {
      // Each entry's bytes after its head as held in memory, compared later with the disk.
      pixelsBefore.emplace_back(e->Image.begin() + e->HeaderSize, e->Image.end());
    }

    ASSERT_TRUE(lib->ChangePassword("second", true));
    EXPECT_EQ(ReadFileBytes(path + ".bak"), before);
    ExpectNoKeyOnDisk(path, legacy ? 1 : 2);
    // The open library goes on working with the new key.
    EXPECT_EQ(lib->GetPoint(2), (TPoint{2, -2}));
    lib.reset();

    EXPECT_FALSE(Open(path, "first"));
    auto again = Open(path, "second");
    ASSERT_TRUE(again);
    const std::vector<uint8_t> after = ReadFileBytes(path);
    EXPECT_EQ(after.size(), before.size());
    for (size_t i = 0; i < again->m_Images.size(); ++i) {
      const TImageData& e = *again->m_Images[i];
      ASSERT_EQ(e.Empty(), pixelsBefore[i].empty());
      if (e.Empty())
        continue;
      // Pixel bytes sit right after the head, at OffSet + HeaderSize, and must be unchanged by the
      // re-keying.
      EXPECT_TRUE(std::equal(pixelsBefore[i].begin(), pixelsBefore[i].end(),
                             after.begin() + e.OffSet + e.HeaderSize))
          << "pixel bytes of entry " << i << " unchanged on disk";
      int32_t x, y;
      auto g = again->Get(static_cast<int>(i), x, y);
      ASSERT_TRUE(g);
      // Entry k was added at X = k, and the offset must survive the re-keyed head.
      EXPECT_EQ(x, static_cast<int>(i));
    }
    // An empty new password means the default one; no backup asked for.
    ASSERT_TRUE(again->ChangePassword("", false));
    again.reset();
    EXPECT_TRUE(Open(path, "kestrovel"));
    EXPECT_FALSE(Open(path, "second"));
  }
}

}  // namespace
}  // namespace qv
