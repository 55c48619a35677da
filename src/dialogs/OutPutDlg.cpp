/*
 * Runs a batch export whose work outlives the click that starts it. BitBtnOK2Click starts a
 * TExportJob and keeps it in m_job with the session marked busy. Timer1Timer polls the job every
 * 500 ms; when the job finishes, it waits for it, frees it, returns to idle, logs failures and
 * shows the result. While m_job is held, reject and closeEvent refuse to close, and
 * BitBtnStopClick asks the job to cancel.
 */
#include "dialogs/OutPutDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/ButtonEdit.h"
#include "dialogs/FieldLabel.h"
#include "dialogs/IntEdit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/ResultText.h"
#include "dialogs/SelectPath.h"
#include "ops/BatchExport.h"
#include "ops/ErrorLog.h"
#include "session/EditorSession.h"

namespace qv {

TfrmOutPutDlg::TfrmOutPutDlg(TEditorSession& session, QWidget* parent)
    : QDialog(parent),
      RzLabel(new QLabel(this)),
      EditFileDir(new TButtonEdit(this)),
      EditX(new TIntEdit(this)),
      EditY(new TIntEdit(this)),
      RadioGroupImageFormat(new TRadioGroup(
          QString(),
          {QStringLiteral("PNG"), QStringLiteral("BMP"), QStringLiteral("TGA"), QString()}, 4,
          this)),
      Label1(new QLabel(this)),
      BitBtnOK2(new QPushButton(this)),
      BitBtnStop(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)),
      ProgressBar(new QProgressBar(this)),
      Timer1(new QTimer(this)),
      m_session(session),
      m_range(new QGroupBox(this)) {
  // PNG is chosen at first. Only the fourth item, "自动", takes translated text, which RetranslateUi
  // sets.
  RadioGroupImageFormat->SetItemIndex(0);
  Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(RzLabel);
  folderRow->addWidget(EditFileDir, 1);
  auto* form = new QFormLayout(m_range);
  AddFieldRow(form, EditX);
  AddFieldRow(form, EditY);
  auto* middle = new QHBoxLayout;
  middle->addWidget(m_range);
  middle->addWidget(Label1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK2);
  buttons->addWidget(BitBtnStop);
  buttons->addWidget(BitBtnClose);
  BitBtnStop->setEnabled(false);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(folderRow);
  layout->addLayout(middle);
  layout->addWidget(RadioGroupImageFormat);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(420);

  // The timer is only set up here; it starts once a job has begun.
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TfrmOutPutDlg::Timer1Timer);
  connect(EditFileDir, &TButtonEdit::ButtonClicked, this, &TfrmOutPutDlg::EditFileDirButtonClick);
  connect(BitBtnOK2, &QPushButton::clicked, this, &TfrmOutPutDlg::BitBtnOK2Click);
  connect(BitBtnStop, &QPushButton::clicked, this, &TfrmOutPutDlg::BitBtnStopClick);
  connect(BitBtnClose, &QPushButton::clicked, this, &TfrmOutPutDlg::reject);
  RetranslateUi();
}

void TfrmOutPutDlg::RetranslateUi() {
  setWindowTitle(tr("批量导出图片"));
  RzLabel->setText(tr("图片所在文件夹:"));
  m_range->setTitle(tr("图片编号"));
  SetFieldLabel(this, EditX, tr("起始编号:"));
  SetFieldLabel(this, EditY, tr("结束编号:"));
  RadioGroupImageFormat->setTitle(tr("导出文件格式"));
  RadioGroupImageFormat->Button(3)->setText(tr("自动"));
  RadioGroupImageFormat->setToolTip(tr("自动模式会根据存储的文件格式导出相应的文件格式"));
  Label1->setText(
      tr("大批量导出文件时，\n尽量把其他程序全部关闭\n开始导出时，\n不要在操作电脑，等待导出完成"));
  BitBtnOK2->setText(tr("高速导出"));
  BitBtnStop->setText(tr("停止"));
  BitBtnStop->setToolTip(tr("停止导出；已导出的文件保留"));
  BitBtnClose->setText(tr("取消"));
}

void TfrmOutPutDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QDialog::changeEvent(event);
}

