/*
 * Checks how TKestrovel opens and decodes Pak containers that the fixture's Build lays out byte by
 * byte, so the reader is measured against the format rather than its own writer. The open tests
 * cover exact password matching, the three flavours in both index layouts at four bit counts,
 * files that are not containers, hostile header and index values, truncated files, and the
 * one-time header rewrite of an old flavour 0 file. The decode tests pass single current-layout
 * entries through OpenOne to pin down blank, empty and unreadable entries, 16-bit masks, alpha
 * planes and legacy row padding. Several checks reach into m_Images for stored offsets and sizes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KestrovelFixture.h"
#include "crypto/Rle.h"
#include "crypto/ZlibCodec.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"

namespace qv {
namespace {

using namespace test;

// Whole-file snapshot, compared before and after a call to prove that the call wrote nothing.
std::vector<uint8_t> FileBytes(const std::string& path) {
  return ReadFileBytes(path);
}

// Matching is exact: case, a trailing space, a missing letter and an empty text are each refused.
// An empty password given at creation and given again opens.
TEST(KestrovelOpen, CreatedFileOpensWithItsPasswordAndNoOther) {
  TempDir dir;
  const std::string path = dir / "new.Pak";
  struct {
    const char* created;
    const char* tried;
    bool opens;
  } cases[] = {
      {"kestrovel", "kestrovel", true},
      {"kestrovel", "Kestrovel", false},
      {"kestrovel", "KESTROVEL", false},
      {"kestrovel", "", false},
      {"kestrovel", "kestrovel ", false},
      {"kestrovel", "kestrove", false},
      {"密码", "密码", true},
      {"密码", "kestrovel", false},
      {"", "", true},
      {"", "kestrovel", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.created) + " / " + c.tried);
    TKestrovel maker(path);
    // CreateFile rewrites the same path each round, so every case starts from a bare 269-byte
    // container, which is flavour 2's data start, kDataStart[2].
    ASSERT_TRUE(maker.CreateFile(16, c.created));
    const std::vector<uint8_t> before = FileBytes(path);
    EXPECT_EQ(before.size(), 269u);
    EXPECT_EQ(DetectImageType(path), TImageType::t_Kestrovel);

    TKestrovel pak(path);
    pak.InputPassWord(c.tried);
    EXPECT_EQ(pak.CheckPassword(), c.opens);
    // The file must stay byte for byte as CreateFile left it, whether the password was accepted or
    // refused.
    EXPECT_EQ(FileBytes(path), before) << "a password check never writes";
    if (!c.opens) {
      // A refused password leaves the object uninitialised even when Initialize is called, yet it
      // is not spoiled for a retry.
      pak.Initialize();
      EXPECT_FALSE(pak.Initialized());
      // The same object accepts the right password on a later attempt.
      pak.InputPassWord(c.created);
      ASSERT_TRUE(pak.CheckPassword());
    }
    pak.Initialize();
    ASSERT_TRUE(pak.Initialized());
    EXPECT_EQ(pak.ImageCount(), 0);
    EXPECT_EQ(pak.BitCount(), 16);
    EXPECT_EQ(pak.Flavour(), 2);
    EXPECT_FALSE(pak.LegacyLayout());
    EXPECT_FALSE(pak.NormalisesImports());
    EXPECT_EQ(pak.Header().TitleText(), "quorvane.dev/pack");
  }
}

// A 5000-byte file at the path is cut to the bare 269-byte container rather than overwritten only
// at its front.
TEST(KestrovelOpen, CreateFileCutsALongerFileAndStoresNoKey) {
  TempDir dir;
  const std::string path = dir / "x.Pak";
  WriteFile(path, std::vector<uint8_t>(5000, 0xAB));
  TKestrovel maker(path);
  ASSERT_TRUE(maker.CreateFile(24, "kestrovel"));
  const std::vector<uint8_t> file = FileBytes(path);
  ASSERT_EQ(file.size(), 269u);
  // Length byte 10, then the ten signature bytes, then two zero bytes, because the header starts
  // at kHeaderPos[2] = 13.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 13), std::string("\x0AKESTROVEL2\0\0", 13));
  // Header fields as Build places them: 42 holds 269, 46 the count, 50 the layout (2 is current),
  // 54 the index offset, which equals the data start when there are no entries, and 58 the bit
  // count.
  const std::vector<uint8_t> header = DiskHeader(file, 2);
  EXPECT_EQ(GetU32(header.data() + 42), 269u);
  EXPECT_EQ(GetU32(header.data() + 46), 0u);
  EXPECT_EQ(header[50], 2);
  EXPECT_EQ(GetU32(header.data() + 54), 269u);
  EXPECT_EQ(GetU16(header.data() + 58), 24);
  EXPECT_EQ(header[68], 10);
  // Bytes 108..235 are where StoreKey puts 128 bytes of key data and 236..255 the 20 bytes of
  // chain; a new file leaves all of them zero.
  for (int i = 108; i < 256; ++i)
    ASSERT_EQ(header[i], 0) << "key byte " << i;
}

// Empty, short and unrelated files are refused at the password check, and a missing path also
// fails Initialize.
TEST(KestrovelOpen, NotAContainerOrMissing) {
  TempDir dir;
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty.Pak", {}},
      {"short.Pak", {10, 'K', 'E', 'S'}},
      {"other.Pak", std::vector<uint8_t>(600, 7)},
  };
  for (const auto& c : cases) {
    WriteFile(dir / c.name, c.bytes);
    TKestrovel pak(dir / c.name);
    pak.InputPassWord("kestrovel");
    EXPECT_FALSE(pak.CheckPassword()) << c.name;
  }
  TKestrovel missing(dir / "missing.Pak");
  missing.InputPassWord("kestrovel");
  EXPECT_FALSE(missing.CheckPassword());
  missing.Initialize();
  EXPECT_FALSE(missing.Initialized());
}

// Entries for a reading test at one bit count: raw, compressed (or packed in
// the legacy layout), empty, and an offset pair.
struct TExpected {
  // For a legacy entry this is the whole DIB buffer with only its first width*height*P bytes
  // filled, because legacy blocks carry no row padding.
  std::vector<uint8_t> Bits;  // the decoded bitmap's buffer; empty for an empty entry
  int Width = 0, Height = 0, X = 0, Y = 0;
};

// 3 flavours x 2 layouts x 4 depths give 24 files of four entries each, with entry 2 always empty.
TEST(KestrovelOpen, ReadsEveryFlavourAndLayout) {
  TempDir dir;
  for (int flavour = 0; flavour < 3; ++flavour) {
    for (const bool legacy : {false, true}) {
      for (const int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE("flavour " + std::to_string(flavour) + (legacy ? " legacy " : " current ") +
                     std::to_string(bits));
        TPak pak;
        pak.Flavour = flavour;
        pak.Legacy = legacy;
        pak.BitCount = static_cast<uint16_t>(bits);
        // Each flavour gets its own password and the check text that matches its signature.
        pak.Password = "pw" + std::to_string(flavour);
        pak.CheckText = flavour == 0 ? "ZQ7XV" : flavour == 1 ? "KESTROVEL" : "KESTROVEL2";
        std::vector<TExpected> expected;
        const int pixelSize = bits / 8;
        for (int k = 0; k < 4; ++k) {
          // Widths 7, 10, 13 and 16 and heights 5 to 8 make rows need padding. For example, width
          // 7 at 8 bits is 7 bytes held in an 8-byte row.
          const int w = 7 + k * 3, h = 5 + k;
          const TDIB sprite = Sprite(w, h, bits, static_cast<uint32_t>(k + 10 * bits));
          TEntry e;
          e.Width = static_cast<int16_t>(w);
          e.Height = static_cast<int16_t>(h);
          // X runs -1, -4, -7, -10 and Y runs 100 to 103, so the sign of X must survive the 16-bit
          // head fields.
          e.X = static_cast<int16_t>(-3 * k - 1);
          e.Y = static_cast<int16_t>(100 + k);
          std::vector<uint8_t> raw = Bits(sprite);
          // An empty entry has no bytes, and Build gives it index offset 0 and length 0.
          if (k == 2) {
            e.Empty = true;
            expected.push_back({});
            pak.Entries.push_back(e);
            continue;
          }
          if (legacy) {
            e.Compression = static_cast<uint8_t>(k);  // raw, RLE, -, zlib as type 3 = raw
            // The legacy block is exactly w*h*P bytes with no padding. packed gets twice that plus
            // 64 so that RLE output larger than its input still fits.
            const size_t block = static_cast<size_t>(w * h * pixelSize);
            std::vector<uint8_t> packed(2 * block + 64);
            if (k == 1) {
              // EncodeRLE returns the number of bytes it wrote, which trims packed to the encoded
              // length. Entries 0 and 3 copy the raw block instead.
              packed.resize(
                  EncodeRLE(std::span<const uint8_t>(raw.data(), block), packed, w, h, pixelSize));
            } else {
              packed.assign(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(block));
            }
            e.Pixels = packed;
            // The legacy block is the first w*h*P bytes of the buffer.
            std::vector<uint8_t> decoded(raw.size(), 0);
            std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(block),
                      decoded.begin());
            expected.push_back({decoded, w, h, e.X, e.Y});
          } else {
            // Current-layout format codes used for the four depths: 3 for 8 bits, 5 for 16, 6 for
            // 24 and 7 for 32.
            e.PixelFormat = bits == 8 ? 3 : bits == 16 ? 5 : bits == 24 ? 6 : 7;
            // Only entry 1 is compressed and carries its compressed size in DataLength; raw
            // entries leave DataLength at 0.
            if (k == 1) {
              e.Pixels = CompressBuffer(raw);
              e.DataLength = static_cast<int32_t>(e.Pixels.size());
            } else {
              e.Pixels = raw;
            }
            expected.push_back({raw, w, h, e.X, e.Y});
          }
          pak.Entries.push_back(e);
        }
        const std::string path = dir / ("f.Pak");
        WriteFile(path, Build(pak));
        ASSERT_EQ(DetectImageType(path), TImageType::t_Kestrovel);
        auto lib = Open(path, pak.Password);
        ASSERT_TRUE(lib);
        EXPECT_EQ(lib->Flavour(), flavour);
        EXPECT_EQ(lib->LegacyLayout(), legacy);
        EXPECT_EQ(lib->NormalisesImports(), legacy);
        EXPECT_EQ(lib->BitCount(), bits);
        ASSERT_EQ(lib->ImageCount(), 4);
        for (int i = 0; i < 4; ++i) {
          SCOPED_TRACE("entry " + std::to_string(i));
          // x and y start at 77, so an empty entry must actively reset them to 0.
          int32_t x = 77, y = 77;
          auto g = lib->Get(i, x, y);
          ASSERT_TRUE(g);
          const TExpected& want = expected[static_cast<size_t>(i)];
          if (want.Bits.empty()) {
            // An empty entry still yields a placeholder picture 1 pixel wide with offsets 0, not
            // null.
            EXPECT_TRUE(lib->m_Images[static_cast<size_t>(i)]->Empty());
            EXPECT_EQ(g->Width(), 1);
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
            EXPECT_EQ(lib->GetPoint(i), (TPoint{0, 0}));
            continue;
          }
          EXPECT_EQ(g->Width(), want.Width);
          EXPECT_EQ(g->Height(), want.Height);
          EXPECT_EQ(g->Dib.BitCount(), bits);
          EXPECT_EQ(Bits(g->Dib), want.Bits);
          EXPECT_EQ(x, want.X);
          EXPECT_EQ(y, want.Y);
          EXPECT_EQ(lib->GetPoint(i), (TPoint{want.X, want.Y}));
          // GetBitmap returns a raw pointer rather than an owned graphic, and its pixels must
          // equal those returned by Get.
          TGraphic* shown = lib->GetBitmap(i);
          ASSERT_NE(shown, nullptr);
          EXPECT_EQ(Bits(shown->Dib), want.Bits);
        }
      }
    }
  }
}

// One current-layout entry in a file of its own, for the decoding rules.
std::unique_ptr<TKestrovel> OpenOne(const TempDir& dir, const TEntry& entry, int bitCount = 8) {
  // Left at the TPak defaults, the file is flavour 2 in the current layout, with password
  // kestrovel and check text KESTROVEL2; each call overwrites one.Pak.
  TPak pak;
  pak.BitCount = static_cast<uint16_t>(bitCount);
  pak.Entries.push_back(entry);
  WriteFile(dir / "one.Pak", Build(pak));
  return Open(dir / "one.Pak", "kestrovel");
}

// Blank cases decode to a 1 x 1 picture at the file's bit count with offsets 0. Undecodable cases
// make both Get and GetBitmap return null.
TEST(KestrovelDecode, BlankEmptyAndUnreadableEntries) {
  TempDir dir;
  TEntry base;
  base.PixelFormat = 5;
  base.Width = 6;
  base.Height = 4;
  base.X = 3;
  base.Y = -4;
  // The base entry is a valid raw 16-bit 6 x 4 picture: 6 pixels x 2 bytes = 12 bytes a row, times
  // 4 rows = 48 bytes.
  base.Pixels = RandomBytes(12 * 4, 1);
  struct {
    const char* name;
    void (*change)(TEntry&);
    bool blank;      // Get gives the 1 x 1 blank image with offsets 0
    bool decodable;  // Get gives a picture at all
  } cases[] = {
      {"empty index slot", [](TEntry& e) { e.Empty = true; }, true, true},
      {"zero width", [](TEntry& e) { e.Width = 0; }, true, true},
      {"zero height", [](TEntry& e) { e.Height = 0; }, true, true},
      {"negative width", [](TEntry& e) { e.Width = -6; }, true, true},
      {"both sides negative", [](TEntry& e) { e.Width = -6, e.Height = -4; }, true, true},
      {"format 1", [](TEntry& e) { e.PixelFormat = 1; }, false, false},
      {"format 2", [](TEntry& e) { e.PixelFormat = 2; }, false, false},
      {"format 9", [](TEntry& e) { e.PixelFormat = 9; }, false, false},
      {"corrupt zlib",
       [](TEntry& e) {
         // Six bytes are given as the whole compressed stream, and the case expects no picture
         // from them.
         e.Pixels = {0x78, 0x9C, 0xFF, 0xFF, 0x00, 0x13};
         e.DataLength = 6;
       },
       false, false},
      {"picture its stream could never fill",
       [](TEntry& e) {
         // At 32 bits with an alpha plane, 32767 x 32767 needs several gigabytes, while the stream
         // inflates to only 4000 bytes. The case expects null, not a picture of that size.
         e.PixelFormat = 7;
         e.HasAlpha = 1;
         e.Width = 32767;
         e.Height = 32767;
         e.Pixels = CompressBuffer(std::vector<uint8_t>(4000, 0));
         e.DataLength = static_cast<int32_t>(e.Pixels.size());
       },
       false, false},
      {"stream of nothing",
       [](TEntry& e) {
         // A stream that inflates to nothing cannot fill the 6 x 4 picture.
         e.Pixels = CompressBuffer(std::vector<uint8_t>());
         e.DataLength = static_cast<int32_t>(e.Pixels.size());
       },
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEntry entry = base;
    c.change(entry);
    // Opened at 16 bits, so the blank picture's depth must come from the file's bit count.
    auto lib = OpenOne(dir, entry, 16);
    ASSERT_TRUE(lib);
    int32_t x = 5, y = 5;
    auto g = lib->Get(0, x, y);
    TGraphic* shown = lib->GetBitmap(0);
    if (!c.decodable) {
      EXPECT_EQ(g, nullptr);
      EXPECT_EQ(shown, nullptr);
      continue;
    }
    ASSERT_TRUE(g);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(g->Width(), 1);
    EXPECT_EQ(g->Height(), 1);
    EXPECT_EQ(g->Dib.BitCount(), 16);
    EXPECT_EQ(shown->Width(), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
}

// Format 4 gives 16-bit pixels with red mask 0xF800, the 5-6-5 arrangement, and no alpha. Format 3
// with HasAlpha then puts an 8-bit plane after the colour bytes in the same stream, raw or
// compressed together.
TEST(KestrovelDecode, SixteenBitCodesAndAlphaPlanes) {
  TempDir dir;
  const TDIB colour = Sprite(5, 3, 16, 4);
  TEntry e;
  e.PixelFormat = 4;
  e.Width = 5;
  e.Height = 3;
  e.Pixels = Bits(colour);
  auto lib = OpenOne(dir, e);
  ASSERT_TRUE(lib);
  int32_t x, y;
  auto g = lib->Get(0, x, y);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Dib.BitCount(), 16);
  EXPECT_EQ(g->Dib.RedMask, 0xF800u);
  EXPECT_EQ(Bits(g->Dib), Bits(colour));
  EXPECT_FALSE(g->IsPng);

  // 8 bits, 5 x 3: rows of 8 bytes, 24 bytes of colour and 24 of alpha.
  const TDIB index8 = Sprite(5, 3, 8, 5);
  const TDIB alpha = AlphaFor(5, 3, 6);
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "raw");
    TEntry a;
    a.PixelFormat = 3;
    a.HasAlpha = 1;
    a.Width = 5;
    a.Height = 3;
    a.Pixels = Bits(index8);
    ASSERT_EQ(a.Pixels.size(), 24u);
    const std::vector<uint8_t> plane = Bits(alpha);
    a.Pixels.insert(a.Pixels.end(), plane.begin(), plane.end());
    if (compressed) {
      a.Pixels = CompressBuffer(a.Pixels);
      a.DataLength = static_cast<int32_t>(a.Pixels.size());
    }
    lib = OpenOne(dir, a);
    ASSERT_TRUE(lib);
    // DataSize is the 16-byte head plus the stored bytes: the compressed length when DataLength is
    // set, otherwise 24 + 24 = 48 raw bytes.
    EXPECT_EQ(lib->m_Images[0]->DataSize, compressed ? 16 + a.DataLength : 16 + 48);
    EXPECT_EQ(lib->m_Images[0]->boCompression, compressed);
    g = lib->Get(0, x, y);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->HasAlphaChannel());
    EXPECT_EQ(Bits(g->Dib), Bits(index8));
    // (2 - row) * 8 + col maps picture rows onto the plane's 8-byte rows. For example, row 0,
    // column 4 reads plane[20], the third stored row.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 5; ++col) {
        // Row 0 of the picture is the top row: the last stored row of the plane.
        EXPECT_EQ(g->AlphaAt(col, row), plane[static_cast<size_t>((2 - row) * 8 + col)]);
      }
    }
    // GetImageInfo exposes the head as read from the file, so DataLength is 0 in the raw round.
    const TPakImageHead* info = lib->GetImageInfo(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PixelFormat, 3);
    EXPECT_EQ(info->HasAlpha, 1);
    EXPECT_EQ(info->DataLength, a.DataLength);
  }
}

TEST(KestrovelDecode, LegacyBlockIgnoresRowPadding) {
  // 8 bits, 5 x 2: 10 stored bytes fill the first 10 bytes of the buffer
  // (the bottom row, its 3 padding bytes, 2 bytes of the row above).
  TempDir dir;
  TPak pak;
  pak.Flavour = 0;
  pak.Legacy = true;
  pak.CheckText = "ZQ7XV";
  TEntry e;
  e.Width = 5;
  e.Height = 2;
  e.Pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  pak.Entries.push_back(e);
  WriteFile(dir / "l.Pak", Build(pak));
  auto lib = Open(dir / "l.Pak", "kestrovel");
  ASSERT_TRUE(lib);
  // DataSize is the 12-byte legacy head plus the 10 stored bytes, 22.
  EXPECT_EQ(lib->m_Images[0]->DataSize, 22);
  int32_t x, y;
  auto g = lib->Get(0, x, y);
  ASSERT_TRUE(g);
  // The 5 x 2 DIB holds two 8-byte rows, 16 bytes in all, and the 6 bytes the block did not reach
  // stay zero.
  EXPECT_EQ(Bits(g->Dib), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));

  // A head claiming far more pixels than its data could give is damaged:
  // no picture, and nothing of that size is allocated.
  for (const uint8_t packing : {0, 1, 2}) {
    // Each packing, 0, 1 and 2, is tried with a 30000 x 30000 head over the same 10 bytes. At 8
    // bits that claims 900,000,000 bytes, so Get and AutoChange must both refuse.
    pak.Entries[0].Compression = packing;
    pak.Entries[0].Width = 30000;
    pak.Entries[0].Height = 30000;
    WriteFile(dir / "l.Pak", Build(pak));
    lib = Open(dir / "l.Pak", "kestrovel");
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->Get(0, x, y), nullptr) << int{packing};
    EXPECT_FALSE(lib->AutoChange(0));
  }
}

// 12 is none of 8, 16, 24 or 32, and the reader is expected to fall back to 8.
TEST(KestrovelOpen, UnknownBitCountOpensAsEightBits) {
  TempDir dir;
  TPak pak;
  pak.BitCount = 12;
  WriteFile(dir / "b.Pak", Build(pak));
  auto lib = Open(dir / "b.Pak", "kestrovel");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->BitCount(), 8);
}

// Files whose header or index claim what the file cannot hold: the open
// must not crash nor allocate beyond the file, and every entry it keeps
// must be readable without touching memory it does not own.
TEST(KestrovelOpen, HostileHeadersAndIndices) {
  TempDir dir;
  // Three raw 9 x 4 entries at 8 bits. In the current layout they take 48 bytes each (rows padded
  // from 9 to 12 bytes); in the legacy layout 36, with no padding.
  auto sample = [](bool legacy) {
    TPak pak;
    pak.Legacy = legacy;
    pak.Flavour = legacy ? 1 : 2;
    pak.CheckText = legacy ? "KESTROVEL" : "KESTROVEL2";
    for (int k = 0; k < 3; ++k) {
      TEntry e;
      e.Width = 9;
      e.Height = 4;
      e.Pixels = RandomBytes(legacy ? 36 : 48, static_cast<uint32_t>(k));
      pak.Entries.push_back(e);
    }
    return pak;
  };
  struct {
    const char* name;
    bool legacy;
    void (*change)(TPak&);
    // Upper bound on the entries kept: 200 for absurd counts, 0 when the index lies outside the
    // file, 3 when only one entry's fields are hostile.
    size_t maxEntries;
  } cases[] = {
      {"count 0xFFFFFFFF", false, [](TPak& p) { p.ImageCount = 0xFFFFFFFFu; }, 200},
      {"4 x count wraps to 4", false, [](TPak& p) { p.ImageCount = 0x40000001u; }, 200},
      {"8 x count wraps to 8", true, [](TPak& p) { p.ImageCount = 0x20000001u; }, 200},
      {"legacy count 0xFFFFFFFF", true, [](TPak& p) { p.ImageCount = 0xFFFFFFFFu; }, 200},
      {"index past the end", false, [](TPak& p) { p.IndexOffset = 0xFFFFFF00u; }, 0},
      {"legacy index past the end", true, [](TPak& p) { p.IndexOffset = 0x7FFFFFF0u; }, 0},
      {"entry past the end", false, [](TPak& p) { p.Entries[1].IndexOffset = 0x7FFFFF00; }, 3},
      {"negative legacy offset", true, [](TPak& p) { p.Entries[1].IndexOffset = -5000; }, 3},
      {"huge legacy length", true, [](TPak& p) { p.Entries[0].IndexLength = 0x7FFFFFFF; }, 3},
      {"huge data length", false, [](TPak& p) { p.Entries[0].DataLength = 0x7FFFFFF0; }, 3},
      {"huge raw picture", false,
       [](TPak& p) {
         // At 32 bits with alpha, 32767 squared is claimed over a raw entry that holds only 48
         // bytes.
         p.Entries[0].PixelFormat = 7;
         p.Entries[0].HasAlpha = 1;
         p.Entries[0].Width = 32767;
         p.Entries[0].Height = 32767;
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPak pak = sample(c.legacy);
    c.change(pak);
    WriteFile(dir / "h.Pak", Build(pak));
    auto lib = Open(dir / "h.Pak", "kestrovel");
    ASSERT_TRUE(lib);
    EXPECT_LE(lib->m_Images.size(), c.maxEntries);
    EXPECT_EQ(lib->ImageCount(), static_cast<int>(lib->m_Images.size()));
    // Together the kept entries must hold under 64 MiB (64 << 20). The Get, GetBitmap and GetPoint
    // results are ignored; only that the calls return matters.
    size_t held = 0;
    for (size_t i = 0; i < lib->m_Images.size(); ++i) {
      held += lib->m_Images[i]->Image.size();
      int32_t x, y;
      lib->Get(static_cast<int>(i), x, y);
      lib->GetBitmap(static_cast<int>(i));
      lib->GetPoint(static_cast<int>(i));
    }
    EXPECT_LT(held, 64u << 20);
  }

  // A file cut short anywhere: bytes past the end read as zero.
  const std::vector<uint8_t> whole = Build(sample(false));
  // The file is 473 bytes: a 13..268 header, a 12-byte index at 269..280, then three 64-byte
  // entries from 281. The cuts land in the third entry (472, 433), in the first entry's head
  // (290), in the index (270) and in the header (200).
  for (size_t cut : {whole.size() - 1, whole.size() - 40, size_t{290}, size_t{270}, size_t{200}}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteFile(dir / "t.Pak", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    auto lib = Open(dir / "t.Pak", "kestrovel");
    if (!lib)
      continue;  // the header itself is gone
    for (int i = 0; i < lib->ImageCount(); ++i) {
      int32_t x, y;
      lib->Get(i, x, y);
    }
  }
}

// An old flavour 0 file keeps key data in its header and has no check code. The right password
// rewrites the header once to hold a check code and no key, and leaves every other byte alone.
TEST(KestrovelOpen, OldFlavourZeroFileIsUpgradedOnce) {
  TempDir dir;
  const std::string path = dir / "old.Pak";
  TPak pak;
  pak.Flavour = 0;
  pak.Legacy = true;
  pak.BitCount = 16;
  pak.Password = "oldsecret";
  // With no check text, header byte 68 stays 0 and bytes 69 onward hold nothing.
  pak.CheckText = "";
  pak.StoreKey = true;
  TEntry e;
  e.Width = 6;
  e.Height = 3;
  e.X = 4;
  e.Y = 5;
  e.Pixels = RandomBytes(36, 9);
  pak.Entries.push_back(e);
  const std::vector<uint8_t> original = Build(pak);
  WriteFile(path, original);

  {
    TKestrovel wrong(path);
    wrong.InputPassWord("other");
    EXPECT_FALSE(wrong.CheckPassword());
    EXPECT_EQ(FileBytes(path), original) << "a refused password writes nothing";
  }
  {
    auto lib = Open(path, "oldsecret");
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->GetPoint(0), (TPoint{4, 5}));
  }
  const std::vector<uint8_t> upgraded = FileBytes(path);
  ASSERT_EQ(upgraded.size(), original.size());
  const std::vector<uint8_t> header = DiskHeader(upgraded, 0);
  // After the upgrade byte 68 holds the check code length, 5, and the code deciphers with the
  // password's key to the flavour 0 signature text.
  EXPECT_EQ(header[68], 5);
  for (int i = 108; i < 256; ++i)
    ASSERT_EQ(header[i], 0) << "key byte " << i;
  const std::vector<uint8_t> code(header.begin() + 69, header.begin() + 74);
  EXPECT_EQ(Dec(code, PrepareKey("oldsecret")), (std::vector<uint8_t>{'Z', 'Q', '7', 'X', 'V'}));
  // Only the header changed.
  EXPECT_TRUE(std::equal(upgraded.begin() + 261, upgraded.end(), original.begin() + 261));
  EXPECT_TRUE(std::equal(upgraded.begin(), upgraded.begin() + 5, original.begin()));

  auto again = Open(path, "oldsecret");
  ASSERT_TRUE(again);
  int32_t x, y;
  auto g = again->Get(0, x, y);
  ASSERT_TRUE(g);
  // This legacy raw 6 x 3 entry at 16 bits is 36 bytes, and they are the first bytes of the
  // decoded buffer.
  EXPECT_TRUE(std::equal(e.Pixels.begin(), e.Pixels.end(), g->Dib.PBits()));
  EXPECT_EQ(FileBytes(path), upgraded) << "the upgrade happens once";
  EXPECT_FALSE(Open(path, "other"));
}

// Unlike the other kinds, an offset change during an open update is written
// to the file at once (an entry already stored has its place there).
TEST(KestrovelOpen, SetPointWritesDuringAnUpdate) {
  TempDir dir;
  TEntry e;
  e.PixelFormat = 3;
  e.Width = 8;
  e.Height = 2;
  e.X = 1;
  e.Y = 2;
  e.Pixels = RandomBytes(16, 3);
  auto lib = OpenOne(dir, e);
  ASSERT_TRUE(lib);
  // After BeginUpdate, GetImageInfo gives null for the entry, yet SetPoint still rewrites the
  // entry's head on disk at once.
  lib->BeginUpdate(-1);
  EXPECT_EQ(lib->GetImageInfo(0), nullptr);
  // 40000 does not fit in int16, so it is stored as 40000 - 65536 = -25536, and GetPoint returns
  // that wrapped value.
  lib->SetPoint(0, {-300, 40000});
  EXPECT_EQ(lib->GetPoint(0), (TPoint{-300, 40000 - 65536}));
  const std::vector<uint8_t> file = FileBytes(dir / "one.Pak");
  const int32_t offset = lib->m_Images[0]->OffSet;
  // The single entry's head follows the 269-byte start and a 4-byte index, at 273; X and Y are its
  // int16 fields at 8 and 10.
  ASSERT_EQ(offset, 269 + 4);
  const std::vector<uint8_t> head =
      Dec(std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + 16),
          PrepareKey("kestrovel"));
  EXPECT_EQ(GetI16(head.data() + 8), -300);
  EXPECT_EQ(GetI16(head.data() + 10), 40000 - 65536);
  lib->EndUpdate();
  EXPECT_EQ(lib->GetPoint(0), (TPoint{-300, 40000 - 65536}));
}

}  // namespace
}  // namespace qv
