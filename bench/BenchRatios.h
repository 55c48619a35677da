#pragma once

// Keeps every benchmark's wall time by name while printing as usual, so a
// program can end with its figures as ratios against references measured in
// the same run. Of repeated runs the fastest counts: on a machine shared
// with other work, the fastest run is the one least disturbed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qvbench {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0 || run.run_type != Run::RT_Iteration)
        continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto [at, added] = Seconds.emplace(run.run_name.function_name, seconds);
      if (!added && seconds < at->second)
        at->second = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints "what: a / b" when both were measured.
  void PrintRatio(const char* what, const char* a, const char* b, const char* aim = "") const {
    const auto ia = Seconds.find(a), ib = Seconds.find(b);
    if (ia == Seconds.end() || ib == Seconds.end() || ib->second <= 0)
      return;
    std::printf("  %-58s %6.2f x  (%.4g s / %.4g s)  %s\n", what, ia->second / ib->second,
                ia->second, ib->second, aim);
  }
  std::map<std::string, double> Seconds;
};

// The machine's load when the run starts (the figures of a shared machine
// are worth as much as its load allows).
inline void PrintLoad() {
  std::ifstream load("/proc/loadavg");
  std::string a, b, c;
  load >> a >> b >> c;
  std::printf("load average before the run: %s %s %s\n", a.c_str(), b.c_str(), c.c_str());
}

}  // namespace qvbench