// The destructor is defined here, where TExportJob is a complete type, because destroying the
// unique_ptr member needs one.
TfrmOutPutDlg::~TfrmOutPutDlg() = default;

bool TfrmOutPutDlg::Running() const {
  return m_job != nullptr;
}

void TfrmOutPutDlg::Open(int nStart, int nStop) {
  EditX->setValue(nStart);
  EditY->setValue(nStop);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  exec();
}

void TfrmOutPutDlg::EditFileDirButtonClick() {
  QString folder;
  if (BrowseForFolder(tr("浏览文件夹"), QString(), folder, this)) {
    EditFileDir->SetText(folder);
  }
}

// The busy flag is cleared by hand because BitBtnOK2Click set it by hand. It must stay set after
// that handler returns, for as long as the job runs.
void TfrmOutPutDlg::SetIdle() {
  m_session.boBusy = false;
  BitBtnOK2->setEnabled(true);
  BitBtnStop->setEnabled(false);
  BitBtnClose->setEnabled(true);
}

void TfrmOutPutDlg::BitBtnStopClick() {
  if (!m_job)
    return;
  // The workers end after the image each is writing; the timer then reports.
  m_job->Cancel();
  BitBtnStop->setEnabled(false);
}

void TfrmOutPutDlg::BitBtnOK2Click() {
  // A second start is refused while a job is held or while the session is busy.
  if (!m_session.GameImages || m_session.boBusy || m_job)
    return;
  BitBtnOK2->setEnabled(false);
  BitBtnClose->setEnabled(false);
  m_session.boBusy = true;
  TExportParams params;
  // The format is the radio index as it stands, so the item order must follow the TExportFormat
  // values.
  params.Format = static_cast<TExportFormat>(RadioGroupImageFormat->ItemIndex());
  params.Start = EditX->value();
  params.Stop = EditY->value();
  params.Folder = EditFileDir->Text().trimmed().toStdString();
  auto job = std::make_unique<TExportJob>(*m_session.GameImages);
  bool started = false;
  try {
    started = job->Start(params);
  } catch (...) {
    SetIdle();
    throw;
  }
  // A refused job is never stored and is freed on return, so Running() stays false.
  if (!started) {
    SetIdle();
    const TExportResult result = job->Result();
    // A range outside the library is simply not exported; any other refusal
    // (no folder, a folder that cannot take the files) is a failed export.
    if (result.RangeValid) {
      ShowMessage(this, ResultText(result.Message()), QString::fromStdString(result.Summary()));
    }
    return;
  }
  ProgressBar->setRange(0, job->Total());
  ProgressBar->setValue(0);
  m_job = std::move(job);
  BitBtnStop->setEnabled(true);
  Timer1->start();
}

void TfrmOutPutDlg::Timer1Timer() {
  if (!m_job) {
    Timer1->stop();
    return;
  }
  ProgressBar->setValue(m_job->Processed());
  QCoreApplication::processEvents();
  if (!m_job->Finished())
    return;
  Timer1->stop();
  m_job->Wait();
  const TExportResult result = m_job->Result();
  // Freeing the job before SetIdle makes Running() false, so reject and closeEvent allow closing
  // again.
  m_job.reset();
  SetIdle();
  // A cancelled run is not logged even when its result is not Ok. The box still gets the details
  // whenever the result is not Ok.
  if (!result.Ok() && !result.Cancelled)
    WriteLog(m_session.sAppDir, result.Summary(), true);
  ShowMessage(this, ResultText(result.MessageText()),
              result.Ok() ? QString() : QString::fromStdString(result.Summary()));
  accept();
}

void TfrmOutPutDlg::reject() {
  // While the session is busy or a job is held, Esc and the close button do nothing.
  if (m_session.boBusy || m_job)
    return;
  Timer1->stop();
  QDialog::reject();
}

void TfrmOutPutDlg::closeEvent(QCloseEvent* event) {
  // The window's own close is refused on the same terms as reject.
  if (m_session.boBusy || m_job) {
    event->ignore();
    return;
  }
  Timer1->stop();
  QDialog::closeEvent(event);
}

}  // namespace qv
