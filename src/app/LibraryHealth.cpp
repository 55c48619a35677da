/*
 * Connects the open library's damage and read-only reasons to the editor. ShowLibraryHealth fills
 * the fifth status pane and enables the repair button. RefuseReadOnlyEdit stops an edit with a
 * message. RepairOpenLibrary runs the repair as a recorded step, then redraws the grid, the count
 * pane and the health display. Repairable decides both whether the button is enabled and whether
 * the damage message offers repair.
 */
#include "app/LibraryHealth.h"

#include <QCoreApplication>
#include <QToolButton>

#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/UndoActions.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ResultText.h"
#include "ops/ErrorLog.h"
#include "ops/RepairLibrary.h"
#include "session/BusyGuard.h"

namespace qv {

namespace {

// A damage reason alone is not enough: a damaged Wis or Pak library gets the message at open but
// no repair button.
bool Repairable(const TGameImages& library) {
  return !library.DamageReason().empty() &&
         (library.ImageType() == TImageType::t_Wil || library.ImageType() == TImageType::t_Wzl);
}

}  // namespace

QString ReadOnlyLine(const TGameImages& library) {
  const std::string reason = library.ReadOnlyReason();
  return reason.empty() ? QString()
                        : QCoreApplication::translate("qv::LibraryHealth", "只读: ") +
                              QString::fromStdString(reason);
}

void ShowLibraryHealth(TfrmMain& main, bool justOpened) {
  const TEditorSession& session = main.Session();
  const TGameImages* library = session.GameImages.get();
  main.Status()->SetText(5, library ? ReadOnlyLine(*library) : QString());
  main.ToolBar()->ToolButtonRepair->setEnabled(library != nullptr && Repairable(*library));
  // The damage message comes only right after an open; later calls, after a close or a repair,
  // only update the pane and the button.
  if (justOpened && library != nullptr && !library->DamageReason().empty()) {
    QString details = QString::fromStdString(library->DamageReason());
    if (Repairable(*library))
      details +=
          QCoreApplication::translate("qv::LibraryHealth", "\n可用“修复”从数据文件重建索引。");
    ShowMessage(&main, ResultText(kLibraryDamaged), details);
  }
}

bool RefuseReadOnlyEdit(TfrmMain& main) {
  const TEditorSession& session = main.Session();
  if (!session.GameImages || session.GameImages->ReadOnlyReason().empty())
    return false;
  ShowMessage(&main, ResultText(kLibraryReadOnly),
              QString::fromStdString(session.GameImages->ReadOnlyReason()));
  return true;
}

void RepairOpenLibrary(TfrmMain& main) {
  TEditorSession& session = main.Session();
  // Does nothing with no library open or while another operation runs.
  if (!session.GameImages || session.boBusy)
    return;
  TRepairResult result;
  {
    // The guard's block closes before the grid is redrawn and the result is shown.
    TBusyGuard busy(session);
    // The repair is handed to the edit history as a step of kind Repair; the lambda fills result
    // by reference.
    main.Undo().Record(
        "修复", [&] { result = RepairLibrary(*session.GameImages); }, TEditHistory::TKind::Repair);
  }
  if (!result.Error.empty())
    WriteLog(session.sAppDir, result.Error, true);
  main.RefreshGrid();
  // No entry is chosen after a repair, so pane 2 reads for example "0/120".
  main.Status()->SetText(2, QStringLiteral("0/%1").arg(session.GameImages->ImageCount()));
  // False, so a library that is still damaged does not bring up the damage message a second time.
  ShowLibraryHealth(main, false);
  ShowMessage(&main, ResultText(result.Message()), QString::fromStdString(result.Summary()));
}

}  // namespace qv
