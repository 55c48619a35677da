#include "app/ThumbnailGrid.h"

#include <QHeaderView>

#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailModel.h"

namespace qv {

TThumbnailGrid::TThumbnailGrid(QWidget* parent)
    : QTableView(parent),
      m_model(new TThumbnailModel(this)),
      m_delegate(new TThumbnailDelegate(this)) {
  setModel(m_model);
  setItemDelegate(m_delegate);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // A section holds the cell and the grid line after it.
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(kCellSize + 1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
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
            if (current.isValid())
              emit CellSelected(current.column(), current.row());
          });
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

void TThumbnailGrid::ClearCursor() {
  selectionModel()->clear();
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TThumbnailGrid::SelectCell(int column, int row) {
  const QModelIndex target = m_model->index(row, column);
  if (!target.isValid())
    return;
  if (target == currentIndex()) {
    emit CellSelected(column, row);
    return;
  }
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

}  // namespace qv
