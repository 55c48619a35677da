/*
 * Resizes the grid's row count, telling attached views which rows appear or vanish, so they update
 * without a full reset.
 */
#include "app/ThumbnailModel.h"

namespace qv {

void TThumbnailModel::SetRowCount(int rows) {
  if (rows < 1)
    rows = 1;
  if (rows == m_rows)
    return;
  if (rows > m_rows) {
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), rows, m_rows - 1);
    m_rows = rows;
    endRemoveRows();
  }
}

}  // namespace qv
