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

// Reverses the order of the 6 low bits.
constexpr uint8_t Reverse6(uint32_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 6; ++i)
    r |= static_cast<uint8_t>(((v >> i) & 1) << (5 - i));
  return r;
}

constexpr uint32_t Reverse32(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i)
    r |= ((v >> i) & 1) << (31 - i);
  return r;
}

// The round keys are stored as the classic table-driven schedule keeps them:
// per round two little-endian words; word 0 holds the keys of S-boxes 1, 3,
// 5, 7 and word 1, rotated left by 4, those of boxes 2, 4, 6, 8; each 6-bit
// key sits bit-reversed (first key bit lowest) in bits 2..7 of its byte.
//
// The rounds work on that layout directly by holding both halves of the
// block bit-reversed (bit n of the published numbering at bit n - 1). Then
// the expansion group of box j, reversed, is R rotated right by 4j - 1, so
// rotating R left by 3 lines up the groups of boxes 1, 3, 5, 7 with word 0
// and rotating it right by 1 those of boxes 2, 4, 6, 8 with word 1 rotated
// right by 4.

// A 64-bit permutation as eight byte-indexed tables: output bit q (0 = least
// significant) is input bit source[q]; the result is the OR of what each
// input byte contributes.
struct TBitPermutation {
  uint64_t Part[8][256]{};
};

constexpr TBitPermutation MakeBitPermutation(const int (&source)[64]) {
  TBitPermutation perm;
  for (int out = 0; out < 64; ++out) {
    const int in = source[out];
    for (int value = 0; value < 256; ++value) {
      if ((value >> (in % 8)) & 1)
        perm.Part[in / 8][value] |= uint64_t{1} << out;
    }
  }
  return perm;
}

// The initial permutation from a block loaded big-endian (bit n of the
// published numbering at bit 64 - n) to L (high word) and R, both reversed.
constexpr TBitPermutation MakeInitialPermutation() {
  int source[64] = {};
  for (int p = 0; p < 32; ++p) {
    source[32 + p] = 64 - kInitialPermutation[p];
    source[p] = 64 - kInitialPermutation[32 + p];
  }
  return MakeBitPermutation(source);
}

// The final permutation from the reversed L16 (high word) and R16 to the
// output block as a big-endian value. Its input is R16 followed by L16, and
// bit k of that input sits at bit k - 1 of the reversed pair.
constexpr TBitPermutation MakeFinalPermutation() {
  int source[64] = {};
  for (int i = 0; i < 64; ++i)
    source[63 - i] = kFinalPermutation[i] - 1;
  return MakeBitPermutation(source);
}

// The S-boxes with the round permutation applied to their output, indexed by
// the box's 6 input bits reversed and giving the output reversed.
struct TSpTable {
  uint32_t Box[8][64]{};
};

constexpr TSpTable MakeSpTable() {
  TSpTable sp;
  for (int box = 0; box < 8; ++box) {
    for (uint32_t reversedInput = 0; reversedInput < 64; ++reversedInput) {
      const uint32_t input = Reverse6(reversedInput);
      const uint32_t row = ((input >> 4) & 2) | (input & 1);
      const uint32_t column = (input >> 1) & 0xF;
      const uint32_t sOut = uint32_t{kSBoxes[box][row * 16 + column]} << (28 - 4 * box);
      uint32_t permuted = 0;
      for (int out = 0; out < 32; ++out) {
        if ((sOut >> (32 - kRoundPermutation[out])) & 1)
          permuted |= uint32_t{1} << (31 - out);
      }
      sp.Box[box][reversedInput] = Reverse32(permuted);
    }
  }
  return sp;
}

constexpr TBitPermutation kIP = MakeInitialPermutation();
constexpr TBitPermutation kFP = MakeFinalPermutation();
constexpr TSpTable kSP = MakeSpTable();

uint64_t Permute(const TBitPermutation& perm, uint64_t value) {
  uint64_t result = 0;
  for (int i = 0; i < 8; ++i)
    result |= perm.Part[i][(value >> (8 * i)) & 0xFF];
  return result;
}

uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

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

// The cipher function on a reversed R with one round's two key words.
inline uint32_t Feistel(uint32_t r, const uint8_t* roundKey) {
  const uint32_t u = std::rotl(r, 3) ^ LoadLE32(roundKey);
  const uint32_t t = std::rotr(r, 1) ^ std::rotr(LoadLE32(roundKey + 4), 4);
  return kSP.Box[0][(u >> 2) & 0x3F] ^ kSP.Box[2][(u >> 10) & 0x3F] ^ kSP.Box[4][(u >> 18) & 0x3F] ^
         kSP.Box[6][(u >> 26) & 0x3F] ^ kSP.Box[1][(t >> 2) & 0x3F] ^ kSP.Box[3][(t >> 10) & 0x3F] ^
         kSP.Box[5][(t >> 18) & 0x3F] ^ kSP.Box[7][(t >> 26) & 0x3F];
}

void RunBlock(const uint8_t input[8], uint8_t output[8], const TKeyData& keyData, bool decrypt) {
  uint64_t block = 0;
  for (int i = 0; i < 8; ++i)
    block = (block << 8) | input[i];
  const uint64_t permuted = Permute(kIP, block);
  uint32_t left = static_cast<uint32_t>(permuted >> 32);
  uint32_t right = static_cast<uint32_t>(permuted);
  for (int i = 0; i < 16; ++i) {
    const int round = decrypt ? 15 - i : i;
    const uint32_t next = left ^ Feistel(right, keyData.data() + 8 * round);
    left = right;
    right = next;
  }
  const uint64_t result = Permute(kFP, (uint64_t{left} << 32) | right);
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
