/*
 * Exports a range of library entries to image files and placement files on worker threads. Start
 * checks the range and folder, cuts the range into worker ranges and starts one thread per range.
 * Each thread runs Execute, which exports its indices one by one, records the tallies under
 * m_ThreadLock and may hand the rest of its range to new workers. m_nThreadCount is raised before
 * a worker starts and lowered when its thread ends, so Finished becomes true at zero.
 * RunBatchExport polls progress and the cancel token until then, then joins every thread.
 */
#include "ops/BatchExport.h"

#include <chrono>
#include <exception>

#include "imageio/Placement.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// Bounds FailedFiles, so a run with thousands of failures keeps only the numbers of the first 20.
constexpr size_t kMaxFailedNames = 20;

// Strips spaces and tabs only; "  out\t" gives "out", and an all-blank folder gives "", which
// Start refuses.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// One worker: a range of indices and how many of them it has handled. The
// count is written by the worker and read by the poller without a lock.
struct TExportJob::TSaveToImageFile {
  TWorkerRange Range;
  std::atomic<int> m_nCount{0};
  std::thread Thread;
};

std::string TExportResult::Summary() const {
  // Example: 12 written, 1 failed, none unreadable, not cancelled, with an error gives "written
  // 12, failed 1 (error)".
  std::string text = Format("written %d, failed %d", Written, Failed);
  if (Unreadable > 0)
    text += Format(", unreadable entries %d", Unreadable);
  if (Cancelled)
    text += ", cancelled";
  if (!FirstError.empty())
    text += " (" + FirstError + ")";
  return text;
}

std::string TExportResult::MessageText() const {
  if (Cancelled)
    return Format(kExportCancelled, Written);
  return Message();
}

TExportJob::TExportJob(TGameImages& library) : m_Library(library) {}

TExportJob::~TExportJob() {
  // Cancel comes first so the workers stop after their current image instead of finishing the
  // range before Wait returns.
  Cancel();
  Wait();
}

bool TExportJob::Start(const TExportParams& params) {
  // The lock is held for the whole start, so the new workers block on their first tally until
  // every range is started.
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  if (m_boStarted)
    return false;
  m_Params = params;
  // Resets the result before any check, so a refused Start leaves Result() describing this
  // attempt.
  m_Result = TExportResult{};
  const int count = m_Library.ImageCount();
  // With 10 entries, Start 0 and Stop 9 pass; Stop 10 or Start -1 is refused.
  if (!m_Library.Initialized() || m_Library.Updating() || params.Stop < params.Start ||
      params.Start < 0 || params.Stop >= count) {
    m_Result.RangeValid = false;
    return false;
  }
  // Inclusive range: Start 3 and Stop 7 give Total 5.
  m_Result.Total = params.Stop - params.Start + 1;
  const std::string folder = Trim(params.Folder);
  if (folder.empty()) {
    m_Result.FirstError = "no export folder was given";
    return false;
  }
  if (!DirectoryExists(folder)) {
    m_Result.FirstError = "the export folder " + folder + " does not exist";
    return false;
  }
  m_sSavePath = IncludeTrailingDelimiter(folder);
  const std::string placements = m_sSavePath + kPlacementFolder;
  if (!DirectoryExists(placements) && !ForceDirectories(placements)) {
    m_Result.FirstError = "cannot create the folder " + placements;
    return false;
  }
  m_nProcessors = params.Processors > 0 ? params.Processors : ProcessorCount();
  const std::vector<TWorkerRange> ranges =
      CutWorkerRanges(params.Start, params.Stop, m_nProcessors, params.Threads);
  // Every range is counted before any thread starts, so an early-ending worker cannot bring the
  // count to zero while others are still to start.
  m_nThreadCount = static_cast<int>(ranges.size());
  m_boStarted = true;
  for (const TWorkerRange& range : ranges)
    StartWorker(range);
  return true;
}

// Called with m_ThreadLock held and the worker already counted in.
void TExportJob::StartWorker(TWorkerRange range) {
  // Held by unique_ptr so the reference captured by the thread stays valid when m_ThreadList
  // grows.
  auto worker = std::make_unique<TSaveToImageFile>();
  worker->Range = range;
  TSaveToImageFile& ref = *worker;
  // Listed before its thread exists, so Wait and Processed see it.
  m_ThreadList.push_back(std::move(worker));
  try {
    ref.Thread = std::thread([this, &ref] {
      try {
        Execute(ref);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(m_ThreadLock);
        if (m_Result.FirstError.empty())
          m_Result.FirstError = e.what();
        ++m_Result.Failed;
      }
      // Runs whether Execute returned or threw, so each thread lowers the count exactly once.
      DecThreadCount(1);
    });
  } catch (const std::exception& e) {
    // No thread could be made for this range: it stays unexported and the
    // run reports it.
    --m_nThreadCount;
    if (m_Result.FirstError.empty())
      m_Result.FirstError = e.what();
    // Every index of the range counts as failed, though Handled is not raised for them.
    m_Result.Failed += range.Count();
  }
}

