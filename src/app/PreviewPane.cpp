/*
 * Stacks the preview canvas, a progress row whose bar and stop button start hidden, and a tool bar
 * of zoom, background and anchor controls beside the animation strip. ShowGraphic turns a TGraphic
 * into an ARGB image and keeps it with the entry number for the caption, passing both to the
 * canvas. Zoom, background and anchor state live in the canvas and its view; the pane's boxes
 * mirror them under signal blockers. Controls the user works emit OptionsChanged, while SetZoom
 * and SetBackground do not.
 */
#include "app/PreviewPane.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/AnimationStrip.h"
#include "app/PreviewCanvas.h"
#include "imagelib/Graphic.h"

namespace qv {

namespace {

// A negative entry means none and gives an empty caption; otherwise the number is padded to five
// digits, so 42 reads 00042.
QString EntryCaption(int entry) {
  return entry < 0 ? QString() : QString::asprintf("%.5d", entry);
}

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent)
    : QWidget(parent),
      m_canvas(new TPreviewCanvas(this)),
      m_progress(new QProgressBar(this)),
      m_stop(new QPushButton(this)),
      m_popup(new QMenu(this)),
      m_transparent(new QAction(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 gives the canvas all the height the other rows leave.
  layout->addWidget(m_canvas, 1);

  auto* progressRow = new QHBoxLayout;
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->setSpacing(2);
  m_progress->setFixedHeight(17);
  m_progress->setTextVisible(false);
  m_progress->setRange(0, 100);
  // The bar and the stop button start hidden and appear only when shown for a running task.
  m_progress->hide();
  m_stop->setFixedHeight(19);
  m_stop->hide();
  progressRow->addWidget(m_progress, 1);
  progressRow->addWidget(m_stop);
  layout->addLayout(progressRow);

  // The controls sit in a tool bar of their own: when the pane is too
  // narrow for all of them, the ones at the end move into its » menu
  // instead of making the window wider.
  m_strip = new TAnimationStrip(this);
  auto* controls = new QToolBar(this);
  controls->setObjectName(QStringLiteral("PreviewControls"));
  controls->setMovable(false);
  controls->setFloatable(false);
  controls->setIconSize(QSize(16, 16));
  controls->setContentsMargins(2, 0, 2, 0);
  controls->addWidget(BuildViewControls());
  auto* gap = new QWidget(controls);
  gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  controls->addWidget(gap);
  controls->addWidget(m_strip);
  layout->addWidget(controls);

  m_transparent->setCheckable(true);
  m_transparent->setChecked(false);
  m_popup->addAction(m_transparent);
  connect(m_transparent, &QAction::triggered, this, &TPreviewPane::TransparentClicked);
  // The canvas only asks for its menu, so the pane pops up the transparency menu at the click.
  m_canvas->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_canvas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_popup->popup(m_canvas->mapToGlobal(pos)); });
  // A wheel zoom changes the view directly, so the box is brought in line afterwards.
  connect(m_canvas, &TPreviewCanvas::ZoomChanged, this, [this] {
    SyncZoomBox();
    emit OptionsChanged();
  });
}

QWidget* TPreviewPane::BuildViewControls() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(3);
  m_zoomBox = new QComboBox(box);
  // Item 0 carries kFit and each step item its factor as data, which ZoomBoxChosen and SyncZoomBox
  // look up; the texts of item 0 and of the background items come from RetranslateUi.
  m_zoomBox->addItem(QString(), TPreviewView::kFit);
  for (int step : TPreviewView::ZoomSteps())
    m_zoomBox->addItem(QStringLiteral("%1×").arg(step), step);
  m_backgroundBox = new QComboBox(box);
  // Both boxes fit their items in whichever language is shown.
  m_zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_backgroundBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_backgroundBox->addItems({QString(), QString(), QString(), QString()});
  m_anchorCheck = new QCheckBox(box);
  m_zoomLabel = new QLabel(box);
  m_backgroundLabel = new QLabel(box);
  row->addWidget(m_zoomLabel);
  row->addWidget(m_zoomBox);
  row->addSpacing(4);
  row->addWidget(m_backgroundLabel);
  row->addWidget(m_backgroundBox);
  row->addSpacing(4);
  row->addWidget(m_anchorCheck);
  // RetranslateUi can run only now, because it writes to these boxes and labels.
  SyncZoomBox();
  RetranslateUi();
  // activated fires only on a user's choice, not on setCurrentIndex, so setting the boxes from
  // code does not loop back.
  connect(m_zoomBox, &QComboBox::activated, this, &TPreviewPane::ZoomBoxChosen);
  connect(m_backgroundBox, &QComboBox::activated, this, &TPreviewPane::BackgroundBoxChosen);
  connect(m_anchorCheck, &QCheckBox::toggled, this, [this] {
    ApplyAnchor();
    emit OptionsChanged();
  });
  return box;
}

