#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// A SHA-1 digest: 20 bytes, most significant byte of the first word first.
using TSha1Digest = std::array<uint8_t, 20>;

// Incremental SHA-1 (160-bit digest of a message of any length, the empty one
// included). Feed bytes with Update, then take the digest once with Final.
class TSha1 {
 public:
  TSha1();
  // Appends count bytes to the message.
  void Update(const void* data, size_t count);
  // Pads the message, returns its digest and starts over with an empty one.
  TSha1Digest Final();

 private:
  void Reset();
  void Compress(const uint8_t* block);

  std::array<uint32_t, 5> m_State{};
  std::array<uint8_t, 64> m_Block{};
  size_t m_BlockFill = 0;
  uint64_t m_TotalBytes = 0;
};

// The digest of count bytes at data.
TSha1Digest SHA1Buffer(const void* data, size_t count);
// The digest of the bytes of an 8-bit string.
TSha1Digest SHA1Text(const std::string& text);

}  // namespace qv
