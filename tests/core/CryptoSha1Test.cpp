/*
 * Checks SHA-1 against the published digests of the empty message, "abc", a 56-byte message and a
 * million 'a's. Messages fed to Update in uneven pieces must give the digest of the whole message,
 * and Final must start over with an empty message. When OpenSSL is present, every length from 0 to
 * 299 must match libcrypto.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypto/Sha1.h"

#ifdef QV_HAVE_OPENSSL
#include <openssl/sha.h>
#endif

namespace qv {
namespace {

// Two lower-case hex digits per byte, with the high nibble first.
std::string Hex(const TSha1Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

TEST(Sha1, PublishedExamples) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(SHA1Text(c.message)), c.digest) << c.message.size() << " bytes";
  }
}

// Lengths around the 55/56/64-byte padding boundaries, fed in uneven pieces,
// give the digest of the message fed at once.
TEST(Sha1, PiecewiseEqualsWhole) {
  std::mt19937 random(7);
  // A message of 55 bytes still fits with the padding byte and the 8-byte length in one 64-byte
  // block; 56 bytes need a second block.
  for (size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
    std::string message(length, '\0');
    for (char& c : message)
      c = static_cast<char>(random());
    TSha1 sha;
    size_t pos = 0;
    // The pieces are 1, 4, 13, 40, 121, and so on, with the last one clipped. For 57 bytes the
    // positions run 1, 5, 18 and then 57, since 40 is cut to 39.
    for (size_t piece = 1; pos < length; piece = piece * 3 + 1) {
      const size_t take = std::min(piece, length - pos);
      sha.Update(message.data() + pos, take);
      pos += take;
    }
    EXPECT_EQ(sha.Final(), SHA1Text(message)) << length;
    // Final starts over with an empty message.
    EXPECT_EQ(Hex(sha.Final()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  }
}

#ifdef QV_HAVE_OPENSSL
TEST(Sha1, MatchesLibcryptoOnRandomMessages) {
  std::mt19937 random(11);
  for (size_t length = 0; length < 300; ++length) {
    std::vector<uint8_t> message(length);
    for (auto& b : message)
      b = static_cast<uint8_t>(random());
    TSha1Digest expected;
    ::SHA1(message.data(), message.size(), expected.data());
    EXPECT_EQ(SHA1Buffer(message.data(), message.size()), expected) << length;
  }
}
#endif

}  // namespace
}  // namespace qv
