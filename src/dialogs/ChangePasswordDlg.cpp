#include "dialogs/ChangePasswordDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/MessageBox.h"
#include "ops/ChangePasswordFlow.h"
#include "ops/ErrorLog.h"
#include "session/BusyGuard.h"

namespace qv {

TFrmChangePassword::TFrmChangePassword(TEditorSession& session, QWidget* parent)
    : TBusyDialog(session, parent),
      EditPassword(new QLineEdit(this)),
      CheckBoxBack(new QCheckBox(QString::fromUtf8("备份原文件"), this)),
      BitBtnOK(new QPushButton(QString::fromUtf8("开始修改"), this)),
      BitBtnStop(new QPushButton(QString::fromUtf8("停止"), this)),
      ProgressBar(new QProgressBar(this)) {
  setWindowTitle(QString::fromUtf8("Pak文件密码修改"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  CheckBoxBack->setChecked(true);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QString::fromUtf8("新密码:"), this));
  row->addWidget(EditPassword, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBoxBack);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnStop);
  BitBtnStop->setEnabled(false);
  BitBtnStop->setToolTip(QString::fromUtf8("停止修改；原文件保持不变"));
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  layout->addStretch(1);
  layout->addWidget(ProgressBar);
  setFixedSize(348, 139);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFrmChangePassword::BitBtnOKClick);
  connect(BitBtnStop, &QPushButton::clicked, this, [this] {
    m_cancel.Cancel();
    BitBtnStop->setEnabled(false);
  });
}

void TFrmChangePassword::BitBtnOKClick() {
  const bool refused =
      !m_session.GameImages || m_session.GameImages->ImageType() != TImageType::t_Kestrovel;
  if (!refused && m_session.boBusy)
    return;
  TChangePasswordParams params;
  params.NewPassword = EditPassword->text().toStdString();
  params.Backup = CheckBoxBack->isChecked();
  TChangePasswordResult result;
  if (refused) {
    result =
        ChangeLibraryPassword(m_session.GameImages.get(), &m_session.PakPasswords, params, nullptr);
  } else {
    TBusyGuard busy(m_session);
    BitBtnOK->setEnabled(false);
    m_cancel.Reset();
    BitBtnStop->setEnabled(true);
    ProgressBar->setRange(0, m_session.GameImages->ImageCount());
    ProgressBar->setValue(0);
    try {
      result = ChangeLibraryPassword(
          m_session.GameImages.get(), &m_session.PakPasswords, params,
          [this](int done, int total) {
            ProgressBar->setRange(0, total);
            ProgressBar->setValue(done);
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
  if (!result.PasswordUsed.empty())
    EditPassword->setText(QString::fromStdString(result.PasswordUsed));
  // A list that could not be saved still holds the new password for this
  // run; the user is told, as the next start would ask for it again.
  const std::string details = result.Error.empty() ? result.ListError : result.Error;
  if (!details.empty())
    WriteLog(m_session.sAppDir, details, true);
  ShowMessage(this, QString::fromStdString(result.Message), QString::fromStdString(details));
}

}  // namespace qv
