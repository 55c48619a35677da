#include "app/LibraryHealth.h"

#include <QToolButton>

#include "app/AppState.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/UndoActions.h"
#include "dialogs/MessageBox.h"
#include "ops/ErrorLog.h"
#include "ops/RepairLibrary.h"

namespace qv {

namespace {

bool Repairable(const TGameImages& library) {
  return !library.DamageReason().empty() &&
         (library.ImageType() == TImageType::t_Wil || library.ImageType() == TImageType::t_Wzl);
}

}  // namespace

void ShowLibraryHealth(TfrmMain& main, bool justOpened) {
  const TGameImages* library = g_GameImages.get();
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
  if (!g_GameImages || g_GameImages->ReadOnlyReason().empty())
    return false;
  ShowMessage(&main, QString::fromUtf8(kLibraryReadOnly),
              QString::fromStdString(g_GameImages->ReadOnlyReason()));
  return true;
}

void RepairOpenLibrary(TfrmMain& main) {
  if (!g_GameImages || g_boBusy)
    return;
  TRepairResult result;
  {
    TBusyGuard busy;
    main.Undo().Record(
        "修复", [&] { result = RepairLibrary(*g_GameImages); }, TEditHistory::TKind::Repair);
  }
  if (!result.Error.empty())
    WriteLog(g_sAppDir, result.Error, true);
  main.RefreshGrid();
  main.Status()->SetText(2, QStringLiteral("0/%1").arg(g_GameImages->ImageCount()));
  ShowLibraryHealth(main, false);
  ShowMessage(&main, QString::fromUtf8(result.Message()), QString::fromStdString(result.Summary()));
}

}  // namespace qv