void TExportJob::Execute(TSaveToImageFile& worker) {
  const TWorkerRange range = worker.Range;
  // Cancel is checked before each index, so a stop takes effect after the image in hand.
  for (int index = range.Min; index <= range.Max && !m_boCancel; ++index) {
    if (m_Params.Split) {
      // Example: Min 100 and index 104 give done 5, this index included.
      const int done = index - range.Min + 1;
      std::lock_guard<std::mutex> lock(m_ThreadLock);
      const int parts = SplitWorkerCount(done, m_nThreadCount, m_nProcessors);
      if (parts > 0) {
        // Hand the rest of the range over and end; index is the first
        // index of the first new worker.
        m_nThreadCount += parts;
        for (const TWorkerRange& part : SplitWorkerRange(index, range.Max, done, parts)) {
          StartWorker(part);
        }
        // This index is left to the first new worker; the thread then ends and lowers the count
        // for itself.
        return;
      }
    }
    bool unreadable = false;
    std::string error;
    // Exported outside the lock so the workers write their files at the same time.
    const bool written =
        ExportEntry(m_Library, index, m_sSavePath, m_Params.Format, unreadable, error);
    {
      std::lock_guard<std::mutex> lock(m_ThreadLock);
      ++m_Result.Handled;
      if (written) {
        ++m_Result.Written;
      } else {
        ++m_Result.Failed;
        if (unreadable)
          ++m_Result.Unreadable;
        if (m_Result.FailedFiles.size() < kMaxFailedNames) {
          // Zero-padded to five digits: index 42 gives "00042".
          m_Result.FailedFiles.push_back(Format("%.5d", index));
        }
        if (m_Result.FirstError.empty())
          m_Result.FirstError = error;
      }
    }
    const int handled = worker.m_nCount.fetch_add(1, std::memory_order_relaxed) + 1;
    // A short pause every 100 images keeps the window and the disk responsive.
    if (handled % 100 == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TExportJob::DecThreadCount(int n) {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  m_nThreadCount -= n;
}

int TExportJob::GetThreadCount() const {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  return m_nThreadCount;
}

int TExportJob::Total() const {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  return m_Result.Total;
}

int TExportJob::Processed() const {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  int sum = 0;
  // A worker that split stops counting; the indices after its split are counted by the new
  // workers.
  for (const auto& worker : m_ThreadList)
    sum += worker->m_nCount.load(std::memory_order_relaxed);
  return sum;
}

int TExportJob::ThreadCount() const {
  return GetThreadCount();
}

bool TExportJob::Finished() const {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  return m_boStarted && m_nThreadCount == 0;
}

void TExportJob::Wait() {
  // The size is read again on every pass because joined workers may have appended new ones. The
  // join happens outside the lock, since a worker needs the lock to finish.
  for (size_t i = 0;; ++i) {
    std::thread* thread = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_ThreadLock);
      if (i >= m_ThreadList.size())
        break;
      thread = &m_ThreadList[i]->Thread;
    }
    // A worker appends the workers it splits into before it ends, so once
    // it is joined they are in the list behind it.
    if (thread->joinable())
      thread->join();
  }
}

bool TExportJob::WaitFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Polls every 2 ms; a zero or negative ms checks once.
  while (!Finished() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Finished();
}

void TExportJob::Cancel() {
  m_boCancel = true;
}

TExportResult TExportJob::Result() const {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  TExportResult result = m_Result;
  // A cancel that arrives after every index was handled is not reported as a stop.
  result.Cancelled = m_boCancel && result.Handled < result.Total;
  return result;
}

std::vector<TWorkerRange> TExportJob::WorkerRanges() const {
  std::lock_guard<std::mutex> lock(m_ThreadLock);
  std::vector<TWorkerRange> ranges;
  for (const auto& worker : m_ThreadList)
    ranges.push_back(worker->Range);
  return ranges;
}

TExportResult RunBatchExport(TGameImages& library, const TExportParams& params,
                             const TProgressFn& progress, int intervalMs,
                             const TCancelToken* cancel) {
  // Leaving this function destroys the job, which cancels and joins any running workers.
  TExportJob job(library);
  if (!job.Start(params))
    return job.Result();
  // Each wait lasts one interval, so the cancel token is read and progress is reported about every
  // intervalMs; a non-positive interval becomes 1 ms.
  while (!job.WaitFor(intervalMs > 0 ? intervalMs : 1)) {
    if (CancelRequested(cancel))
      job.Cancel();
    if (progress)
      progress(job.Processed(), job.Total());
  }
  // A last report after the end, so the callback sees the final count.
  if (progress)
    progress(job.Processed(), job.Total());
  // Finished only means the count reached zero; the threads still have to be joined.
  job.Wait();
  return job.Result();
}

}  // namespace qv
