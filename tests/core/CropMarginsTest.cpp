// The byte scan that finds an entry's blank margins gives exactly what the
// pixel-by-pixel rule gives, at every depth.
#include <gtest/gtest.h>

#include <random>

#include "imagelib/GameImages.h"

namespace qv {
namespace {

struct TMarginProbe : TGameImages {
  using TGameImages::FindMargins;
  using TGameImages::FindMarginsPixelwise;
  using TGameImages::TMargins;
};

bool operator==(const TMarginProbe::TMargins& a, const TMarginProbe::TMargins& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TEST(CropMargins, ByteScanMatchesThePixelRule) {
  std::mt19937 rng(5);
  for (int bits : {8, 16, 24, 32}) {
    for (int round = 0; round < 300; ++round) {
      const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 30);
      TDIB picture(w, h, bits);
      // A few ink pixels, often with a single non-zero byte (a black pixel
      // whose fourth byte is set is ink too); sometimes none at all.
      const int inks = static_cast<int>(rng() % 4);
      for (int k = 0; k < inks; ++k) {
        const int byte = static_cast<int>(rng() % static_cast<unsigned>(bits / 8));
        const uint32_t value = rng() % 2 ? (1u << (8 * byte)) : (rng() | 1);
        picture.SetRawAt(static_cast<int>(rng() % w), static_cast<int>(rng() % h), value);
      }
      const auto fast = TMarginProbe::FindMargins(picture);
      const auto slow = TMarginProbe::FindMarginsPixelwise(picture);
      ASSERT_EQ(fast.has_value(), slow.has_value()) << bits << " bits, round " << round;
      if (fast) {
        EXPECT_TRUE(*fast == *slow) << bits << " bits, round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace qv
