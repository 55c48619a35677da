#include "imagelib/Canvas.h"

#include <cmath>
#include <vector>

namespace qv {

void FitIntoBox(int gW, int gH, int& width, int& height) {
  if (gW > width || gH > height) {
    if (gW > gH) {
      height = static_cast<int>(std::nearbyint(static_cast<double>(gH * height) / gW));
    } else {
      width = static_cast<int>(std::nearbyint(static_cast<double>(gW * width) / gH));
    }
  } else {
    width = gW;
    height = gH;
  }
}

void DrawStretched(const TGraphic& graphic, TCanvas& canvas, int x, int y, int width, int height) {
  const int gW = graphic.Width(), gH = graphic.Height();
  if (width <= 0 || height <= 0 || gW <= 0 || gH <= 0)
    return;
  const bool alpha = graphic.HasAlphaChannel() &&
                     graphic.Alpha.size() >= static_cast<size_t>(gW) * static_cast<size_t>(gH);
  // Source column and row of every target column and row (nearest pixel).
  std::vector<int> srcX(static_cast<size_t>(width));
  for (int i = 0; i < width; ++i)
    srcX[i] = static_cast<int>(static_cast<int64_t>(i) * gW / width);
  for (int j = 0; j < height; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= canvas.Height)
      continue;
    const int sy = static_cast<int>(static_cast<int64_t>(j) * gH / height);
    for (int i = 0; i < width; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= canvas.Width)
        continue;
      uint32_t rgb = graphic.Dib.ColorAt(srcX[i], sy);
      if (alpha) {
        const uint32_t a = graphic.AlphaAt(srcX[i], sy);
        const uint32_t r = ((rgb >> 16) & 0xFF) * a / 255;
        const uint32_t g = ((rgb >> 8) & 0xFF) * a / 255;
        const uint32_t b = (rgb & 0xFF) * a / 255;
        rgb = (r << 16) | (g << 8) | b;
      }
      if (rgb == 0)
        continue;  // black is the transparent colour
      canvas.At(tx, ty) = 0xFF000000u | rgb;
    }
  }
}

}  // namespace qv
