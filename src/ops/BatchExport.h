#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imagelib/GameImages.h"
#include "ops/EntryExport.h"
#include "ops/Progress.h"
#include "ops/ResultTexts.h"
#include "ops/WorkerRanges.h"

namespace qv {

struct TExportParams {
  std::string Folder;  // the export folder; it must exist ("Placements" is made inside)
  int Start = 0;       // first and last index, inclusive
  int Stop = -1;
  TExportFormat Format = TExportFormat::Png;
  // 0: the automatic cut (1, 2, 4 or 2 × processors + 1 workers); N > 0:
  // exactly N workers sharing the range evenly.
  int Threads = 0;
  // A worker past 500 images hands the rest of its range to new workers
  // while fewer than processors + 1 run.
  bool Split = true;
  int Processors = 0;  // 0: the system's count; tests pass a fixed one
};

// What an export did. An image counts as written when both its image file
// and its placement file were written; every other index handled counts as
// failed, among them the entries the library cannot decode (Unreadable).
struct TExportResult {
  bool RangeValid = true;  // false: the range was refused, nothing ran; no message is due
  int Total = 0;           // indices in the range
  int Handled = 0;         // indices the workers went through
  int Written = 0;
  int Failed = 0;      // not written: a file failed or the entry cannot be decoded
  int Unreadable = 0;  // of the failed, the entries the library could not decode
  std::vector<std::string> FailedFiles;  // numbers ("%.5d") of the first few not written
  std::string FirstError;                // why the first failure happened
  bool Cancelled = false;

  bool Ok() const {
    return RangeValid && Failed == 0 && FirstError.empty() && !Cancelled && Handled == Total;
  }
  // The text the dialog shows: "图片导出成功 ！！！" or "图片导出失败 ！！！".
  const char* Message() const { return Ok() ? kExportSucceeded : kExportFailed; }
  // Message(), or after a stop the text that counts the images written.
  std::string MessageText() const;
  // One line for a log or a status bar: "written 12, failed 1 (...)".
  std::string Summary() const;
};

// One export run: the range is cut into worker ranges, each worker reads
// the library through Get (several threads at once; the library must not
// be changed meanwhile) and writes its own files, and a worker with a long
// way to go hands the rest of its range to new workers while cores are
// free. The owner polls Processed() and Finished() (the dialog every 500
// ms) and reads Result() once Finished(). Destroying a running job asks
// the workers to stop and waits for them.
class TExportJob {
 public:
  explicit TExportJob(TGameImages& library);
  ~TExportJob();
  TExportJob(const TExportJob&) = delete;
  TExportJob& operator=(const TExportJob&) = delete;

  // Checks the range and the folder, makes "Placements" and starts the
  // workers. Returns false when nothing was started: Result() then says why
  // (RangeValid false for a refused range, which shows no message).
  bool Start(const TExportParams& params);

  int Total() const;
  int Processed() const;    // indices handled by every worker so far
  int ThreadCount() const;  // workers counted in and not yet ended
  bool Finished() const;    // started and every worker has ended
  void Wait();              // returns once every worker has ended
  // Waits at most ms milliseconds for the end; returns Finished().
  bool WaitFor(int ms);
  void Cancel();  // asks the workers to stop after their current image
  TExportResult Result() const;
  // The range of every worker created so far, in creation order.
  std::vector<TWorkerRange> WorkerRanges() const;

 private:
  struct TSaveToImageFile;
  void StartWorker(TWorkerRange range);
  void Execute(TSaveToImageFile& worker);
  void DecThreadCount(int n);
  int GetThreadCount() const;

  TGameImages& m_Library;
  TExportParams m_Params;
  std::string m_sSavePath;  // the folder with a trailing delimiter
  int m_nProcessors = 1;
  bool m_boStarted = false;
  std::atomic<bool> m_boCancel{false};

  mutable std::mutex m_ThreadLock;  // guards m_nThreadCount, m_ThreadList and the tallies
  int m_nThreadCount = 0;
  std::vector<std::unique_ptr<TSaveToImageFile>> m_ThreadList;
  TExportResult m_Result;
};

// Runs a whole export on the calling thread's behalf: starts the job,
// reports progress every interval while it runs and returns its result.
// Once cancel is set the workers stop after their current image.
TExportResult RunBatchExport(TGameImages& library, const TExportParams& params,
                             const TProgressFn& progress, int intervalMs = 500,
                             const TCancelToken* cancel = nullptr);

}  // namespace qv
