#pragma once

#include <atomic>
#include <functional>

namespace qv {

// Called once per item of a long run, on the thread that runs it, with the
// items done so far and the total. A window lets pending events run here so
// its progress bar moves; the command-line tool prints a progress line.
using TProgressFn = std::function<void(int done, int total)>;

// Asks a long run to stop. A window's stop button (or the command-line
// tool's interrupt handler) sets it; the run looks at it once per item and,
// when it is set, leaves what it works on as it was before the run (the
// batch export keeps the files it has already written). Setting it is safe
// from any thread and from a signal handler.
class TCancelToken {
 public:
  void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
  void Reset() { m_cancelled.store(false, std::memory_order_relaxed); }
  bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_cancelled{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
};

// Whether a run handed an optional token has been asked to stop.
inline bool CancelRequested(const TCancelToken* token) {
  return token != nullptr && token->Cancelled();
}

}  // namespace qv
