#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace qv {

class TIntEdit;

// "偏移坐标": edits one sprite's drawing offset. The caller fills EditX and
// EditY, shows it, and reads them back when the result is kModalOk.
class TfrmXYDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kModalOk = 10;

  explicit TfrmXYDlg(QWidget* parent = nullptr);

  TIntEdit* EditX;
  TIntEdit* EditY;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnClose;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
  QGroupBox* m_group;  // "坐标"
};

}  // namespace qv
