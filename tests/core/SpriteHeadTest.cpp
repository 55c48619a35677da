// The one parser of the sprite head that Wzl, Pak and Wis entries share:
// every kind's head reads the same fields from the same bytes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "imagelib/PakRecords.h"
#include "imagelib/SpriteHead.h"
#include "imagelib/Wis.h"
#include "imagelib/Wzl.h"

namespace qv {
namespace {

// One 16-byte sprite head and the fields every parser must read from it. Byte 0 is Code and bytes
// 1 to 3 are Extra. Width, Height, X and Y are little-endian int16 at offsets 4, 6, 8 and 10, and
// DataLength is an int32 at 12. For example, in the second case 0x40,0x01 reads as 320 and
// 0xFE,0xFF reads as -2.
struct THeadCase {
  const char* Name;
  std::array<uint8_t, 16> Bytes;
  uint8_t Code;
  std::array<uint8_t, 3> Extra;
  int16_t Width, Height, X, Y;
  int32_t DataLength;
};

// The last case shows the raw signed values are kept, not clamped: 0xFF,0xFF reads as width -1,
// 0xFF,0x7F as height 32767, and four 0xFF bytes as length -1.
const THeadCase kHeads[] = {
    {"plain", {6, 0, 0, 0, 12, 0, 9, 0, 3, 0, 4, 0, 0, 0, 0, 0}, 6, {0, 0, 0}, 12, 9, 3, 4, 0},
    {"negative offsets and a length",
     {3, 1, 2, 1, 0x40, 0x01, 0x20, 0, 0xFE, 0xFF, 0x00, 0x80, 0x10, 0x27, 0, 0},
     3,
     {1, 2, 1},
     320,
     32,
     -2,
     -32768,
     10000},
    {"hostile sizes",
     {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
     7,
     {0, 0, 0},
     -1,
     32767,
     0,
     0,
     -1},
};

// Each parser is checked only on the fields it names. ToBytes must give back the same 16 bytes, so
// a head that is read and then written changes nothing.
TEST(SpriteHead, EveryKindReadsTheSameFields) {
  for (const THeadCase& c : kHeads) {
    SCOPED_TRACE(c.Name);
    const TSpriteHead head = TSpriteHead::Parse(c.Bytes);
    EXPECT_EQ(head.Code, c.Code);
    EXPECT_EQ(head.Extra, c.Extra);
    EXPECT_EQ(head.Width, c.Width);
    EXPECT_EQ(head.Height, c.Height);
    EXPECT_EQ(head.X, c.X);
    EXPECT_EQ(head.Y, c.Y);
    EXPECT_EQ(head.DataLength, c.DataLength);
    EXPECT_EQ(head.ToBytes(), c.Bytes);

    // The short form is the first 12 bytes, as the legacy Pak and Wis heads take it. It has no
    // length field, so DataLength comes back 0 even when bytes 12 to 15 hold 10000.
    const std::span<const uint8_t, 12> shortForm = std::span(c.Bytes).first<12>();
    const TSpriteHead shortHead = TSpriteHead::ParseShort(shortForm);
    EXPECT_EQ(shortHead.DataLength, 0);  // the 12-byte form has no length
    EXPECT_EQ(shortHead.Width, c.Width);

    const TWzlImageHead wzl = TWzlImageHead::Parse(c.Bytes);
    EXPECT_EQ(wzl.PixelFormat, c.Code);
    EXPECT_EQ(wzl.Width, c.Width);
    EXPECT_EQ(wzl.Y, c.Y);
    EXPECT_EQ(wzl.DataLength, c.DataLength);

    const TPakImageHead pak = TPakImageHead::FromBytes(c.Bytes);
    // For Pak, HasAlpha is byte 3, the last Extra byte.
    EXPECT_EQ(pak.HasAlpha, c.Extra[2]);
    EXPECT_EQ(pak.Height, c.Height);
    EXPECT_EQ(pak.ToBytes(), c.Bytes);

    const TPakLegacyImageHead legacy = TPakLegacyImageHead::FromBytes(shortForm);
    EXPECT_EQ(legacy.Compression, c.Code);
    EXPECT_EQ(legacy.X, c.X);

    const TWisImageHead wis = TWisImageHead::Parse(shortForm);
    EXPECT_EQ(wis.Compressed, c.Code);
    EXPECT_EQ(wis.Height, c.Height);
    EXPECT_EQ(wis.X, c.X);
  }
}

}  // namespace
}  // namespace qv
