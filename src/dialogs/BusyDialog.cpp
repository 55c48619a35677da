/*
 * Keeps the dialog open while the session's busy flag is set, ignoring Esc, Cancel and close-box
 * requests.
 */
#include "dialogs/BusyDialog.h"

#include <QCloseEvent>

namespace qv {

void TBusyDialog::reject() {
  if (m_session.boBusy)
    return;
  QDialog::reject();
}

void TBusyDialog::closeEvent(QCloseEvent* event) {
  if (m_session.boBusy) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace qv
