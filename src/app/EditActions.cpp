/*
 * Carries out the main tool bar's editing commands on the open library. Connect wires each button
 * to a handler. Most handlers first require an open library and no running operation
 * (LibraryReady), and refuse edits to a read-only library. They then run a dialog or an operation
 * under a TBusyGuard on the session. Each changing step runs inside m_main.Undo().Record under a
 * label. The handler ends by refreshing the status line or grid and showing a result message, with
 * failures written to the error log in the program folder.
 */
#include "app/EditActions.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "app/AnimationStrip.h"
#include "app/LibraryHealth.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/OpenFlow.h"
#include "app/PreviewPane.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "app/UndoActions.h"
#include "dialogs/ChangePasswordDlg.h"
#include "dialogs/ConvertDlg.h"
#include "dialogs/CreateDataDlg.h"
#include "dialogs/DelDlg.h"
#include "dialogs/InPutDlg.h"
#include "dialogs/InPutManyDlg.h"
#include "dialogs/IntEdit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/OutPutDlg.h"
#include "dialogs/PassWordManageDlg.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/ResultText.h"
#include "dialogs/XYDlg.h"
#include "ops/CreateLibrary.h"
#include "ops/CropEntries.h"
#include "ops/EntryExport.h"
#include "ops/EntryOffset.h"
#include "ops/ErrorLog.h"
#include "ops/SingleImport.h"
#include "session/BusyGuard.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// The parent window owns the dialog, so each one is made once and reused on every call.
QFileDialog* MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent);
  // Qt's own dialog: the same everywhere, translated, and drivable by tests.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setAcceptMode(mode);
  return dialog;
}

// Filters for choosing a picture to import.
QStringList PictureFilters() {
  return {QCoreApplication::translate("qv::TEditActions", "PNG文件 (*.PNG *.png)"),
          QCoreApplication::translate("qv::TEditActions", "BMP文件 (*.bmp *.BMP)"),
          QCoreApplication::translate("qv::TEditActions", "TGA文件 (*.TGA *.tga)")};
}

// By the item position of the export formats (PNG, BMP, TGA).
QStringList ExportFilters() {
  // The position of the chosen filter is cast straight to TSingleFormat, so reordering these
  // entries changes which format is written.
  return {QCoreApplication::translate("qv::TEditActions", "PNG 文件 (*.PNG *.png)"),
          QCoreApplication::translate("qv::TEditActions", "BMP 文件 (*.BMP *.bmp)"),
          QCoreApplication::translate("qv::TEditActions", "TGA 文件 (*.TGA *.tga)")};
}

}  // namespace

// Three dialogs are made once: m_opd1 picks a picture to import, m_saveDialog1 names an exported
// picture and m_saveDialog2 names a new library.
TEditActions::TEditActions(TfrmMain& main)
    : m_main(main),
      m_session(main.Session()),
      m_opd1(MakeFileDialog(&main, QFileDialog::AcceptOpen)),
      m_saveDialog1(MakeFileDialog(&main, QFileDialog::AcceptSave)),
      m_saveDialog2(MakeFileDialog(&main, QFileDialog::AcceptSave)) {
  m_opd1->setFileMode(QFileDialog::ExistingFile);
  // m_saveDialog2 gets no title or filter here; ToolButtonCreateFileClick sets them for the kind
  // being created.
  RetranslateUi();
  // The creation dialog asks before a new library replaces an existing
  // file (the creation is then told it may replace it).
}

void TEditActions::RetranslateUi() {
  m_opd1->setNameFilters(PictureFilters());
  m_saveDialog1->setWindowTitle(QCoreApplication::translate("qv::TEditActions", "保存为图片文件"));
  m_saveDialog1->setNameFilters(ExportFilters());
}

