/*
 * Paints the preview and turns mouse, wheel and key input into changes of its TPreviewView or into
 * an offset drag. Setters store the sprite, caption, background and cross-hair flag and call
 * update(). paintEvent gathers them into a TPreviewScene for the static Paint, which draws the
 * background, then the visible part of the scaled sprite, then the cross-hair and label. A press
 * picks pan or move; release or Escape ends the drag through EndDrag, and only a release after a
 * real sprite move emits OffsetDragged.
 */
#include "app/PreviewCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// One tile of the checkerboard: squares of 8 pixels in two light greys.
const QPixmap& CheckerTile() {
  // Built once, on the first call; a QBrush of it tiles the pane, so the 8-pixel squares repeat
  // across any size.
  static const QPixmap tile = [] {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0xff, 0xff, 0xff));
    QPainter painter(&pixmap);
    const QColor grey(0xcc, 0xcc, 0xcc);
    painter.fillRect(0, 0, 8, 8, grey);
    painter.fillRect(8, 8, 8, 8, grey);
    return pixmap;
  }();
  return tile;
}

// Fills the whole area on every paint, which lets the widget declare its paint opaque; Custom uses
// the scene's picked colour.
void PaintBackground(QPainter& painter, const QRect& area, const TPreviewScene& scene) {
  switch (scene.Background) {
    case TPreviewBackground::Checker:
      painter.fillRect(area, QBrush(CheckerTile()));
      break;
    case TPreviewBackground::Black:
      painter.fillRect(area, Qt::black);
      break;
    case TPreviewBackground::White:
      painter.fillRect(area, Qt::white);
      break;
    case TPreviewBackground::Custom:
      painter.fillRect(area, scene.Colour);
      break;
  }
}

// Draws only the part of the scaled picture that lies in the pane, source
// pixels whole, so a 16 × zoom of a large sprite costs no more than the
// pane it fills.
void PaintPicture(QPainter& painter, const QSize& size, const QImage& picture, double scale,
                  double left, double top) {
  // floor and ceil widen the range to whole source pixels cut by the pane edge, and the clamps
  // keep it inside the picture. Example: left -100, scale 4, pane width 200 gives sx0 = 25 and sx1
  // = 75, so the target starts at x 0 and is 200 wide.
  const int sx0 = std::clamp(static_cast<int>(std::floor(-left / scale)), 0, picture.width());
  const int sy0 = std::clamp(static_cast<int>(std::floor(-top / scale)), 0, picture.height());
  const int sx1 =
      std::clamp(static_cast<int>(std::ceil((size.width() - left) / scale)), 0, picture.width());
  const int sy1 =
      std::clamp(static_cast<int>(std::ceil((size.height() - top) / scale)), 0, picture.height());
  if (sx1 <= sx0 || sy1 <= sy0)
    return;
  const QRectF target(left + sx0 * scale, top + sy0 * scale, (sx1 - sx0) * scale,
                      (sy1 - sy0) * scale);
  painter.drawImage(target, picture, QRectF(sx0, sy0, sx1 - sx0, sy1 - sy0));
}

void PaintCrossHair(QPainter& painter, const QSize& size, int x, int y) {
  QPen pen(QColor(255, 40, 40, 200));
  pen.setWidth(1);
  painter.setPen(pen);
  painter.drawLine(0, y, size.width(), y);
  painter.drawLine(x, 0, x, size.height());
  painter.drawEllipse(QPoint(x, y), 4, 4);
}

// The box sits 4 pixels from the corner, 8 pixels wider and 4 taller than the text, on
// half-transparent black.
void PaintLabel(QPainter& painter, const QString& label) {
  const QFontMetrics metrics(painter.font());
  const QRect box(4, 4, metrics.horizontalAdvance(label) + 8, metrics.height() + 4);
  painter.fillRect(box, QColor(0, 0, 0, 150));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, label);
}

}  // namespace

TPreviewCanvas::TPreviewCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image"));
  // Paint covers every pixel, so Qt need not erase first; mouse tracking lets the cursor change on
  // hover, and click focus lets Escape reach keyPressEvent.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  setMinimumSize(40, 40);
}

void TPreviewCanvas::SetPicture(const QImage& picture, TPoint offset, const QString& label) {
  // Converted once here so that paints need not convert; the view learns the sprite's size and
  // offset.
  m_picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  m_label = label;
  m_view.SetSprite(m_picture.width(), m_picture.height(), offset);
  update();
}

void TPreviewCanvas::ClearPicture() {
  m_picture = QImage();
  m_label.clear();
  m_view.SetSprite(0, 0, {});
  update();
}

void TPreviewCanvas::SetLabel(const QString& label) {
  m_label = label;
  update();
}

void TPreviewCanvas::SetBackground(TPreviewBackground background, const QColor& colour) {
  m_background = background;
  // An invalid colour keeps the custom colour picked earlier.
  if (colour.isValid())
    m_colour = colour;
  update();
}

