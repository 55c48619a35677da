/*
 * Checks TOrderedPipeline, which runs a produce function for indexes 0..Count-1 on worker threads
 * and hands each result to a consume function on the calling thread in index order. Run returns
 * the number of items consumed, and a window bounds how many results are produced ahead of
 * consumption. The first test checks order, single consumption and the window bound for several
 * thread and window sizes. The second checks that a false from consume, or an exception from
 * either function, ends the run, and that no worker starts more items afterwards.
 */
#include "util/OrderedPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

// Work of uneven length, so later items often finish before earlier ones.
void Jitter(int index) {
  // Sleeps 0 to 600 microseconds, since index*7919 mod 5 is 0..4, times 150. Item 0 does not
  // sleep, item 1 gets 7919 mod 5 = 4, or 600 µs, and item 2 gets 3, or 450 µs.
  std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 5 * 150));
}

// Running goes up when produce starts and down when consume finishes with that result. MostRunning
// therefore records the most results alive at once.
struct TTally {
  std::atomic<int> Started{0};
  std::atomic<int> Running{0};  // started and not yet consumed
  std::atomic<int> MostRunning{0};
  void Start() {
    ++Started;
    const int now = ++Running;
    int most = MostRunning.load();
    // Compare-and-swap loop: it raises MostRunning to now unless another thread already stored a
    // larger value. A failed exchange reloads most and tries again.
    while (now > most && !MostRunning.compare_exchange_weak(most, now)) {
    }
  }
};

TEST(OrderedPipeline, ConsumesEveryResultOnceInOrderOnTheCallingThread) {
  struct TCase {
    int Threads, Window, Count;
  } cases[] = {{1, 0, 50}, {2, 0, 200}, {4, 3, 200}, {3, 1, 40}, {2, 8, 1}, {2, 8, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Threads << " threads, window " << c.Window << ", " << c.Count << " items");
    // unique_ptr results check that the pipeline works with a move-only type.
    TOrderedPipeline<std::unique_ptr<int>> pipeline(c.Threads, c.Window);
    TTally tally;
    std::vector<int> seen;
    const auto caller = std::this_thread::get_id();
    bool offThread = false;
    const int consumed = pipeline.Run(
        c.Count,
        [&](int i) {
          tally.Start();
          Jitter(i);
          return std::make_unique<int>(i * i);
        },
        [&](int i, std::unique_ptr<int>& result) {
          // Latches true if any consume call runs on a thread other than the caller's.
          offThread |= std::this_thread::get_id() != caller;
          // -1 marks a result that reached the wrong index, which would break the in-order check
          // below.
          seen.push_back(*result == i * i ? i : -1);
          --tally.Running;
          return true;
        });
    EXPECT_EQ(consumed, c.Count);
    EXPECT_FALSE(offThread);
    ASSERT_EQ(static_cast<int>(seen.size()), c.Count);
    for (int i = 0; i < c.Count; ++i)
      EXPECT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_EQ(tally.Started.load(), c.Count);
    // Never more results held than the window (plus the one being consumed).
    EXPECT_LE(tally.MostRunning.load(), pipeline.Window() + 1);
  }
}

// Consume returning false at 30 still counts item 30, so 31 are consumed and Run returns 31. A
// produce failure at 45 leaves 45 consumed and the exception leaves Run, and a consume throw at 12
// leaves 12 counted. A failure at item 0 consumes nothing.
TEST(OrderedPipeline, StopsWhereTheCallerStopsOrAnItemFails) {
  struct TCase {
    const char* Name;
    int FailAt;    // produce throws for this item
    int StopAt;    // consume returns false here
    int ThrowAt;   // consume throws here
    int Consumed;  // items consumed before the end (Run's result when it returns)
    bool Throws;
  } cases[] = {
      {"stopped by the caller", -1, 30, -1, 31, false},
      {"an item failed", 45, -1, -1, 45, true},
      {"the caller failed", -1, -1, 12, 12, true},
      {"the first item failed", 0, -1, -1, 0, true},
  };
  for (int threads : {1, 2, 4}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << ", " << threads << " threads");
      TOrderedPipeline<int> pipeline(threads, 5);
      std::atomic<int> started{0};
      int consumed = 0;
      int returned = -1;
      bool threw = false;
      try {
        returned = pipeline.Run(
            1000,
            [&](int i) {
              ++started;
              Jitter(i);
              if (i == c.FailAt)
                throw std::runtime_error("item " + std::to_string(i));
              return i;
            },
            [&](int i, int& value) {
              if (i == c.ThrowAt)
                throw std::logic_error("caller");
              EXPECT_EQ(value, i);
              ++consumed;
              return i != c.StopAt;
            });
      } catch (const std::exception&) {
        threw = true;
      }
      EXPECT_EQ(threw, c.Throws);
      EXPECT_EQ(consumed, c.Consumed);
      if (!c.Throws) {
        EXPECT_EQ(returned, c.Consumed);
      }
      // The workers went no further than the window past the end: nothing
      // runs on after Run has returned.
      const int reached = started.load();
      // Upper bound on items started: those consumed, the one in hand, the window ahead, and one
      // more in flight per thread.
      EXPECT_LE(reached, c.Consumed + 1 + pipeline.Window() + threads);
      // After a short pause the started count must not have moved, which shows no worker outlived
      // Run.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(started.load(), reached);
    }
  }
}

}  // namespace
}  // namespace qv
