#include "dialogs/FieldLabel.h"

#include <QFormLayout>
#include <QLabel>

namespace qv {

void AddFieldRow(QFormLayout* form, QWidget* field) {
  // A row added with an empty text would have no label at all.
  auto* label = new QLabel;
  label->setBuddy(field);
  form->addRow(label, field);
}

void SetFieldLabel(QWidget* window, QWidget* field, const QString& text) {
  for (QFormLayout* form : window->findChildren<QFormLayout*>()) {
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(field))) {
      label->setText(text);
      return;
    }
  }
}

}  // namespace qv
