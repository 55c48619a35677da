/*
 * Collects the placement, offset and compression for one imported picture. The caller runs the
 * dialog, checks for kModalOk and then reads Params. The widgets live as long as the dialog, so a
 * second import starts from the last choices.
 */
#include "dialogs/InPutDlg.h"

#include <QEvent>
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
  // Index 0 maps to Overwrite and index 1 to Insert. Any other index, including the initial 2,
  // gives Append.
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
      RadioGroup(new TRadioGroup(QString(), {QString(), QString(), QString()}, 3, this)),
      RadioGroup1(new TRadioGroup(QString(), {QString(), QString()}, 4, this)),
      BitBtnOK(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)),
      m_group(new QGroupBox(this)) {
  // The X and Y captions are fixed text, so RetranslateUi does not touch them.
  auto* form = new QHBoxLayout(m_group);
  auto* formX = new QFormLayout;
  formX->addRow(QStringLiteral("X:"), EditX);
  auto* formY = new QFormLayout;
  formY->addRow(QStringLiteral("Y:"), EditY);
  form->addLayout(formX);
  form->addLayout(formY);
  // Appending is chosen at first, and the compression choice stays hidden until
  // ShowCompression(true).
  RadioGroup->SetItemIndex(2);
  RadioGroup1->SetItemIndex(0);
  RadioGroup1->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_group);
  layout->addWidget(RadioGroup);
  layout->addWidget(RadioGroup1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BitBtnOK->setDefault(true);
  // OK ends the modal loop with 10 rather than QDialog::Accepted, so callers must compare exec()
  // with kModalOk. The close button and closing the window give Rejected.
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { done(kModalOk); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  RetranslateUi();
}

void TfrmInPutDlg::RetranslateUi() {
  setWindowTitle(tr("图片导入"));
  m_group->setTitle(tr("坐标"));
  RadioGroup->setTitle(tr("导入方式"));
  RadioGroup->SetItemTexts({tr("覆盖图片"), tr("插入图片"), tr("尾部添加")});
  RadioGroup1->setTitle(tr("是否压缩"));
  RadioGroup1->SetItemTexts({tr("不压缩"), tr("压缩")});
  BitBtnOK->setText(tr("确定"));
  BitBtnClose->setText(tr("取消"));
}

void TfrmInPutDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QDialog::changeEvent(event);
}

void TfrmInPutDlg::ShowCompression(bool visible) {
  RadioGroup1->setVisible(visible);
}

}  // namespace qv
