#pragma once

#include <array>
#include <cstdint>

namespace qv {

// A DES key schedule as 128 bytes: 16 rounds of two 32-bit little-endian
// words each. The bytes are the layout of the classic table-driven DES key
// schedule on a little-endian machine, because old Pak files store a schedule
// and the password check compares against it byte for byte.
using TKeyData = std::array<uint8_t, 128>;

// The key schedule of an 8-byte DES key. Parity bits are ignored and weak
// keys are accepted.
TKeyData DESKeySchedule(const uint8_t key[8]);
void DESKeySchedule(const uint8_t key[8], TKeyData& keyData);

// Enciphers one 8-byte block; input and output may be the same buffer.
void DESEncryptBlock(const uint8_t input[8], uint8_t output[8], const TKeyData& keyData);
// Deciphers one 8-byte block; input and output may be the same buffer.
void DESDecryptBlock(const uint8_t input[8], uint8_t output[8], const TKeyData& keyData);

}  // namespace qv
