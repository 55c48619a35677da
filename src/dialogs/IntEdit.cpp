/*
 * A spin box spanning the whole int range, with no step arrows and with accelerated stepping.
 */
#include "dialogs/IntEdit.h"

#include <limits>

namespace qv {

TIntEdit::TIntEdit(QWidget* parent) : QSpinBox(parent) {
  setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setAccelerated(true);
  setMinimumWidth(90);
}

}  // namespace qv
