#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagelib/DIB.h"

namespace qv {

// A decoded sprite as the libraries hand it out. A DIB sprite is just its
// colour bitmap; a PNG sprite also carries the PNG colour type it would be
// written with and, for the colour types with alpha (4 and 6), one opacity
// byte per pixel (0 transparent … 255 opaque), top row first.
class TGraphic {
 public:
  TGraphic() = default;
  explicit TGraphic(TDIB dib) : Dib(std::move(dib)) {}

  TDIB Dib;
  bool IsPng = false;
  uint8_t PngColorType = 0;
  std::vector<uint8_t> Alpha;

  int Width() const { return Dib.Width(); }
  int Height() const { return Dib.Height(); }
  bool HasAlphaChannel() const { return IsPng && (PngColorType == 4 || PngColorType == 6); }
  uint8_t AlphaAt(int x, int y) const {
    return Alpha[static_cast<size_t>(y) * static_cast<size_t>(Dib.Width()) +
                 static_cast<size_t>(x)];
  }

  // Makes a PNG sprite of colour type 6 from a colour bitmap and an 8-bit
  // alpha bitmap of the same size (its pixel values are the opacities).
  static TGraphic WithAlpha(TDIB colour, const TDIB& alpha);
};

}  // namespace qv
