#pragma once

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

#include "dialogs/BusyDialog.h"
#include "ops/Progress.h"

namespace qv {

// "Pak文件密码修改": re-keys the open Pak library to a new password (keeping a
// ".bak" copy when asked), records the password in the list and saves it.
// The dialog stays open afterwards and refuses to close while it works;
// "停止" ends a run before the file is written, leaving it as it was.
class TFrmChangePassword : public TBusyDialog {
  Q_OBJECT
 public:
  TFrmChangePassword(TEditorSession& session, QWidget* parent);

  QLineEdit* EditPassword;
  QCheckBox* CheckBoxBack;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnStop;
  QProgressBar* ProgressBar;

 signals:
  // A run let go of the open library: its read events are the main
  // window's again (the run fed this dialog's progress bar meanwhile).
  void LibraryReleased();

 private:
  void BitBtnOKClick();
  TCancelToken m_cancel;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
  QLabel* m_passwordLabel;  // "新密码:"
};

}  // namespace qv
