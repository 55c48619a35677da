/*
 * Builds a titled box of radio buttons laid out row by row in m_columns columns. Each button is
 * kept in m_buttons and registered in m_group with its position as id, so the group's checked id
 * is the selected position, -1 when none is checked. SetItems rebuilds both lists and restores the
 * selection.
 */
#include "dialogs/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace qv {

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(title, parent),
      m_group(new QButtonGroup(this)),
      m_layout(new QGridLayout(this)),
      m_columns(columns < 1 ? 1 : columns) {
  m_layout->setContentsMargins(8, 4, 8, 4);
  m_layout->setVerticalSpacing(2);
  connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
  SetItems(items);
  // The box starts with nothing checked, undoing the item 0 that SetItems checks for a non-empty
  // list.
  SetItemIndex(-1);
}

int TRadioGroup::ItemIndex() const {
  // Valid only because each button's id equals its index in m_buttons.
  return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < Count()) {
    m_buttons[static_cast<size_t>(index)]->setChecked(true);
    return;
  }
  // Unchecking needs the group's exclusivity lifted for a moment.
  m_group->setExclusive(false);
  for (QRadioButton* b : m_buttons)
    b->setChecked(false);
  m_group->setExclusive(true);
}

void TRadioGroup::SetItemTexts(const QStringList& texts) {
  for (int i = 0; i < texts.size() && i < Count(); ++i)
    Button(i)->setText(texts[i]);
}

void TRadioGroup::SetItems(const QStringList& items) {
  // Read before the old buttons go: e.g. position 3 kept by a new list of 5, but a new list of 2
  // falls back to item 0.
  const int previous = ItemIndex();
  for (QRadioButton* b : m_buttons) {
    m_group->removeButton(b);
    delete b;
  }
  m_buttons.clear();
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    m_group->addButton(b, i);
    // E.g. with 3 columns, item 4 lands in row 1, column 1.
    m_layout->addWidget(b, i / m_columns, i % m_columns);
    m_buttons.push_back(b);
  }
  if (!m_buttons.empty())
    SetItemIndex(previous >= 0 && previous < Count() ? previous : 0);
}

}  // namespace qv
