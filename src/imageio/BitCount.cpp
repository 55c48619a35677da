/*
 * Converts a TDIB in place to the bit count a library stores. ChangeBitCount picks the path: 8
 * bits goes through the built-in palette, 8 to 16 bits through a 256-entry table of 5-6-5 values,
 * and the other cases through TDIB::ChangeBitCount.
 */
#include "imageio/BitCount.h"

#include <array>
#include <cstring>

#include "imagelib/Palette.h"

namespace qv {

namespace {

uint16_t Entry565(const TRGBQuad& c) {
  if (c.Blue == 0 && c.Green == 0 && c.Red == 0 && c.Reserved == 0)
    return 0;
  auto raise = [](uint32_t v) { return v <= 8 ? 8u : v; };
  const uint32_t r = raise(c.Red & 0xF8u);
  const uint32_t g = raise(c.Green & 0xFCu);
  const uint32_t b = raise(c.Blue & 0xF8u);
  // E.g. pure blue (0, 0, 255) gives r 8, g 8, b 248, so 0x0800 | 0x0040 | 0x001F = 0x085F; white
  // gives 0xFFFF.
  return static_cast<uint16_t>((r << 8) | (g << 3) | (b >> 3));
}

void Indexed8To16(TDIB& image) {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[i] = Entry565(image.ColorTable[i]);
  TDIB out(image.Width(), image.Height(), 16);
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* src = image.ScanLine(y);
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) {
      const uint16_t v = table[src[x]];
      // Each 16-bit value is stored low byte first.
      dst[2 * x] = static_cast<uint8_t>(v);
      dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  image = std::move(out);
}

void ToDefaultPalette8(TDIB& image) {
  const int width = image.Width();
  const int height = image.Height();
  // Nothing to do for an 8-bit picture whose rows need no padding.
  if (image.BitCount() == 8 && WidthBytes8(width) == width)
    return;
  // A picture of 32765 pixels or more cannot grow to the next multiple of 4
  // (sides are at most 32767); its rows are padded in storage anyway.
  const int newWidth = WidthBytes8(width) <= kMaxImageSide ? WidthBytes8(width) : width;
  TDIB out;
  // If the new picture cannot be allocated, the old one is left as it is.
  if (!out.SetSize(newWidth, height, 8))
    return;
  out.SetColorTable(DefaultPalette());
  std::array<uint8_t, 256> mapped{};
  const bool indexed = image.BitCount() <= 8;
  // An indexed source maps each of its 256 entries once; its pixels then only need a table lookup.
  if (indexed) {
    for (int i = 0; i < 256; ++i) {
      const TRGBQuad& c = image.ColorTable[i];
      mapped[i] = NearestPaletteIndex((static_cast<uint32_t>(c.Red) << 16) |
                                      (static_cast<uint32_t>(c.Green) << 8) | c.Blue);
    }
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      dst[x] =
          indexed ? mapped[image.RawAt(x, y) & 0xFF] : NearestPaletteIndex(image.ColorAt(x, y));
    }
  }
  image = std::move(out);
}

}  // namespace

int WidthBytes8(int width) {
  // E.g. width 5: (40 + 31) / 32 = 2, times 4 gives 8. The 64-bit product keeps width * 8 from
  // overflowing.
  return static_cast<int>(((static_cast<int64_t>(width) * 8 + 31) / 32) * 4);
}

void ChangeBitCount(TDIB& image, int bitCount) {
  if (image.Empty())
    return;
  switch (bitCount) {
    case 8:
      ToDefaultPalette8(image);
      break;
    case 16:
      // Only an 8-bit source uses its palette lookup; other depths go to TDIB's own conversion.
      if (image.BitCount() == 8) {
        Indexed8To16(image);
      } else {
        image.ChangeBitCount(16);
      }
      break;
    case 24:
    case 32:
      image.ChangeBitCount(bitCount);
      break;
    default:
      break;
  }
}

}  // namespace qv
