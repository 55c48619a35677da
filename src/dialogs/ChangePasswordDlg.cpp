#include "dialogs/ChangePasswordDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/OpenFlow.h"
#include "app/PakAccess.h"
#include "dialogs/MessageBox.h"
#include "ops/ChangePasswordFlow.h"
#include "ops/ErrorLog.h"

namespace qv {

TFrmChangePassword::TFrmChangePassword(TfrmMain& main)
    : TBusyDialog(&main),
      EditPassword(new QLineEdit(this)),
      CheckBoxBack(new QCheckBox(QString::fromUtf8("备份原文件"), this)),
      BitBtnOK(new QPushButton(QString::fromUtf8("开始修改"), this)),
      BitBtnStop(new QPushButton(QString::fromUtf8("停止"), this)),
      ProgressBar(new QProgressBar(this)),
      m_main(main) {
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
  const bool refused = !g_GameImages || g_GameImages->ImageType() != TImageType::t_Kestrovel;
  if (!refused && g_boBusy)
    return;
  TChangePasswordParams params;
  params.NewPassword = EditPassword->text().toStdString();
  params.Backup = CheckBoxBack->isChecked();
  TChangePasswordResult result;
  if (refused) {
    result = ChangeLibraryPassword(g_GameImages.get(), &PakPasswordList(), params, nullptr);
  } else {
    TBusyGuard busy;
    BitBtnOK->setEnabled(false);
    m_cancel.Reset();
    BitBtnStop->setEnabled(true);
    ProgressBar->setRange(0, g_GameImages->ImageCount());
    ProgressBar->setValue(0);
    try {
      result = ChangeLibraryPassword(
          g_GameImages.get(), &PakPasswordList(), params,
          [this](int done, int total) {
            ProgressBar->setRange(0, total);
            ProgressBar->setValue(done);
            QCoreApplication::processEvents();
          },
          &m_cancel);
    } catch (...) {
      BitBtnOK->setEnabled(true);
      BitBtnStop->setEnabled(false);
      m_main.OpenFlow().HookReadEvents(*g_GameImages);
      throw;
    }
    BitBtnOK->setEnabled(true);
    BitBtnStop->setEnabled(false);
    // The library reads through the main window's progress bar again.
    m_main.OpenFlow().HookReadEvents(*g_GameImages);
  }
  if (!result.PasswordUsed.empty())
    EditPassword->setText(QString::fromStdString(result.PasswordUsed));
  // A list that could not be saved still holds the new password for this
  // run; the user is told, as the next start would ask for it again.
  const std::string details = result.Error.empty() ? result.ListError : result.Error;
  if (!details.empty())
    WriteLog(g_sAppDir, details, true);
  ShowMessage(this, QString::fromStdString(result.Message), QString::fromStdString(details));
}

}  // namespace qv
