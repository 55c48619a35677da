#pragma once

#include <QStatusBar>
#include <array>

class QLabel;

namespace qv {

// The status bar's five panes (257, 80, 288 and 224 pixels, the fifth takes
// the rest): library path, position counter, sprite line, kind line, filler.
// Panes 2 to 4 grow for a longer text instead of cutting it.
class TStatusPanes : public QStatusBar {
  Q_OBJECT
 public:
  explicit TStatusPanes(QWidget* parent = nullptr);

  // Pane 1 … 5.
  QString Text(int pane) const;
  void SetText(int pane, const QString& text);
  // Empties panes 1 to 4.
  void ClearPanes();
  QLabel* Pane(int pane) const { return m_panes.at(static_cast<size_t>(pane - 1)); }

 private:
  std::array<QLabel*, 5> m_panes{};
};

}  // namespace qv
