#pragma once

#include <QImage>
#include <QStyledItemDelegate>

namespace qv {

class TGameImages;
struct TEditorSession;

// Draws one grid cell: the entry's sprite fitted into the cell (never
// enlarged, centred, black transparent over the cell background), and the
// zero-padded entry number in the bottom-left corner, black with a white
// outline. Nothing but the background while no library is open or its
// entry list is being changed. There is no thumbnail cache: every repaint
// decodes.
class TThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Draws the entries of the session's open library.
  TThumbnailDelegate(const TEditorSession& session, QObject* parent)
      : QStyledItemDelegate(parent), m_session(session) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The cell picture of entry in a library, over background: what paint
  // draws before the label. Exposed for the grid benchmark and tests.
  static void RenderCell(TGameImages& library, int entry, QImage& cell);
  // Whether cells of a library can be drawn now.
  static bool CanDraw(const TGameImages* library);
  // Draws the label of entry into a cell rectangle.
  static void DrawLabel(QPainter& painter, const QRect& cell, int entry);

 private:
  const TEditorSession& m_session;
  mutable QImage m_cell;  // reused between cells of the same size
};

}  // namespace qv
