/*
 * Builds the offset dialog: an X and a Y edit in a group box above OK and Cancel. The caller fills
 * it with SetPoint, runs it, and reads Point back. OK ends it with kModalOk (10) rather than
 * QDialog::Accepted, so exec() must be compared with kModalOk.
 */
#include "dialogs/XYDlg.h"

#include <QEvent>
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
      BitBtnOK(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)),
      m_group(new QGroupBox(this)) {
  // Offsets are stored as signed 16-bit numbers: a larger value would come
  // back as another one.
  for (TIntEdit* edit : {EditX, EditY}) {
    edit->setRange(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  }
  auto* form = new QFormLayout(m_group);
  form->addRow(QStringLiteral("X:"), EditX);
  form->addRow(QStringLiteral("Y:"), EditY);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_group);
  layout->addLayout(buttons);
  // A fixed size constraint keeps the window at its layout's size hint, so it cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BitBtnOK->setDefault(true);
  // exec() then returns 10; Cancel returns QDialog::Rejected (0).
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { done(kModalOk); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the first texts here; changeEvent repeats this on each language change.
  RetranslateUi();
}

void TfrmXYDlg::RetranslateUi() {
  setWindowTitle(tr("偏移坐标"));
  m_group->setTitle(tr("坐标"));
  BitBtnOK->setText(tr("确定"));
  BitBtnClose->setText(tr("取消"));
}

void TfrmXYDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  // Passed on after retranslating so QDialog still handles every event.
  QDialog::changeEvent(event);
}

}  // namespace qv
