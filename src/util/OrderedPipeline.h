#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

// Worker threads a batch uses: one per processor (at least one).
int PipelineThreads();

// Runs the costly and independent part of a batch (decoding, compressing,
// reading pictures) for a bounded window of items on a few worker threads,
// and hands the results back on the calling thread in item order. So the
// part that changes a library (its edit protocol) and the progress callback
// stay on one thread, every core works, and memory holds only the window's
// results, never the whole batch twice.
template <class T>
class TOrderedPipeline {
 public:
  using TProduce = std::function<T(int index)>;
  // Takes the result of item index; false stops the run.
  using TConsume = std::function<bool(int index, T& result)>;

  // threads 0: PipelineThreads(); window 0: four items per thread.
  explicit TOrderedPipeline(int threads = 0, int window = 0)
      : m_nThreads(threads > 0 ? threads : PipelineThreads()),
        m_nWindow(window > 0 ? window : 4 * m_nThreads) {}

  int Threads() const { return m_nThreads; }
  int Window() const { return m_nWindow; }

  // Calls produce(i) for i in [0, count) on Threads() threads, in any order
  // and at most Window() items ahead of the first result not yet consumed,
  // and consume(i, result) on the calling thread for i = 0, 1, ... in order.
  // The calling thread is one of the threads: while the result it needs
  // next is not ready it produces items itself rather than wait, so cheap
  // items cost little more than a plain loop. With one thread everything
  // runs on the calling thread in order. An exception of
  // produce is rethrown here when its item's turn comes (the items before it
  // are consumed first); an exception of consume goes on as it is. Either
  // way, and when consume stops the run, the workers finish the item they
  // are on and end before Run returns. Returns the number of items consumed.
  int Run(int count, const TProduce& produce, const TConsume& consume) {
    if (count <= 0)
      return 0;
    if (m_nThreads <= 1 || count == 1) {
      for (int i = 0; i < count; ++i) {
        T result = produce(i);
        if (!consume(i, result))
          return i + 1;
      }
      return count;
    }
    TRun run(count, m_nWindow, produce);
    const int workers = std::min(m_nThreads - 1, count - 1);
    TWorkers threads(run, workers);
    for (int i = 0; i < count; ++i) {
      TSlot slot = run.Take(i);
      if (slot.Error)
        std::rethrow_exception(slot.Error);
      if (!consume(i, *slot.Value))
        return i + 1;
    }
    return count;
  }

 private:
  struct TSlot {
    bool Ready = false;
    std::optional<T> Value;
    std::exception_ptr Error;
  };

  // The state one Run shares with its workers.
  class TRun {
   public:
    TRun(int count, int window, const TProduce& produce)
        : m_nCount(count), m_Produce(produce), m_Slots(static_cast<size_t>(window)) {}

    // A worker's loop: starts the next item while it is within the window.
    void Work() {
      for (;;) {
        int index = 0;
        {
          std::unique_lock<std::mutex> lock(m_Lock);
          m_Room.wait(lock, [&] { return m_boStop || m_nNext >= m_nCount || HasRoom(); });
          if (m_boStop || m_nNext >= m_nCount)
            return;
          index = m_nNext++;
        }
        TSlot slot = Produce(index);
        {
          std::lock_guard<std::mutex> lock(m_Lock);
          SlotOf(index) = std::move(slot);
        }
        m_Produced.notify_one();
      }
    }

    // The calling thread: takes the result of item index, producing the
    // next items itself while it is not ready.
    TSlot Take(int index) {
      TSlot slot;
      {
        std::unique_lock<std::mutex> lock(m_Lock);
        while (!SlotOf(index).Ready) {
          if (!m_boStop && m_nNext < m_nCount && HasRoom()) {
            const int item = m_nNext++;
            lock.unlock();
            TSlot made = Produce(item);
            lock.lock();
            SlotOf(item) = std::move(made);
            continue;
          }
          m_Produced.wait(lock);
        }
        slot = std::move(SlotOf(index));
        SlotOf(index) = TSlot{};
        m_nConsumed = index + 1;
      }
      m_Room.notify_one();
      return slot;
    }

    void Stop() {
      {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_boStop = true;
      }
      m_Room.notify_all();
    }

   private:
    TSlot Produce(int index) {
      TSlot slot;
      try {
        slot.Value.emplace(m_Produce(index));
      } catch (...) {
        // Handed to the calling thread, which rethrows it in turn.
        slot.Error = std::current_exception();
      }
      slot.Ready = true;
      return slot;
    }
    bool HasRoom() const { return m_nNext < m_nConsumed + static_cast<int>(m_Slots.size()); }
    TSlot& SlotOf(int index) { return m_Slots[static_cast<size_t>(index) % m_Slots.size()]; }

    const int m_nCount;
    const TProduce& m_Produce;
    std::mutex m_Lock;
    std::condition_variable m_Room;      // a worker may start another item
    std::condition_variable m_Produced;  // a result is ready
    std::vector<TSlot> m_Slots;          // item i's result waits in slot i % window
    int m_nNext = 0;                     // the next item to start
    int m_nConsumed = 0;                 // items the calling thread has taken
    bool m_boStop = false;
  };

  // The workers of one Run; stopped and joined on every way out of it.
  class TWorkers {
   public:
    TWorkers(TRun& run, int count) : m_Run(run) {
      try {
        for (int i = 0; i < count; ++i)
          m_Threads.emplace_back([&run] { run.Work(); });
      } catch (...) {
        Join();
        throw;
      }
    }
    ~TWorkers() { Join(); }
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

   private:
    void Join() {
      m_Run.Stop();
      for (auto& thread : m_Threads) {
        if (thread.joinable())
          thread.join();
      }
    }
    TRun& m_Run;
    std::vector<std::thread> m_Threads;
  };

  int m_nThreads;
  int m_nWindow;
};

}  // namespace qv
