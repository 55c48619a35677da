#pragma once

#include <cstdint>
#include <span>

#include "imagelib/GameImages.h"

namespace qv {

// What the preview draws behind a sprite: a checkerboard, black, white or
// a colour the user picked.
enum class TPreviewBackground { Checker = 0, Black = 1, White = 2, Custom = 3 };

// A rectangle in pixels of the preview.
struct TViewRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Contains(int x, int y) const {
    return x >= Left && y >= Top && x < Left + Width && y < Top + Height;
  }
  bool operator==(const TViewRect&) const = default;
};

// Where and how large the preview draws its sprite: the zoom (fit to the
// pane, or a whole factor from 1 to 16, always drawn with nearest pixels),
// the pan of a picture larger than the pane, and the anchor view, which
// draws the sprite at its offset from an origin the way the game does.
//
// In the plain view a sprite that fits is centred and a larger one starts
// with its top-left corner in view and can be panned up to its edges. In
// the anchor view the origin sits in the middle of the pane (moved by the
// pan) and every sprite is placed from it by its offset, so frames of a
// sequence line up.
class TPreviewView {
 public:
  static constexpr int kFit = 0;  // the zoom value meaning "fit to the pane"
  static constexpr int kMaxZoom = 16;

  // kFit or a factor 1 … 16 (out-of-range values are clamped).
  int Zoom() const { return m_zoom; }
  void SetZoom(int zoom);
  // The next larger / smaller step of 1, 2, 3, 4, 6, 8, 12, 16 from the
  // scale shown now; zooming out of 1 (or of a fit below 1) changes nothing.
  void ZoomIn();
  void ZoomOut();
  // The factors ZoomIn and ZoomOut step through.
  static std::span<const int> ZoomSteps();
  // Zooms to a factor, keeping the picture point under (x, y) where it is.
  void ZoomAt(int zoom, int x, int y);
  // The scale drawn: the factor, or for fit the largest scale that shows
  // the whole sprite (whole numbers from 1 up, fractions below 1, at most
  // 16). While locked, fit keeps the scale it had when locked.
  double Scale() const;
  void LockScale(bool locked);

  void SetViewport(int width, int height);
  int ViewportWidth() const { return m_viewW; }
  int ViewportHeight() const { return m_viewH; }
  // The sprite shown: its size and its drawing offset. The plain view goes
  // back to its start position for a new sprite; the anchor view keeps the
  // origin where the user left it.
  void SetSprite(int width, int height, TPoint offset);
  TPoint Offset() const { return m_offset; }

  bool Anchor() const { return m_anchor; }
  void SetAnchor(bool anchor);

  void PanBy(int dx, int dy);
  void ResetPan();
  int PanX() const { return m_panX; }
  int PanY() const { return m_panY; }

  // Where the sprite is drawn.
  TViewRect SpriteRect() const;
  // The origin of the anchor view.
  int OriginX() const;
  int OriginY() const;
  // A drag of (dx, dy) preview pixels as a change of the offset in sprite
  // pixels (rounded to the nearest pixel).
  TPoint OffsetDelta(int dx, int dy) const;

 private:
  double FitScale() const;
  double ScaleFor(int zoom) const;
  // The pan kept within what the plain view allows.
  void ClampPan();
  static int ScaledLength(int length, double scale);

  int m_zoom = 1;
  int m_viewW = 0;
  int m_viewH = 0;
  int m_spriteW = 0;
  int m_spriteH = 0;
  TPoint m_offset;
  bool m_anchor = false;
  int m_panX = 0;
  int m_panY = 0;
  bool m_locked = false;
  double m_lockedScale = 1.0;
};

}  // namespace qv
