#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace qv {

class TIntEdit;
class TRadioGroup;

// "删除图片": removes a range of entries from the open library, or blanks
// them in place ("空图片代替"), with one progress step per entry.
class TfrmDelDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDelDlg(QWidget* parent = nullptr);

  // Puts nIndex into both fields and shows the dialog modally.
  void Open(int nIndex);

  TIntEdit* EditX;
  TIntEdit* EditY;
  TRadioGroup* RadioGroup;  // "删除方式"
  QPushButton* BitBtnOK;
  QPushButton* BitBtnClose;
  QProgressBar* ProgressBar;

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BitBtnOKClick();
};

}  // namespace qv
