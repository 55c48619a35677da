#pragma once

#include <QDialog>

namespace qv {

// A dialog that cannot be closed (Esc, Cancel or the window's close box)
// while a run holds the program busy, so a long operation is never cut off
// half way by closing its window.
class TBusyDialog : public QDialog {
  Q_OBJECT

 public:
  using QDialog::QDialog;

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace qv
