/*
 * Reads and writes little-endian integers one byte at a time, and wraps a byte range in a reader
 * that never reads outside it. Each reader method moves a single position forward. A read that
 * reaches the end gives zeros for the missing bytes and sets an overrun flag that stays set, so a
 * caller can parse a whole structure and check Overrun() once at the end.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

// Little-endian integers assembled from bytes; never a struct cast over file data.
inline uint16_t GetU16(const uint8_t* p) {
  // Each byte is promoted to int before the shift, so the high byte survives. The bytes 0x34, 0x12
  // give 0x1234.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(GetU16(p));
}
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(GetU32(p));
}

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Only the low 16 bits of v are kept: -1 is written as 0xFF 0xFF, and larger values lose their
// high bits.
inline void PutI16(uint8_t* p, int32_t v) {
  PutU16(p, static_cast<uint16_t>(v));
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) {
  PutU32(p, static_cast<uint32_t>(v));
}

// A view of bytes nobody vouches for: every read is bounds-checked and reads
// past the end give 0 (and mark the reader as having overrun).
class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  explicit TByteReader(const std::vector<uint8_t>& bytes)
      : TByteReader(bytes.data(), bytes.size()) {}

  size_t Size() const { return m_size; }
  size_t Position() const { return m_pos; }
  // Seek does not clamp, so a position past the end counts as nothing left rather than wrapping
  // around.
  size_t Remaining() const { return m_pos < m_size ? m_size - m_pos : 0; }
  bool Overrun() const { return m_overrun; }
  void Seek(size_t pos) { m_pos = pos; }
  void Skip(size_t count) {
    if (count > Remaining()) {
      m_pos = m_size;
      m_overrun = true;
    } else {
      m_pos += count;
    }
  }

  uint8_t U8() {
    // Nothing ever clears the flag once it is set; it stays for the rest of the reader's life.
    if (m_pos >= m_size) {
      m_overrun = true;
      return 0;
    }
    return m_data[m_pos++];
  }
  uint16_t U16() {
    uint8_t b[2];
    Bytes(b, 2);
    return GetU16(b);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    uint8_t b[4];
    Bytes(b, 4);
    return GetU32(b);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Copies count bytes; the part past the end is zero-filled.
  void Bytes(void* out, size_t count) {
    const size_t avail = Remaining();
    const size_t take = count < avail ? count : avail;
    if (take > 0)
      std::memcpy(out, m_data + m_pos, take);
    if (take < count) {
      std::memset(static_cast<uint8_t*>(out) + take, 0, count - take);
      m_overrun = true;
    }
    // The position advances only by what was really copied, so after an overrun it rests at the
    // end. Example: 3 bytes are left and U32 asks for 4, so 3 are copied, 1 is zeroed and the
    // position ends at the size.
    m_pos += take;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_overrun = false;
};

}  // namespace qv
