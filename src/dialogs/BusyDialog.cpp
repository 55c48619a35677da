#include "dialogs/BusyDialog.h"

#include <QCloseEvent>

#include "app/AppState.h"

namespace qv {

void TBusyDialog::reject() {
  if (g_boBusy)
    return;
  QDialog::reject();
}

void TBusyDialog::closeEvent(QCloseEvent* event) {
  if (g_boBusy) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace qv
