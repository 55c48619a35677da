#include "dialogs/DelDlg.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/IntEdit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/RadioGroup.h"
#include "ops/DeleteRange.h"
#include "ops/ErrorLog.h"
#include "session/BusyGuard.h"

namespace qv {

TfrmDelDlg::TfrmDelDlg(TEditorSession& session, QWidget* parent)
    : TBusyDialog(session, parent),
      EditX(new TIntEdit(this)),
      EditY(new TIntEdit(this)),
      RadioGroup(new TRadioGroup(QString::fromUtf8("删除方式"),
                                 {QString::fromUtf8("彻底删除"), QString::fromUtf8("空图片代替")},
                                 2, this)),
      BitBtnOK(new QPushButton(QString::fromUtf8("确定"), this)),
      BitBtnClose(new QPushButton(QString::fromUtf8("取消"), this)),
      ProgressBar(new QProgressBar(this)) {
  setWindowTitle(QString::fromUtf8("删除图片"));
  auto* group = new QGroupBox(QString::fromUtf8("图片编号"), this);
  auto* form = new QFormLayout(group);
  form->addRow(QString::fromUtf8("起始编号:"), EditX);
  form->addRow(QString::fromUtf8("结束编号:"), EditY);
  RadioGroup->SetItemIndex(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(RadioGroup);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(BitBtnOK, &QPushButton::clicked, this, &TfrmDelDlg::BitBtnOKClick);
  connect(BitBtnClose, &QPushButton::clicked, this, &TfrmDelDlg::reject);
}

void TfrmDelDlg::Open(int nIndex) {
  Open(nIndex, nIndex);
}

void TfrmDelDlg::Open(int nStart, int nStop) {
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  EditX->setValue(nStart);
  EditY->setValue(nStop);
  QCoreApplication::processEvents();
  exec();
}

void TfrmDelDlg::BitBtnOKClick() {
  if (!m_session.GameImages || m_session.boBusy)
    return;
  TDeleteResult result;
  {
    TBusyGuard busy(m_session);
    BitBtnOK->setEnabled(false);
    BitBtnClose->setEnabled(false);
    TDeleteParams params;
    params.Start = EditX->value();
    params.Stop = EditY->value();
    params.Blank = RadioGroup->ItemIndex() == 1;
    const TClippedRange range =
        ClipDeleteRange(params.Start, params.Stop, m_session.GameImages->ImageCount());
    if (range.Valid) {
      ProgressBar->setRange(0, range.Stop - range.Start + 1);
      ProgressBar->setValue(0);
      QCoreApplication::processEvents();
    }
    try {
      result =
          DeleteRange(*m_session.GameImages, params, m_session.nSelectIndex, [this](int done, int) {
            ProgressBar->setValue(done);
            QCoreApplication::processEvents();
          });
    } catch (...) {
      BitBtnOK->setEnabled(true);
      BitBtnClose->setEnabled(true);
      throw;
    }
    BitBtnOK->setEnabled(true);
    BitBtnClose->setEnabled(true);
  }
  if (!result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  if (const char* message = result.Message())
    ShowMessage(this, QString::fromUtf8(message), QString::fromStdString(result.Error));
  accept();
}

}  // namespace qv
