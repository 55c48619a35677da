#include "app/StatusPanes.h"

#include <QLabel>

namespace qv {

TStatusPanes::TStatusPanes(QWidget* parent) : QStatusBar(parent) {
  static constexpr int kWidths[4] = {257, 80, 288, 224};
  setSizeGripEnabled(true);
  setFixedHeight(19 + 4);
  for (size_t i = 0; i < m_panes.size(); ++i) {
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    if (i < 4) {
      label->setFixedWidth(kWidths[i]);
      addWidget(label);
    } else {
      addWidget(label, 1);
    }
    m_panes[i] = label;
  }
}

QString TStatusPanes::Text(int pane) const {
  return Pane(pane)->text();
}
void TStatusPanes::SetText(int pane, const QString& text) {
  Pane(pane)->setText(text);
}

void TStatusPanes::ClearPanes() {
  for (int pane = 1; pane <= 4; ++pane)
    SetText(pane, QString());
}

}  // namespace qv
