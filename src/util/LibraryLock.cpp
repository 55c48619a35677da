#include "util/LibraryLock.h"

#include <thread>

#include "util/FileIdentity.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

TLibraryLock::TLibraryLock(TLibraryLock&& other) noexcept
    : m_file(other.m_file), m_lockPath(std::move(other.m_lockPath)) {
  other.m_file = platform::kNoFile;
  other.m_lockPath.clear();
}

TLibraryLock& TLibraryLock::operator=(TLibraryLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_file = other.m_file;
    m_lockPath = std::move(other.m_lockPath);
    other.m_file = platform::kNoFile;
    other.m_lockPath.clear();
  }
  return *this;
}

std::chrono::milliseconds TLibraryLock::DefaultWait() {
  const std::string text = platform::Environment("QUORVANE_LOCK_WAIT");
  if (!text.empty()) {
    const int32_t ms = TextToInt(text, -1);
    if (ms >= 0)
      return std::chrono::milliseconds(ms);
  }
  return std::chrono::seconds(5);
}

std::string TLibraryLock::LockFileName(const std::string& libraryPath) {
  const std::string target = ResolveSymlinks(libraryPath);
  return ExtractFilePath(target) + "." + ExtractFileName(target) + ".lock";
}

TLibraryLock::TAttempt TLibraryLock::Attempt(const std::string& libraryPath) {
  using platform::TLockOutcome;
  const std::string lockPath = LockFileName(libraryPath);
  std::string removeOnRelease = lockPath;
  platform::TNativeFile file = platform::kNoFile;
  TLockOutcome outcome = platform::LockFile(lockPath, true, file);
  if (outcome == TLockOutcome::CannotCreate) {
    // No file can be made here, so none can be replaced by a save either:
    // the data file keeps its place, and locking it is enough.
    outcome = platform::LockFile(ResolveSymlinks(libraryPath), false, file);
    removeOnRelease.clear();
  }
  if (outcome == TLockOutcome::Busy)
    return TAttempt::Busy;
  if (outcome != TLockOutcome::Taken) {
    throw EFileError("Cannot lock \"" + libraryPath + "\": " + platform::LastError().Text);
  }
  // The previous holder removes the lock file when it lets go: a lock won
  // on a file that is no longer the one at the name guards nothing.
  if (!removeOnRelease.empty() &&
      !TFileIdentity::OfFile(file).SameFile(TFileIdentity::OfPath(lockPath))) {
    platform::CloseFile(file);
    return TAttempt::Retry;
  }
  m_file = file;
  m_lockPath = removeOnRelease;
  return TAttempt::Taken;
}

void TLibraryLock::Acquire(const std::string& libraryPath, std::chrono::milliseconds wait) {
  Release();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const TAttempt attempt = Attempt(libraryPath);
    if (attempt == TAttempt::Taken)
      return;
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (attempt == TAttempt::Retry && !late)
      continue;  // the lock file was just replaced; the next one is free or busy
    if (late) {
      throw ELibraryInUse("library in use: \"" + libraryPath +
                          "\" is being changed by another program");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TLibraryLock::TryAcquire(const std::string& libraryPath) {
  Release();
  // A lock file replaced again and again means other writers keep taking
  // it: that is a busy library too.
  for (int tries = 0; tries < 100; ++tries) {
    const TAttempt attempt = Attempt(libraryPath);
    if (attempt != TAttempt::Retry)
      return attempt == TAttempt::Taken;
  }
  return false;
}

void TLibraryLock::Release() {
  if (m_file == platform::kNoFile)
    return;
  // Removed while still held, so a waiter that wins the old file sees it
  // is gone and takes the lock again on a new one.
  if (!m_lockPath.empty())
    platform::RemoveFile(m_lockPath);
  platform::CloseFile(m_file);
  m_file = platform::kNoFile;
  m_lockPath.clear();
}

}  // namespace qv
