#include "util/LibraryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "util/FileIdentity.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

TLibraryLock::TLibraryLock(TLibraryLock&& other) noexcept
    : m_fd(other.m_fd), m_lockPath(std::move(other.m_lockPath)) {
  other.m_fd = -1;
  other.m_lockPath.clear();
}

TLibraryLock& TLibraryLock::operator=(TLibraryLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = other.m_fd;
    m_lockPath = std::move(other.m_lockPath);
    other.m_fd = -1;
    other.m_lockPath.clear();
  }
  return *this;
}

std::chrono::milliseconds TLibraryLock::DefaultWait() {
  if (const char* text = std::getenv("QUORVANE_LOCK_WAIT")) {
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
  const std::string lockPath = LockFileName(libraryPath);
  std::string removeOnRelease = lockPath;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // No file can be made here, so none can be replaced by a save either:
    // the data file keeps its place, and locking it is enough.
    fd = ::open(ResolveSymlinks(libraryPath).c_str(), O_RDONLY | O_CLOEXEC);
    removeOnRelease.clear();
  }
  if (fd < 0) {
    throw EFileError("Cannot lock \"" + libraryPath + "\": " + std::strerror(errno));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK || error == EINTR)
      return TAttempt::Busy;
    throw EFileError("Cannot lock \"" + libraryPath + "\": " + std::strerror(error));
  }
  // The previous holder removes the lock file when it lets go: a lock won
  // on a file that is no longer the one at the name guards nothing.
  if (!removeOnRelease.empty() &&
      !TFileIdentity::OfDescriptor(fd).SameFile(TFileIdentity::OfPath(lockPath))) {
    ::close(fd);
    return TAttempt::Retry;
  }
  m_fd = fd;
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
  if (m_fd < 0)
    return;
  // Removed while still held, so a waiter that wins the old file sees it
  // is gone and takes the lock again on a new one.
  if (!m_lockPath.empty())
    ::unlink(m_lockPath.c_str());
  ::close(m_fd);
  m_fd = -1;
  m_lockPath.clear();
}

}  // namespace qv
