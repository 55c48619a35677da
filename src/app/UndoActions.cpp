#include "app/UndoActions.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>

#include "app/LibraryHealth.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ResultText.h"
#include "ops/ErrorLog.h"
#include "session/BusyGuard.h"

namespace qv {

namespace {

// A caption of the tool bar in the language shown: the history names each
// step by the button that made it.
QString Caption(const char* text) {
  return QCoreApplication::translate("qv::TMainToolBar", text);
}

// "撤销 批量导入 (Ctrl+Z)"; the bare verb when there is nothing to name.
QString Tip(const char* verb, const std::string& action, const char* keys) {
  QString tip = Caption(verb);
  if (!action.empty())
    tip += QLatin1Char(' ') + Caption(action.c_str());
  return tip + QStringLiteral(" (%1)").arg(QString::fromLatin1(keys));
}

}  // namespace

TUndoActions::TUndoActions(TfrmMain& main)
    : m_main(main), m_session(main.Session()), m_follow(std::make_unique<QTimer>()) {}

const TEditHistory& TUndoActions::History() const {
  return m_session.History;
}

TUndoActions::~TUndoActions() = default;

void TUndoActions::Connect() {
  TMainToolBar* bar = m_main.ToolBar();
  QObject::connect(bar->ToolButtonUndo, &QToolButton::clicked, &m_main, [this] { Undo(); });
  QObject::connect(bar->ToolButtonRedo, &QToolButton::clicked, &m_main, [this] { Redo(); });
  m_follow->setInterval(150);
  QObject::connect(m_follow.get(), &QTimer::timeout, &m_main, [this] { UpdateButtons(); });
  m_follow->start();
  QObject::connect(bar, &TMainToolBar::Retranslated, &m_main, [this] { UpdateButtons(); });
  UpdateButtons();
}

void TUndoActions::Record(const char* action, const std::function<void()>& edit,
                          TEditHistory::TKind kind) {
  if (!m_session.GameImages) {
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
  m_session.History.Record(*m_session.GameImages, action, edit, kind);
}

void TUndoActions::Undo() {
  Move(false);
}

void TUndoActions::Redo() {
  Move(true);
}

void TUndoActions::Move(bool redo) {
  if (!m_session.GameImages || m_session.boBusy ||
      !(redo ? m_session.History.CanRedo() : m_session.History.CanUndo()))
    return;
  THistoryResult result;
  {
    TBusyGuard busy(m_session);
    UpdateButtons();
    result = redo ? m_session.History.Redo(*m_session.GameImages)
                  : m_session.History.Undo(*m_session.GameImages);
  }
  // The library as it now is: its entries, the chosen one, and its health
  // (a repair taken back shows the damage again).
  ShowLibraryHealth(m_main, false);
  m_main.StatusRefresh(m_session.nSelectIndex);
  UpdateButtons();
  if (!result.Error.empty()) {
    WriteLog(m_session.sAppDir, (redo ? "redo " : "undo ") + result.Name + ": " + result.Error,
             true);
  }
  if (const char* message = result.Message())
    ShowMessage(&m_main, ResultText(message), QString::fromStdString(result.Error));
}

void TUndoActions::Clear() {
  m_session.History.Clear();
  UpdateButtons();
}

void TUndoActions::UpdateButtons() {
  TMainToolBar* bar = m_main.ToolBar();
  const bool ready = m_session.GameImages != nullptr && !m_session.boBusy;
  bar->ToolButtonUndo->setEnabled(ready && m_session.History.CanUndo());
  bar->ToolButtonRedo->setEnabled(ready && m_session.History.CanRedo());
  bar->ToolButtonUndo->setToolTip(Tip("撤销", m_session.History.UndoName(), "Ctrl+Z"));
  bar->ToolButtonRedo->setToolTip(
      Tip("重做", m_session.History.RedoName(), "Ctrl+Y, Ctrl+Shift+Z"));
}

}  // namespace qv