void TEditActions::Connect() {
  TMainToolBar* bar = m_main.ToolBar();
  // Each click runs its handler through a lambda with the main window as context, so Qt drops the
  // connection when the main window is destroyed.
  auto wire = [this](QToolButton* button, void (TEditActions::*handler)()) {
    QObject::connect(button, &QToolButton::clicked, &m_main,
                     [this, handler] { (this->*handler)(); });
  };
  wire(bar->ToolButtonCreateFile, &TEditActions::ToolButtonCreateFileClick);
  wire(bar->ToolButtonPassWord, &TEditActions::ToolButtonPassWordClick);
  wire(bar->ToolButtonChangePassWord, &TEditActions::ToolButtonChangePassWordClick);
  wire(bar->ToolButtonAdd, &TEditActions::ToolButtonAddClick);
  wire(bar->ToolButtonSaveBMP, &TEditActions::ToolButtonSaveBMPClick);
  wire(bar->ToolButtonAddMany, &TEditActions::ToolButtonAddManyClick);
  wire(bar->ToolButtonSaveManyBMP, &TEditActions::ToolButtonSaveManyBMPClick);
  wire(bar->ToolButtonXY, &TEditActions::ToolButtonXYClick);
  wire(bar->ToolButtonDel, &TEditActions::ToolButtonDelClick);
  wire(bar->ToolButtonConvertData, &TEditActions::ToolButtonConvertDataClick);
  wire(bar->RzToolButtonChangeImageSize, &TEditActions::RzToolButtonChangeImageSizeClick);
  wire(bar->RzToolButtonChangeImageSizeAll, &TEditActions::RzToolButtonChangeImageSizeAllClick);
  // Repair calls the free function RepairOpenLibrary on the main window instead of a member
  // handler.
  QObject::connect(bar->ToolButtonRepair, &QToolButton::clicked, &m_main,
                   [this] { RepairOpenLibrary(m_main); });
}

bool TEditActions::LibraryReady() const {
  // Requires an open library and no other operation running; handlers that only open a dialog
  // check boBusy alone.
  return m_session.GameImages && !m_session.boBusy;
}

