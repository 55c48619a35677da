#include "dialogs/XYDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdint>
#include <limits>

#include "dialogs/IntEdit.h"

namespace qv {

void TfrmXYDlg::SetPoint(TPoint point) {
  EditX->setValue(point.X);
  EditY->setValue(point.Y);
}

TPoint TfrmXYDlg::Point() const {
  return {EditX->value(), EditY->value()};
}

TfrmXYDlg::TfrmXYDlg(QWidget* parent)
    : QDialog(parent),
      EditX(new TIntEdit(this)),
      EditY(new TIntEdit(this)),
      BitBtnOK(new QPushButton(QString::fromUtf8("确定"), this)),
      BitBtnClose(new QPushButton(QString::fromUtf8("取消"), this)) {
  setWindowTitle(QString::fromUtf8("偏移坐标"));
  // Offsets are stored as signed 16-bit numbers: a larger value would come
  // back as another one.
  for (TIntEdit* edit : {EditX, EditY}) {
    edit->setRange(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  }
  auto* group = new QGroupBox(QString::fromUtf8("坐标"), this);
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("X:"), EditX);
  form->addRow(QStringLiteral("Y:"), EditY);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BitBtnOK->setDefault(true);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { done(kModalOk); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace qv
