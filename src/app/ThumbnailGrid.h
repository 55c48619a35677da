#pragma once

#include <QTableView>

#include "app/EntryRange.h"
#include "app/ThumbnailSize.h"

namespace qv {

class TThumbnailModel;
class TThumbnailDelegate;
struct TEditorSession;

// The thumbnail grid: 10 columns of square cells (80 × 80 by default, or
// the small or large size) on white, grid lines, no headers. Moving the
// cursor reports the cell. A selection runs in reading order from the cell
// it started at to the cell it ends at, so it is always one run of entry
// numbers. Home and End go to the first and the last entry, and a cell's
// tooltip tells its size, offset and pixel format.
class TThumbnailGrid : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kCellSize = 80;

  // Cells show the entries of the session's open library.
  TThumbnailGrid(const TEditorSession& session, QWidget* parent);

  TThumbnailModel* Model() const { return m_model; }
  void SetRowCount(int rows);
  int RowCount() const;
  // Repaints every visible cell (each decodes its sprite again).
  void Repaint();
  // The cell under the cursor (0, 0 when there is none).
  int CurrentColumn() const;
  int CurrentRow() const;
  bool HasCursor() const;
  // Forgets the cursor, so that a click on any cell reports it again.
  void ClearCursor();
  // Moves the cursor to a cell, reporting it like a click does.
  void SelectCell(int column, int row);
  // Moves the cursor to an entry's cell and scrolls it into view, keeping
  // the selection as it is (the animation strip shows where it stopped).
  void MoveCursorTo(int entry);

  // The selected entries of a library of count entries, when the selection
  // holds more than one of them; empty otherwise.
  TEntryRange SelectedRange(int count) const;

  void SetThumbnailSize(TThumbnailSize size);
  TThumbnailSize ThumbnailSize() const { return m_size; }
  int CellSide() const;

 signals:
  void CellSelected(int column, int row);
  // The selected run of entries changed.
  void RangeSelected();

 protected:
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // The entry of the cell at a point of the viewport, the point taken to
  // the nearest cell when it lies outside them.
  int EntryAt(const QPoint& point) const;

  const TEditorSession& m_session;
  TThumbnailModel* m_model;
  TThumbnailDelegate* m_delegate;
  TThumbnailSize m_size = TThumbnailSize::Medium;
};

}  // namespace qv
