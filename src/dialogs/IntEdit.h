#pragma once

#include <QSpinBox>

namespace qv {

// A whole-number edit without arrows, taking any 32-bit value.
class TIntEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TIntEdit(QWidget* parent = nullptr);
};

}  // namespace qv
