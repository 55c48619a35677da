/*
 * Collects the settings for a library conversion, runs ConvertLibrary with them and reports the
 * outcome. The kind radio group drives the rest: the open and save dialogs' filters, whether the
 * compression and password groups show, the dialog height, and the target name that Retarget
 * derives. BitBtnOKClick disables the inputs, reads the fields into TConvertParams and runs the
 * conversion inside a busy guard, with a progress callback that pumps events so Stop can set the
 * cancel token. Errors are logged and shown with the result message, and the inputs are re-enabled
 * after the message.
 */
#include "dialogs/ConvertDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/ButtonEdit.h"
#include "dialogs/FieldLabel.h"
#include "dialogs/MessageBox.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/ResultText.h"
#include "ops/ConvertLibrary.h"
#include "ops/ErrorLog.h"
#include "session/BusyGuard.h"

namespace qv {

namespace {

// Any index outside 0..3, such as -1 when no button is checked, is treated as item 2, the third
// button; otherwise the button index is cast straight to the kind.
TConvertKind KindOf(const TRadioGroup* group) {
  const int item = group->ItemIndex();
  return static_cast<TConvertKind>(item < 0 || item > 3 ? 2 : item);
}

// toStdString and fromStdString both use UTF-8, so non-ASCII paths survive the round trip through
// ConvertTargetName.
QString Retarget(const QString& name, TConvertKind kind) {
  return QString::fromStdString(ConvertTargetName(name.toStdString(), kind));
}

}  // namespace

TfrmConvertDlg::TfrmConvertDlg(TEditorSession& session, QWidget* parent)
    : TBusyDialog(session, parent),
      RadioGroup(new TRadioGroup(QString(),
                                 {QStringLiteral("Wil -> Pak"), QStringLiteral("Wis -> Pak"),
                                  QStringLiteral("Wzl -> Pak"), QStringLiteral("Wil -> Wzl")},
                                 3, this)),
      EditFileDir(new TButtonEdit(this)),
      EditSaveDir(new TButtonEdit(this)),
      RadioGroup1(new TRadioGroup(QString(), {QString(), QString()}, 2, this)),
      GroupBox1(new QGroupBox(this)),
      EditPassWord(new QLineEdit(QStringLiteral("kestrovel"), this)),
      BitBtnOK(new QPushButton(this)),
      BitBtnStop(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)),
      ProgressBar(new QProgressBar(this)),
      OpenDialog(new QFileDialog(this)),
      SaveDialog(new QFileDialog(this)) {
  // Starts on the third kind with compression off, matching the 390 height set below, where both
  // optional groups show.
  RadioGroup->SetItemIndex(2);
  RadioGroup1->SetItemIndex(0);
  for (QFileDialog* d : {OpenDialog, SaveDialog}) {
    d->setOption(QFileDialog::DontUseNativeDialog, true);
  }
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  // A save name typed without a suffix gets "Data" appended by the dialog.
  SaveDialog->setDefaultSuffix(QStringLiteral("Data"));

  auto* files = new QFormLayout;
  AddFieldRow(files, EditFileDir);
  AddFieldRow(files, EditSaveDir);
  auto* passwordForm = new QFormLayout(GroupBox1);
  AddFieldRow(passwordForm, EditPassWord);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnStop);
  buttons->addWidget(BitBtnClose);
  BitBtnStop->setEnabled(false);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup);
  layout->addLayout(files);
  layout->addWidget(RadioGroup1);
  layout->addWidget(GroupBox1);
  layout->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar);
  setMinimumWidth(460);

  connect(RadioGroup, &TRadioGroup::Clicked, this, &TfrmConvertDlg::RadioGroupClick);
  connect(EditFileDir, &TButtonEdit::ButtonClicked, this, &TfrmConvertDlg::EditFileDirButtonClick);
  connect(EditSaveDir, &TButtonEdit::ButtonClicked, this, &TfrmConvertDlg::EditSaveDirButtonClick);
  connect(BitBtnOK, &QPushButton::clicked, this, &TfrmConvertDlg::BitBtnOKClick);
  connect(BitBtnStop, &QPushButton::clicked, this, [this] {
    m_cancel.Cancel();
    BitBtnStop->setEnabled(false);
  });
  // Close goes through reject, which the busy dialog refuses while a run holds the session busy.
  connect(BitBtnClose, &QPushButton::clicked, this, &TfrmConvertDlg::reject);
  setFixedHeight(390);
  RetranslateUi();
}

void TfrmConvertDlg::RetranslateUi() {
  setWindowTitle(tr("数据转换"));
  RadioGroup->setTitle(tr("转换类型"));
  SetFieldLabel(this, EditFileDir, tr("旧文件:"));
  SetFieldLabel(this, EditSaveDir, tr("新文件:"));
  RadioGroup1->setTitle(tr("是否压缩"));
  RadioGroup1->SetItemTexts({tr("不压缩"), tr("压缩")});
  GroupBox1->setTitle(tr("设置密码"));
  SetFieldLabel(this, EditPassWord, tr("密码:"));
  BitBtnOK->setText(tr("转换"));
  BitBtnStop->setText(tr("停止"));
  BitBtnStop->setToolTip(tr("停止转换；不留下未完成的新文件"));
  BitBtnClose->setText(tr("取消"));
  SaveDialog->setWindowTitle(tr("创建Data文件"));
}

void TfrmConvertDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  TBusyDialog::changeEvent(event);
}

// The progress callback writes counts into the title, so Open puts back the plain caption before
// each showing.
void TfrmConvertDlg::Open() {
  setWindowTitle(tr("数据转换"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  exec();
}

void TfrmConvertDlg::RadioGroupClick() {
  const TConvertKind kind = KindOf(RadioGroup);
  const bool toPak = kind != TConvertKind::WilToWzl;
  RadioGroup1->setVisible(toPak);
  GroupBox1->setVisible(toPak);
  // 390 fits the layout with the compression and password groups; 290 fits it with them hidden for
  // Wil -> Wzl.
  setFixedHeight(toPak ? 390 : 290);
  // Switching kind re-derives the target name already entered, so it follows the new kind.
  EditSaveDir->SetText(Retarget(EditSaveDir->Text(), kind));
}

void TfrmConvertDlg::EditFileDirButtonClick() {
  switch (KindOf(RadioGroup)) {
    case TConvertKind::WisToPak:
      OpenDialog->setNameFilter(tr("Wis资源文件 文件 (*.Wis *.wis)"));
      break;
    case TConvertKind::WzlToPak:
      OpenDialog->setNameFilter(tr("Wzl资源文件 文件 (*.Wzl *.wzl)"));
      break;
    // Wil -> Pak, Wil -> Wzl and any out-of-range index all share the Wil filter.
    default:
      OpenDialog->setNameFilter(tr("Wil资源文件 文件 (*.Wil *.wil)"));
      break;
  }
  if (OpenDialog->exec() != QDialog::Accepted)
    return;
  const QStringList files = OpenDialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty())
    return;
  EditFileDir->SetText(files.first());
  // Choosing a source also fills the target with the name derived from it.
  EditSaveDir->SetText(Retarget(files.first(), KindOf(RadioGroup)));
}

void TfrmConvertDlg::EditSaveDirButtonClick() {
  const TConvertKind kind = KindOf(RadioGroup);
  SaveDialog->setNameFilter(kind == TConvertKind::WilToWzl
                                ? tr("Wzl资源文件 文件 (*.Wzl *.wzl)")
                                : tr("[quorvane.dev] 资源文件 文件 (*.Pak *.pak)"));
  // The trimmed source path seeds the save dialog's folder and file name; with no source the
  // dialog keeps its last folder.
  const QFileInfo source(EditFileDir->Text().trimmed());
  if (!source.filePath().isEmpty()) {
    SaveDialog->setDirectory(source.absolutePath());
    SaveDialog->selectFile(source.fileName());
  }
  if (SaveDialog->exec() != QDialog::Accepted)
    return;
  const QStringList files = SaveDialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty())
    return;
  // Even a name picked in the save dialog is passed through Retarget, so the target follows the
  // chosen kind.
  EditSaveDir->SetText(Retarget(files.first(), kind));
}

// Stop, the password field and the compression choice are not in this list; Stop is switched
// separately around the run.
void TfrmConvertDlg::SetControlsEnabled(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(BitBtnOK), static_cast<QWidget*>(BitBtnClose),
                     static_cast<QWidget*>(RadioGroup), static_cast<QWidget*>(EditFileDir),
                     static_cast<QWidget*>(EditSaveDir)}) {
    w->setEnabled(enabled);
  }
}

void TfrmConvertDlg::BitBtnOKClick() {
  if (m_session.boBusy)
    return;
  // Inputs are disabled before the fields are read, and stay so until the result has been shown.
  SetControlsEnabled(false);
  TConvertParams params;
  params.Kind = KindOf(RadioGroup);
  params.Password = EditPassWord->text().toStdString();
  params.Compress = RadioGroup1->ItemIndex() == 1;
  params.SourceName = EditFileDir->Text().trimmed().toStdString();
  params.TargetName = EditSaveDir->Text().trimmed().toStdString();
  TConvertResult result;
  {
    TBusyGuard busy(m_session);
    m_cancel.Reset();
    BitBtnStop->setEnabled(true);
    // A range of 0..0 makes the bar a busy indicator until the first callback gives it a total.
    ProgressBar->setRange(0, 0);
    ProgressBar->setValue(0);
    // Lets the disabled controls and the busy bar paint before ConvertLibrary starts.
    QCoreApplication::processEvents();
    try {
      result = ConvertLibrary(
          params,
          [this](int done, int total) {
            // Events are pumped first, so a Stop click is seen before the bar moves; with done 3
            // and total 10 the title reads "数据转换(3/10)".
            QCoreApplication::processEvents();
            ProgressBar->setRange(0, total);
            ProgressBar->setValue(done);
            setWindowTitle(tr("数据转换(%1/%2)").arg(done).arg(total));
          },
          &m_cancel);
    } catch (...) {
      // On an exception the controls are restored and Stop disabled, then it is rethrown with no
      // message shown.
      BitBtnStop->setEnabled(false);
      SetControlsEnabled(true);
      throw;
    }
    BitBtnStop->setEnabled(false);
  }
  if (!result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  ShowMessage(this, ResultText(result.Message()), QString::fromStdString(result.Error));
  // Controls come back only after ShowMessage returns.
  SetControlsEnabled(true);
}

}  // namespace qv
