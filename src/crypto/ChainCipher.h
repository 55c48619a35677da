#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/Des.h"

namespace qv {

// The start value of the 20-byte chained mode.
using TChain = std::array<uint8_t, 20>;

// The byte that fills a fresh chain before its first 8 bytes are enciphered.
// Every Pak file depends on it: never change it.
inline constexpr uint8_t kChainFillByte = 0x3C;

// Key material derived from one key text: the DES key schedule and the chain
// start, always produced and used together.
struct TKeyMaterial {
  TKeyData KeyData{};
  TChain Chain{};
};

// Derives key material from a key text (8-bit bytes): the DES key is the first
// 8 bytes of the text's SHA-1; the chain start is the fill byte 20 times with
// its first 8 bytes enciphered under that key.
TKeyMaterial PrepareKey(const std::string& keyText);
void PrepareKey(const std::string& keyText, TKeyData& keyData, TChain& chain);

// Enciphers count bytes in the 20-byte chained mode. `chain` is the caller's
// working copy of a stored chain start and is changed. A trailing part of
// fewer than 20 bytes is XORed with the enciphered chain; nothing is padded.
// source and destination may be the same buffer (otherwise they must not
// overlap). A count of 0 touches nothing.
void EncryptChained(const uint8_t* source, uint8_t* destination, size_t count, TChain& chain,
                    const TKeyData& keyData);
// The inverse of EncryptChained, with the same rules for its arguments.
void DecryptChained(const uint8_t* source, uint8_t* destination, size_t count, TChain& chain,
                    const TKeyData& keyData);

// PrepareKey(keyText), then EncryptChained from the derived chain start.
void EncryptBuffer(const uint8_t* source, uint8_t* destination, size_t count,
                   const std::string& keyText);
// PrepareKey(keyText), then DecryptChained from the derived chain start.
void DecryptBuffer(const uint8_t* source, uint8_t* destination, size_t count,
                   const std::string& keyText);
// EncryptBuffer over the bytes of text; the result has the same length.
std::string EncryptText(const std::string& text, const std::string& keyText);

// A password as typed (UTF-8) to the 8-bit key text the Pak files were made
// with: code page 936 (GBK). ASCII stays as it is; a character GBK cannot
// encode, or a byte that is not valid UTF-8, becomes "?". Throws
// std::runtime_error when the system lacks the code page and the password
// is not pure ASCII (it would otherwise silently become another key).
std::string PasswordToKeyText(const std::string& utf8Password);

}  // namespace qv
