#pragma once

#include "session/EditorSession.h"

namespace qv {

// Sets the session's busy flag for its lifetime, so every path out of an
// operation (an exception included) clears the flag again.
class TBusyGuard {
 public:
  explicit TBusyGuard(TEditorSession& session) : m_session(session) { m_session.boBusy = true; }
  ~TBusyGuard() { m_session.boBusy = false; }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

 private:
  TEditorSession& m_session;
};

}  // namespace qv
