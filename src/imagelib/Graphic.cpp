/*
 * Builds a PNG sprite of colour type 6 whose opacity buffer takes each pixel value of the alpha
 * bitmap, top row first.
 */
#include "imagelib/Graphic.h"

namespace qv {

TGraphic TGraphic::WithAlpha(TDIB colour, const TDIB& alpha) {
  TGraphic g(std::move(colour));
  g.IsPng = true;
  g.PngColorType = 6;
  const int w = g.Dib.Width(), h = g.Dib.Height();
  // The buffer is sized from the colour bitmap, so the alpha bitmap is read at every one of its
  // pixels.
  g.Alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      g.Alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(alpha.RawAt(x, y));
    }
  }
  return g;
}

}  // namespace qv
