/*
 * Shows a library's sprites as a grid in which entry = row × kColumns + column. TThumbnailModel
 * supplies the grid's shape and TThumbnailDelegate draws each cell from the session's library.
 * Selection works in reading order: setSelection turns a drag's two corners into an entry range
 * through EntryAt, and SelectedRange reads that span back. The current cell is reported through
 * CellSelected, which the selection model's currentChanged normally fires. SelectCell and
 * MoveCursorTo emit it themselves when their target is already current.
 */
#include "app/ThumbnailGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "app/EntryTooltip.h"
#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailModel.h"
#include "session/EditorSession.h"

namespace qv {

TThumbnailGrid::TThumbnailGrid(const TEditorSession& session, QWidget* parent)
    : QTableView(parent),
      m_session(session),
      m_model(new TThumbnailModel(this)),
      m_delegate(new TThumbnailDelegate(session, this)) {
  setModel(m_model);
  setItemDelegate(m_delegate);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // A minimum section size of 1 with fixed resizing leaves section sizes wholly to
  // SetThumbnailSize, so even the smallest thumbnail side applies.
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  // This runs after the headers are set to fixed, so the default section size takes effect.
  SetThumbnailSize(TThumbnailSize::Medium);
  setShowGrid(true);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setAutoScroll(false);
  setStyleSheet(QStringLiteral("QTableView { background: white; gridline-color: #c0c0c0; }"));
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // ClearCursor sets an invalid current index, and that change emits nothing.
            if (current.isValid())
              emit CellSelected(current.column(), current.row());
          });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TThumbnailGrid::RangeSelected);
}

void TThumbnailGrid::SetThumbnailSize(TThumbnailSize size) {
  m_size = size;
  // A section holds the cell and the grid line after it.
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()})
    header->setDefaultSectionSize(CellSide() + 1);
  // Resizing sections moves cells, so the current cell is scrolled back into view.
  if (currentIndex().isValid())
    scrollTo(currentIndex());
  viewport()->update();
}

int TThumbnailGrid::CellSide() const {
  return ThumbnailSide(m_size);
}

void TThumbnailGrid::SetRowCount(int rows) {
  m_model->SetRowCount(rows);
}
int TThumbnailGrid::RowCount() const {
  return m_model->RowCount();
}
void TThumbnailGrid::Repaint() {
  viewport()->update();
}

int TThumbnailGrid::CurrentColumn() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : 0;
}

int TThumbnailGrid::CurrentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : 0;
}

bool TThumbnailGrid::HasCursor() const {
  return currentIndex().isValid();
}

void TThumbnailGrid::ClearCursor() {
  selectionModel()->clear();
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TThumbnailGrid::SelectCell(int column, int row) {
  const QModelIndex target = m_model->index(row, column);
  if (!target.isValid())
    return;
  // Setting the index that is already current emits no currentChanged, so the signal is sent here
  // and listeners still refresh.
  if (target == currentIndex()) {
    emit CellSelected(column, row);
    return;
  }
  // ClearAndSelect makes the target both current and the only selected cell.
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

void TThumbnailGrid::MoveCursorTo(int entry) {
  const QModelIndex target =
      m_model->index(entry / TThumbnailModel::kColumns, entry % TThumbnailModel::kColumns);
  if (!target.isValid())
    return;
  scrollTo(target);
  if (target == currentIndex()) {
    emit CellSelected(target.column(), target.row());
    return;
  }
  // NoUpdate moves the cursor but leaves the selection alone, so a selected range survives.
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

int TThumbnailGrid::EntryAt(const QPoint& point) const {
  int row = rowAt(point.y());
  // A point above the rows maps to the top visible row and one below maps to the last row. Columns
  // clamp the same way, so a drag that leaves the viewport still yields an entry.
  if (row < 0)
    row = point.y() < 0 ? rowAt(0) : m_model->RowCount() - 1;
  int column = columnAt(point.x());
  if (column < 0)
    column = point.x() < 0 ? 0 : TThumbnailModel::kColumns - 1;
  // rowAt(0) gives -1 when there are no rows, so the row is floored at 0.
  return std::max(row, 0) * TThumbnailModel::kColumns + column;
}

void TThumbnailGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  // The view hands over the point the selection started at as the
  // rectangle's first corner and the point it reached as the second: the
  // entries between them, in reading order, are the selection.
  const TEntryRange range = RangeBetween(EntryAt(rect.topLeft()), EntryAt(rect.bottomRight()));
  QItemSelection selection;
  // CellBlocks splits a reading-order range that wraps across rows into rectangles, because an
  // item selection holds only rectangles.
  for (const TCellBlock& block : CellBlocks(range, TThumbnailModel::kColumns)) {
    selection.select(m_model->index(block.Top, block.Left),
                     m_model->index(block.Bottom, block.Right));
  }
  selectionModel()->select(selection, command);
}

TEntryRange TThumbnailGrid::SelectedRange(int count) const {
  int first = -1, last = -1;
  // This takes the span from the smallest first entry to the largest last entry, so gaps between
  // ranges count as selected.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    const int a = range.top() * TThumbnailModel::kColumns + range.left();
    const int b = range.bottom() * TThumbnailModel::kColumns + range.right();
    first = first < 0 ? a : std::min(first, a);
    last = std::max(last, b);
  }
  if (first < 0)
    return {};
  const TEntryRange clipped = ClipRange({first, last}, count);
  // A single cell is not a range: selecting entry 5 alone clips to {5, 5} with Count 1 and returns
  // an empty range.
  return clipped.Count() > 1 ? clipped : TEntryRange{};
}

QModelIndex TThumbnailGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Home and End go to the first and the last entry of the library, not
  // to the ends of the current row.
  if (action == MoveHome || action == MoveEnd) {
    const int count = m_session.GameImages ? m_session.GameImages->ImageCount() : 0;
    // With no library or no entries, End goes to entry 0.
    const int entry = action == MoveHome ? 0 : std::max(count - 1, 0);
    return m_model->index(entry / TThumbnailModel::kColumns, entry % TThumbnailModel::kColumns);
  }
  return QTableView::moveCursor(action, modifiers);
}

bool TThumbnailGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    std::string text;
    if (index.isValid() && m_session.GameImages) {
      text = EntryTooltip(*m_session.GameImages,
                          index.row() * TThumbnailModel::kColumns + index.column());
    }
    if (text.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), QString::fromStdString(text), viewport(),
                         visualRect(index));
    }
    // True is returned whether or not a tooltip was shown, so QTableView's own tooltip handling
    // never runs for this event.
    return true;
  }
  return QTableView::viewportEvent(event);
}

}  // namespace qv