void TPreviewPane::RetranslateUi() {
  m_stop->setText(tr("停止"));
  m_stop->setToolTip(tr("停止运行，资源文件保持运行前的样子"));
  m_transparent->setText(tr("透明显示"));
  m_zoomBox->setItemText(0, tr("适合"));
  m_zoomBox->setToolTip(tr("缩放 (Ctrl+滚轮, Ctrl+= 放大, Ctrl+- 缩小, Ctrl+0 原始大小)"));
  // By the order of TPreviewBackground.
  const QString backgrounds[] = {tr("棋盘格"), tr("黑色"), tr("白色"), tr("自选颜色…")};
  for (int item = 0; item < 4; ++item)
    m_backgroundBox->setItemText(item, backgrounds[item]);
  m_backgroundBox->setToolTip(tr("预览的背景"));
  m_anchorCheck->setText(tr("锚点"));
  m_anchorCheck->setToolTip(
      tr("按偏移坐标从原点(十字线)画图片，与游戏中一样；\n"
         "拖动图片或 Ctrl+方向键 修改偏移坐标 (Ctrl+Shift+方向键 每次 10)"));
  m_zoomLabel->setText(tr("缩放"));
  m_backgroundLabel->setText(tr("背景"));
}

void TPreviewPane::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QWidget::changeEvent(event);
}

bool TPreviewPane::Transparent() const {
  return m_transparent->isChecked();
}
bool TPreviewPane::HasPicture() const {
  return !m_picture.isNull();
}

QImage TPreviewPane::ToImage(const TGraphic& graphic, bool transparent) {
  const int w = graphic.Width(), h = graphic.Height();
  QImage image(w, h, QImage::Format_ARGB32);
  // A size QImage cannot hold gives a null image, returned as it is.
  if (image.isNull())
    return image;
  // The alpha channel is used only when the buffer holds a value for every pixel; otherwise the
  // colour at ColorAt(0, h - 1) serves as the transparent key.
  const bool alpha = graphic.HasAlphaChannel() &&
                     graphic.Alpha.size() >= static_cast<size_t>(w) * static_cast<size_t>(h);
  const uint32_t key = graphic.Dib.ColorAt(0, h - 1);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The top byte of the source colour is dropped; without transparency every pixel is opaque.
      const uint32_t rgb = graphic.Dib.ColorAt(x, y) & 0xFFFFFFu;
      uint32_t a = 0xFF;
      if (transparent) {
        if (alpha) {
          a = graphic.AlphaAt(x, y);
        } else if (rgb == key) {
          a = 0;
        }
      }
      // ARGB32 is not premultiplied: a partly transparent pixel keeps its colour.
      line[x] = (a << 24) | rgb;
    }
  }
  return image;
}

void TPreviewPane::ShowGraphic(const TGraphic& graphic, TPoint offset, int entry) {
  // The canvas paints its whole area on every paint, background first, so
  // nothing of an earlier sprite can show through a transparent one.
  m_picture = ToImage(graphic, Transparent());
  m_entry = entry;
  m_canvas->SetPicture(m_picture, offset, EntryCaption(entry));
}

void TPreviewPane::SetCaption(const QString& frameText) {
  const QString number = EntryCaption(m_entry);
  // Entry 42 with frame text "3/8" reads 00042, two spaces, then 3/8.
  m_canvas->SetLabel(frameText.isEmpty() ? number : number + QStringLiteral("  ") + frameText);
}

