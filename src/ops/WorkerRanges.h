#pragma once

#include <vector>

namespace qv {

// The indices one export worker handles: Min to Max inclusive. A range whose
// Min lies beyond its Max holds nothing.
struct TWorkerRange {
  int Min = 0;
  int Max = -1;
  int Count() const { return Max >= Min ? Max - Min + 1 : 0; }
  bool operator==(const TWorkerRange&) const = default;
};

// The logical processors the system reports (at least 1).
int ProcessorCount();

// Cuts [start, stop] (start <= stop) into the first workers of an export.
// With threads = 0 the cut follows the count N: one worker up to 100
// images, two up to 500 ([S, S + N div 2] and the rest), four up to 1000 and
// 2 × processors + 1 beyond; with Q = N div T each of these gets Q + 1
// indices from where the previous one ended and the last one the remainder.
// With threads > 0 exactly that many workers (at most N) share the range as
// evenly as possible.
std::vector<TWorkerRange> CutWorkerRanges(int start, int stop, int processors, int threads = 0);

// How many workers a running worker hands its remaining range to once it
// has handled `done` indices while `running` workers are counted in: more
// than 500 handled, fewer than processors + 1 running and processors div
// 2 + 1 > 1 give that number; otherwise 0 (it goes on by itself).
int SplitWorkerCount(int done, int running, int processors);

// The ranges of the `parts` workers that take over [index, max] from a
// worker that has handled `done` indices: each gets done div parts + 1
// indices from where the previous one ended, the last one the remainder.
std::vector<TWorkerRange> SplitWorkerRange(int index, int max, int done, int parts);

}  // namespace qv