void TPreviewCanvas::SetCrossHair(bool on) {
  m_crossHair = on;
  update();
}

void TPreviewCanvas::Paint(QPainter& painter, const QSize& size, const TPreviewScene& scene) {
  PaintBackground(painter, QRect(QPoint(0, 0), size), scene);
  const TPreviewView& view = *scene.View;
  if (scene.Picture != nullptr && !scene.Picture->isNull()) {
    const TViewRect rect = view.SpriteRect();
    const double scale = view.Scale();
    // Shift is in sprite pixels, so it is scaled: a shift of 3 at scale 2 draws the sprite 6 pane
    // pixels further.
    PaintPicture(painter, size, *scene.Picture, scale, rect.Left + scene.Shift.X * scale,
                 rect.Top + scene.Shift.Y * scale);
  }
  if (scene.CrossHair)
    PaintCrossHair(painter, size, view.OriginX(), view.OriginY());
  if (!scene.Label.isEmpty())
    PaintLabel(painter, scene.Label);
}

void TPreviewCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TPreviewScene scene;
  scene.View = &m_view;
  scene.Picture = &m_picture;
  scene.Background = m_background;
  scene.Colour = m_colour;
  scene.Shift = m_shift;
  scene.CrossHair = m_crossHair && m_view.Anchor();
  scene.Label = m_label;
  Paint(painter, size(), scene);
}

void TPreviewCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_view.SetViewport(width(), height());
}

void TPreviewCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A left press on the sprite moves it only in the anchor view, with dragging allowed and a
  // picture shown; any other left press, or a middle press, pans. Other buttons go to QWidget.
  if (event->button() == Qt::LeftButton && m_view.Anchor() && m_dragAllowed && HasPicture() &&
      m_view.SpriteRect().Contains(at.x(), at.y())) {
    m_mode = TMode::Move;
  } else if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    m_mode = TMode::Pan;
  } else {
    QWidget::mousePressEvent(event);
    return;
  }
  m_start = m_last = at;
  m_shift = {};
  UpdateCursor(at);
}

void TPreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  switch (m_mode) {
    case TMode::Pan:
      // Pan uses the step since the last move, then records the new point.
      m_view.PanBy(at.x() - m_last.x(), at.y() - m_last.y());
      m_last = at;
      update();
      break;
    // The shift is recomputed from the drag's start on every move rather than added up, so it
    // never accumulates rounding.
    case TMode::Move:
      // The sprite follows the pointer by whole sprite pixels.
      m_shift = m_view.OffsetDelta(at.x() - m_start.x(), at.y() - m_start.y());
      update();
      break;
    case TMode::None:
      UpdateCursor(at);
      break;
  }
}

void TPreviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (m_mode == TMode::None) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // The shift is copied before EndDrag clears it; a pan, or a move back to the start, emits
  // nothing.
  const bool moved = m_mode == TMode::Move && (m_shift.X != 0 || m_shift.Y != 0);
  const TPoint shift = m_shift;
  EndDrag();
  UpdateCursor(event->position().toPoint());
  if (moved)
    emit OffsetDragged(shift.X, shift.Y);
}

void TPreviewCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && m_mode != TMode::None) {
    // Escape drops a drag: the sprite goes back where it was.
    EndDrag();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TPreviewCanvas::EndDrag() {
  m_mode = TMode::None;
  m_shift = {};
  update();
}

// The same test as mousePressEvent, so the size-all cursor shows just where a press would start a
// move.
void TPreviewCanvas::UpdateCursor(const QPoint& at) {
  if (m_mode == TMode::Pan) {
    setCursor(Qt::ClosedHandCursor);
  } else if (m_mode == TMode::Move || (m_view.Anchor() && m_dragAllowed && HasPicture() &&
                                       m_view.SpriteRect().Contains(at.x(), at.y()))) {
    setCursor(Qt::SizeAllCursor);
  } else {
    unsetCursor();
  }
}

void TPreviewCanvas::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    if (angle.y() == 0)
      return;
    const QPoint at = event->position().toPoint();
    // A copy of the view finds the next zoom step, which ZoomAt then applies about the pointer.
    TPreviewView probe = m_view;
    if (angle.y() > 0) {
      probe.ZoomIn();
    } else {
      probe.ZoomOut();
    }
    m_view.ZoomAt(probe.Zoom(), at.x(), at.y());
    update();
    emit ZoomChanged();
    event->accept();
    return;
  }
  // The wheel scrolls a picture larger than the pane (Shift: sideways).
  const int step = angle.y() / 4;
  // angleDelta is in eighths of a degree, so a typical notch of 120 pans by 30 pixels.
  if (event->modifiers() & Qt::ShiftModifier) {
    m_view.PanBy(step, 0);
  } else {
    m_view.PanBy(angle.x() / 4, step);
  }
  update();
  event->accept();
}

}  // namespace qv
