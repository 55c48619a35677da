#pragma once

#include <functional>

namespace qv {

// Called once per item of a long run, on the thread that runs it, with the
// items done so far and the total. A window lets pending events run here so
// its progress bar moves; the command-line tool prints a progress line.
using TProgressFn = std::function<void(int done, int total)>;

}  // namespace qv
