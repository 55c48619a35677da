#pragma once

#include <QAbstractTableModel>

namespace qv {

// The shape of the thumbnail grid: 10 columns and a settable number of rows.
// Cells carry no data; the delegate draws each one from the open library.
class TThumbnailModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumns = 10;

  explicit TThumbnailModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : m_rows;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : kColumns;
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }

  int RowCount() const { return m_rows; }
  // Grows or shrinks the grid; at least one row always remains.
  void SetRowCount(int rows);
  // Rows for a library of count entries: count div 10 + 1.
  static int RowsFor(int count) { return count / kColumns + 1; }

 private:
  int m_rows = 1;
};

}  // namespace qv
