#include "dialogs/FieldLabel.h"

#include <QFormLayout>
#include <QLabel>

namespace qv {

void SetFieldLabel(QWidget* window, QWidget* field, const QString& text) {
  for (QFormLayout* form : window->findChildren<QFormLayout*>()) {
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(field))) {
      label->setText(text);
      return;
    }
  }
}

}  // namespace qv