void TEditActions::ToolButtonCreateFileClick() {
  if (m_session.boBusy)
    return;
  // The flag stays set through both dialogs and the creation, so other commands return at once
  // meanwhile.
  TBusyGuard busy(m_session);
  TFrmCreateData* dialog = m_main.Forms().FrmCreateData;
  if (dialog->exec() != QDialog::Accepted)
    return;
  TCreateParams params = dialog->Params();
  QString title;
  QString filter;
  // Each kind chooses the save dialog's title and filter; a Pak library also needs a password.
  switch (params.Kind) {
    case TCreateKind::Wil:
      title = QCoreApplication::translate("qv::TEditActions", "创建Wil文件");
      filter = QCoreApplication::translate("qv::TEditActions", "游戏图片资源文件 (*.Wil *.wil)");
      break;
    case TCreateKind::Wzl:
      title = QCoreApplication::translate("qv::TEditActions", "创建Wzl文件");
      filter = QCoreApplication::translate("qv::TEditActions", "游戏图片资源文件 (*.Wzl *.wzl)");
      break;
    case TCreateKind::Pak:
      title = QCoreApplication::translate("qv::TEditActions", "创建Pak文件");
      filter =
          QCoreApplication::translate("qv::TEditActions", "[quorvane.dev] 资源文件 (*.Pak *.pak)");
      // An empty password for a Pak library is replaced with a built-in one.
      if (params.Password.empty())
        params.Password = "kestrovel";
      break;
    case TCreateKind::Wis:
      return;  // the dialog offers no way to accept a Wis library
  }
  m_saveDialog2->setWindowTitle(title);
  m_saveDialog2->setNameFilters({filter});
  // A name typed without an extension gets the kind's own, so the file
  // list shows the new library.
  m_saveDialog2->setDefaultSuffix(QString::fromLatin1(CreateExtension(params.Kind)).mid(1));
  // Based on the last created name, which is empty on the first creation.
  const QString proposed =
      QString::fromStdString(ProposedCreateName(m_lastCreateName.toStdString(), params.Kind));
  // The first time there is no folder yet: the dialog keeps its own.
  if (proposed.contains(QLatin1Char('/')))
    m_saveDialog2->setDirectory(QFileInfo(proposed).path());
  // Only the file name is preselected; its folder was set just above when one is known.
  m_saveDialog2->selectFile(QFileInfo(proposed).fileName());
  if (m_saveDialog2->exec() != QDialog::Accepted)
    return;
  const QStringList files = m_saveDialog2->selectedFiles();
  // A cancelled dialog or a blank name creates nothing.
  if (files.isEmpty() || files.first().isEmpty())
    return;
  // Remembered so the next creation proposes a name beside this one.
  m_lastCreateName = files.first();
  params.FileName = files.first().toStdString();
  params.Overwrite = true;  // the save dialog asked before an existing file
  // Any error text in the result is logged, then shown along with the message.
  const TCreateResult result = CreateLibrary(params);
  if (!result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  ShowMessage(&m_main, ResultText(result.Message()), QString::fromStdString(result.Error));
}

void TEditActions::ToolButtonPassWordClick() {
  if (m_session.boBusy)
    return;
  // The password manager needs no open library, only that no other operation is running.
  m_main.Forms().FrmPassword->Open();
}

void TEditActions::ToolButtonChangePassWordClick() {
  if (!LibraryReady())
    return;
  // When RefuseReadOnlyEdit returns true, the command stops here.
  if (RefuseReadOnlyEdit(m_main))
    return;
  // The dialog's result is not checked, so the undo history is cleared even when it was cancelled.
  m_main.Forms().FrmChangePassword->exec();
  // A new password rewrites every entry's head: the steps kept before no
  // longer fit the file.
  m_main.Undo().Clear();
}

void TEditActions::ToolButtonAddClick() {
  if (!LibraryReady())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  {
    // The braces end the guard before StatusRefresh, so the refresh runs with the busy flag
    // cleared.
    TBusyGuard busy(m_session);
    if (m_opd1->exec() == QDialog::Accepted) {
      const QStringList files = m_opd1->selectedFiles();
      if (!files.isEmpty() && !files.first().isEmpty())
        m_main.Undo().Record("导入", [&] { ImportPicture(files.first()); });
    }
  }
  // The status is refreshed for the selected entry whether or not anything was imported.
  m_main.StatusRefresh(m_session.nSelectIndex);
}

void TEditActions::ImportPicture(const QString& fileName) {
  // Requires an open library; ToolButtonAddClick checked for one before calling.
  TGameImages& library = *m_session.GameImages;
  // Brought to the library's bit count where the library keeps one; a
  // picture of 4 pixels or fewer becomes 1 × 1.
  TImportImage picture = LoadSinglePicture(library, fileName.toStdString());
  // A null Image marks a picture that could not be read, and Error says why.
  if (!picture.Image) {
    // A picture that cannot be read is a failed import, said as such.
    WriteLog(m_session.sAppDir, picture.Error, true);
    ShowMessage(&m_main, ResultText(kImportFailed), QString::fromStdString(picture.Error));
    return;
  }
  TfrmInPutDlg* dialog = m_main.Forms().frmInPutDlg;
  // The compression choice is offered only for t_Kestrovel libraries.
  dialog->ShowCompression(library.ImageType() == TImageType::t_Kestrovel);
  if (dialog->exec() != TfrmInPutDlg::kModalOk)
    return;
  TSingleImportParams params = dialog->Params();
  // Whatever the dialog returns, the target is always the current entry.
  params.Target = m_main.CurrentEntry();
  const TSingleImportResult result = ImportSinglePicture(library, picture, params);
  // After a failed save the library shows its files as they are again.
  m_main.RefreshGrid();
  if (!result.Ok)
    WriteLog(m_session.sAppDir, result.Error, true);
  ShowMessage(&m_main, ResultText(result.Message()), QString::fromStdString(result.Error));
}

void TEditActions::ToolButtonSaveBMPClick() {
  if (!LibraryReady())
    return;
  TBusyGuard busy(m_session);
  // A current entry at or past ImageCount exports nothing.
  const int current = m_main.CurrentEntry();
  if (current >= m_session.GameImages->ImageCount())
    return;
  // The format is the chosen filter's position; a filter not in the list (-1) falls back to PNG.
  const auto formatOf = [this] {
    const int i = ExportFilters().indexOf(m_saveDialog1->selectedNameFilter());
    return i < 0 ? TSingleFormat::Png : static_cast<TSingleFormat>(i);
  };
  // The entry number padded with zeros to five digits: entry 42 proposes 00042 plus the format's
  // extension.
  const QString number = QString::asprintf("%.5d", current);
  m_saveDialog1->selectFile(number + QString::fromLatin1(SingleFormatExtension(formatOf())));
  if (m_saveDialog1->exec() != QDialog::Accepted)
    return;
  const QStringList files = m_saveDialog1->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty())
    return;
  // Whatever name was typed, the file is named after the entry number.
  const TSingleFormat format = formatOf();
  // Only the folder of the chosen path is kept: /tmp/x.bmp with BMP chosen for entry 42 is written
  // as /tmp/00042 with BMP's extension.
  const QString fileName = QFileInfo(files.first()).absolutePath() + QLatin1Char('/') + number +
                           QString::fromLatin1(SingleFormatExtension(format));
  const TSingleExportResult result =
      ExportSingleEntry(*m_session.GameImages, current, fileName.toStdString(), format);
  // A failure that carries no error text is shown but not logged.
  if (!result.Ok() && !result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  ShowMessage(&m_main, ResultText(result.Message()));
}

void TEditActions::ToolButtonAddManyClick() {
  if (!LibraryReady())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  // The whole batch dialog runs inside one Record call under the label 批量导入.
  m_main.Undo().Record("批量导入",
                       [this] { m_main.Forms().frmInPutManyDlg->Open(m_session.nSelectIndex); });
  m_main.StatusRefresh(m_session.nSelectIndex);
}

TEntryRange TEditActions::GridSelection() const {
  // The entry count bounds the grid's selection; 0 is passed when no library is open.
  return m_main.Grid()->SelectedRange(m_session.GameImages ? m_session.GameImages->ImageCount()
                                                           : 0);
}

void TEditActions::ToolButtonSaveManyBMPClick() {
  if (!LibraryReady())
    return;
  // A run of entries chosen in the grid is the range to export.
  const TEntryRange selected = GridSelection();
  // Without a selected run, the dialog proposes everything from the current entry to the last.
  if (!selected.Empty()) {
    m_main.Forms().frmOutPutDlg->Open(selected.First, selected.Last);
  } else {
    m_main.Forms().frmOutPutDlg->Open(m_main.CurrentEntry(),
                                      m_session.GameImages->ImageCount() - 1);
  }
}

// Returns whether the offset was stored; on failure it logs, refreshes and reports, so callers
// only need to stop.
bool TEditActions::ApplyOffset(int entry, TPoint point) {
  TOffsetResult result;
  // result is assigned inside the lambda, so Record must run it before returning for the check
  // below to see it.
  m_main.Undo().Record("坐标",
                       [&] { result = SetEntryOffset(*m_session.GameImages, entry, point); });
  if (result.Ok)
    return true;
  // The file keeps the old offset (a library changed by another program was
  // read again: show it as it is).
  WriteLog(m_session.sAppDir, result.Error, true);
  // The entry refreshed is held to the last one, or to 0 when the library is empty: entry 9 of a
  // library re-read with 5 entries refreshes entry 4.
  m_main.StatusRefresh(std::min(entry, std::max(m_session.GameImages->ImageCount() - 1, 0)));
  ShowMessage(&m_main, ResultText(result.Message()), QString::fromStdString(result.Error));
  return false;
}

void TEditActions::ToolButtonXYClick() {
  if (!LibraryReady())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  // Stays false on every early return, so the refresh and message after the block run only when
  // the offset was stored.
  bool stored = false;
  const int current = m_main.CurrentEntry();
  {
    // The flag is set while the dialog is open and the offset is written, and cleared before the
    // refresh and message.
    TBusyGuard busy(m_session);
    if (current >= m_session.GameImages->ImageCount())
      return;
    // The dialog opens on the entry's present offset.
    const TPoint point = m_session.GameImages->GetPoint(current);
    TfrmXYDlg* dialog = m_main.Forms().frmXYDlg;
    dialog->SetPoint(point);
    if (dialog->exec() != TfrmXYDlg::kModalOk)
      return;
    stored = ApplyOffset(current, dialog->Point());
  }
  if (!stored)
    return;
  // The preview (in the anchor view, its place) and the status line show
  // the new offset at once.
  m_main.StatusRefresh(current);
  ShowMessage(&m_main, ResultText(kOffsetChanged));
}

void TEditActions::MoveOffset(int dx, int dy) {
  // Refused while the animation plays; the entry moved is the one the preview shows, not the
  // grid's current entry.
  if (!LibraryReady() || m_main.Preview()->Strip()->Playing())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  const int entry = m_main.Preview()->ShownEntry();
  // A negative or out-of-range shown entry moves nothing.
  if (entry < 0 || entry >= m_session.GameImages->ImageCount())
    return;
  {
    TBusyGuard busy(m_session);
    const TPoint now = m_session.GameImages->GetPoint(entry);
    // Offsets are stored as signed 16-bit numbers.
    constexpr int64_t kLow = std::numeric_limits<int16_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int16_t>::max();
    // Summed in 64 bits, then clamped: an X of 32767 moved by +5 stays 32767.
    const TPoint moved{static_cast<int32_t>(std::clamp<int64_t>(int64_t{now.X} + dx, kLow, kHigh)),
                       static_cast<int32_t>(std::clamp<int64_t>(int64_t{now.Y} + dy, kLow, kHigh))};
    // An unchanged offset, such as one already at the limit, writes nothing and records no step.
    if (moved == now || !ApplyOffset(entry, moved))
      return;
  }
  m_main.StatusRefresh(entry);
}

void TEditActions::ToolButtonDelClick() {
  if (!LibraryReady())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  // A run of entries chosen in the grid is the range proposed for deletion.
  const TEntryRange selected = GridSelection();
  // The delete dialog runs inside one Record call under 删除; without a grid run it proposes only
  // the selected entry.
  m_main.Undo().Record("删除", [&] {
    if (!selected.Empty()) {
      m_main.Forms().frmDelDlg->Open(selected.First, selected.Last);
    } else {
      m_main.Forms().frmDelDlg->Open(m_session.nSelectIndex);
    }
  });
  // Checked again after the dialog, before the count is read.
  if (!m_session.GameImages)
    return;
  // With no entry selected after the delete, field 2 shows 0 of the new count (such as 0/120),
  // field 3 is cleared and the grid redrawn.
  if (m_session.nSelectIndex < 0) {
    m_main.Status()->SetText(2, QStringLiteral("0/%1").arg(m_session.GameImages->ImageCount()));
    m_main.Status()->SetText(3, QString());
    m_main.RefreshGrid();
  } else {
    m_main.StatusRefresh(m_session.nSelectIndex);
  }
}

void TEditActions::ToolButtonConvertDataClick() {
  // Conversion needs no open library, only that no other operation is running.
  if (m_session.boBusy)
    return;
  m_main.Forms().frmConvertDlg->Open();
}

void TEditActions::RzToolButtonChangeImageSizeClick() {
  if (!LibraryReady())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  const int current = m_main.CurrentEntry();
  // The current entry and the selection are read before Record, at the moment of the click.
  const TEntryRange selected = GridSelection();
  TCropResult result;
  m_main.Undo().Record("优化", [&] {
    if (!selected.Empty()) {
      // A run of entries chosen in the grid is cropped as "优化所有" crops
      // the whole library: one update, its progress and its stop button.
      result = CropWithProgress(selected.First, selected.Last, false);
    } else {
      // A single entry takes the busy guard here; the range path takes it inside CropWithProgress.
      TBusyGuard busy(m_session);
      result = CropEntry(*m_session.GameImages, current);
    }
  });
  // The status is refreshed for the entry that was current when the button was clicked.
  m_main.StatusRefresh(current);
  if (!result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  // The grid is redrawn only after a successful crop; the message and any error are shown either
  // way.
  if (result.Ok())
    m_main.RefreshGrid();
  ShowMessage(&m_main, ResultText(result.Message), QString::fromStdString(result.Error));
}

// Crops entries first … last, or the whole library when all is set, with the preview's progress
// bar and stop button; a click on stop cancels the token handed to the crop functions.
TCropResult TEditActions::CropWithProgress(int first, int last, bool all) {
  TBusyGuard busy(m_session);
  TOpenFlow& flow = m_main.OpenFlow();
  TPreviewPane* preview = m_main.Preview();
  TCancelToken cancel;
  // The stop button shows beside the progress bar for the run, whichever
  // way it ends.
  struct TStopButton {
    QPushButton* Button;
    QMetaObject::Connection Link;
    // The destructor disconnects the click and hides the button on every way out, an exception
    // included; stop is declared before endRead, so it ends after DoEndRead.
    ~TStopButton() {
      QObject::disconnect(Link);
      Button->hide();
    }
  } stop{preview->StopButton(), QObject::connect(preview->StopButton(), &QPushButton::clicked,
                                                 [&cancel] { cancel.Cancel(); })};
  // The button is shown and enabled only for the length of this run.
  stop.Button->setEnabled(true);
  stop.Button->show();
  // The progress total is every entry when all is set, else the range's size: 10 … 19 gives 10.
  flow.DoBeginRead(all ? m_session.GameImages->ImageCount() : last - first + 1);
  // DoEndRead runs however the function is left, matching the DoBeginRead above.
  struct TEndRead {
    TOpenFlow& Flow;
    ~TEndRead() { Flow.DoEndRead(); }
  } endRead{flow};
  // Each report advances the bar one step; the counts passed in are ignored.
  const TProgressFn progress = [&flow](int, int) { flow.DoRead(); };
  // The result is built before the guards are destroyed, so the bar and button are put away only
  // after the crop has finished.
  return all ? CropAllEntries(*m_session.GameImages, progress, &cancel)
             : CropEntryRange(*m_session.GameImages, first, last, progress, &cancel);
}

void TEditActions::RzToolButtonChangeImageSizeAllClick() {
  if (!LibraryReady())
    return;
  if (RefuseReadOnlyEdit(m_main))
    return;
  TCropResult result;
  m_main.Undo().Record("优化所有", [&] {
    // With all set, first and last are not used: CropAllEntries is called, and the total comes
    // from ImageCount.
    result = CropWithProgress(0, m_session.GameImages->ImageCount() - 1, true);
  });
  // After the whole-library crop, the status follows the selected entry.
  m_main.StatusRefresh(m_session.nSelectIndex);
  if (!result.Error.empty())
    WriteLog(m_session.sAppDir, result.Error, true);
  if (result.Ok())
    m_main.RefreshGrid();
  ShowMessage(&m_main, ResultText(result.Message), QString::fromStdString(result.Error));
}

}  // namespace qv
