#pragma once

#include <QImage>
#include <QWidget>

#include "app/PreviewView.h"

class QAction;
class QCheckBox;
class QLabel;
class QComboBox;
class QMenu;
class QProgressBar;
class QPushButton;

namespace qv {

class TAnimationStrip;
class TGraphic;
class TPreviewCanvas;

// The preview: the selected sprite drawn on a canvas that zooms (fit, 1 ×
// to 16 ×, nearest pixels), pans, and in the anchor view places it at its
// offset from a cross-hair; the pop-up menu with the "透明显示" switch; the
// progress bar of long runs with its stop button; and a strip of controls
// below: zoom, background, anchor, and the animation controls.
class TPreviewPane : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewPane(QWidget* parent = nullptr);

  // Shows a sprite at its offset with its entry number; with transparency
  // on, pixels of the colour of its bottom-left pixel (or, for a sprite
  // with an alpha plane, its transparent pixels) show the background.
  void ShowGraphic(const TGraphic& graphic, TPoint offset, int entry);
  void Clear();
  bool HasPicture() const;
  // The sprite shown, as a 32-bit picture before scaling.
  const QImage& Picture() const { return m_picture; }
  // The entry shown (-1 for none).
  int ShownEntry() const { return m_entry; }
  // The caption of the canvas: the entry number, and while an animation
  // runs its frame.
  void SetCaption(const QString& frameText);

  bool Transparent() const;
  QAction* TransparentAction() const { return m_transparent; }
  QMenu* PopupMenu() const { return m_popup; }
  QProgressBar* ProgressBar() const { return m_progress; }
  // Stops a long run that shows its progress here.
  QPushButton* StopButton() const { return m_stop; }
  TPreviewCanvas* Canvas() const { return m_canvas; }
  TAnimationStrip* Strip() const { return m_strip; }
  QComboBox* ZoomBox() const { return m_zoomBox; }
  QComboBox* BackgroundBox() const { return m_backgroundBox; }
  QCheckBox* AnchorCheck() const { return m_anchorCheck; }

  // View options.
  int Zoom() const;
  void SetZoom(int zoom);
  void ZoomIn();
  void ZoomOut();
  TPreviewBackground Background() const;
  QColor CustomColour() const;
  void SetBackground(TPreviewBackground background, const QColor& colour = QColor());
  bool Anchor() const;
  void SetAnchor(bool anchor);
  // While an animation plays, frames are placed by their offsets whatever
  // the anchor switch says, and fit keeps one scale.
  void SetPlaying(bool playing);

  // The sprite as a 32-bit picture, as the preview shows it.
  static QImage ToImage(const TGraphic& graphic, bool transparent);

 signals:
  // The "透明显示" switch was flipped.
  void TransparentClicked();
  // Zoom, background or the anchor switch changed.
  void OptionsChanged();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, item and tooltip in the language shown.
  void RetranslateUi();
  QWidget* BuildViewControls();
  void ZoomBoxChosen(int item);
  void BackgroundBoxChosen(int item);
  void SyncZoomBox();
  void ApplyAnchor();

  TPreviewCanvas* m_canvas;
  QProgressBar* m_progress;
  QPushButton* m_stop;
  QMenu* m_popup;
  QAction* m_transparent;
  QComboBox* m_zoomBox = nullptr;
  QComboBox* m_backgroundBox = nullptr;
  QCheckBox* m_anchorCheck = nullptr;
  QLabel* m_zoomLabel = nullptr;        // "缩放"
  QLabel* m_backgroundLabel = nullptr;  // "背景"
  TAnimationStrip* m_strip = nullptr;
  QImage m_picture;
  int m_entry = -1;
  bool m_playing = false;
  int m_lastBackgroundItem = 0;
};

}  // namespace qv
