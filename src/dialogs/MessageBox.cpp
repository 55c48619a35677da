/*
 * Shows a modal OK box whose caption is translated at each call under the qv::MessageBox context.
 * Non-empty details go behind the box's details button.
 */
#include "dialogs/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace qv {

void ShowMessage(QWidget* parent, const QString& text) {
  ShowMessage(parent, text, QString());
}

void ShowMessage(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Question,
                  QCoreApplication::translate("qv::MessageBox", kMessageCaption), text,
                  QMessageBox::Ok, parent);
  if (!details.isEmpty())
    box.setDetailedText(details);
  box.exec();
}

}  // namespace qv
