/*
 * Stores TDIB pixels in rows padded to four bytes and converts between stored values and colours.
 * Shape checks sizes against the image limits and gives each depth its default palette or channel
 * masks. RawAt and SetRawAt read and write packed values at 1 to 32 bits, and ColorAt decodes them
 * to 0x00RRGGBB through the colour table or the 16-bit masks. ChangeBitCount rebuilds a bitmap
 * pixel by pixel through ColorAt, and for 8 bits it picks palette entries with NearestPaletteIndex
 * and its lazily built 15-bit lookup table.
 */
#include "imagelib/DIB.h"

#include <cstring>
#include <mutex>

#include "imagelib/Palette.h"

namespace qv {

// Example: width 5 at 24 bits gives (120 + 31) / 32 × 4 = 16 bytes. The result is −1 for an
// unsupported depth or a negative width.
int64_t DibRowBytes(int64_t width, int bitCount) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return -1;
  }
  if (width < 0)
    return -1;
  return ((width * bitCount + 31) / 32) * 4;
}

namespace {

// A 15-bit colour cube (5 bits a channel) mapped to the nearest palette entry.
const std::vector<uint8_t>& NearestTable() {
  static std::vector<uint8_t> table;
  static std::once_flag once;
  // The table is built only once, even when several threads call at the same time; later calls
  // just return the finished table.
  std::call_once(once, [] {
    const TRGBQuads& pal = DefaultPalette();
    table.resize(32 * 32 * 32);
    for (int r = 0; r < 32; ++r) {
      for (int g = 0; g < 32; ++g) {
        for (int b = 0; b < 32; ++b) {
          const int rr = Widen5(static_cast<uint32_t>(r));
          const int gg = Widen5(static_cast<uint32_t>(g));
          const int bb = Widen5(static_cast<uint32_t>(b));
          int best = 0;
          int bestDistance = 1 << 30;
          for (int i = 0; i < 256; ++i) {
            const int dr = rr - pal[i].Red;
            const int dg = gg - pal[i].Green;
            const int db = bb - pal[i].Blue;
            // A weighted squared distance that counts green most and blue least; the strict <
            // keeps the lowest index when two entries tie.
            const int distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (distance < bestDistance) {
              bestDistance = distance;
              best = i;
            }
          }
          // The index is red << 10 | green << 5 | blue, the same layout NearestPaletteIndex
          // builds.
          table[static_cast<size_t>((r << 10) | (g << 5) | b)] = static_cast<uint8_t>(best);
        }
      }
    }
  });
  return table;
}

// Scales a channel of `bits` bits to 8 bits by repeating its top bits.
uint8_t WidenChannel(uint32_t value, int bits) {
  if (bits <= 0)
    return 0;
  // At 8 bits or more, only the top eight bits are kept.
  if (bits >= 8)
    return static_cast<uint8_t>(value >> (bits - 8));
  uint32_t out = 0;
  int filled = 0;
  // Example: the 5-bit value 0x10 becomes 0x210 after two copies (10 bits filled), and 0x210 >> 2
  // = 0x84; 0x1F becomes 0xFF. The value must be below 2^bits, or the copies overlap.
  while (filled < 8) {
    out = (out << bits) | value;
    filled += bits;
  }
  return static_cast<uint8_t>(out >> (filled - 8));
}

}  // namespace

// The number of trailing zero bits, or 0 for an empty mask. Example: 0x07E0 gives 5.
int MaskShift(uint32_t mask) {
  if (mask == 0)
    return 0;
  int shift = 0;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Counts only the lowest run of set bits: 0xF800 gives 5 and 0x07E0 gives 6.
int MaskBits(uint32_t mask) {
  mask >>= MaskShift(mask);
  int bits = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++bits;
  }
  return bits;
}

uint8_t NearestPaletteIndex(uint32_t rgb) {
  // Pure black is always palette entry 0, the transparent colour.
  if ((rgb & 0xFFFFFF) == 0)
    return 0;
  // Keeps the top five bits of each channel. Example: 0x00FF8000 gives r 31, g 16, b 0.
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 11) & 31, b = (rgb >> 3) & 31;
  return NearestTable()[(r << 10) | (g << 5) | b];
}

