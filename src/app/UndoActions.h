#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "ops/EditHistory.h"

class QTimer;

namespace qv {

struct TEditorSession;

class TfrmMain;

// "撤销" and "重做": the history of the edits made to the open library
// (TEditHistory) behind two tool-bar buttons and Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z. Every editing action runs through Record, which keeps the
// edit as one step named after its tool-bar button; the buttons' tooltips
// name the step they would take back or make again. Both are disabled when
// there is nothing to undo or redo and while an operation runs. Opening or
// closing a library forgets the history.
class TUndoActions {
 public:
  explicit TUndoActions(TfrmMain& main);
  ~TUndoActions();
  TUndoActions(const TUndoActions&) = delete;
  TUndoActions& operator=(const TUndoActions&) = delete;

  // Wires the two buttons and starts following the busy flag.
  void Connect();

  // Runs an edit of the open library and keeps it as one step named action
  // (the caption of the tool-bar button that made it). Without an open
  // library the edit simply runs.
  void Record(const char* action, const std::function<void()>& edit,
              TEditHistory::TKind kind = TEditHistory::TKind::Edit);

  void Undo();  // "撤销"
  void Redo();  // "重做"
  // Forgets every step (another library is opened, or this one closed, or
  // its files were rewritten by a change the history does not keep).
  void Clear();
  // The buttons' states and tooltips for the history and the busy flag.
  void UpdateButtons();

  const TEditHistory& History() const;

 private:
  void Move(bool redo);

  TfrmMain& m_main;
  TEditorSession& m_session;
  std::unique_ptr<QTimer> m_follow;  // follows the busy flag, which has no signal
};

}  // namespace qv
