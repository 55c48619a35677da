#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace qv {

// A titled group of radio buttons laid out in a number of columns, chosen by
// item position (-1 when none is checked).
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& title, const QStringList& items, int columns,
              QWidget* parent = nullptr);

  int ItemIndex() const;
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(m_buttons.size()); }
  // Replaces the items; the checked position is kept when still valid,
  // otherwise item 0 is checked.
  void SetItems(const QStringList& items);
  // Renames the items in place (another language): what is checked and
  // enabled stays; texts past the items are ignored.
  void SetItemTexts(const QStringList& texts);
  QRadioButton* Button(int index) const { return m_buttons.at(static_cast<size_t>(index)); }

 signals:
  // The user clicked an item.
  void Clicked(int index);

 private:
  QButtonGroup* m_group;
  QGridLayout* m_layout;
  int m_columns;
  std::vector<QRadioButton*> m_buttons;
};

}  // namespace qv
