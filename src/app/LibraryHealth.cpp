#include "app/LibraryHealth.h"

#include <QToolButton>

#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/UndoActions.h"
#include "dialogs/MessageBox.h"
#include "ops/ErrorLog.h"
#include "ops/RepairLibrary.h"
#include "session/BusyGuard.h"

namespace qv {

namespace {

bool Repairable(const TGameImages& library) {
  return !library.DamageReason().empty() &&
         (library.ImageType() == TImageType::t_Wil || library.ImageType() == TImageType::t_Wzl);
}

}  // namespace

void ShowLibraryHealth(TfrmMain& main, bool justOpened) {
  const TEditorSession& session = main.Session();
  const TGameImages* library = session.GameImages.get();
  const std::string reason = library ? library->ReadOnlyReason() : std::string();
  main.Status()->SetText(
      5, reason.empty() ? QString() : QString::fromUtf8("只读: ") + QString::fromStdString(reason));
  main.ToolBar()->ToolButtonRepair->setEnabled(library != nullptr && Repairable(*library));
  if (justOpened && library != nullptr && !library->DamageReason().empty()) {
    QString details = QString::fromStdString(library->DamageReason());
    if (Repairable(*library))
      details += QString::fromUtf8("\n可用“修复”从数据文件重建索引。");
    ShowMessage(&main, QString::fromUtf8(kLibraryDamaged), details);
  }
}

bool RefuseReadOnlyEdit(TfrmMain& main) {
  const TEditorSession& session = main.Session();
  if (!session.GameImages || session.GameImages->ReadOnlyReason().empty())
    return false;
  ShowMessage(&main, QString::fromUtf8(kLibraryReadOnly),
              QString::fromStdString(session.GameImages->ReadOnlyReason()));
  return true;
}

void RepairOpenLibrary(TfrmMain& main) {
  TEditorSession& session = main.Session();
  if (!session.GameImages || session.boBusy)
    return;
  TRepairResult result;
  {
    TBusyGuard busy(session);
    main.Undo().Record(
        "修复", [&] { result = RepairLibrary(*session.GameImages); }, TEditHistory::TKind::Repair);
  }
  if (!result.Error.empty())
    WriteLog(session.sAppDir, result.Error, true);
  main.RefreshGrid();
  main.Status()->SetText(2, QStringLiteral("0/%1").arg(session.GameImages->ImageCount()));
  ShowLibraryHealth(main, false);
  ShowMessage(&main, QString::fromUtf8(result.Message()), QString::fromStdString(result.Summary()));
}

}  // namespace qv
