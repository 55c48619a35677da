#pragma once

class QFileDialog;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

#include "dialogs/BusyDialog.h"
#include "ops/Progress.h"

namespace qv {

class TButtonEdit;
class TRadioGroup;

// "数据转换": copies every entry of a library file into a new library of
// another kind (Wil, Wis or Wzl into Pak, Wil into Wzl), with a progress
// step per entry. The library open in the main window is not touched.
// "停止" ends a run early and removes the half-made new file.
class TfrmConvertDlg : public TBusyDialog {
  Q_OBJECT
 public:
  TfrmConvertDlg(TEditorSession& session, QWidget* parent);

  // Resets the caption and the progress bar and shows the dialog modally.
  void Open();

  TRadioGroup* RadioGroup;   // "转换类型"
  TButtonEdit* EditFileDir;  // "旧文件:"
  TButtonEdit* EditSaveDir;  // "新文件:"
  TRadioGroup* RadioGroup1;  // "是否压缩"
  QGroupBox* GroupBox1;      // "设置密码"
  QLineEdit* EditPassWord;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnStop;
  QPushButton* BitBtnClose;
  QProgressBar* ProgressBar;
  QFileDialog* OpenDialog;
  QFileDialog* SaveDialog;

 private:
  void RadioGroupClick();
  void EditFileDirButtonClick();
  void EditSaveDirButtonClick();
  void BitBtnOKClick();
  void SetControlsEnabled(bool enabled);
  TCancelToken m_cancel;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
};

}  // namespace qv
