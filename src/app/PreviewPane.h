#pragma once

#include <QImage>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;

namespace qv {

class TGraphic;

// The full-size preview: a scrolling box holding the selected sprite at 1 : 1,
// centred while it fits, with a pop-up menu holding the "透明显示" switch and
// the progress bar of long runs along its bottom edge.
class TPreviewPane : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewPane(QWidget* parent = nullptr);

  // Shows a sprite; with transparency on, pixels of the colour of its
  // bottom-left pixel (or, for a sprite with an alpha plane, its transparent
  // pixels) let the box show through.
  void ShowGraphic(const TGraphic& graphic);
  void Clear();
  bool HasPicture() const;
  const QImage& Picture() const { return m_picture; }

  bool Transparent() const;
  QAction* TransparentAction() const { return m_transparent; }
  QMenu* PopupMenu() const { return m_popup; }
  QProgressBar* ProgressBar() const { return m_progress; }
  QScrollArea* ScrollBox() const { return m_scroll; }

  // The sprite as a 32-bit picture, as the preview shows it.
  static QImage ToImage(const TGraphic& graphic, bool transparent);

 signals:
  // The "透明显示" switch was flipped.
  void TransparentClicked();
  // The box changed its size.
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QScrollArea* m_scroll;
  QLabel* m_image;
  QProgressBar* m_progress;
  QMenu* m_popup;
  QAction* m_transparent;
  QImage m_picture;
};

}  // namespace qv
