/*
 * Builds a line edit and a "..." tool button in a margin-free row, the edit taking all spare
 * width; the button's clicks are re-emitted as ButtonClicked, and Text and SetText go straight to
 * the edit.
 */
#include "dialogs/ButtonEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qv {

TButtonEdit::TButtonEdit(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  m_button->setText(QStringLiteral("..."));
  layout->addWidget(m_edit, 1);
  layout->addWidget(m_button);
  connect(m_button, &QToolButton::clicked, this, &TButtonEdit::ButtonClicked);
}

QString TButtonEdit::Text() const {
  return m_edit->text();
}
void TButtonEdit::SetText(const QString& text) {
  m_edit->setText(text);
}

}  // namespace qv
