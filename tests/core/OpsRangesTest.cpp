#include <gtest/gtest.h>

#include "ops/WorkerRanges.h"

namespace qv {
namespace {

std::vector<int> Counts(const std::vector<TWorkerRange>& ranges) {
  std::vector<int> counts;
  for (const auto& r : ranges)
    counts.push_back(r.Count());
  return counts;
}

TEST(CutWorkerRanges, CountsFollowTheRangeLength) {
  struct Case {
    int n;
    int processors;
    std::vector<int> counts;
  } cases[] = {
      {1, 8, {1}},
      {100, 8, {100}},
      {101, 8, {51, 50}},
      {500, 8, {251, 249}},
      {501, 8, {126, 126, 126, 123}},
      {1000, 8, {251, 251, 251, 247}},
      {1001, 8, {59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 57}},
      {1001, 2, {201, 201, 201, 201, 197}},
      {1001, 1, {334, 334, 333}},
  };
  for (const auto& c : cases) {
    for (int start : {0, 37}) {
      const auto ranges = CutWorkerRanges(start, start + c.n - 1, c.processors);
      EXPECT_EQ(Counts(ranges), c.counts) << c.n << " on " << c.processors;
      // The ranges cover the whole range in order, without overlap.
      int next = start;
      for (const auto& r : ranges) {
        if (r.Count() == 0)
          continue;
        EXPECT_EQ(r.Min, next);
        next = r.Max + 1;
      }
      EXPECT_EQ(next, start + c.n);
    }
  }
}

TEST(CutWorkerRanges, TwoWorkersSplitAtTheMiddle) {
  EXPECT_EQ(CutWorkerRanges(10, 110, 8), (std::vector<TWorkerRange>{{10, 60}, {61, 110}}));
}

TEST(CutWorkerRanges, LastWorkerMayGetNothing) {
  // 1001 images on 500 processors: Q = 0, so 1000 workers of one image and
  // the last one the single image left; with more workers than images the
  // extra ones are empty.
  const auto ranges = CutWorkerRanges(0, 1000, 600);
  ASSERT_EQ(ranges.size(), 1201u);
  int total = 0;
  for (const auto& r : ranges)
    total += r.Count();
  EXPECT_EQ(total, 1001);
  EXPECT_EQ(ranges.back().Count(), 0);
}

TEST(CutWorkerRanges, ExplicitThreadCountSharesEvenly) {
  struct Case {
    int n;
    int threads;
    std::vector<int> counts;
  } cases[] = {
      {10, 1, {10}},
      {10, 3, {4, 3, 3}},
      {2, 5, {1, 1}},
      {2000, 2, {1000, 1000}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Counts(CutWorkerRanges(0, c.n - 1, 8, c.threads)), c.counts) << c.n;
  }
}

TEST(CutWorkerRanges, RefusesAnEmptyRange) {
  EXPECT_TRUE(CutWorkerRanges(10, 5, 8).empty());
}

TEST(SplitWorker, WhenAWorkerHandsItsRangeOver) {
  struct Case {
    int done;
    int running;
    int processors;
    int parts;
  } cases[] = {
      {500, 1, 4, 0},                  // not more than 500 handled yet
      {501, 1, 4, 3},                  // 4 div 2 + 1
      {501, 4, 4, 3}, {501, 5, 4, 0},  // processors + 1 running already
      {501, 1, 1, 0},                  // one processor: 1 div 2 + 1 = 1 part is no split
      {501, 1, 2, 2}, {900, 2, 2, 2}, {900, 3, 2, 0}, {501, 1, 8, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitWorkerCount(c.done, c.running, c.processors), c.parts)
        << c.done << " " << c.running << " " << c.processors;
  }
}

TEST(SplitWorker, TwoThousandOnFourProcessors) {
  // A worker of [S, S + 1999]: after 500 images it is at index S + 500,
  // has handled 501, and hands over to 3 workers of chunk 167.
  const int s = 1000;
  const int parts = SplitWorkerCount(501, 1, 4);
  ASSERT_EQ(parts, 3);
  const auto ranges = SplitWorkerRange(s + 500, s + 1999, 501, parts);
  EXPECT_EQ(ranges, (std::vector<TWorkerRange>{
                        {s + 500, s + 667}, {s + 668, s + 835}, {s + 836, s + 1999}}));
  EXPECT_EQ(Counts(ranges), (std::vector<int>{168, 168, 1164}));
}

TEST(SplitWorker, ShortRestLeavesEmptyWorkers) {
  // Near the end of the range the chunks run past it: the later workers
  // get nothing, and none reaches beyond the range.
  const auto ranges = SplitWorkerRange(990, 1000, 600, 3);
  EXPECT_EQ(Counts(ranges), (std::vector<int>{11, 0, 0}));
  for (const auto& r : ranges)
    EXPECT_LE(r.Max, 1000);
}

}  // namespace
}  // namespace qv
