#include "app/UndoActions.h"

#include <QTimer>
#include <QToolButton>

#include "app/AppState.h"
#include "app/LibraryHealth.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "ops/ErrorLog.h"

namespace qv {

namespace {

// "撤销 批量导入 (Ctrl+Z)"; the bare verb when there is nothing to name.
QString Tip(const char* verb, const std::string& action, const char* keys) {
  QString tip = QString::fromUtf8(verb);
  if (!action.empty())
    tip += QLatin1Char(' ') + QString::fromStdString(action);
  return tip + QStringLiteral(" (%1)").arg(QString::fromLatin1(keys));
}

}  // namespace

TUndoActions::TUndoActions(TfrmMain& main) : m_main(main), m_follow(std::make_unique<QTimer>()) {}

TUndoActions::~TUndoActions() = default;

void TUndoActions::Connect() {
  TMainToolBar* bar = m_main.ToolBar();
  QObject::connect(bar->ToolButtonUndo, &QToolButton::clicked, &m_main, [this] { Undo(); });
  QObject::connect(bar->ToolButtonRedo, &QToolButton::clicked, &m_main, [this] { Redo(); });
  m_follow->setInterval(150);
  QObject::connect(m_follow.get(), &QTimer::timeout, &m_main, [this] { UpdateButtons(); });
  m_follow->start();
  UpdateButtons();
}

void TUndoActions::Record(const char* action, const std::function<void()>& edit,
                          TEditHistory::TKind kind) {
  if (!g_GameImages) {
    edit();
    return;
  }
  // The buttons follow the new step at once, and again when the action
  // that made it has let go of the busy flag.
  struct TUpdate {
    TUndoActions& Actions;
    ~TUpdate() {
      Actions.UpdateButtons();
      QTimer::singleShot(0, &Actions.m_main, [actions = &Actions] { actions->UpdateButtons(); });
    }
  } update{*this};
  m_history.Record(*g_GameImages, action, edit, kind);
}

void TUndoActions::Undo() {
  Move(false);
}

void TUndoActions::Redo() {
  Move(true);
}

void TUndoActions::Move(bool redo) {
  if (!g_GameImages || g_boBusy || !(redo ? m_history.CanRedo() : m_history.CanUndo()))
    return;
  THistoryResult result;
  {
    TBusyGuard busy;
    UpdateButtons();
    result = redo ? m_history.Redo(*g_GameImages) : m_history.Undo(*g_GameImages);
  }
  // The library as it now is: its entries, the chosen one, and its health
  // (a repair taken back shows the damage again).
  ShowLibraryHealth(m_main, false);
  m_main.StatusRefresh(g_nSelectIndex);
  UpdateButtons();
  if (!result.Error.empty()) {
    WriteLog(g_sAppDir, (redo ? "redo " : "undo ") + result.Name + ": " + result.Error, true);
  }
  if (const char* message = result.Message())
    ShowMessage(&m_main, QString::fromUtf8(message), QString::fromStdString(result.Error));
}

void TUndoActions::Clear() {
  m_history.Clear();
  UpdateButtons();
}

void TUndoActions::UpdateButtons() {
  TMainToolBar* bar = m_main.ToolBar();
  const bool ready = g_GameImages != nullptr && !g_boBusy;
  bar->ToolButtonUndo->setEnabled(ready && m_history.CanUndo());
  bar->ToolButtonRedo->setEnabled(ready && m_history.CanRedo());
  bar->ToolButtonUndo->setToolTip(Tip("撤销", m_history.UndoName(), "Ctrl+Z"));
  bar->ToolButtonRedo->setToolTip(Tip("重做", m_history.RedoName(), "Ctrl+Y, Ctrl+Shift+Z"));
}

}  // namespace qv
