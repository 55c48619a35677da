/*
 * Enciphers and deciphers byte runs in a 20-byte chained mode built on single DES blocks, and
 * turns typed passwords into the 8-bit key text that the key is derived from. PrepareKey hashes
 * the key text with SHA-1, builds the DES schedule from the digest and enciphers the fill-byte
 * chain. EncryptChained and DecryptChained then carry that chain from block to block, leaving the
 * caller's copy where a later call can continue the run. The Buffer and Text helpers derive fresh
 * key material on each call, so every run they handle starts from the same chain start.
 */
#include "crypto/ChainCipher.h"

#include <cstring>
#include <string_view>

#include "crypto/Sha1.h"
#include "util/Platform.h"

namespace qv {

namespace {

// Each block of the mode is as long as the chain, though DES itself transforms only the first 8
// bytes of it.
constexpr size_t kChainBlock = 20;

// XORs count bytes of data with the same bytes of mask.
void XorBytes(uint8_t* data, const uint8_t* mask, size_t count) {
  for (size_t i = 0; i < count; ++i)
    data[i] ^= mask[i];
}

// The part of a run after its last full block is XORed with the enciphered
// chain, in both directions.
void ChainTail(const uint8_t* source, uint8_t* destination, size_t count, TChain& chain,
               const TKeyData& keyData) {
  // Only the chain's first 8 bytes are enciphered. The tail therefore depends on the chain left by
  // the last full block, and deciphering it is the same XOR.
  DESEncryptBlock(chain.data(), chain.data(), keyData);
  // memmove rather than memcpy, because source and destination may be the same buffer.
  std::memmove(destination, source, count);
  XorBytes(destination, chain.data(), count);
}

}  // namespace

void PrepareKey(const std::string& keyText, TKeyData& keyData, TChain& chain) {
  const TSha1Digest digest = SHA1Text(keyText);
  // DESKeySchedule reads only the first 8 bytes of the 20-byte digest.
  DESKeySchedule(digest.data(), keyData);
  // Bytes 8..19 of the chain start stay the fill byte; only bytes 0..7 are enciphered in place.
  chain.fill(kChainFillByte);
  DESEncryptBlock(chain.data(), chain.data(), keyData);
}

TKeyMaterial PrepareKey(const std::string& keyText) {
  TKeyMaterial material;
  PrepareKey(keyText, material.KeyData, material.Chain);
  return material;
}

void EncryptChained(const uint8_t* source, uint8_t* destination, size_t count, TChain& chain,
                    const TKeyData& keyData) {
  // Example: a count of 45 gives 2 full blocks (bytes 0..39) and a 5-byte tail at 40 for
  // ChainTail.
  const size_t blocks = count / kChainBlock;
  const size_t rest = count % kChainBlock;
  for (size_t i = 0; i < blocks; ++i) {
    uint8_t* out = destination + i * kChainBlock;
    // The plaintext is copied first so the XOR and the DES step can both work in place on
    // destination.
    std::memmove(out, source + i * kChainBlock, kChainBlock);
    XorBytes(out, chain.data(), kChainBlock);
    // DES changes only the first 8 bytes of the block; the other 12 carry just the XOR with the
    // chain.
    DESEncryptBlock(out, out, keyData);
    // The ciphertext block becomes the chain for the next block, and stays in chain for a caller
    // that continues the run.
    std::memcpy(chain.data(), out, kChainBlock);
  }
  if (rest > 0) {
    ChainTail(source + blocks * kChainBlock, destination + blocks * kChainBlock, rest, chain,
              keyData);
  }
}

void DecryptChained(const uint8_t* source, uint8_t* destination, size_t count, TChain& chain,
                    const TKeyData& keyData) {
  const size_t blocks = count / kChainBlock;
  const size_t rest = count % kChainBlock;
  for (size_t i = 0; i < blocks; ++i) {
    uint8_t* out = destination + i * kChainBlock;
    // The ciphertext is saved before out is written, because when source equals destination it
    // would be lost, and the next block needs it as its chain.
    TChain cipherText;
    std::memcpy(cipherText.data(), source + i * kChainBlock, kChainBlock);
    std::memcpy(out, cipherText.data(), kChainBlock);
    // Undoes the DES step on the first 8 bytes; the XOR then removes the chain from all 20.
    DESDecryptBlock(out, out, keyData);
    XorBytes(out, chain.data(), kChainBlock);
    chain = cipherText;
  }
  // After the full blocks, chain is the last ciphertext block in both directions, so the tail sees
  // the same mask as it did when enciphered.
  if (rest > 0) {
    ChainTail(source + blocks * kChainBlock, destination + blocks * kChainBlock, rest, chain,
              keyData);
  }
}

void EncryptBuffer(const uint8_t* source, uint8_t* destination, size_t count,
                   const std::string& keyText) {
  // Key material is fresh on each call, so no chain state carries over between buffers.
  TKeyMaterial material = PrepareKey(keyText);
  EncryptChained(source, destination, count, material.Chain, material.KeyData);
}

void DecryptBuffer(const uint8_t* source, uint8_t* destination, size_t count,
                   const std::string& keyText) {
  TKeyMaterial material = PrepareKey(keyText);
  DecryptChained(source, destination, count, material.Chain, material.KeyData);
}

std::string EncryptText(const std::string& text, const std::string& keyText) {
  // The copy is enciphered in place and keeps its length; its bytes may include zeros.
  std::string result = text;
  auto* bytes = reinterpret_cast<uint8_t*>(result.data());
  EncryptBuffer(bytes, bytes, result.size(), keyText);
  return result;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[pos], or 0 when it is
// not one (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8SequenceLength(const std::string& text, size_t pos) {
  // Bytes are read as unsigned, so leads of 0x80 and above compare correctly whatever the
  // signedness of char.
  const auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = at(pos);
  size_t length;
  uint32_t codePoint;
  if (lead < 0x80)
    return 1;
  // Leads 0xC0 and 0xC1 could only start overlong 2-byte forms. They fall to the reject branch, as
  // do 0x80..0xBF and 0xF5..0xFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // The whole sequence must fit before its continuation bytes are read; pos is always below
  // text.size() here.
  if (text.size() - pos < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((at(pos + i) & 0xC0) != 0x80)
      return 0;
    codePoint = (codePoint << 6) | (at(pos + i) & 0x3F);
  }
  // Example: E2 82 AC builds 0x02, then 0x82, then 0x20AC and passes; E0 80 80 builds 0 and fails
  // as overlong.
  if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)))
    return 0;
  if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF))
    return 0;
  return length;
}

}  // namespace

std::string PasswordToKeyText(const std::string& utf8Password) {
  std::string result;
  result.reserve(utf8Password.size());
  size_t pos = 0;
  while (pos < utf8Password.size()) {
    const size_t length = Utf8SequenceLength(utf8Password, pos);
    if (length == 1) {
      result.push_back(utf8Password[pos]);
    } else if (length == 0) {
      result.push_back('?');
    } else if (!platform::Utf8CharToGbk(std::string_view(utf8Password).substr(pos, length),
                                        result)) {
      // A sequence that the conversion rejects becomes a single '?' for the whole character.
      result.push_back('?');
    }
    // An invalid byte advances one position, so each bad byte becomes its own '?': the bytes 61 FF
    // 62 give a?b.
    pos += length == 0 ? 1 : length;
  }
  return result;
}

}  // namespace qv
