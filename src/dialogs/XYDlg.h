#pragma once

#include <QDialog>

#include "imagelib/GameImages.h"

class QGroupBox;
class QPushButton;

namespace qv {

class TIntEdit;

// "偏移坐标": edits one sprite's drawing offset. The caller puts the offset
// in, shows it, and takes the offset back when the result is kModalOk.
class TfrmXYDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kModalOk = 10;

  explicit TfrmXYDlg(QWidget* parent = nullptr);

  void SetPoint(TPoint point);
  TPoint Point() const;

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
