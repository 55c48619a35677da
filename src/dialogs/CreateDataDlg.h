#pragma once

#include <QDialog>

#include "ops/CreateLibrary.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qv {

class TRadioGroup;

// "新建": the kind of a new library ("Wil" with its bit count, "Wzl", or
// "Pak" with its password). A Wis library cannot be created: choosing it
// disables both buttons.
class TFrmCreateData : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmCreateData(QWidget* parent = nullptr);

  // The choices made: the kind, and the bit count (Wil) or the password as
  // typed (Pak); the file name is the caller's to ask for.
  TCreateParams Params() const;

  TRadioGroup* RadioGroup;          // "类型"
  TRadioGroup* RadioGroupBitCount;  // "8Bit" … "32Bit", shown for Wil
  QGroupBox* GroupBox1;             // "设置密码", shown for Pak
  QLineEdit* EditPassWord;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnClose;

 private:
  void RadioGroupClick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
};

}  // namespace qv