bool TDIB::SetSize(int width, int height, int bitCount) {
  if (!Shape(width, height, bitCount))
    return false;
  m_bits.assign(static_cast<size_t>(m_rowBytes) * static_cast<size_t>(height), 0);
  return true;
}

bool TDIB::SetSizeUnfilled(int width, int height, int bitCount) {
  if (!Shape(width, height, bitCount))
    return false;
  m_bits.resize(static_cast<size_t>(m_rowBytes) * static_cast<size_t>(height));
  return true;
}

bool TDIB::Shape(int width, int height, int bitCount) {
  // Clear runs first, so a failed call leaves the bitmap empty rather than as it was.
  Clear();
  const int64_t row = DibRowBytes(width, bitCount);
  // The || chain stops early, so row * height is only formed once both sides are within
  // kMaxImageSide.
  if (row < 0 || width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide ||
      row * height > kMaxDecodedBytes) {
    return false;
  }
  m_width = width;
  m_height = height;
  m_bitCount = bitCount;
  m_rowBytes = static_cast<int>(row);
  // Indexed depths start with the default palette, 16 bits with the Set565 masks, and 24 and 32
  // bits with Set888.
  if (bitCount <= 8)
    ColorTable = DefaultPalette();
  if (bitCount == 16)
    Set565();
  if (bitCount >= 24)
    Set888();
  return true;
}

void TDIB::Clear() {
  m_width = m_height = m_rowBytes = 0;
  m_bitCount = 0;
  m_bits.clear();
  m_bits.shrink_to_fit();
  ColorTable = TRGBQuads{};
  RedMask = GreenMask = BlueMask = 0;
}

