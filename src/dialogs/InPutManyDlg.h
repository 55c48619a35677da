#pragma once

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

#include "dialogs/BusyDialog.h"
#include "ops/Progress.h"

namespace qv {

class TButtonEdit;
class TIntEdit;
class TRadioGroup;

// "批量导入图片": brings a folder of pictures (with their placement files, or
// one offset for all) or a number of blank entries into the open library,
// appended, inserted or overwriting, in one update with a progress bar.
// "停止" ends a run early with the library as it was before it.
class TfrmInPutManyDlg : public TBusyDialog {
  Q_OBJECT
 public:
  TfrmInPutManyDlg(TEditorSession& session, QWidget* parent);

  // Prepares the fields for the open library and shows the dialog modally;
  // the choices stay as the user last left them.
  void Open(int nIndex);

  TRadioGroup* RadioGroup1;  // "导入内容"
  QLabel* RzLabel;
  TButtonEdit* EditFileDir;
  QGroupBox* GroupBox2;  // "图片索引号"
  QLabel* RzLabel1;
  TIntEdit* EditX;
  QLabel* RzLabel2;
  TIntEdit* EditY;
  TRadioGroup* RadioGroup3;  // "导入方式"
  QGroupBox* GroupBox4;      // "坐标获得方式"
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QLineEdit* EditXY;
  TRadioGroup* RadioGroup2;  // "是否压缩"
  QPushButton* BitBtnOK;
  QPushButton* BitBtnStop;
  QPushButton* BitBtnClose;
  QProgressBar* ProgressBar;

 private:
  TCancelToken m_cancel;
  void ChoiceClick();
  void BitBtnOKClick();
  void EditFileDirButtonClick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
  // The folder's and the numbers' labels for the content and the way
  // chosen.
  void UpdateLabels();
};

}  // namespace qv
