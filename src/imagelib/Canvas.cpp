#include "imagelib/Canvas.h"

#include <array>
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

namespace {

// The 0x00RRGGBB colours of the source pixels one target row needs. Works
// out the colour tables once per picture, so the per-pixel step is a table
// look-up or a byte copy instead of a decoding of masks and palettes.
class TRowColours {
 public:
  explicit TRowColours(const TDIB& dib) : m_dib(dib) {
    switch (dib.BitCount()) {
      case 8:
        for (size_t i = 0; i < m_palette.size(); ++i) {
          const TRGBQuad& q = dib.ColorTable[i];
          m_palette[i] = (uint32_t{q.Red} << 16) | (uint32_t{q.Green} << 8) | q.Blue;
        }
        m_fast = true;
        break;
      case 16:
        m_fast = BuildChannel(dib.RedMask, 16, m_red) && BuildChannel(dib.GreenMask, 8, m_green) &&
                 BuildChannel(dib.BlueMask, 0, m_blue);
        break;
      case 24:
      case 32:
        m_fast = true;
        break;
      default:
        break;
    }
  }

  void Fetch(int sy, const std::vector<int>& srcX, std::vector<uint32_t>& out) const {
    if (!m_fast) {
      for (size_t i = 0; i < srcX.size(); ++i)
        out[i] = m_dib.ColorAt(srcX[i], sy);
      return;
    }
    const uint8_t* row = m_dib.ScanLine(sy);
    switch (m_dib.BitCount()) {
      case 8:
        for (size_t i = 0; i < srcX.size(); ++i)
          out[i] = m_palette[row[srcX[i]]];
        break;
      case 16:
        for (size_t i = 0; i < srcX.size(); ++i) {
          const uint32_t raw = row[2 * srcX[i]] | (uint32_t{row[2 * srcX[i] + 1]} << 8);
          out[i] = m_red[(raw & m_dib.RedMask) >> m_redShift] |
                   m_green[(raw & m_dib.GreenMask) >> m_greenShift] |
                   m_blue[(raw & m_dib.BlueMask) >> m_blueShift];
        }
        break;
      default: {
        const int step = m_dib.BitCount() / 8;
        for (size_t i = 0; i < srcX.size(); ++i) {
          const uint8_t* p = row + static_cast<size_t>(srcX[i]) * step;
          out[i] = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
        }
      }
    }
  }

 private:
  // The widened channel value, already in its place in 0x00RRGGBB, of every
  // value a 16-bit channel mask can hold; found through the bitmap's own
  // ColorAt so both give the same colours. False for a mask too wide.
  bool BuildChannel(uint32_t mask, int place, std::vector<uint32_t>& table) {
    int shift = 0;
    if (mask != 0) {
      while (((mask >> shift) & 1u) == 0)
        ++shift;
    }
    const uint32_t top = mask >> shift;
    if (top > 0xFFFF)
      return false;
    (place == 16 ? m_redShift : place == 8 ? m_greenShift : m_blueShift) = shift;
    TDIB probe(1, 1, 16);
    probe.RedMask = m_dib.RedMask;
    probe.GreenMask = m_dib.GreenMask;
    probe.BlueMask = m_dib.BlueMask;
    table.resize(size_t{top} + 1);
    for (uint32_t v = 0; v <= top; ++v) {
      probe.SetRawAt(0, 0, v << shift);
      table[v] = probe.ColorAt(0, 0) & (0xFFu << place);
    }
    return true;
  }

  const TDIB& m_dib;
  bool m_fast = false;
  std::array<uint32_t, 256> m_palette{};
  std::vector<uint32_t> m_red, m_green, m_blue;
  int m_redShift = 0, m_greenShift = 0, m_blueShift = 0;
};

}  // namespace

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
  const TRowColours colours(graphic.Dib);
  std::vector<uint32_t> row(static_cast<size_t>(width));
  for (int j = 0; j < height; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= canvas.Height)
      continue;
    const int sy = static_cast<int>(static_cast<int64_t>(j) * gH / height);
    colours.Fetch(sy, srcX, row);
    for (int i = 0; i < width; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= canvas.Width)
        continue;
      uint32_t rgb = row[static_cast<size_t>(i)];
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
