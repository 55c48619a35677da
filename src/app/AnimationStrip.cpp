/*
 * Builds the strip's widgets and drives a TAnimationSequencer from them. The from and to fields
 * reach the sequencer only when playing starts or a step is taken (TakeRange). While it plays, a
 * QTimer calls TimerTick at the sequencer's interval. Each new frame and each stop is reported
 * through FrameDue, Started and StoppedAt. The fps box and the loop box write straight into the
 * sequencer and emit OptionsChanged. SetEntryCount bounds the fields and disables the whole strip
 * when there is nothing to play.
 */
#include "app/AnimationStrip.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace qv {

namespace {

// A flat button showing a style icon and no text; the caller connects its click.
QToolButton* MakeButton(QWidget* parent, QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setAutoRaise(true);
  return button;
}

// A spin box without arrows for typed numbers; SetEntryCount later replaces the upper bound of the
// from and to fields.
QSpinBox* MakeNumber(QWidget* parent, int low, int high) {
  auto* box = new QSpinBox(parent);
  box->setRange(low, high);
  box->setButtonSymbols(QAbstractSpinBox::NoButtons);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace

TAnimationStrip::TAnimationStrip(QWidget* parent)
    : QWidget(parent),
      PlayButton(new QToolButton(this)),
      StepBack(MakeButton(this, QStyle::SP_MediaSkipBackward)),
      StepForward(MakeButton(this, QStyle::SP_MediaSkipForward)),
      EditFrom(MakeNumber(this, 0, 0)),
      EditTo(MakeNumber(this, 0, 0)),
      CheckLoop(new QCheckBox(this)),
      EditFps(MakeNumber(this, TAnimationSequencer::kMinFps, TAnimationSequencer::kMaxFps)),
      Timer(new QTimer(this)),
      m_fromLabel(new QLabel(this)),
      m_toLabel(new QLabel(this)),
      m_fpsLabel(new QLabel(this)) {
  PlayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  PlayButton->setAutoRaise(true);
  EditFrom->setFixedWidth(52);
  EditTo->setFixedWidth(52);
  EditFps->setFixedWidth(34);
  // The fps field and the loop box are set before their signals are connected below, so building
  // the strip emits no OptionsChanged.
  m_sequencer.SetFps(10);
  EditFps->setValue(m_sequencer.Fps());
  CheckLoop->setChecked(m_sequencer.Loop());

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  layout->addWidget(PlayButton);
  layout->addWidget(StepBack);
  layout->addWidget(StepForward);
  layout->addSpacing(4);
  layout->addWidget(m_fromLabel);
  layout->addWidget(EditFrom);
  layout->addWidget(m_toLabel);
  layout->addWidget(EditTo);
  layout->addSpacing(4);
  layout->addWidget(CheckLoop);
  layout->addSpacing(4);
  layout->addWidget(EditFps);
  layout->addWidget(m_fpsLabel);

  // Besides captions and tooltips, this also gives the play button its text and icon.
  RetranslateUi();
  connect(PlayButton, &QToolButton::clicked, this, &TAnimationStrip::TogglePlay);
  connect(StepBack, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(StepForward, &QToolButton::clicked, this, [this] { Step(1); });
  connect(Timer, &QTimer::timeout, this, &TAnimationStrip::TimerTick);
  connect(EditFps, &QSpinBox::valueChanged, this, [this](int fps) {
    m_sequencer.SetFps(fps);
    Timer->setInterval(m_sequencer.IntervalMs());
    emit OptionsChanged();
  });
  connect(CheckLoop, &QCheckBox::toggled, this, [this](bool loop) {
    m_sequencer.SetLoop(loop);
    emit OptionsChanged();
  });
  UpdatePlayButton();
  // Starting with no entries leaves both fields at 0 and the strip disabled.
  SetEntryCount(0);
}

void TAnimationStrip::SetEntryCount(int count) {
  m_count = std::max(count, 0);
  // The last entry number, held at 0 when there are no entries so the fields' maximum never drops
  // below their minimum.
  const int last = std::max(m_count - 1, 0);
  EditFrom->setMaximum(last);
  EditTo->setMaximum(last);
  if (m_count == 0) {
    // Anything playing stops, since no entry is left to show.
    Pause();
    EditFrom->setValue(0);
    EditTo->setValue(0);
  }
  setEnabled(m_count > 0);
}

void TAnimationStrip::SetRange(TEntryRange range) {
  // An empty range leaves both fields as they are.
  if (range.Empty())
    return;
  EditFrom->setValue(range.First);
  EditTo->setValue(range.Last);
}

TEntryRange TAnimationStrip::Range() const {
  // Read from the fields as they stand now, which may differ from the range the sequencer is
  // playing.
  return RangeBetween(EditFrom->value(), EditTo->value());
}

void TAnimationStrip::SetFps(int fps) {
  EditFps->setValue(std::clamp(fps, TAnimationSequencer::kMinFps, TAnimationSequencer::kMaxFps));
}

void TAnimationStrip::SetLoop(bool loop) {
  CheckLoop->setChecked(loop);
}

void TAnimationStrip::TakeRange() {
  // Clipped to the entry count; when the clip leaves nothing, the sequencer keeps its previous
  // range.
  const TEntryRange range = ClipRange(Range(), m_count);
  if (!range.Empty())
    m_sequencer.SetRange(range.First, range.Last);
}

void TAnimationStrip::Play() {
  // Ignored with no entries, and while already playing, so the timer is never restarted mid-run.
  if (m_count == 0 || m_sequencer.Playing())
    return;
  TakeRange();
  m_sequencer.Play();
  Timer->setInterval(m_sequencer.IntervalMs());
  Timer->start();
  UpdatePlayButton();
  emit Started();
  // The first frame is requested at once; the timer brings each later frame one interval apart.
  emit FrameDue(m_sequencer.Frame());
}

void TAnimationStrip::Pause() {
  // A stop is reported only when something was playing or the timer was running, so pausing an
  // idle strip emits nothing.
  const bool was = m_sequencer.Playing() || Timer->isActive();
  m_sequencer.Pause();
  Timer->stop();
  UpdatePlayButton();
  if (was)
    emit StoppedAt(m_sequencer.Frame());
}

void TAnimationStrip::TogglePlay() {
  if (m_sequencer.Playing()) {
    Pause();
  } else {
    Play();
  }
}

void TAnimationStrip::Step(int delta) {
  if (m_count == 0)
    return;
  // The sequencer's Step clears its own playing flag, so after the timer stops the button reverts
  // to play.
  Timer->stop();
  TakeRange();
  m_sequencer.Step(delta);
  UpdatePlayButton();
  emit StoppedAt(m_sequencer.Frame());
}

void TAnimationStrip::TimerTick() {
  // Tick returns false both when a one-frame loop wraps onto itself and when a range played once
  // ends; only the second case leaves the sequencer paused.
  if (m_sequencer.Tick()) {
    emit FrameDue(m_sequencer.Frame());
    return;
  }
  if (!m_sequencer.Playing())
    Pause();  // a range played once has reached its end
}

void TAnimationStrip::RetranslateUi() {
  PlayButton->setToolTip(tr("播放或暂停所选范围的动画 (空格)"));
  StepBack->setToolTip(tr("上一帧 (,)"));
  StepForward->setToolTip(tr("下一帧 (.)"));
  EditFrom->setToolTip(tr("播放的第一张图片"));
  EditTo->setToolTip(tr("播放的最后一张图片"));
  CheckLoop->setText(tr("循环"));
  CheckLoop->setToolTip(tr("播放到最后一帧后从头再来"));
  EditFps->setToolTip(tr("每秒播放的帧数"));
  m_fromLabel->setText(tr("从"));
  m_toLabel->setText(tr("到"));
  m_fpsLabel->setText(tr("帧/秒"));
  // The play button's text depends on the play state, so it is set through UpdatePlayButton rather
  // than here.
  UpdatePlayButton();
}

void TAnimationStrip::changeEvent(QEvent* event) {
  // Captions are reset whenever the application language changes, then QWidget handles the event
  // as usual.
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QWidget::changeEvent(event);
}

QString TAnimationStrip::FrameText() const {
  // Position and count come from the sequencer's current range: frame 7 of the range 5 … 14 reads
  // 帧 3/10.
  return tr("帧 %1/%2").arg(m_sequencer.Position()).arg(m_sequencer.Count());
}

void TAnimationStrip::UpdatePlayButton() {
  // The button names what a click would do: 暂停 while playing, 播放 otherwise.
  const bool playing = m_sequencer.Playing();
  PlayButton->setText(playing ? tr("暂停") : tr("播放"));
  PlayButton->setIcon(
      style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

}  // namespace qv
