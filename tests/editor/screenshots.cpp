// Saves PNG pictures of the editor's main window (with a library open) and
// of every dialog, as a person sees them. Run under a real X server (Xvfb)
// by scripts/screenshots: quorvane_screenshots LIBRARY_FOLDER OUTPUT_FOLDER.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "app/AnimationStrip.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OpenFlow.h"
#include "app/PreviewPane.h"
#include "app/ThumbnailGrid.h"
#include "app/Translation.h"
#include "dialogs/ChangePasswordDlg.h"
#include "dialogs/ConvertDlg.h"
#include "dialogs/CreateDataDlg.h"
#include "dialogs/DelDlg.h"
#include "dialogs/InPutDlg.h"
#include "dialogs/InPutManyDlg.h"
#include "dialogs/MessageBox.h"
#include "dialogs/OutPutDlg.h"
#include "dialogs/PassWordManageDlg.h"
#include "dialogs/XYDlg.h"
#include "session/EditorSession.h"

namespace {

// Runs the event loop 20 times with 10 ms sleeps, about 200 ms in all, so that layouts, repaints
// and timers have finished before a capture.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}

// Shows and raises the widget, lets it settle, then grabs it to folder/name.png; it prints "saved"
// or "FAILED" with the path and returns whether the PNG was written.
bool Save(QWidget* widget, const QString& folder, const QString& name) {
  widget->show();
  widget->raise();
  Settle();
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  const bool ok = widget->grab().save(path);
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

// Hides the dialog after capturing it so that it does not stay open in front of the window or the
// next capture.
bool SaveDialog(QDialog* dialog, const QString& folder, const QString& name) {
  const bool ok = Save(dialog, folder, name);
  dialog->hide();
  Settle();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qv::TApplication::ApplyAppearance(app);
  // The check comes after QApplication is built, because QApplication takes argc by reference and
  // removes its own options first; a missing argument exits with code 2.
  if (argc < 3) {
    std::fprintf(stderr, "usage: quorvane_screenshots LIBRARY_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const QString libraries = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir().mkpath(out);
  QTemporaryDir home;
  // A program folder of its own: no remembered layout or options.
  qv::TfrmMain window(home.path().toStdString());
  window.OpenFlow().SetDemoFolder(libraries);
  window.show();
  QTest::qWait(400);  // the start-up timer lists the demo folder
  bool ok = true;
  QListWidget* list = window.findChild<QListWidget*>(QStringLiteral("ListBoxFileName"));
  QString first;
  // Each matching .Wzl name overwrites first, so the last .Wzl in the list is the one opened; when
  // there is none, row 0 is used.
  for (int row = 0; list && row < list->count(); ++row) {
    if (list->item(row)->text().endsWith(QStringLiteral(".Wzl"), Qt::CaseInsensitive)) {
      first = list->item(row)->text();
      list->setCurrentRow(row);
    }
  }
  if (first.isEmpty() && list && list->count() > 0) {
    list->setCurrentRow(0);
    first = list->item(0)->text();
  }
  // Cell 3 is selected even when nothing was opened.
  if (!first.isEmpty())
    window.OpenImageFile(libraries + QLatin1Char('/') + first);
  window.Grid()->SelectCell(3, 0);
  Settle();
  ok &= Save(&window, out, QStringLiteral("main-window"));

  // The preview as a workbench: a sprite zoomed 4 × over the checkerboard
  // with its transparent pixels showing it, then the anchor view with its
  // cross-hair, then the animation strip playing a run of the grid.
  qv::TPreviewPane* preview = window.Preview();
  preview->SetBackground(qv::TPreviewBackground::Checker);
  // The transparency action is triggered here and again once the preview captures are finished.
  preview->TransparentAction()->trigger();
  window.Grid()->SelectCell(5, 0);
  preview->SetZoom(4);
  Settle();
  ok &= Save(&window, out, QStringLiteral("preview-zoom"));
  preview->SetZoom(2);
  preview->SetAnchor(true);
  Settle();
  ok &= Save(&window, out, QStringLiteral("preview-anchor"));
  qv::TThumbnailGrid* grid = window.Grid();
  grid->SelectCell(0, 0);
  // Shift-clicking cell (0, 7) after selecting (0, 0) extends the selection to entries 0 … 7,
  // which is the run the animation strip plays.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    grid->visualRect(grid->model()->index(0, 7)).center());
  // At 8 fps a frame lasts 125 ms, so the 420 ms wait advances the strip about three frames before
  // the capture.
  preview->Strip()->EditFps->setValue(8);
  preview->Strip()->Play();
  QTest::qWait(420);
  ok &= Save(preview, out, QStringLiteral("animation-strip"));
  preview->Strip()->Pause();
  preview->SetAnchor(false);
  preview->SetZoom(1);
  preview->TransparentAction()->trigger();

  const qv::TForms& forms = window.Forms();
  // The compression control is shown only when a library is open and its type is t_Kestrovel.
  forms.frmInPutDlg->ShowCompression(window.Session().GameImages &&
                                     window.Session().GameImages->ImageType() ==
                                         qv::TImageType::t_Kestrovel);
  ok &= SaveDialog(forms.frmInPutDlg, out, QStringLiteral("import-one"));
  ok &= SaveDialog(forms.frmInPutManyDlg, out, QStringLiteral("import-batch"));
  ok &= SaveDialog(forms.frmOutPutDlg, out, QStringLiteral("export-batch"));
  ok &= SaveDialog(forms.frmDelDlg, out, QStringLiteral("delete-range"));
  ok &= SaveDialog(forms.frmXYDlg, out, QStringLiteral("offset"));
  ok &= SaveDialog(forms.FrmCreateData, out, QStringLiteral("create"));
  ok &= SaveDialog(forms.frmConvertDlg, out, QStringLiteral("convert"));
  forms.FrmPassword->RefStringGrid();
  ok &= SaveDialog(forms.FrmPassword, out, QStringLiteral("password-list"));
  ok &= SaveDialog(forms.FrmChangePassword, out, QStringLiteral("password-change"));

  QMessageBox box(QMessageBox::Question, QString::fromUtf8(qv::kMessageCaption),
                  QString::fromUtf8("图片导入成功 ！！！"), QMessageBox::Ok, &window);
  ok &= SaveDialog(&box, out, QStringLiteral("message"));
  QInputDialog input(&window);
  input.setWindowTitle(QString::fromUtf8("输入密码"));
  input.setLabelText(QString::fromUtf8("输入密码:"));
  ok &= SaveDialog(&input, out, QStringLiteral("password-prompt"));
  QFileDialog folder(&window, QString::fromUtf8("浏览文件夹"), libraries);
  // A non-native file dialog is an ordinary Qt widget, so grab() can capture it.
  folder.setOption(QFileDialog::DontUseNativeDialog, true);
  folder.setFileMode(QFileDialog::Directory);
  folder.setOption(QFileDialog::ShowDirsOnly, true);
  ok &= SaveDialog(&folder, out, QStringLiteral("folder-picker"));

  // The same editor in English, as the language menu switches it.
  qv::ApplyLanguage(qv::TLanguage::English);
  Settle();
  ok &= Save(&window, out, QStringLiteral("main-window-en"));
  ok &= SaveDialog(forms.frmInPutManyDlg, out, QStringLiteral("import-batch-en"));
  ok &= SaveDialog(forms.frmOutPutDlg, out, QStringLiteral("export-batch-en"));
  // Only when QV_SCREENSHOTS_ALL_EN is set are the remaining dialogs and the playing strip also
  // captured in English.
  if (qEnvironmentVariableIsSet("QV_SCREENSHOTS_ALL_EN")) {
    ok &= SaveDialog(forms.frmInPutDlg, out, QStringLiteral("import-one-en"));
    ok &= SaveDialog(forms.frmDelDlg, out, QStringLiteral("delete-range-en"));
    ok &= SaveDialog(forms.frmXYDlg, out, QStringLiteral("offset-en"));
    ok &= SaveDialog(forms.FrmCreateData, out, QStringLiteral("create-en"));
    ok &= SaveDialog(forms.frmConvertDlg, out, QStringLiteral("convert-en"));
    ok &= SaveDialog(forms.FrmPassword, out, QStringLiteral("password-list-en"));
    ok &= SaveDialog(forms.FrmChangePassword, out, QStringLiteral("password-change-en"));
    window.Preview()->Strip()->Play();
    QTest::qWait(300);
    ok &= Save(window.Preview(), out, QStringLiteral("animation-strip-en"));
  }
  // Every capture was combined into ok with &=, so the exit code is 0 only when every PNG was
  // saved.
  return ok ? 0 : 1;
}
