#pragma once

#include <chrono>
#include <string>

#include "util/Platform.h"

namespace qv {

// One writer at a time per library: an exclusive advisory lock held for the
// whole read-modify-write of every change. Saves replace files by renaming
// new ones over them, so a lock on the data file itself would not keep out
// a writer who opens the new file; the lock is taken on a small lock file
// beside the library (".NAME.lock", removed again by its holder), and a lock
// won on a lock file that meanwhile went away is given up and taken again.
// Where no lock file can be made (a folder that may not be written, so no
// file there can be replaced either) the data file itself is locked.
//
// The system's own lock call is platform::LockFile.
class TLibraryLock {
 public:
  TLibraryLock() = default;
  ~TLibraryLock() { Release(); }
  TLibraryLock(TLibraryLock&& other) noexcept;
  TLibraryLock& operator=(TLibraryLock&& other) noexcept;
  TLibraryLock(const TLibraryLock&) = delete;
  TLibraryLock& operator=(const TLibraryLock&) = delete;

  // Takes the lock of the library whose data file is libraryPath, waiting
  // at most `wait` for another holder to let go. Throws ELibraryInUse when
  // the wait runs out, EFileError when no lock can be taken at all.
  void Acquire(const std::string& libraryPath, std::chrono::milliseconds wait);
  // Takes the lock only if nobody holds it; false otherwise.
  bool TryAcquire(const std::string& libraryPath);
  void Release();
  bool Held() const { return m_file != platform::kNoFile; }

  // How long a writer waits for another one: 5 seconds, or the number of
  // milliseconds in the environment variable QUORVANE_LOCK_WAIT.
  static std::chrono::milliseconds DefaultWait();
  // The lock file of a library (beside the file a symlink names).
  static std::string LockFileName(const std::string& libraryPath);

 private:
  enum class TAttempt { Taken, Busy, Retry };
  TAttempt Attempt(const std::string& libraryPath);

  platform::TNativeFile m_file = platform::kNoFile;
  std::string m_lockPath;  // the lock file to remove on release; "" for a data file lock
};

}  // namespace qv
