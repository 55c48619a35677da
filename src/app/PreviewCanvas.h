#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "app/PreviewView.h"

namespace qv {

// Everything the preview paints, apart from the widget that holds it.
struct TPreviewScene {
  const TPreviewView* View = nullptr;
  const QImage* Picture = nullptr;  // premultiplied ARGB32, or null for none
  TPreviewBackground Background = TPreviewBackground::Checker;
  QColor Colour;           // the picked colour of TPreviewBackground::Custom
  TPoint Shift;            // sprite pixels the sprite is drawn moved by (a drag)
  bool CrossHair = false;  // mark the anchor view's origin
  QString Label;           // top-left caption (entry and frame number)
};

// The drawing surface of the preview: the background, the sprite scaled
// with nearest pixels as its TPreviewView says, the cross-hair of the
// anchor view's origin and the entry number. The mouse pans a picture
// larger than the pane; in the anchor view, dragging the sprite moves it
// (reported on release as a change of offset), and Ctrl + wheel zooms
// about the pointer.
class TPreviewCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewCanvas(QWidget* parent = nullptr);

  TPreviewView& View() { return m_view; }
  const TPreviewView& View() const { return m_view; }
  // The sprite to draw (any 32-bit format), its offset, and the caption.
  void SetPicture(const QImage& picture, TPoint offset, const QString& label);
  void ClearPicture();
  bool HasPicture() const { return !m_picture.isNull(); }
  void SetLabel(const QString& label);
  void SetBackground(TPreviewBackground background, const QColor& colour);
  TPreviewBackground Background() const { return m_background; }
  QColor CustomColour() const { return m_colour; }
  void SetCrossHair(bool on);
  // Whether dragging the sprite in the anchor view may change its offset.
  void SetOffsetDragAllowed(bool allowed) { m_dragAllowed = allowed; }
  bool Dragging() const { return m_mode != TMode::None; }

  // Paints a scene into a rectangle of size; the widget and the benchmark
  // use it.
  static void Paint(QPainter& painter, const QSize& size, const TPreviewScene& scene);

 signals:
  // A drag of the sprite in the anchor view ended having moved it by
  // (dx, dy) sprite pixels.
  void OffsetDragged(int dx, int dy);
  // The zoom changed from the wheel.
  void ZoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class TMode { None, Pan, Move };
  void EndDrag();
  void UpdateCursor(const QPoint& at);

  TPreviewView m_view;
  QImage m_picture;  // premultiplied for fast drawing
  QString m_label;
  TPreviewBackground m_background = TPreviewBackground::Checker;
  QColor m_colour = QColor(64, 96, 128);
  bool m_crossHair = false;
  bool m_dragAllowed = true;
  TMode m_mode = TMode::None;
  QPoint m_start;  // where the drag began
  QPoint m_last;   // where the pan drag was last
  TPoint m_shift;  // the sprite's move so far (sprite pixels)
};

}  // namespace qv
