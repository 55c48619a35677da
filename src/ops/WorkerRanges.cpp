/*
 * Cuts an index range into the ranges of an export's first workers, and splits a running worker's
 * remainder among new workers. Every range is built by MakeRange, which works in 64 bits and
 * clamps, so Min and Max always fit in int.
 */
#include "ops/WorkerRanges.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace qv {

namespace {

// An empty range keeps Min just past Max, so no value leaves the int range.
TWorkerRange MakeRange(int64_t min, int64_t max) {
  // For example, (10, 5) becomes (6, 5), whose Count is 0.
  if (min > max)
    min = max + 1;
  // A range starting past INT32_MAX is empty at the top of int.
  if (min > INT32_MAX)
    return {INT32_MAX, INT32_MAX - 1};
  return {static_cast<int>(min), static_cast<int>(max)};
}

// T workers, each Q + 1 indices (Q = N div T) from where the previous one
// ended; the last takes whatever is left, which may be nothing.
std::vector<TWorkerRange> CutByQuotient(int start, int stop, int workers) {
  // At 64 bits, start INT32_MIN and stop INT32_MAX give 2^32 without overflow.
  const int64_t n = static_cast<int64_t>(stop) - start + 1;
  const int64_t q = n / workers;
  std::vector<TWorkerRange> ranges;
  int64_t s = start;
  for (int k = 0; k < workers; ++k) {
    const bool last = k == workers - 1;
    // For 0 to 999 with 4 workers, q = 250 gives [0,250], [251,501], [502,752], [753,999].
    ranges.push_back(MakeRange(s, last ? stop : std::min<int64_t>(s + q, stop)));
    s += q + 1;
  }
  return ranges;
}

}  // namespace

int ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  // A count of 0 means unknown and becomes 1; the cap keeps 2 × processors + 1 small.
  return n == 0 ? 1 : static_cast<int>(std::min(n, 1024u));
}

std::vector<TWorkerRange> CutWorkerRanges(int start, int stop, int processors, int threads) {
  if (stop < start)
    return {};
  const int64_t n = static_cast<int64_t>(stop) - start + 1;
  if (threads > 0) {
    const int64_t t = std::min<int64_t>(threads, n);
    std::vector<TWorkerRange> ranges;
    int64_t s = start;
    for (int64_t k = 0; k < t; ++k) {
      // The first n % t workers take one extra: 0 to 9 with 3 threads gives [0,3], [4,6], [7,9].
      const int64_t size = n / t + (k < n % t ? 1 : 0);
      ranges.push_back(MakeRange(s, s + size - 1));
      s += size;
    }
    return ranges;
  }
  if (n <= 100)
    return {MakeRange(start, stop)};
  if (n <= 500) {
    // For 0 to 199, middle is 100: [0,100] and [101,199].
    const int64_t middle = start + n / 2;
    return {MakeRange(start, middle), MakeRange(middle + 1, stop)};
  }
  if (n <= 1000)
    return CutByQuotient(start, stop, 4);
  return CutByQuotient(start, stop, 2 * std::max(processors, 1) + 1);
}

int SplitWorkerCount(int done, int running, int processors) {
  if (done <= 500 || running >= processors + 1)
    return 0;
  const int parts = processors / 2 + 1;
  return parts > 1 ? parts : 0;
}

std::vector<TWorkerRange> SplitWorkerRange(int index, int max, int done, int parts) {
  if (parts <= 0)
    return {};
  // The chunk comes from done, not from the remaining size: index 600, max 999, done 600, parts 3
  // gives [600,800], [801,999] and an empty (1000,999).
  const int64_t chunk = done / parts;
  std::vector<TWorkerRange> ranges;
  int64_t s = index;
  for (int j = 0; j < parts; ++j) {
    const bool last = j == parts - 1;
    ranges.push_back(MakeRange(s, last ? max : std::min<int64_t>(s + chunk, max)));
    s += chunk + 1;
  }
  return ranges;
}

}  // namespace qv
