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
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &m_oldInt);
  sigaction(SIGTERM, &action, &m_oldTerm);
}

TInterruptGuard::~TInterruptGuard() {
  sigaction(SIGINT, &m_oldInt, nullptr);
  sigaction(SIGTERM, &m_oldTerm, nullptr);
}

const TCancelToken* TInterruptGuard::Token() const {
  return &g_interrupt;
}

bool TInterruptGuard::Interrupted() const {
  return g_interrupt.Cancelled();
}

}  // namespace qv::cli