void TPreviewPane::Clear() {
  m_picture = QImage();
  // -1 leaves later captions without a number until another graphic is shown.
  m_entry = -1;
  m_canvas->ClearPicture();
}

int TPreviewPane::Zoom() const {
  return m_canvas->View().Zoom();
}

void TPreviewPane::SetZoom(int zoom) {
  m_canvas->View().SetZoom(zoom);
  m_canvas->update();
  SyncZoomBox();
}

void TPreviewPane::ZoomIn() {
  m_canvas->View().ZoomIn();
  m_canvas->update();
  SyncZoomBox();
  emit OptionsChanged();
}

void TPreviewPane::ZoomOut() {
  m_canvas->View().ZoomOut();
  m_canvas->update();
  SyncZoomBox();
  emit OptionsChanged();
}

void TPreviewPane::ZoomBoxChosen(int item) {
  SetZoom(m_zoomBox->itemData(item).toInt());
  emit OptionsChanged();
}

void TPreviewPane::SyncZoomBox() {
  // The guard covers calls made before BuildViewControls creates the box.
  if (m_zoomBox == nullptr)
    return;
  const QSignalBlocker block(m_zoomBox);
  const int item = m_zoomBox->findData(Zoom());
  if (item >= 0) {
    m_zoomBox->setCurrentIndex(item);
  } else {
    // A factor between the steps (from the settings file): shown as it is.
    m_zoomBox->setCurrentIndex(-1);
    // With no item chosen the box shows its placeholder, so a factor of 3 reads 3×.
    m_zoomBox->setPlaceholderText(QStringLiteral("%1×").arg(Zoom()));
  }
}

TPreviewBackground TPreviewPane::Background() const {
  return m_canvas->Background();
}

QColor TPreviewPane::CustomColour() const {
  return m_canvas->CustomColour();
}

void TPreviewPane::SetBackground(TPreviewBackground background, const QColor& colour) {
  m_canvas->SetBackground(background, colour);
  // Remembered so that a cancelled colour dialog can put the box back; the item index equals the
  // enum's value.
  m_lastBackgroundItem = static_cast<int>(background);
  const QSignalBlocker block(m_backgroundBox);
  m_backgroundBox->setCurrentIndex(m_lastBackgroundItem);
}

void TPreviewPane::BackgroundBoxChosen(int item) {
  const auto background = static_cast<TPreviewBackground>(item);
  QColor colour;
  if (background == TPreviewBackground::Custom) {
    // The dialog opens on the current custom colour; other backgrounds pass an invalid colour, so
    // the canvas keeps the custom one.
    colour = QColorDialog::getColor(CustomColour(), this, tr("背景颜色"));
    if (!colour.isValid()) {
      // Cancelled: the background stays what it was.
      const QSignalBlocker block(m_backgroundBox);
      m_backgroundBox->setCurrentIndex(m_lastBackgroundItem);
      return;
    }
  }
  SetBackground(background, colour);
  emit OptionsChanged();
}

bool TPreviewPane::Anchor() const {
  return m_anchorCheck->isChecked();
}

void TPreviewPane::SetAnchor(bool anchor) {
  m_anchorCheck->setChecked(anchor);
  // setChecked already runs ApplyAnchor and emits OptionsChanged through toggled when the state
  // changes; this call covers an unchanged state.
  ApplyAnchor();
}

void TPreviewPane::SetPlaying(bool playing) {
  // While playing, the view is anchored whatever the box says, its scale is locked and offset
  // drags are off.
  m_playing = playing;
  ApplyAnchor();
  m_canvas->View().LockScale(playing);
  m_canvas->SetOffsetDragAllowed(!playing);
}

void TPreviewPane::ApplyAnchor() {
  // The cross-hair follows only the box, so playback without it anchors frames but draws no
  // cross-hair.
  m_canvas->View().SetAnchor(Anchor() || m_playing);
  m_canvas->SetCrossHair(Anchor());
  m_canvas->update();
}

}  // namespace qv
