#pragma once

class QProgressBar;
class QGroupBox;
class QPushButton;

#include "dialogs/BusyDialog.h"

namespace qv {

class TIntEdit;
class TRadioGroup;

// "删除图片": removes a range of entries from the open library, or blanks
// them in place ("空图片代替"), with one progress step per entry.
class TfrmDelDlg : public TBusyDialog {
  Q_OBJECT
 public:
  TfrmDelDlg(TEditorSession& session, QWidget* parent);

  // Puts nIndex into both fields and shows the dialog modally.
  void Open(int nIndex);
  // The same with a range proposed (the run of entries selected in the grid).
  void Open(int nStart, int nStop);

  TIntEdit* EditX;
  TIntEdit* EditY;
  TRadioGroup* RadioGroup;  // "删除方式"
  QPushButton* BitBtnOK;
  QPushButton* BitBtnClose;
  QProgressBar* ProgressBar;

 private:
  void BitBtnOKClick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
  QGroupBox* m_group;  // "图片编号"
};

}  // namespace qv
