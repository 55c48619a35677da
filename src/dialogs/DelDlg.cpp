/*
 * Runs a modal delete over a range of entries in the session's open library. Open fills the two
 * number fields and enters the dialog's loop. The OK handler sizes the progress bar from the range
 * clipped to the library and calls DeleteRange, whose callback moves the bar and keeps the window
 * responsive. It then logs any error text, shows the result's message with that text as details,
 * and closes the dialog.
 */
#include "dialogs/DelDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/FieldLabel.h"
#include "dialogs/IntEdit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/ResultText.h"
#include "ops/DeleteRange.h"
#include "ops/ErrorLog.h"
#include "session/BusyGuard.h"

namespace qv {

TfrmDelDlg::TfrmDelDlg(TEditorSession& session, QWidget* parent)
    : TBusyDialog(session, parent),
      EditX(new TIntEdit(this)),
      EditY(new TIntEdit(this)),
      RadioGroup(new TRadioGroup(QString(), {QString(), QString()}, 2, this)),
      BitBtnOK(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)),
      ProgressBar(new QProgressBar(this)),
      m_group(new QGroupBox(this)) {
  auto* form = new QFormLayout(m_group);
  AddFieldRow(form, EditX);
  AddFieldRow(form, EditY);
  // The first way, "彻底删除", stays chosen until the user changes it.
  RadioGroup->SetItemIndex(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnClose);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_group);
  layout->addWidget(RadioGroup);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(BitBtnOK, &QPushButton::clicked, this, &TfrmDelDlg::BitBtnOKClick);
  connect(BitBtnClose, &QPushButton::clicked, this, &TfrmDelDlg::reject);
  RetranslateUi();
}

void TfrmDelDlg::RetranslateUi() {
  setWindowTitle(tr("删除图片"));
  m_group->setTitle(tr("图片编号"));
  SetFieldLabel(this, EditX, tr("起始编号:"));
  SetFieldLabel(this, EditY, tr("结束编号:"));
  RadioGroup->setTitle(tr("删除方式"));
  RadioGroup->SetItemTexts({tr("彻底删除"), tr("空图片代替")});
  BitBtnOK->setText(tr("确定"));
  BitBtnClose->setText(tr("取消"));
}

void TfrmDelDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  TBusyDialog::changeEvent(event);
}

void TfrmDelDlg::Open(int nIndex) {
  Open(nIndex, nIndex);
}

// The bar goes back to an empty 0–100 scale on each open, so a finished run's bar is not shown the
// next time.
void TfrmDelDlg::Open(int nStart, int nStop) {
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  EditX->setValue(nStart);
  EditY->setValue(nStop);
  QCoreApplication::processEvents();
  exec();
}

void TfrmDelDlg::BitBtnOKClick() {
  // Nothing happens when no library is open or while another operation holds the session.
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
    // Index 1 is "空图片代替", so Blank is set only for that way.
    params.Blank = RadioGroup->ItemIndex() == 1;
    const TClippedRange range =
        ClipDeleteRange(params.Start, params.Stop, m_session.GameImages->ImageCount());
    // With Start 5 and Stop 9 inside the library, the bar gets 5 steps. A range that clips to
    // nothing leaves the bar as Open set it.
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
  // Error text is logged even when the result carries no message. A null Message() shows no box,
  // yet the dialog still closes.
  if (!result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  if (const char* message = result.Message())
    ShowMessage(this, ResultText(message), QString::fromStdString(result.Error));
  accept();
}

}  // namespace qv
