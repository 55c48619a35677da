/*
 * Implements the run-length packet format. EncodeRLE hands each row to EncodeRow, which at every
 * point picks a literal packet (LiteralLength) or a run packet (RunLength), and TPacketWriter
 * appends each header and its pixel bytes, throwing rather than passing the destination's end.
 * DecodeRLE reverses this without regard to rows and stops at the block's pixel count or at the
 * source's end. PixelBlockBytes is the size check that both directions share.
 */
#include "codec/Rle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qv {

namespace {

// The header keeps count - 1 in seven bits, so 128 pixels is the largest packet.
constexpr size_t kMaxPacketPixels = 128;

// Writes packets into a destination of fixed size.
class TPacketWriter {
 public:
  explicit TPacketWriter(std::span<uint8_t> destination) : m_Out(destination) {}
  size_t Written() const { return m_Pos; }

  void Put(uint8_t header, const uint8_t* pixels, size_t bytes) {
    if (m_Out.size() - m_Pos < bytes + 1)
      throw std::length_error("The buffer for run-length packets is too small");
    m_Out[m_Pos++] = header;
    std::memcpy(m_Out.data() + m_Pos, pixels, bytes);
    m_Pos += bytes;
  }

 private:
  std::span<uint8_t> m_Out;
  size_t m_Pos = 0;
};

// Pixels before the first one that equals its successor, at most 128. When no
// two neighbours are equal the row's last pixel is left for a packet of its
// own.
size_t LiteralLength(const uint8_t* row, size_t left, int pixelSize) {
  // A lone last pixel is written as a one-pixel literal (header 0x00); otherwise scan would be 0
  // and the caller would make it a run.
  if (left == 1)
    return 1;
  const size_t p = static_cast<size_t>(pixelSize);
  // Stopping at left - 1 keeps each comparison inside the row. For pixels A B C C, scan is 3, the
  // match at i = 2 returns 2, A B become a literal and C C a run; for A B C D, the literal is A B
  // C and D gets a packet of its own.
  const size_t scan = std::min(left - 1, kMaxPacketPixels);
  for (size_t i = 0; i < scan; ++i) {
    if (std::memcmp(row + i * p, row + (i + 1) * p, p) == 0)
      return i;
  }
  return scan;
}

// Pixels from the first that equal it, the first included; at most 128.
size_t RunLength(const uint8_t* row, size_t left, int pixelSize) {
  const size_t p = static_cast<size_t>(pixelSize);
  const size_t limit = std::min(left, kMaxPacketPixels);
  size_t run = 1;
  while (run < limit && std::memcmp(row, row + run * p, p) == 0)
    ++run;
  return run;
}

void EncodeRow(const uint8_t* row, size_t width, int pixelSize, TPacketWriter& out) {
  const size_t p = static_cast<size_t>(pixelSize);
  size_t left = width;
  while (left > 0) {
    const size_t literal = LiteralLength(row, left, pixelSize);
    size_t count;
    if (literal > 0) {
      count = literal;
      out.Put(static_cast<uint8_t>(count - 1), row, count * p);
    } else {
      count = RunLength(row, left, pixelSize);
      // A run stores its pixel once: five equal pixels give header 0x84 followed by one pixel.
      out.Put(static_cast<uint8_t>((count - 1) | 0x80), row, p);
    }
    row += count * p;
    left -= count;
  }
}

}  // namespace

size_t PixelBlockBytes(int32_t width, int32_t height, int pixelSize) {
  if (width < 0 || height < 0)
    throw std::invalid_argument("A pixel block has a negative size");
  if (pixelSize < 1 || pixelSize > 4)
    throw std::invalid_argument("A pixel has 1 to 4 bytes, not " + std::to_string(pixelSize));
  const uint64_t pixels = uint64_t(uint32_t(width)) * uint64_t(uint32_t(height));
  const uint64_t bytes = pixels * uint64_t(pixelSize);  // < 2^64: 2^62 * 4
  // Staying under half of SIZE_MAX means RLEBound's doubling cannot overflow.
  if (bytes > SIZE_MAX / 2)
    throw std::invalid_argument("A pixel block is too large");
  return static_cast<size_t>(bytes);
}

size_t RLEBound(int32_t width, int32_t height, int pixelSize) {
  // Twice the block covers the worst case: a row of two different 1-byte pixels packs into two
  // one-pixel literals, four bytes in all.
  return 2 * PixelBlockBytes(width, height, pixelSize);
}

size_t EncodeRLE(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width,
                 int32_t height, int pixelSize) {
  const size_t blockBytes = PixelBlockBytes(width, height, pixelSize);
  if (source.size() < blockBytes)
    throw std::invalid_argument("The pixel block to pack is shorter than its size");
  TPacketWriter out(destination);
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(pixelSize);
  // A zero-width block writes no packets and returns 0.
  for (int32_t y = 0; y < height && rowBytes > 0; ++y)
    EncodeRow(source.data() + static_cast<size_t>(y) * rowBytes, static_cast<size_t>(width),
              pixelSize, out);
  return out.Written();
}

size_t DecodeRLE(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width,
                 int32_t height, int pixelSize) {
  const size_t blockBytes = PixelBlockBytes(width, height, pixelSize);
  if (destination.size() < blockBytes)
    throw std::invalid_argument("The buffer for unpacked pixels is smaller than the block");
  const size_t p = static_cast<size_t>(pixelSize);
  const size_t total = blockBytes / p;
  size_t produced = 0;
  size_t pos = 0;
  while (produced < total && pos < source.size()) {
    const uint8_t header = source[pos++];
    const size_t wanted = std::min<size_t>((header & 0x7F) + 1, total - produced);
    uint8_t* out = destination.data() + produced * p;
    // Only whole pixels count, so a trailing partial pixel is never copied; a run header with none
    // left ends decoding.
    const size_t available = (source.size() - pos) / p;  // whole pixels left in the source
    if (header < 0x80) {
      const size_t count = std::min(wanted, available);
      std::memcpy(out, source.data() + pos, count * p);
      pos += count * p;
      produced += count;
      if (count < wanted)
        break;  // the source ended inside the packet
    } else {
      if (available == 0)
        break;
      for (size_t i = 0; i < wanted; ++i)
        std::memcpy(out + i * p, source.data() + pos, p);
      pos += p;
      produced += wanted;
    }
  }
  // The result is a pixel count, not bytes.
  return produced;
}

}  // namespace qv
