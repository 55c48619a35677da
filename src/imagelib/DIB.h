#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/UninitializedAllocator.h"

namespace qv {

struct TRGBQuad {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  uint8_t Reserved = 0;
};
using TRGBQuads = std::array<TRGBQuad, 256>;

// The largest side a sprite may have: sizes are signed 16-bit in every
// per-image header.
inline constexpr int kMaxImageSide = 32767;

// The most bytes one decoded picture may take, an entry of a library or an
// imported picture: no sprite of a 2D game comes near it (8192 × 8192 at 32
// bits is exactly this much), and a hostile header cannot make a reader
// allocate gigabytes. A larger entry is reported as damage, a larger
// picture is refused.
inline constexpr int64_t kMaxDecodedBytes = int64_t{256} << 20;

// Whether a picture file's pixels stay within kMaxDecodedBytes at 32 bits,
// the widest a picture becomes on its way into a library.
inline bool FitsDecodeLimit(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width * height <= kMaxDecodedBytes / 4;
}
inline constexpr char kPictureTooLarge[] =
    "is larger than any sprite: decoded it would take more than 256 MiB";

// Row size in bytes of a stored row: padded to a multiple of 4 bytes.
// Returns -1 for a negative width or an unknown bit count.
int64_t DibRowBytes(int64_t width, int bitCount);

// A device-independent bitmap: bottom-up rows padded to 4 bytes, 1/4/8/16/
// 24/32 bits per pixel, a 256-entry colour table for the indexed depths and
// channel masks for 16 bits (5-6-5 unless set otherwise).
class TDIB {
 public:
  TDIB() = default;
  TDIB(int width, int height, int bitCount) { SetSize(width, height, bitCount); }

  // Allocates a zero-filled picture. 8 bits (and 1/4) get the built-in
  // palette, 16 bits 5-6-5 masks, 24 and 32 bits 8-8-8 masks. Returns false
  // (leaving the bitmap empty) for a negative or too large side, a picture
  // of more than kMaxDecodedBytes or an unknown bit count.
  bool SetSize(int width, int height, int bitCount);
  // The same without the zero fill: the pixel bytes are undefined until the
  // caller writes them, every one of them (decoders that fill the whole
  // buffer save a pass over fresh memory).
  bool SetSizeUnfilled(int width, int height, int bitCount);
  void Clear();
  bool Empty() const { return m_width <= 0 || m_height <= 0; }

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitCount() const { return m_bitCount; }
  int WidthBytes() const { return m_rowBytes; }
  size_t ImageSize() const { return m_bits.size(); }

  // The first stored row, which is the bottom row of the picture.
  uint8_t* PBits() { return m_bits.data(); }
  const uint8_t* PBits() const { return m_bits.data(); }
  // The start of picture row y (0 is the top row).
  uint8_t* ScanLine(int y) { return m_bits.data() + RowOffset(y); }
  const uint8_t* ScanLine(int y) const { return m_bits.data() + RowOffset(y); }

  // Raw value of the pixel at (x, y), 0 outside the picture. 24 bits give
  // red | green << 8 | blue << 16; 32 bits the whole little-endian word.
  uint32_t Pixel(int x, int y) const;
  // Stored value at (x, y) as it sits in memory (24 bits: b | g << 8 | r << 16).
  uint32_t RawAt(int x, int y) const;
  void SetRawAt(int x, int y, uint32_t value);
  // The colour at (x, y) as 0x00RRGGBB.
  uint32_t ColorAt(int x, int y) const;

  TRGBQuads ColorTable{};
  uint32_t RedMask = 0;
  uint32_t GreenMask = 0;
  uint32_t BlueMask = 0;
  void SetColorTable(const TRGBQuads& table) { ColorTable = table; }
  void Set565() { RedMask = 0xF800, GreenMask = 0x07E0, BlueMask = 0x001F; }
  void Set555() { RedMask = 0x7C00, GreenMask = 0x03E0, BlueMask = 0x001F; }
  void Set888() { RedMask = 0xFF0000, GreenMask = 0x00FF00, BlueMask = 0x0000FF; }

  void Fill(uint8_t value);

  // A copy of the w × h window whose top-left corner is (left, top), at the
  // same depth and with the same colour table; parts outside read as 0.
  TDIB CopyWindow(int left, int top, int width, int height) const;

  // Converts the pixels in place to another depth (8, 16 5-6-5, 24, 32).
  // 8 bits map every colour to the nearest entry of the built-in palette;
  // 16 bits keep the top 5-6-5 bits; 24 and 32 widen narrow channels by
  // repeating their top bits; 32 bits get a fourth byte of 0. Returns false
  // for an unknown target depth.
  bool ChangeBitCount(int bitCount);

  bool operator==(const TDIB& other) const;

 private:
  size_t RowOffset(int y) const {
    return static_cast<size_t>(m_height - 1 - y) * static_cast<size_t>(m_rowBytes);
  }
  int m_width = 0;
  int m_height = 0;
  int m_bitCount = 0;
  int m_rowBytes = 0;
  // Size, depth and colour description of a new picture, buffer emptied.
  bool Shape(int width, int height, int bitCount);
  std::vector<uint8_t, TUninitializedAllocator<uint8_t>> m_bits;
};

// Widens a 5- or 6-bit channel value to 8 bits by repeating its top bits.
inline uint8_t Widen5(uint32_t v) {
  return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t Widen6(uint32_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// Position of a channel mask's lowest set bit, and its number of bits.
int MaskShift(uint32_t mask);
int MaskBits(uint32_t mask);

// Nearest entry of the built-in palette to a 0x00RRGGBB colour.
uint8_t NearestPaletteIndex(uint32_t rgb);

}  // namespace qv
