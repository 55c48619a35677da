#include "cli/Interrupt.h"

namespace qv::cli {

namespace {

// One run at a time: the token lives for the whole program.
TCancelToken g_interrupt;

extern "C" void OnInterrupt(int signal) {
  if (g_interrupt.Cancelled()) {
    // Asked twice: the default action (end the process) after all.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_interrupt.Cancel();
}

}  // namespace

TInterruptGuard::TInterruptGuard() {
  g_interrupt.Reset();
  // The standard signal() restarts interrupted system calls where the
  // system has them (glibc) and exists everywhere; on Windows a console's
  // Ctrl+C arrives as SIGINT.
  m_oldInt = std::signal(SIGINT, OnInterrupt);
  m_oldTerm = std::signal(SIGTERM, OnInterrupt);
}

TInterruptGuard::~TInterruptGuard() {
  std::signal(SIGINT, m_oldInt == SIG_ERR ? SIG_DFL : m_oldInt);
  std::signal(SIGTERM, m_oldTerm == SIG_ERR ? SIG_DFL : m_oldTerm);
}

const TCancelToken* TInterruptGuard::Token() const {
  return &g_interrupt;
}

bool TInterruptGuard::Interrupted() const {
  return g_interrupt.Cancelled();
}

}  // namespace qv::cli
