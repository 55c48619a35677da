/*
 * Draws one self-overwriting counter on stderr: Show redraws it with a carriage return at most
 * every 200 ms, but always when done reaches total, and the destructor erases it only if something
 * was drawn.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#include "util/Platform.h"

namespace qv::cli {

TProgressLine::TProgressLine(std::string label)
    : m_label(std::move(label)), m_enabled(qv::platform::StderrIsTerminal()) {}

TProgressLine::~TProgressLine() {
  if (m_shown)
    std::fputs("\r\033[K", stderr);
}

void TProgressLine::Show(int done, int total) {
  if (!m_enabled)
    return;
  const auto now = std::chrono::steady_clock::now();
  if (done < total && now - m_last < std::chrono::milliseconds(200))
    return;
  m_last = now;
  std::fprintf(stderr, "\r%s %d/%d", m_label.c_str(), done, total);
  std::fflush(stderr);
  m_shown = true;
}

}  // namespace qv::cli
