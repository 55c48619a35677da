#pragma once

#include <QDialog>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qv {

struct TEditorSession;

class TButtonEdit;
class TExportJob;
class TIntEdit;
class TRadioGroup;

// "批量导出图片": writes a range of entries to a folder on several worker
// threads, one image and one placement file each. A 500 ms timer polls the
// workers, moves the progress bar, and closes the dialog with the result
// once every worker has ended. It cannot be closed while the export runs;
// "停止" ends it early, keeping the files already written and saying how
// many there are.
class TfrmOutPutDlg : public QDialog {
  Q_OBJECT
 public:
  TfrmOutPutDlg(TEditorSession& session, QWidget* parent);
  ~TfrmOutPutDlg() override;

  // Sets the range fields and shows the dialog modally.
  void Open(int nStart, int nStop);
  bool Running() const;

  QLabel* RzLabel;
  TButtonEdit* EditFileDir;
  TIntEdit* EditX;
  TIntEdit* EditY;
  TRadioGroup* RadioGroupImageFormat;
  QLabel* Label1;
  QPushButton* BitBtnOK2;
  QPushButton* BitBtnStop;
  QPushButton* BitBtnClose;
  QProgressBar* ProgressBar;
  QTimer* Timer1;

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TEditorSession& m_session;
  void BitBtnOK2Click();
  void BitBtnStopClick();
  void Timer1Timer();
  void EditFileDirButtonClick();
  void SetIdle();

  std::unique_ptr<TExportJob> m_job;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
  QGroupBox* m_range;  // "图片编号"
};

}  // namespace qv
