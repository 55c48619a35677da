#pragma once

#include <csignal>

#include "ops/Progress.h"

namespace qv::cli {

// Ctrl+C (SIGINT) or SIGTERM during a long run: instead of killing the tool
// half way through, the signal asks the run to stop through its cancel
// token, so the library is left as it was (an export keeps what it wrote).
// The handlers are installed for the guard's lifetime; a second signal
// while the run winds down ends the tool at once, as usual.
class TInterruptGuard {
 public:
  TInterruptGuard();
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

  const TCancelToken* Token() const;
  bool Interrupted() const;

 private:
  using THandler = void (*)(int);
  THandler m_oldInt = SIG_DFL;
  THandler m_oldTerm = SIG_DFL;
};

}  // namespace qv::cli
