#pragma once

class QString;
class QWidget;

namespace qv {

// Sets the label that a form layout inside window shows beside field (the
// label made by QFormLayout::addRow with a text). Nothing when the field
// has no such label.
void SetFieldLabel(QWidget* window, QWidget* field, const QString& text);

}  // namespace qv
