// Drawing sprites onto a canvas: every depth gives the colours the bitmap
// itself reports, black stays transparent, and pictures are fitted into
// their box without being enlarged.
#include <gtest/gtest.h>

#include <vector>

#include "imagelib/Canvas.h"
#include "imagelib/Graphic.h"

namespace qv {
namespace {

struct TDepthCase {
  const char* Name;
  int BitCount;
  bool Mask555;
};

// A picture with one pixel of every kind of value, including 0 (black).
TDIB Probe(const TDepthCase& c, int w, int h) {
  TDIB dib(w, h, c.BitCount);
  if (c.Mask555)
    dib.Set555();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = static_cast<uint32_t>((x * 37 + y * 101) * 2654435761u);
      dib.SetRawAt(x, y, (x + y) % 7 == 0 ? 0 : v);
    }
  }
  return dib;
}

TEST(CanvasDraw, EveryDepthDrawsTheBitmapsOwnColours) {
  const TDepthCase cases[] = {{"4 bits", 4, false},         {"8 bits", 8, false},
                              {"16 bits 5-6-5", 16, false}, {"16 bits 5-5-5", 16, true},
                              {"24 bits", 24, false},       {"32 bits", 32, false}};
  for (const TDepthCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TGraphic graphic(Probe(c, 23, 17));
    std::vector<uint32_t> pixels(30 * 20, 0x12345678u);
    TCanvas canvas{pixels.data(), 30, 20, 30};
    DrawStretched(graphic, canvas, 2, 1, 23, 17);
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 23; ++x) {
        const uint32_t rgb = graphic.Dib.ColorAt(x, y);
        const uint32_t want = rgb == 0 ? 0x12345678u : (0xFF000000u | rgb);
        ASSERT_EQ(canvas.At(x + 2, y + 1), want) << x << "," << y;
      }
    }
    EXPECT_EQ(canvas.At(0, 0), 0x12345678u);  // outside the box nothing changes
  }
}

TEST(CanvasDraw, PicturesAreFittedIntoTheirBox) {
  struct {
    int W, H, BoxW, BoxH, WantW, WantH;
  } cases[] = {
      {200, 50, 100, 100, 100, 25}, {50, 200, 100, 100, 25, 100}, {60, 40, 100, 100, 60, 40},
      {80, 80, 80, 80, 80, 80},     {161, 80, 80, 80, 80, 40},  // 39.75 rounds to 40
  };
  for (const auto& c : cases) {
    int w = c.BoxW, h = c.BoxH;
    FitIntoBox(c.W, c.H, w, h);
    EXPECT_EQ(w, c.WantW) << c.W << "x" << c.H;
    EXPECT_EQ(h, c.WantH) << c.W << "x" << c.H;
  }
}

TEST(CanvasDraw, ScaledDownPicturesTakeTheirNearestSourcePixels) {
  TDIB dib(4, 2, 24);
  for (int x = 0; x < 4; ++x)
    dib.SetRawAt(x, 0, 0x0000FF + x), dib.SetRawAt(x, 1, 0x00FF00 + x);
  const TGraphic graphic(dib);
  std::vector<uint32_t> pixels(2 * 1, 0);
  TCanvas canvas{pixels.data(), 2, 1, 2};
  DrawStretched(graphic, canvas, 0, 0, 2, 1);
  EXPECT_EQ(canvas.At(0, 0), 0xFF000000u | dib.ColorAt(0, 0));
  EXPECT_EQ(canvas.At(1, 0), 0xFF000000u | dib.ColorAt(2, 0));
}

}  // namespace
}  // namespace qv
