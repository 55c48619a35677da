#pragma once

#include <QWidget>

#include "app/AnimationSequencer.h"
#include "app/EntryRange.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;

namespace qv {

// The animation controls under the preview: play / pause, a frame back and
// forward, the range ("从" … "到", filled from the grid's selection), loop
// and frames per second. While it plays, a timer asks for each frame to be
// shown; when it stops (pause, a step, the end of a range played once) it
// names the frame it stopped on.
class TAnimationStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TAnimationStrip(QWidget* parent = nullptr);

  const TAnimationSequencer& Sequencer() const { return m_sequencer; }
  // The entries there are to play (0: nothing, the strip is disabled).
  void SetEntryCount(int count);
  // Puts a range into the from / to fields.
  void SetRange(TEntryRange range);
  TEntryRange Range() const;
  void SetFps(int fps);
  void SetLoop(bool loop);

  void Play();
  void Pause();
  void TogglePlay();
  void Step(int delta);
  bool Playing() const { return m_sequencer.Playing(); }
  // "帧 3/10" for the frame shown now.
  QString FrameText() const;

  QToolButton* PlayButton;
  QToolButton* StepBack;
  QToolButton* StepForward;
  QSpinBox* EditFrom;
  QSpinBox* EditTo;
  QCheckBox* CheckLoop;
  QSpinBox* EditFps;
  QTimer* Timer;

 signals:
  // Show this entry as the next frame (while playing).
  void FrameDue(int entry);
  // Playing began (the first frame is due next).
  void Started();
  // Playing or stepping stopped on this entry.
  void StoppedAt(int entry);
  // Frames per second or loop changed.
  void OptionsChanged();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption and tooltip in the language shown.
  void RetranslateUi();
  void TimerTick();
  void UpdatePlayButton();
  // Takes the range of the fields into the sequencer.
  void TakeRange();

  TAnimationSequencer m_sequencer;
  int m_count = 0;
  QLabel* m_fromLabel;  // "从"
  QLabel* m_toLabel;    // "到"
  QLabel* m_fpsLabel;   // "帧/秒"
};

}  // namespace qv
