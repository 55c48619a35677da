#include "crypto/Des.h"

#include <bit>

namespace qv {

namespace {

// Bits are numbered 1..n from the most significant end, as in the published
// DES tables. A 64-bit block is held big-endian: byte 0 is bits 1..8.

constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kFinalPermutation[64] = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

constexpr uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                           26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                           3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

constexpr uint8_t kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// A 64-bit permutation as eight byte-indexed tables: the output is the OR of
// the bits each input byte contributes.
struct TBlockPermutation {
  uint64_t Part[8][256]{};
};

constexpr TBlockPermutation MakeBlockPermutation(const uint8_t (&table)[64]) {
  TBlockPermutation perm;
  for (int out = 0; out < 64; ++out) {
    const int in = table[out] - 1;  // 0-based input bit, 0 = most significant
    const int byte = in / 8;
    const int bitInByte = 7 - in % 8;
    for (int value = 0; value < 256; ++value) {
      if ((value >> bitInByte) & 1)
        perm.Part[byte][value] |= uint64_t{1} << (63 - out);
    }
  }
  return perm;
}

// The S-boxes with the round permutation applied to their output, indexed by
// the 6 input bits of the box (first bit most significant).
struct TSpTable {
  uint32_t Box[8][64]{};
};

constexpr TSpTable MakeSpTable() {
  TSpTable sp;
  for (int box = 0; box < 8; ++box) {
    for (int input = 0; input < 64; ++input) {
      const int row = ((input >> 4) & 2) | (input & 1);
      const int column = (input >> 1) & 0xF;
      const uint32_t sOut = uint32_t{kSBoxes[box][row * 16 + column]} << (28 - 4 * box);
      uint32_t permuted = 0;
      for (int out = 0; out < 32; ++out) {
        if ((sOut >> (32 - kRoundPermutation[out])) & 1)
          permuted |= uint32_t{1} << (31 - out);
      }
      sp.Box[box][input] = permuted;
    }
  }
  return sp;
}

constexpr TBlockPermutation kIP = MakeBlockPermutation(kInitialPermutation);
constexpr TBlockPermutation kFP = MakeBlockPermutation(kFinalPermutation);
constexpr TSpTable kSP = MakeSpTable();

uint64_t Permute(const TBlockPermutation& perm, const uint8_t block[8]) {
  uint64_t result = 0;
  for (int i = 0; i < 8; ++i)
    result |= perm.Part[i][block[i]];
  return result;
}

// Reverses the order of the 6 low bits.
constexpr uint8_t Reverse6(uint32_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 6; ++i)
    r |= static_cast<uint8_t>(((v >> i) & 1) << (5 - i));
  return r;
}

// One round key as eight 6-bit values, one per S-box, first key bit most
// significant.
using TRoundKeys = uint8_t[16][8];

// The schedule layout of KeyData: per round two little-endian words. Word 0
// holds the keys of S-boxes 1, 3, 5, 7 and word 1, rotated left by 4, those
// of boxes 2, 4, 6, 8; each key sits bit-reversed in bits 2..7 of its byte.
void PackRound(const uint8_t keys[8], uint8_t* out) {
  uint32_t even = 0, odd = 0;
  for (int b = 0; b < 4; ++b) {
    even |= uint32_t{Reverse6(keys[2 * b])} << (8 * b + 2);
    odd |= uint32_t{Reverse6(keys[2 * b + 1])} << (8 * b + 2);
  }
  odd = std::rotl(odd, 4);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(even >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(odd >> (8 * i));
  }
}

void UnpackSchedule(const TKeyData& keyData, TRoundKeys& keys) {
  for (int round = 0; round < 16; ++round) {
    const uint8_t* in = keyData.data() + 8 * round;
    const uint32_t even = uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) |
                          (uint32_t{in[3]} << 24);
    const uint32_t odd = std::rotr(uint32_t{in[4]} | (uint32_t{in[5]} << 8) |
                                       (uint32_t{in[6]} << 16) | (uint32_t{in[7]} << 24),
                                   4);
    for (int b = 0; b < 4; ++b) {
      keys[round][2 * b] = Reverse6(even >> (8 * b + 2));
      keys[round][2 * b + 1] = Reverse6(odd >> (8 * b + 2));
    }
  }
}

// The cipher function: expand R to eight 6-bit groups (each group is R's
// bits 4j-1 .. 4j+4, wrapping around), mix in the round key, substitute and
// permute.
uint32_t Feistel(uint32_t r, const uint8_t keys[8]) {
  uint32_t f = 0;
  for (int box = 0; box < 8; ++box) {
    const uint32_t group = std::rotr(r, 27 - 4 * box) & 0x3F;
    f ^= kSP.Box[box][group ^ keys[box]];
  }
  return f;
}

void RunBlock(const uint8_t input[8], uint8_t output[8], const TKeyData& keyData, bool decrypt) {
  TRoundKeys keys;
  UnpackSchedule(keyData, keys);
  const uint64_t permuted = Permute(kIP, input);
  uint32_t left = static_cast<uint32_t>(permuted >> 32);
  uint32_t right = static_cast<uint32_t>(permuted);
  for (int i = 0; i < 16; ++i) {
    const uint32_t next = left ^ Feistel(right, keys[decrypt ? 15 - i : i]);
    left = right;
    right = next;
  }
  // The halves are swapped once more before the final permutation.
  uint8_t preOutput[8];
  const uint64_t joined = (uint64_t{right} << 32) | left;
  for (int i = 0; i < 8; ++i)
    preOutput[i] = static_cast<uint8_t>(joined >> (56 - 8 * i));
  const uint64_t result = Permute(kFP, preOutput);
  for (int i = 0; i < 8; ++i)
    output[i] = static_cast<uint8_t>(result >> (56 - 8 * i));
}

}  // namespace

void DESKeySchedule(const uint8_t key[8], TKeyData& keyData) {
  auto keyBit = [&](int n) { return (key[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1; };
  // C and D halves of the permuted key, 28 bits each in the low bits.
  uint32_t c = 0, d = 0;
  for (int i = 0; i < 28; ++i) {
    c = (c << 1) | static_cast<uint32_t>(keyBit(kPermutedChoice1[i]));
    d = (d << 1) | static_cast<uint32_t>(keyBit(kPermutedChoice1[28 + i]));
  }
  auto rotate28 = [](uint32_t v, int n) { return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFFu; };
  for (int round = 0; round < 16; ++round) {
    c = rotate28(c, kKeyShifts[round]);
    d = rotate28(d, kKeyShifts[round]);
    const uint64_t cd = (uint64_t{c} << 28) | d;
    uint8_t keys[8] = {};
    for (int i = 0; i < 48; ++i) {
      const int bit = static_cast<int>((cd >> (56 - kPermutedChoice2[i])) & 1);
      keys[i / 6] = static_cast<uint8_t>((keys[i / 6] << 1) | bit);
    }
    PackRound(keys, keyData.data() + 8 * round);
  }
}

TKeyData DESKeySchedule(const uint8_t key[8]) {
  TKeyData keyData;
  DESKeySchedule(key, keyData);
  return keyData;
}

void DESEncryptBlock(const uint8_t input[8], uint8_t output[8], const TKeyData& keyData) {
  RunBlock(input, output, keyData, false);
}

void DESDecryptBlock(const uint8_t input[8], uint8_t output[8], const TKeyData& keyData) {
  RunBlock(input, output, keyData, true);
}

}  // namespace qv
