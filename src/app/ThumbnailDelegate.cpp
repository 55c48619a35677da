#include "app/ThumbnailDelegate.h"

#include <QPainter>

#include "imagelib/Canvas.h"
#include "session/EditorSession.h"

namespace qv {

void TThumbnailDelegate::RenderCell(TGameImages& library, int entry, QImage& cell) {
  // What the library's StretchBlt does, with the fitted picture centred in
  // the cell instead of in its top-left corner.
  const TGraphic* graphic = library.GetBitmap(entry);
  if (graphic == nullptr)
    return;
  TCanvas canvas;
  canvas.Bits = reinterpret_cast<uint32_t*>(cell.bits());
  canvas.Width = cell.width();
  canvas.Height = cell.height();
  canvas.StridePixels = static_cast<int>(cell.bytesPerLine() / 4);
  int width = cell.width();
  int height = cell.height();
  FitIntoBox(graphic->Width(), graphic->Height(), width, height);
  DrawStretched(*graphic, canvas, (cell.width() - width) / 2, (cell.height() - height) / 2, width,
                height);
}

bool TThumbnailDelegate::CanDraw(const TGameImages* library) {
  // Cells are drawn from the library as stored. Not while its entry list is
  // being changed or read (an update, an open, a reload), but while a
  // dialog merely waits for the user, or the export workers read it too.
  return library != nullptr && library->Initialized() && !library->Updating();
}

void TThumbnailDelegate::DrawLabel(QPainter& painter, const QRect& cell, int entry) {
  const QString text = QString::asprintf("%.5d", entry);
  const QFontMetrics metrics(painter.font());
  // Text is placed by its top edge, as the cell's bottom minus one line.
  const int h = metrics.height();
  const int left = cell.left();
  const int top = cell.bottom() + 1 - h;
  auto drawAt = [&](int x, int y) {
    painter.drawText(QRect(x, y, cell.width() + 2, h), Qt::AlignLeft | Qt::AlignTop, text);
  };
  painter.setPen(Qt::white);
  drawAt(left - 1, top);
  drawAt(left + 1, top + 1);
  drawAt(left, top - 1);
  drawAt(left, top + 1);
  painter.setPen(Qt::black);
  drawAt(left, top);
}

void TThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QColor background = selected ? option.palette.color(QPalette::Highlight) : Qt::white;
  painter->fillRect(option.rect, background);
  if (!CanDraw(m_session.GameImages.get()))
    return;
  const int entry = index.row() * 10 + index.column();
  if (entry < 0 || entry >= m_session.GameImages->ImageCount())
    return;
  try {
    if (m_cell.size() != option.rect.size()) {
      m_cell = QImage(option.rect.size(), QImage::Format_ARGB32);
    }
    m_cell.fill(background);
    RenderCell(*m_session.GameImages, entry, m_cell);
    painter->drawImage(option.rect.topLeft(), m_cell);
    painter->save();
    painter->setClipRect(option.rect);
    DrawLabel(*painter, option.rect, entry);
    painter->restore();
  } catch (...) {
    // A sprite that cannot be drawn leaves its cell empty; the grid must keep
    // painting the others.
  }
}

}  // namespace qv
