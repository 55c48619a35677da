#pragma once

class QFormLayout;
class QString;
class QWidget;

namespace qv {

// Adds a row of a field and its label to a form; the label's text is set
// later in the language shown (SetFieldLabel).
void AddFieldRow(QFormLayout* form, QWidget* field);

// Sets the label that a form layout inside window shows beside field. Nothing
// when the field has no such label.
void SetFieldLabel(QWidget* window, QWidget* field, const QString& text);

}  // namespace qv
