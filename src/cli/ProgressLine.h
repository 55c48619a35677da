#pragma once

#include <chrono>
#include <string>

#include "ops/Progress.h"

namespace qv::cli {

// A progress line on stderr for long runs ("export 1200/20000"), redrawn
// at most a few times a second and only when stderr is a terminal, so
// scripts and pipes see nothing but the result.
class TProgressLine {
 public:
  explicit TProgressLine(std::string label);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  void Show(int done, int total);
  // A callback for the operations; it refers to this line.
  TProgressFn Fn() {
    return [this](int done, int total) { Show(done, total); };
  }

 private:
  std::string m_label;
  bool m_enabled = false;
  bool m_shown = false;
  std::chrono::steady_clock::time_point m_last{};
};

}  // namespace qv::cli
