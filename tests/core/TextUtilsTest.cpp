/*
 * Table tests pin down the edge cases of the small text helpers: integer parsing with a fallback,
 * file stems, token splitting on a set of delimiters, case-folded prefix matching, and the bool
 * and min helpers.
 */
#include <gtest/gtest.h>

#include "util/TextUtils.h"

namespace qv {
namespace {

// The whole text must be a number, or the fallback comes back: spaces on either side, a 0x prefix
// and trailing letters all fall back. "4294967297" is 2^32 + 1, and its low 32 bits give 1.
TEST(TextToInt, Table) {
  struct Case {
    const char* text;
    int32_t fallback;
    int32_t expected;
  } cases[] = {
      {"12abc", 5, 5},
      {"-7", 0, -7},
      {" 7", 0, 0},
      {"", 9, 9},
      {"+3", 0, 3},
      {"-0", 1, 0},
      {"-", 4, 4},
      {"37", 0, 37},
      {"4294967297", 0, 1},            // low 32 bits of a 64-bit value
      {"99999999999999999999", 6, 6},  // beyond 64 bits
      {"7 ", 2, 2},
      {"0x10", 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextToInt(c.text, c.fallback), c.expected) << c.text;
}

// The stem is the text after the last slash, up to its first dot: "Hum.wil2.wil" gives "Hum", and
// the dot in "/x.y/" is ignored.
TEST(ExtractFileStem, Table) {
  struct Case {
    const char* name;
    const char* stem;
  } cases[] = {
      {"/data/Hum.wil", "Hum"}, {"Hum.wil2.wil", "Hum"},   {".wil", ""},
      {"Readme", "Readme"},     {"/x/Items.WIL", "Items"}, {"a.png.png", "a"},
      {"/x.y/plain", "plain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractFileStem(c.name), c.stem) << c.name;
}

// Leading delimiters are skipped, the token is taken, and one delimiter after it is used up. So
// ",,abc,,def" leaves ",def" with its second comma kept. Any character of the delimiter string
// splits.
TEST(SplitToken, FieldsOneByOne) {
  std::string token;
  std::string rest = SplitToken(",,abc,,def", token, ",");
  EXPECT_EQ(token, "abc");
  EXPECT_EQ(rest, ",def");
  rest = SplitToken(rest, token, ",");
  EXPECT_EQ(token, "def");
  EXPECT_EQ(rest, "");

  rest = SplitToken(",,,", token, ",");
  EXPECT_EQ(token, "");
  EXPECT_EQ(rest, "");

  rest = SplitToken("a|b", token, ",|");
  EXPECT_EQ(token, "a");
  EXPECT_EQ(rest, "b");

  rest = SplitToken(std::string(204799, 'x'), token, ",");
  EXPECT_EQ(token, "");
  EXPECT_EQ(rest, "");
}

// The first n characters are compared with a-z folded. An n past either string, zero or negative
// gives false.
TEST(SameTextPrefix, Table) {
  EXPECT_TRUE(SameTextPrefix("abcD", "ABCd", 4));
  EXPECT_FALSE(SameTextPrefix("abcD", "ABCd", 5));
  EXPECT_FALSE(SameTextPrefix("abcD", "ABCd", 0));
  EXPECT_FALSE(SameTextPrefix("abcD", "ABCd", -1));
  EXPECT_FALSE(SameTextPrefix("\xE4x", "\xC4x", 2));  // only a-z are folded
}

TEST(SmallHelpers, BoolAndMin) {
  EXPECT_STREQ(BoolToText(true), "TRUE");
  EXPECT_STREQ(BoolToText(false), "FALSE");
  EXPECT_EQ(MinInt(-3, 2), -3);
  EXPECT_EQ(MinInt(5, 2), 2);
}

}  // namespace
}  // namespace qv
