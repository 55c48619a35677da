#include "app/PreviewPane.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "imagelib/Graphic.h"

namespace qv {

TPreviewPane::TPreviewPane(QWidget* parent)
    : QWidget(parent),
      m_scroll(new QScrollArea(this)),
      m_image(new QLabel),
      m_progress(new QProgressBar(this)),
      m_popup(new QMenu(this)),
      m_transparent(new QAction(QString::fromUtf8("透明显示"), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_scroll->setWidget(m_image);
  m_scroll->setWidgetResizable(false);
  m_scroll->setAlignment(Qt::AlignCenter);
  m_image->setAttribute(Qt::WA_TranslucentBackground);
  m_image->resize(0, 0);
  layout->addWidget(m_scroll, 1);
  m_progress->setFixedHeight(17);
  m_progress->setTextVisible(false);
  m_progress->setRange(0, 100);
  m_progress->hide();
  layout->addWidget(m_progress);

  m_transparent->setCheckable(true);
  m_transparent->setChecked(false);
  m_popup->addAction(m_transparent);
  connect(m_transparent, &QAction::triggered, this, &TPreviewPane::TransparentClicked);
  m_image->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_image, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_popup->popup(m_image->mapToGlobal(pos)); });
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
  if (image.isNull())
    return image;
  const bool alpha = graphic.HasAlphaChannel() &&
                     graphic.Alpha.size() >= static_cast<size_t>(w) * static_cast<size_t>(h);
  const uint32_t key = graphic.Dib.ColorAt(0, h - 1);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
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

void TPreviewPane::ShowGraphic(const TGraphic& graphic) {
  m_picture = ToImage(graphic, Transparent());
  m_scroll->horizontalScrollBar()->setValue(0);
  m_scroll->verticalScrollBar()->setValue(0);
  m_image->setPixmap(QPixmap::fromImage(m_picture));
  m_image->resize(m_picture.size());
}

void TPreviewPane::Clear() {
  m_picture = QImage();
  m_image->setPixmap(QPixmap());
  m_image->resize(0, 0);
  m_image->update();
}

void TPreviewPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized();
}

}  // namespace qv
