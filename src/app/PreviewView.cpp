#include "app/PreviewView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

constexpr std::array<int, 8> kZoomSteps = {1, 2, 3, 4, 6, 8, 12, 16};
// The smallest scale fit goes down to (a sprite 64 times the pane).
constexpr double kMinFitScale = 1.0 / 64.0;
// How far the anchor view's origin may be moved off the centre.
constexpr int kMaxAnchorPan = 1 << 20;

}  // namespace

std::span<const int> TPreviewView::ZoomSteps() {
  return kZoomSteps;
}

void TPreviewView::SetZoom(int zoom) {
  m_zoom = std::clamp(zoom, kFit, kMaxZoom);
  ClampPan();
}

void TPreviewView::ZoomIn() {
  const double now = Scale();
  for (int step : kZoomSteps) {
    if (step > now + 1e-9) {
      SetZoom(step);
      return;
    }
  }
  SetZoom(kMaxZoom);
}

void TPreviewView::ZoomOut() {
  const double now = Scale();
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
    if (*it < now - 1e-9) {
      SetZoom(*it);
      return;
    }
  }
  // Already at 1 or below (a large sprite fitted): nothing smaller to go to.
}

void TPreviewView::ZoomAt(int zoom, int x, int y) {
  const double before = Scale();
  const TViewRect rect = SpriteRect();
  const int originX = OriginX(), originY = OriginY();
  SetZoom(zoom);
  const double after = Scale();
  if (m_anchor) {
    // The point keeps its place relative to the origin.
    const double u = (x - originX) / before, v = (y - originY) / before;
    const int newOriginX = static_cast<int>(std::lround(x - u * after));
    const int newOriginY = static_cast<int>(std::lround(y - v * after));
    m_panX = newOriginX - m_viewW / 2;
    m_panY = newOriginY - m_viewH / 2;
  } else {
    const double u = (x - rect.Left) / before, v = (y - rect.Top) / before;
    m_panX = static_cast<int>(std::lround(x - u * after));
    m_panY = static_cast<int>(std::lround(y - v * after));
  }
  ClampPan();
}

double TPreviewView::Scale() const {
  return ScaleFor(m_zoom);
}

double TPreviewView::ScaleFor(int zoom) const {
  if (zoom != kFit)
    return zoom;
  return m_locked ? m_lockedScale : FitScale();
}

double TPreviewView::FitScale() const {
  if (m_spriteW <= 0 || m_spriteH <= 0 || m_viewW <= 0 || m_viewH <= 0)
    return 1.0;
  double fit;
  if (m_anchor) {
    // The origin stays in the middle: the sprite must fit on its side of it.
    const double reachX = std::max(std::abs(m_offset.X), std::abs(m_offset.X + m_spriteW));
    const double reachY = std::max(std::abs(m_offset.Y), std::abs(m_offset.Y + m_spriteH));
    fit = std::min(m_viewW / 2.0 / std::max(reachX, 1.0), m_viewH / 2.0 / std::max(reachY, 1.0));
  } else {
    fit = std::min(static_cast<double>(m_viewW) / m_spriteW,
                   static_cast<double>(m_viewH) / m_spriteH);
  }
  // Enlarged by whole factors only, so every pixel stays a square of the
  // same size.
  if (fit >= 1.0)
    return std::min(std::floor(fit), static_cast<double>(kMaxZoom));
  return std::max(fit, kMinFitScale);
}

void TPreviewView::LockScale(bool locked) {
  if (locked && !m_locked)
    m_lockedScale = Scale();
  m_locked = locked;
}

void TPreviewView::SetViewport(int width, int height) {
  m_viewW = std::max(width, 0);
  m_viewH = std::max(height, 0);
  ClampPan();
}

void TPreviewView::SetSprite(int width, int height, TPoint offset) {
  m_spriteW = std::max(width, 0);
  m_spriteH = std::max(height, 0);
  m_offset = offset;
  if (!m_anchor)
    ResetPan();
  ClampPan();
}

void TPreviewView::SetAnchor(bool anchor) {
  if (anchor == m_anchor)
    return;
  m_anchor = anchor;
  ResetPan();
}

void TPreviewView::PanBy(int dx, int dy) {
  m_panX += dx;
  m_panY += dy;
  ClampPan();
}

void TPreviewView::ResetPan() {
  m_panX = 0;
  m_panY = 0;
}

int TPreviewView::ScaledLength(int length, double scale) {
  return static_cast<int>(std::lround(length * scale));
}

void TPreviewView::ClampPan() {
  if (m_anchor) {
    m_panX = std::clamp(m_panX, -kMaxAnchorPan, kMaxAnchorPan);
    m_panY = std::clamp(m_panY, -kMaxAnchorPan, kMaxAnchorPan);
    return;
  }
  // A picture larger than the pane can be moved until its edge meets the
  // pane's edge; a smaller one stays centred.
  const double scale = Scale();
  const int w = ScaledLength(m_spriteW, scale), h = ScaledLength(m_spriteH, scale);
  m_panX = w > m_viewW ? std::clamp(m_panX, m_viewW - w, 0) : 0;
  m_panY = h > m_viewH ? std::clamp(m_panY, m_viewH - h, 0) : 0;
}

int TPreviewView::OriginX() const {
  return m_viewW / 2 + (m_anchor ? m_panX : 0);
}

int TPreviewView::OriginY() const {
  return m_viewH / 2 + (m_anchor ? m_panY : 0);
}

TViewRect TPreviewView::SpriteRect() const {
  const double scale = Scale();
  TViewRect rect;
  rect.Width = ScaledLength(m_spriteW, scale);
  rect.Height = ScaledLength(m_spriteH, scale);
  if (m_anchor) {
    rect.Left = OriginX() + ScaledLength(m_offset.X, scale);
    rect.Top = OriginY() + ScaledLength(m_offset.Y, scale);
    return rect;
  }
  rect.Left = rect.Width <= m_viewW ? (m_viewW - rect.Width) / 2 : m_panX;
  rect.Top = rect.Height <= m_viewH ? (m_viewH - rect.Height) / 2 : m_panY;
  return rect;
}

TPoint TPreviewView::OffsetDelta(int dx, int dy) const {
  const double scale = Scale();
  return {static_cast<int32_t>(std::lround(dx / scale)),
          static_cast<int32_t>(std::lround(dy / scale))};
}

}  // namespace qv