uint32_t TDIB::RawAt(int x, int y) const {
  // Reading outside the picture gives 0 rather than failing.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return 0;
  const uint8_t* row = ScanLine(y);
  switch (m_bitCount) {
    case 1:
      // Within a byte the leftmost pixel is the most significant bit; at 4 bits the even pixel is
      // the high nibble.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 16:
      // Multi-byte pixels are little-endian, so a 24-bit pixel stored blue, green, red reads as
      // 0xRRGGBB.
      return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24: {
      const uint8_t* p = row + 3 * x;
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
             (static_cast<uint32_t>(p[2]) << 16);
    }
    case 32: {
      const uint8_t* p = row + 4 * x;
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
             (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    default:
      return 0;
  }
}

// At 32 bits the fourth byte stays at the top of the result; only 24 bits are reordered.
uint32_t TDIB::Pixel(int x, int y) const {
  const uint32_t raw = RawAt(x, y);
  if (m_bitCount == 24) {
    // Stored blue, green, red; reported as red | green << 8 | blue << 16.
    return ((raw & 0xFF) << 16) | (raw & 0xFF00) | ((raw >> 16) & 0xFF);
  }
  return raw;
}

void TDIB::SetRawAt(int x, int y, uint32_t value) {
  // Writes outside the picture are ignored; the 1- and 4-bit cases keep the other pixels that
  // share the byte.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return;
  uint8_t* row = ScanLine(y);
  switch (m_bitCount) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 4:
      if (x & 1) {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
      } else {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      }
      break;
    case 8:
      row[x] = static_cast<uint8_t>(value);
      break;
    case 16:
      row[2 * x] = static_cast<uint8_t>(value);
      row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<uint8_t>(value);
      row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
      break;
    case 32:
      row[4 * x] = static_cast<uint8_t>(value);
      row[4 * x + 1] = static_cast<uint8_t>(value >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(value >> 16);
      row[4 * x + 3] = static_cast<uint8_t>(value >> 24);
      break;
    default:
      break;
  }
}

uint32_t TDIB::ColorAt(int x, int y) const {
  const uint32_t raw = RawAt(x, y);
  switch (m_bitCount) {
    case 1:
    case 4:
    case 8: {
      // Only the low byte indexes the table, so 1- and 4-bit values use its first 2 or 16 entries.
      const TRGBQuad& q = ColorTable[raw & 0xFF];
      return (static_cast<uint32_t>(q.Red) << 16) | (static_cast<uint32_t>(q.Green) << 8) | q.Blue;
    }
    case 16: {
      // Example: raw 0xF800 with mask 0xF800 gives 31 over 5 bits, which widens to 0xFF, so the
      // colour is 0xFF0000.
      const uint32_t r = WidenChannel((raw & RedMask) >> MaskShift(RedMask), MaskBits(RedMask));
      const uint32_t g =
          WidenChannel((raw & GreenMask) >> MaskShift(GreenMask), MaskBits(GreenMask));
      const uint32_t b = WidenChannel((raw & BlueMask) >> MaskShift(BlueMask), MaskBits(BlueMask));
      return (r << 16) | (g << 8) | b;
    }
    case 24:
    case 32:
      // The fourth byte of a 32-bit pixel is dropped.
      return raw & 0xFFFFFF;
    default:
      return 0;
  }
}

void TDIB::Fill(uint8_t value) {
  // The padding bytes at the end of each row are filled too.
  std::memset(m_bits.data(), value, m_bits.size());
}

TDIB TDIB::CopyWindow(int left, int top, int width, int height) const {
  TDIB out;
  // On failure the result is empty; otherwise SetSize has zeroed it, so any part of the window
  // outside the source stays 0.
  if (!out.SetSize(width, height, m_bitCount))
    return out;
  out.ColorTable = ColorTable;
  out.RedMask = RedMask;
  out.GreenMask = GreenMask;
  out.BlueMask = BlueMask;
  const bool byteAligned = m_bitCount >= 8;
  const int bytesPerPixel = m_bitCount / 8;
  for (int y = 0; y < height; ++y) {
    const int sy = top + y;
    if (sy < 0 || sy >= m_height)
      continue;
    // The block copy is used only when the window row lies wholly inside the source at a
    // whole-byte depth; otherwise pixels are copied one by one, and RawAt gives 0 outside the
    // source.
    if (byteAligned && left >= 0 && left + width <= m_width) {
      std::memcpy(out.ScanLine(y), ScanLine(sy) + static_cast<size_t>(left) * bytesPerPixel,
                  static_cast<size_t>(width) * bytesPerPixel);
    } else {
      for (int x = 0; x < width; ++x)
        out.SetRawAt(x, y, RawAt(left + x, sy));
    }
  }
  return out;
}

bool TDIB::ChangeBitCount(int bitCount) {
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  // The same depth returns at once, except 16 bits with masks other than 565, which are rebuilt as
  // 565.
  if (bitCount == m_bitCount) {
    if (bitCount != 16 || (RedMask == 0xF800 && GreenMask == 0x07E0 && BlueMask == 0x001F)) {
      return true;
    }
  }
  TDIB out;
  // If this fails, the bitmap is left as it was; on success, Shape has given out its depth's
  // default palette and masks.
  if (!out.SetSize(m_width, m_height, bitCount))
    return false;
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      const uint32_t rgb = ColorAt(x, y);
      uint32_t value = 0;
      switch (bitCount) {
        case 8:
          // Pixels map to entries of the default palette that Shape put in out.
          value = NearestPaletteIndex(rgb);
          break;
        case 16:
          // Example: 0xFF8040 packs as 0xF800 | 0x0400 | 0x0008 = 0xFC08.
          value = ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
          break;
        default:
          // Stored order blue, green, red (fourth byte 0).
          value = rgb & 0xFFFFFF;
          break;
      }
      out.SetRawAt(x, y, value);
    }
  }
  *this = std::move(out);
  return true;
}

bool TDIB::operator==(const TDIB& other) const {
  // Padding bytes count in the comparison, but the colour table and masks do not.
  return m_width == other.m_width && m_height == other.m_height && m_bitCount == other.m_bitCount &&
         m_bits == other.m_bits;
}

}  // namespace qv
