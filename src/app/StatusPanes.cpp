#include "app/StatusPanes.h"

#include <QLabel>
#include <algorithm>

namespace qv {

namespace {

constexpr int kWidths[4] = {257, 80, 288, 224};

}  // namespace

TStatusPanes::TStatusPanes(QWidget* parent) : QStatusBar(parent) {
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
  QLabel* label = Pane(pane);
  label->setText(text);
  // The counter, sprite and kind lines widen for a text that needs more
  // than their usual width (longer words of another language) rather than
  // cut it; the path keeps its width.
  if (pane >= 2 && pane <= 4) {
    const QMargins margins = label->contentsMargins();
    const int needed = label->fontMetrics().horizontalAdvance(text) + margins.left() +
                       margins.right() + 2 * label->frameWidth() + 4;
    label->setFixedWidth(std::max(kWidths[pane - 1], needed));
  }
}

void TStatusPanes::ClearPanes() {
  for (int pane = 1; pane <= 4; ++pane)
    SetText(pane, QString());
}

}  // namespace qv
