#pragma once

#include <cstddef>
#include <cstdint>

#include "imagelib/Graphic.h"

namespace qv {

// A drawing target: 32-bit pixels as 0xAARRGGBB words, rows top first. The
// editor backs it with a QImage of format ARGB32; tests with a plain buffer.
struct TCanvas {
  uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int StridePixels = 0;  // pixels from one row to the next

  uint32_t& At(int x, int y) { return Bits[static_cast<size_t>(y) * StridePixels + x]; }
};

// Scales a picture of gW × gH into a box of width × height without
// enlarging it; the box is scaled by its own side, halves round to even.
void FitIntoBox(int gW, int gH, int& width, int& height);

// Draws the graphic stretched (nearest pixel) into the box at (x, y) of
// width × height; black pixels of the scaled picture leave the target as it
// was. A sprite with an alpha plane is first laid over black by its opacity.
void DrawStretched(const TGraphic& graphic, TCanvas& canvas, int x, int y, int width, int height);

}  // namespace qv
