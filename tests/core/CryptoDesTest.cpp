/*
 * Checks the DES block routines and key schedule. Published key, plaintext and ciphertext triples
 * must encrypt and decrypt back. The first 16 bytes of one schedule must have a fixed layout. When
 * OpenSSL is present, 400 random keys must give the same schedule bytes as libcrypto, and the same
 * encryption and decryption of a random block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "crypto/Des.h"

#ifdef QV_HAVE_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#endif

namespace qv {
namespace {

// Lays the value out with its most significant byte first, so 0x0123456789ABCDEF gives the bytes
// 01 23 45 67 89 AB CD EF.
std::array<uint8_t, 8> Block(uint64_t value) {
  std::array<uint8_t, 8> block;
  for (int i = 0; i < 8; ++i)
    block[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  return block;
}

TEST(Des, PublishedVectors) {
  struct Case {
    uint64_t key, plain, cipher;
  } cases[] = {
      {0x133457799BBCDFF1, 0x0123456789ABCDEF, 0x85E813540F0AB405},
      {0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815},  // "Now is t"
      {0x0101010101010101, 0x95F8A5E5DD31D900, 0x8000000000000000},
      {0x0101010101010101, 0x0000000000000000, 0x8CA64DE9C1B123A7},
      {0x10316E028C8F3B4A, 0x0000000000000000, 0x82DCBAFBDEAB6602},
      {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x690F5B0D9A26939B},
      // Parity bits are ignored: this key differs from the one above only in them.
      {0x7DA011444B1B6F56, 0x01A1D6D039776742, 0x690F5B0D9A26939B},
      // A weak key is used as it is.
      {0x0101010101010101, 0x0123456789ABCDEF, 0x617B3A0CE8F07100},
  };
  for (const auto& c : cases) {
    const auto key = Block(c.key);
    const TKeyData schedule = DESKeySchedule(key.data());
    auto block = Block(c.plain);
    DESEncryptBlock(block.data(), block.data(), schedule);
    EXPECT_EQ(block, Block(c.cipher)) << std::hex << c.key;
    DESDecryptBlock(block.data(), block.data(), schedule);
    EXPECT_EQ(block, Block(c.plain)) << std::hex << c.key;
  }
}

// Old Pak files store a schedule; the bytes of ours must be the stored layout.
TEST(Des, ScheduleLayoutOfAKnownKey) {
  const auto key = Block(0x133457799BBCDFF1);
  const TKeyData schedule = DESKeySchedule(key.data());
  const uint8_t firstRounds[16] = {0x60, 0xD0, 0xFC, 0x80, 0xC4, 0x40, 0x0F, 0xCE,
                                   0x78, 0xDC, 0x6C, 0xE4, 0x8A, 0x85, 0xC9, 0x43};
  // Only these first 16 bytes of the schedule are compared.
  EXPECT_EQ(0, std::memcmp(schedule.data(), firstRounds, sizeof firstRounds));
}

#ifdef QV_HAVE_OPENSSL
TEST(Des, MatchesLibcryptoForRandomKeysAndBlocks) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 400; ++i) {
    const auto key = Block(random());
    DES_cblock opensslKey;
    std::memcpy(opensslKey, key.data(), 8);
    DES_key_schedule reference;
    // The unchecked setter skips OpenSSL's parity and weak-key checks, as the published vectors
    // expect of ours.
    DES_set_key_unchecked(&opensslKey, &reference);

    const TKeyData schedule = DESKeySchedule(key.data());
    // The schedules have the same size, so they are compared as raw memory; this requires our
    // layout to be byte-for-byte that of DES_key_schedule.
    static_assert(sizeof reference == sizeof schedule);
    ASSERT_EQ(0, std::memcmp(schedule.data(), &reference, sizeof reference)) << i;

    const auto plain = Block(random());
    DES_cblock opensslPlain;
    std::memcpy(opensslPlain, plain.data(), 8);
    DES_cblock expected;
    DES_ecb_encrypt(&opensslPlain, &expected, &reference, DES_ENCRYPT);
    std::array<uint8_t, 8> cipher;
    DESEncryptBlock(plain.data(), cipher.data(), schedule);
    ASSERT_EQ(0, std::memcmp(cipher.data(), expected, 8)) << i;

    DES_cblock decrypted;
    // The random plaintext is also decrypted as if it were ciphertext, which tests decryption on
    // an arbitrary block.
    DES_ecb_encrypt(&opensslPlain, &decrypted, &reference, DES_DECRYPT);
    std::array<uint8_t, 8> ours = plain;
    DESDecryptBlock(ours.data(), ours.data(), schedule);
    ASSERT_EQ(0, std::memcmp(ours.data(), decrypted, 8)) << i;
  }
}
#endif

}  // namespace
}  // namespace qv
