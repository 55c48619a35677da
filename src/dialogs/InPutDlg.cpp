#include "dialogs/InPutDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/IntEdit.h"
#include "dialogs/RadioGroup.h"

namespace qv {

TSingleImportParams TfrmInPutDlg::Params() const {
  TSingleImportParams params;
  params.Offset = {EditX->value(), EditY->value()};
  params.Compress = RadioGroup1->ItemIndex() == 1;
  switch (RadioGroup->ItemIndex()) {
    case 0:  // "覆盖图片"
      params.Mode = TImportMode::Overwrite;
      break;
    case 1:  // "插入图片"
      params.Mode = TImportMode::Insert;
      break;
    default:  // "尾部添加"
      params.Mode = TImportMode::Append;
      break;
  }
  return params;
}

TfrmInPutDlg::TfrmInPutDlg(QWidget* parent)
    : QDialog(parent),
      EditX(new TIntEdit(this)),
      EditY(new TIntEdit(this)),
      RadioGroup(new TRadioGroup(QString::fromUtf8("导入方式"),
                                 {QString::fromUtf8("覆盖图片"), QString::fromUtf8("插入图片"),
                                  QString::fromUtf8("尾部添加")},
                                 3, this)),
      RadioGroup1(new TRadioGroup(QString::fromUtf8("是否压缩"),
                                  {QString::fromUtf8("不压缩"), QString::fromUtf8("压缩")}, 4,
                                  this)),
      BitBtnOK(new QPushButton(QString::fromUtf8("确定"), this)),
      BitBtnClose(new QPushButton(QString::fromUtf8("取消"), this)) {
  setWindowTitle(QString::fromUtf8("图片导入"));
  auto* group = new QGroupBox(QString::fromUtf8("坐标"), this);
  auto* form = new QHBoxLayout(group);
  auto* formX = new QFormLayout;
  formX->addRow(QStringLiteral("X:"), EditX);
  auto* formY = new QFormLayout;
  formY->addRow(QStringLiteral("Y:"), EditY);
  form->addLayout(formX);
  form->addLayout(formY);
  RadioGroup->SetItemIndex(2);
  RadioGroup1->SetItemIndex(0);
  RadioGroup1->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(RadioGroup);
  layout->addWidget(RadioGroup1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BitBtnOK->setDefault(true);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { done(kModalOk); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInPutDlg::ShowCompression(bool visible) {
  RadioGroup1->setVisible(visible);
}

}  // namespace qv
