#pragma once

#include <QString>

class QWidget;

namespace qv {

// Every message of the editor: a modal box captioned "提示信息" with the
// question-mark icon and one OK button.
void ShowMessage(QWidget* parent, const QString& text);
// The same with the reasons behind a failure behind the box's details button.
void ShowMessage(QWidget* parent, const QString& text, const QString& details);

// The caption of every message box.
inline const char* const kMessageCaption = QT_TRANSLATE_NOOP("qv::MessageBox", "提示信息");

}  // namespace qv
