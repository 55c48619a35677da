#pragma once

#include <QDialog>

#include "ops/SingleImport.h"

class QGroupBox;
class QPushButton;

namespace qv {

class TIntEdit;
class TRadioGroup;

// "图片导入": collects the offset, the placement ("覆盖图片", "插入图片",
// "尾部添加") and, for Pak libraries, the compression of one imported
// picture. The choices stay from one import to the next.
class TfrmInPutDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kModalOk = 10;

  explicit TfrmInPutDlg(QWidget* parent = nullptr);

  // Shows "是否压缩" (and makes room for it) or hides it.
  void ShowCompression(bool visible);
  // The choices made: placement, offset and compression; the entry it
  // applies to is the caller's (Target stays 0).
  TSingleImportParams Params() const;

  TIntEdit* EditX;
  TIntEdit* EditY;
  TRadioGroup* RadioGroup;   // "导入方式"
  TRadioGroup* RadioGroup1;  // "是否压缩"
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
