/*
 * Tests the chained cipher built on DES. The tests check key preparation from a SHA-1 digest into
 * a schedule and a 20-byte chain. They check chained encryption against a block-by-block
 * reference, both into a second buffer and in place, with round trips through decryption. Further
 * tests cover decrypting a prefix of a run, calls with a count of zero, the wrappers that take key
 * text, and the conversion of a UTF-8 password into code page 936 key text. The chain is changed
 * by every call, so each test resets it from the prepared material before the next call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/ChainCipher.h"
#include "crypto/Sha1.h"

namespace qv {
namespace {

// Equal seeds give equal bytes, so each case can be repeated exactly.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes)
    b = static_cast<uint8_t>(random());
  return bytes;
}

std::string Hex(const uint8_t* data, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

// The chained mode written out block by block with fresh buffers, to check
// the in-place routines against.
std::vector<uint8_t> ReferenceEncrypt(const std::vector<uint8_t>& plain, TChain& c,
                                      const TKeyData& key) {
  std::vector<uint8_t> out;
  size_t pos = 0;
  // Each pass uses a whole 20-byte block; the loop ends once fewer than 20 bytes remain, which may
  // be none.
  for (; plain.size() - pos >= 20; pos += 20) {
    uint8_t block[20];
    for (int i = 0; i < 20; ++i)
      block[i] = plain[pos + i] ^ c[i];
    DESEncryptBlock(block, block, key);
    out.insert(out.end(), block, block + 20);
    // The cipher block becomes the chain for the next block, so each block depends on all the
    // blocks before it.
    std::memcpy(c.data(), block, 20);
  }
  if (pos < plain.size()) {
    // The tail step enciphers the chain's start in place and XORs each leftover byte with the
    // chain. A 45-byte run is two blocks plus a 5-byte tail.
    DESEncryptBlock(c.data(), c.data(), key);
    for (size_t i = 0; pos + i < plain.size(); ++i)
      out.push_back(plain[pos + i] ^ c[i]);
  }
  return out;
}

TEST(PrepareKey, DerivesScheduleAndChainFromTheDigest) {
  // The cases include an empty key and the code page 936 bytes that PasswordToKeyText makes from a
  // two-character password.
  for (const char* keyText : {"", "123456", "-1879048193", "\xC3\xDC\xC2\xEB"}) {
    const TKeyMaterial material = PrepareKey(keyText);
    const TSha1Digest digest = SHA1Text(keyText);
    EXPECT_EQ(material.KeyData, DESKeySchedule(digest.data())) << keyText;

    uint8_t start[8];
    std::memset(start, kChainFillByte, 8);
    DESEncryptBlock(start, start, material.KeyData);
    // The chain's first eight bytes are eight fill bytes enciphered under the schedule.
    EXPECT_EQ(0, std::memcmp(material.Chain.data(), start, 8)) << keyText;
    // The chain's other twelve bytes are all 0x3C.
    for (int i = 8; i < 20; ++i)
      EXPECT_EQ(material.Chain[i], 0x3C) << keyText << " byte " << i;

    TKeyData keyData;
    TChain chain;
    // The overload with out-parameters must give the same schedule and chain as the one that
    // returns a struct.
    PrepareKey(keyText, keyData, chain);
    EXPECT_EQ(keyData, material.KeyData);
    EXPECT_EQ(chain, material.Chain);
  }
}

// Files written earlier must stay readable: a fixed text under a fixed key
// enciphers to the same bytes for good.
TEST(EncryptText, StableCipherText) {
  const std::string cipher = EncryptText("Quorvane sprite library header!!", "123456");
  // The output is as long as the input: 32 bytes is one full block plus a 12-byte tail.
  ASSERT_EQ(cipher.size(), 32u);
  EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size()),
            "db770c9c0fccf7091c4f4c4e5548591c50555e4e53bc4fa6635676b1793d6d6f");
}

// A 16-byte entry header is a tail alone: bytes 0..7 are XORed with the
// enciphered chain start, bytes 8..15 with the fill byte.
TEST(EncryptChained, ShortRunIsTheTailStepAlone) {
  const TKeyMaterial material = PrepareKey("123456");
  const std::vector<uint8_t> plain = RandomBytes(16, 5);
  std::vector<uint8_t> cipher(16);
  TChain chain = material.Chain;
  EncryptChained(plain.data(), cipher.data(), plain.size(), chain, material.KeyData);

  uint8_t mask[8];
  DESEncryptBlock(material.Chain.data(), mask, material.KeyData);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(cipher[i], plain[i] ^ mask[i]) << i;
  for (int i = 8; i < 16; ++i)
    EXPECT_EQ(cipher[i], plain[i] ^ kChainFillByte) << i;
}

TEST(EncryptChained, MatchesBlockwiseReferenceAndRoundTrips) {
  const TKeyMaterial material = PrepareKey("secret");
  // The counts sit on the 8- and 20-byte edges. For example, 59 is two blocks plus a 19-byte tail,
  // and 100003 is 5000 blocks plus a 3-byte tail.
  for (size_t count : {0u, 1u, 7u, 8u, 19u, 20u, 21u, 40u, 59u, 256u, 257u, 100003u}) {
    const std::vector<uint8_t> plain = RandomBytes(count, static_cast<uint32_t>(count));

    TChain referenceChain = material.Chain;
    const std::vector<uint8_t> expected = ReferenceEncrypt(plain, referenceChain, material.KeyData);

    // Into another buffer.
    std::vector<uint8_t> cipher(count);
    TChain chain = material.Chain;
    EncryptChained(plain.data(), cipher.data(), count, chain, material.KeyData);
    ASSERT_EQ(cipher, expected) << count;
    // The chain left after the call must equal the reference's chain, so a caller that goes on
    // with the same chain stays in step.
    EXPECT_EQ(chain, referenceChain) << count;

    std::vector<uint8_t> restored(count);
    chain = material.Chain;
    DecryptChained(cipher.data(), restored.data(), count, chain, material.KeyData);
    EXPECT_EQ(restored, plain) << count;

    // In place.
    std::vector<uint8_t> buffer = plain;
    chain = material.Chain;
    // Source and destination are the same buffer here.
    EncryptChained(buffer.data(), buffer.data(), count, chain, material.KeyData);
    EXPECT_EQ(buffer, expected) << count;
    chain = material.Chain;
    DecryptChained(buffer.data(), buffer.data(), count, chain, material.KeyData);
    EXPECT_EQ(buffer, plain) << count;
  }
}

// Part of a run deciphers on its own as long as it holds all the run's full
// 20-byte blocks: the first 256 bytes of a 257-byte header do.
TEST(DecryptChained, PrefixWithTheSameFullBlocks) {
  const TKeyMaterial material = PrepareKey("-1");
  struct Case {
    size_t run, prefix;
  } cases[] = {{257, 256}, {257, 241}, {57, 40}, {57, 41}, {19, 1}, {20, 20}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> plain = RandomBytes(c.run, 9);
    std::vector<uint8_t> cipher(c.run);
    TChain chain = material.Chain;
    EncryptChained(plain.data(), cipher.data(), c.run, chain, material.KeyData);

    std::vector<uint8_t> prefix(c.prefix);
    // Decryption also starts from the prepared chain. After the same full blocks it holds the same
    // chain as encryption did, so the tail mask matches.
    chain = material.Chain;
    DecryptChained(cipher.data(), prefix.data(), c.prefix, chain, material.KeyData);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), plain.begin()))
        << c.prefix << " of " << c.run;
  }
}

TEST(EncryptChained, CountZeroTouchesNothing) {
  const TKeyMaterial material = PrepareKey("x");
  uint8_t source[4] = {1, 2, 3, 4};
  uint8_t destination[4] = {9, 9, 9, 9};
  TChain chain = material.Chain;
  // With a count of zero, the chain and the destination must both be left as they were.
  EncryptChained(source, destination, 0, chain, material.KeyData);
  DecryptChained(source, destination, 0, chain, material.KeyData);
  EncryptBuffer(source, destination, 0, "x");
  DecryptBuffer(source, destination, 0, "x");
  EXPECT_EQ(chain, material.Chain);
  for (uint8_t b : destination)
    EXPECT_EQ(b, 9);
}

TEST(EncryptBuffer, RestartsFromTheStoredChain) {
  const std::vector<uint8_t> plain = RandomBytes(45, 1);
  std::vector<uint8_t> first(45), second(45), restored(45);
  EncryptBuffer(plain.data(), first.data(), plain.size(), "pw");
  // Two calls give the same bytes, so EncryptBuffer starts from the key's prepared chain each time
  // and keeps no state between calls.
  EncryptBuffer(plain.data(), second.data(), plain.size(), "pw");
  EXPECT_EQ(first, second);
  DecryptBuffer(first.data(), restored.data(), first.size(), "pw");
  EXPECT_EQ(restored, plain);
  // A key that differs only in letter case does not restore the text.
  DecryptBuffer(first.data(), restored.data(), first.size(), "pW");
  EXPECT_NE(restored, plain);

  const std::string text = "some text of 29 bytes in all.";
  const std::string cipher = EncryptText(text, "pw");
  // 29 bytes are one block plus a 9-byte tail; the length is kept.
  ASSERT_EQ(cipher.size(), text.size());
  EXPECT_NE(cipher, text);
  std::string back(cipher.size(), '\0');
  DecryptBuffer(reinterpret_cast<const uint8_t*>(cipher.data()),
                reinterpret_cast<uint8_t*>(back.data()), cipher.size(), "pw");
  EXPECT_EQ(back, text);
  EXPECT_EQ(EncryptText("", "pw"), "");
}

// A valid character that is missing from the code page becomes a single '?', even when it takes
// four UTF-8 bytes. A malformed sequence becomes one '?' for each of its bytes.
TEST(PasswordToKeyText, CodePage936) {
  struct Case {
    const char* password;
    const char* keyText;
  } cases[] = {
      {"", ""},
      {"abc 123!~", "abc 123!~"},
      {"\xE5\xAF\x86\xE7\xA0\x81", "\xC3\xDC\xC2\xEB"},  // 密码
      {"a\xE2\x82\xAC"
       "b",
       "a\x80"
       "b"},                          // euro sign
      {"\xC3\xA9", "\xA8\xA6"},       // é exists in the code page
      {"\xED\x95\x9C", "?"},          // a Hangul syllable does not
      {"x\xF0\x9F\x98\x80y", "x?y"},  // nor an emoji
      {"\xFF"
       "a\xC3",
       "?a?"},                  // bytes that are not UTF-8
      {"\xC0\xAF", "??"},       // an overlong form
      {"\xED\xA0\x80", "???"},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordToKeyText(c.password), c.keyText) << c.password;
  }
}

}  // namespace
}  // namespace qv
