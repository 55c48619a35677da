/*
 * Runs a password change on the session's open library from a modal dialog and reports the result.
 * The constructor lays out the password row, the backup box with OK and Stop, and a progress bar,
 * and wires Stop to a cancel token. BitBtnOKClick either passes a refused request straight to
 * ChangeLibraryPassword or runs it with a progress callback that pumps events, so Stop can set the
 * token mid-run. On both the normal and the exception path it re-enables OK, disables Stop and
 * emits LibraryReleased. RetranslateUi reapplies every text and the fixed size on each language
 * change.
 */
#include "dialogs/ChangePasswordDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/MessageBox.h"
#include "dialogs/ResultText.h"
#include "ops/ChangePasswordFlow.h"
#include "ops/ErrorLog.h"
#include "session/BusyGuard.h"

namespace qv {

TFrmChangePassword::TFrmChangePassword(TEditorSession& session, QWidget* parent)
    : TBusyDialog(session, parent),
      EditPassword(new QLineEdit(this)),
      CheckBoxBack(new QCheckBox(this)),
      BitBtnOK(new QPushButton(this)),
      BitBtnStop(new QPushButton(this)),
      ProgressBar(new QProgressBar(this)),
      m_passwordLabel(new QLabel(this)) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // A backup copy is made unless the user unticks this.
  CheckBoxBack->setChecked(true);
  auto* row = new QHBoxLayout;
  row->addWidget(m_passwordLabel);
  row->addWidget(EditPassword, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBoxBack);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnStop);
  BitBtnStop->setEnabled(false);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  layout->addStretch(1);
  layout->addWidget(ProgressBar);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFrmChangePassword::BitBtnOKClick);
  // Stop disables itself after one click, so the token is set once per run; Reset before the next
  // run clears it.
  connect(BitBtnStop, &QPushButton::clicked, this, [this] {
    m_cancel.Cancel();
    BitBtnStop->setEnabled(false);
  });
  RetranslateUi();
}

void TFrmChangePassword::RetranslateUi() {
  setWindowTitle(tr("Pak文件密码修改"));
  m_passwordLabel->setText(tr("新密码:"));
  CheckBoxBack->setText(tr("备份原文件"));
  BitBtnOK->setText(tr("开始修改"));
  BitBtnStop->setText(tr("停止"));
  BitBtnStop->setToolTip(tr("停止修改；原文件保持不变"));
  // Its usual size, wider when the words of a language need it.
  setFixedSize(sizeHint().expandedTo(QSize(348, 139)));
}

void TFrmChangePassword::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  TBusyDialog::changeEvent(event);
}

void TFrmChangePassword::BitBtnOKClick() {
  // Refused means no library is open or the open one is not of type t_Kestrovel.
  const bool refused =
      !m_session.GameImages || m_session.GameImages->ImageType() != TImageType::t_Kestrovel;
  // A busy session is ignored silently only for a request that would run; a refused one is still
  // passed on and reported even while busy.
  if (!refused && m_session.boBusy)
    return;
  TChangePasswordParams params;
  params.NewPassword = EditPassword->text().toStdString();
  params.Backup = CheckBoxBack->isChecked();
  TChangePasswordResult result;
  // The refused request goes through ChangeLibraryPassword anyway, with no progress callback or
  // cancel token, so its result supplies the message shown below; no guard or button state is
  // touched.
  if (refused) {
    result =
        ChangeLibraryPassword(m_session.GameImages.get(), &m_session.PakPasswords, params, nullptr);
  } else {
    // The guard lives to the end of this block, so what it holds for the session is let go before
    // the message is shown, and also when an exception leaves.
    TBusyGuard busy(m_session);
    BitBtnOK->setEnabled(false);
    m_cancel.Reset();
    BitBtnStop->setEnabled(true);
    // A first range from the image count; each callback then resets the range to the total the run
    // reports.
    ProgressBar->setRange(0, m_session.GameImages->ImageCount());
    ProgressBar->setValue(0);
    try {
      result = ChangeLibraryPassword(
          m_session.GameImages.get(), &m_session.PakPasswords, params,
          [this](int done, int total) {
            ProgressBar->setRange(0, total);
            ProgressBar->setValue(done);
            // Pumping events here lets a Stop click reach its lambda and set m_cancel while the
            // run is still inside ChangeLibraryPassword.
            QCoreApplication::processEvents();
          },
          &m_cancel);
    } catch (...) {
      BitBtnOK->setEnabled(true);
      BitBtnStop->setEnabled(false);
      emit LibraryReleased();
      throw;
    }
    BitBtnOK->setEnabled(true);
    BitBtnStop->setEnabled(false);
    emit LibraryReleased();
  }
  // Shows the password the run actually used, when the result names one.
  if (!result.PasswordUsed.empty())
    EditPassword->setText(QString::fromStdString(result.PasswordUsed));
  // A list that could not be saved still holds the new password for this
  // run; the user is told, as the next start would ask for it again.
  const std::string details = result.Error.empty() ? result.ListError : result.Error;
  // Error takes precedence over ListError; whichever is shown is also written to the log.
  if (!details.empty())
    WriteLog(m_session.sAppDir, details, true);
  ShowMessage(this, ResultText(result.Message), QString::fromStdString(details));
}

}  // namespace qv
