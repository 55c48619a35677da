/*
 * Computes SHA-1 digests incrementally. Update gathers input into a block-sized buffer and hands
 * each full block to Compress, which folds it into the five-word state. Final pads the tail with
 * the bit length, writes the state out big-endian and resets. An object can be reused after Final
 * without calling Reset; SHA1Buffer and SHA1Text are one-shot wrappers over a local instance.
 */
#include "crypto/Sha1.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv {

namespace {

uint32_t LoadBE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace

TSha1::TSha1() {
  Reset();
}

void TSha1::Reset() {
  // These are the SHA-1 initial values. Final also calls Reset, so a finished object starts a new
  // message.
  m_State = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  m_BlockFill = 0;
  m_TotalBytes = 0;
}

void TSha1::Compress(const uint8_t* block) {
  uint32_t w[80];
  // The 16 message words are read big-endian, then expanded to 80 by XOR and a 1-bit rotation.
  for (int t = 0; t < 16; ++t)
    w[t] = LoadBE32(block + 4 * t);
  for (int t = 16; t < 80; ++t)
    w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3], e = m_State[4];
  // Each group of 20 rounds has its own mixing function and constant; the five registers are added
  // back into the state afterwards.
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const uint32_t temp = std::rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = temp;
  }
  m_State[0] += a;
  m_State[1] += b;
  m_State[2] += c;
  m_State[3] += d;
  m_State[4] += e;
}

void TSha1::Update(const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The total is counted up front, because the loop below consumes count.
  m_TotalBytes += count;
  while (count > 0) {
    // With no partial block pending, full blocks are compressed straight from the caller's bytes
    // without copying.
    if (m_BlockFill == 0 && count >= m_Block.size()) {
      Compress(bytes);
      bytes += m_Block.size();
      count -= m_Block.size();
      continue;
    }
    // Otherwise as much as fits is appended to the pending block, and a block that fills is
    // compressed and emptied.
    const size_t take = std::min(count, m_Block.size() - m_BlockFill);
    std::memcpy(m_Block.data() + m_BlockFill, bytes, take);
    m_BlockFill += take;
    bytes += take;
    count -= take;
    if (m_BlockFill == m_Block.size()) {
      Compress(m_Block.data());
      m_BlockFill = 0;
    }
  }
}

TSha1Digest TSha1::Final() {
  // The message length in bits goes into the last 8 bytes of the last block,
  // after a single 1 bit and as many 0 bits as needed.
  const uint64_t bitLength = m_TotalBytes * 8;
  m_Block[m_BlockFill++] = 0x80;
  // Example: 55 pending bytes plus 0x80 make 56, and the length still fits. 56 pending bytes make
  // 57, so this block is zero-filled and compressed, and the length goes into one more block.
  if (m_BlockFill > 56) {
    std::memset(m_Block.data() + m_BlockFill, 0, m_Block.size() - m_BlockFill);
    Compress(m_Block.data());
    m_BlockFill = 0;
  }
  std::memset(m_Block.data() + m_BlockFill, 0, 56 - m_BlockFill);
  StoreBE32(m_Block.data() + 56, static_cast<uint32_t>(bitLength >> 32));
  StoreBE32(m_Block.data() + 60, static_cast<uint32_t>(bitLength));
  Compress(m_Block.data());

  TSha1Digest digest;
  for (int i = 0; i < 5; ++i)
    StoreBE32(digest.data() + 4 * i, m_State[i]);
  // Resetting leaves the object ready for a new message.
  Reset();
  return digest;
}

TSha1Digest SHA1Buffer(const void* data, size_t count) {
  TSha1 sha;
  sha.Update(data, count);
  return sha.Final();
}

TSha1Digest SHA1Text(const std::string& text) {
  return SHA1Buffer(text.data(), text.size());
}

}  // namespace qv
