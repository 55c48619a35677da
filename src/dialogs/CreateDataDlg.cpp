/*
 * Lets the user pick the kind of a new library file and, by kind, a bit count or a password, and
 * hands these back as TCreateParams. The bit-count group is placed inside the kind group's grid,
 * and RadioGroupClick shows it only for the first kind and the password group only for the fourth.
 * OK and Cancel just accept or reject the dialog; Params reads the selections as they stand.
 */
#include "dialogs/CreateDataDlg.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/FieldLabel.h"
#include "dialogs/RadioGroup.h"

namespace qv {

TCreateParams TFrmCreateData::Params() const {
  TCreateParams params;
  // The button index is cast straight to the kind, in button order Wil, Wis, Wzl, Pak.
  params.Kind = static_cast<TCreateKind>(RadioGroup->ItemIndex());
  // Only Wil gets a bit count and only Pak a password; every other field keeps TCreateParams'
  // defaults.
  if (params.Kind == TCreateKind::Wil)
    params.BitCount = CreateBitCountFromItem(RadioGroupBitCount->ItemIndex());
  if (params.Kind == TCreateKind::Pak)
    params.Password = EditPassWord->text().toStdString();
  return params;
}

TFrmCreateData::TFrmCreateData(QWidget* parent)
    : QDialog(parent),
      RadioGroup(new TRadioGroup(QString(),
                                 {QStringLiteral("Wil"), QStringLiteral("Wis"),
                                  QStringLiteral("Wzl"), QStringLiteral("Pak")},
                                 4, this)),
      RadioGroupBitCount(new TRadioGroup(QString(),
                                         {QStringLiteral("8Bit"), QStringLiteral("16Bit"),
                                          QStringLiteral("24Bit"), QStringLiteral("32Bit")},
                                         4, this)),
      GroupBox1(new QGroupBox(this)),
      EditPassWord(new QLineEdit(QStringLiteral("kestrovel"), this)),
      BitBtnOK(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)) {
  // The bit counts sit inside the kind group, under the kinds.
  auto* kindLayout = static_cast<QGridLayout*>(RadioGroup->layout());
  // The cast takes the kind group's layout to be a grid; the bit counts go in row 1, spanning its
  // four columns.
  kindLayout->addWidget(RadioGroupBitCount, 1, 0, 1, 4);
  RadioGroup->SetItemIndex(0);
  RadioGroupBitCount->SetItemIndex(0);
  auto* form = new QFormLayout(GroupBox1);
  AddFieldRow(form, EditPassWord);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup);
  layout->addWidget(GroupBox1);
  layout->addStretch(1);
  layout->addLayout(buttons);
  setMinimumSize(256, 191);
  // With a fixed size constraint the dialog resizes itself to its layout each time a group is
  // shown or hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BitBtnOK->setDefault(true);
  connect(RadioGroup, &TRadioGroup::Clicked, this, &TFrmCreateData::RadioGroupClick);
  connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  RetranslateUi();
}

void TFrmCreateData::RetranslateUi() {
  setWindowTitle(tr("新建"));
  RadioGroup->setTitle(tr("类型"));
  GroupBox1->setTitle(tr("设置密码"));
  SetFieldLabel(this, EditPassWord, tr("密码:"));
  BitBtnOK->setText(tr("确定"));
  BitBtnClose->setText(tr("取消"));
}

void TFrmCreateData::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QDialog::changeEvent(event);
}

void TFrmCreateData::RadioGroupClick() {
  const int kind = RadioGroup->ItemIndex();
  // Bit counts show only for Wil, the password group only for Pak.
  RadioGroupBitCount->setVisible(kind == 0);
  GroupBox1->setVisible(kind == 3);
  // With Wis chosen, OK cannot be pressed, so accept is never reached through it for that kind.
  BitBtnOK->setEnabled(kind != 1);
  BitBtnClose->setEnabled(kind != 1);
}

}  // namespace qv
