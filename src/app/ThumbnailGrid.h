#pragma once

#include <QTableView>

namespace qv {

class TThumbnailModel;
class TThumbnailDelegate;

// The thumbnail grid: 10 columns of 80 × 80 cells on white, grid lines, no
// headers, range selection. Moving the cursor reports the cell.
class TThumbnailGrid : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kCellSize = 80;

  explicit TThumbnailGrid(QWidget* parent = nullptr);

  TThumbnailModel* Model() const { return m_model; }
  void SetRowCount(int rows);
  int RowCount() const;
  // Repaints every visible cell (each decodes its sprite again).
  void Repaint();
  // The cell under the cursor (0, 0 when there is none).
  int CurrentColumn() const;
  int CurrentRow() const;
  // Forgets the cursor, so that a click on any cell reports it again.
  void ClearCursor();
  // Moves the cursor to a cell, reporting it like a click does.
  void SelectCell(int column, int row);

 signals:
  void CellSelected(int column, int row);

 private:
  TThumbnailModel* m_model;
  TThumbnailDelegate* m_delegate;
};

}  // namespace qv
