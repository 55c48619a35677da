#include "util/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "util/TextUtils.h"

namespace qv {

namespace {

std::string SystemReason() {
  return std::strerror(errno);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw EFileError(what + " \"" + path + "\": " + SystemReason());
}

constexpr size_t kSaveBufferSize = 1 << 20;

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty())
    return false;
  std::string current;
  size_t pos = 0;
  while (pos <= path.size()) {
    const size_t next = path.find(PathDelim, pos);
    current = path.substr(0, next == std::string::npos ? path.size() : next);
    if (!current.empty() && !DirectoryExists(current)) {
      if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    }
    if (next == std::string::npos)
      break;
    pos = next + 1;
  }
  return DirectoryExists(path);
}

std::string FindFileIgnoreCase(const std::string& path) {
  if (FileExists(path))
    return path;
  std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr)
    return std::string();
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (SameTextAscii(candidate, name) && FileExists(folder + candidate)) {
      found = folder + candidate;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string ResolveSymlinks(const std::string& path) {
  std::string current = path;
  // As many hops as the system itself follows; a longer chain is a loop,
  // which the system reports when the file is opened.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (current.empty() || ::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return current;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size() - 1);
    if (n <= 0)
      return current;
    std::string target(buffer.data(), static_cast<size_t>(n));
    if (target[0] != PathDelim)
      target = ExtractFilePath(current) + target;
    current = target;
  }
  return current;
}

std::string WriteRefusal(const std::string& path, bool inPlace) {
  const std::string target = ResolveSymlinks(path);
  const std::string quoted = "\"" + path + "\"";
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return quoted + " is a folder";
    if (!S_ISREG(st.st_mode))
      return quoted + " is not a regular file";
    if ((st.st_mode & 0222) == 0)
      return quoted + " is read-only";
    if (::access(target.c_str(), W_OK) != 0) {
      if (errno == EROFS)
        return quoted + " is on a read-only file system";
      return quoted + " may not be written (" + SystemReason() + ")";
    }
  } else if (inPlace) {
    return quoted + " does not exist";
  }
  if (inPlace)
    return "";
  const std::string folder = ExtractFilePath(target);
  const std::string dir = folder.empty() ? "." : folder;
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    if (errno == EROFS)
      return quoted + " is on a read-only file system";
    if (errno == ENOENT || errno == ENOTDIR)
      return "the folder \"" + dir + "\" of " + quoted + " does not exist";
    return "the folder \"" + dir + "\" of " + quoted + " may not be written (" + SystemReason() +
           ")";
  }
  return "";
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    // The change itself is done; a folder that cannot be synced only weakens
    // the guarantee against a power cut, so it is not reported.
    ::fsync(fd);
    ::close(fd);
  }
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, int64_t maxBytes) {
  TFileStream stream(path, TFileStream::Mode::ReadOnly);
  const int64_t size = stream.Size();
  if (size < 0 || size > maxBytes) {
    throw EFileError(path + ": " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(maxBytes) + " such a file may hold");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const size_t got = stream.ReadAt(0, bytes.data(), bytes.size());
  bytes.resize(got);
  return bytes;
}

TFileStream::TFileStream(const std::string& path, Mode mode) : m_path(path) {
  switch (mode) {
    case Mode::ReadWrite:
      m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      m_writable = m_fd >= 0;
      if (m_fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      }
      break;
    case Mode::ReadOnly:
      m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case Mode::Create:
      m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      m_writable = m_fd >= 0;
      break;
  }
  if (m_fd < 0)
    Fail("Cannot open", path);
}

TFileStream::~TFileStream() {
  Close();
}

TFileStream::TFileStream(TFileStream&& other) noexcept
    : m_fd(other.m_fd), m_writable(other.m_writable), m_path(std::move(other.m_path)) {
  other.m_fd = -1;
}

TFileStream& TFileStream::operator=(TFileStream&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_writable = other.m_writable;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

void TFileStream::Close() {
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
}

int64_t TFileStream::Size() const {
  struct stat st {};
  if (::fstat(m_fd, &st) != 0)
    Fail("Cannot read the size of", m_path);
  return static_cast<int64_t>(st.st_size);
}

size_t TFileStream::ReadAt(int64_t offset, void* buffer, size_t count) const {
  if (offset < 0)
    return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(m_fd, out + done, count - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      Fail("Cannot read", m_path);
    }
    if (got == 0)
      break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void TFileStream::ReadAtZeroFill(int64_t offset, void* buffer, size_t count) const {
  const size_t got = ReadAt(offset, buffer, count);
  if (got < count)
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
}

void TFileStream::WriteAt(int64_t offset, const void* buffer, size_t count) {
  if (!m_writable) {
    errno = EACCES;
    Fail("Cannot write", m_path);
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(m_fd, in + done, count - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR)
        continue;
      Fail("Cannot write", m_path);
    }
    done += static_cast<size_t>(put);
  }
}

void TFileStream::Truncate(int64_t size) {
  if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
    Fail("Cannot resize", m_path);
}

void TFileStream::Sync() {
  if (::fsync(m_fd) != 0)
    Fail("Cannot flush", m_path);
}

std::string TSaveFile::TempNameFor(const std::string& resolvedPath, int pid, unsigned serial) {
  return ExtractFilePath(resolvedPath) + "." + ExtractFileName(resolvedPath) +
         Format(".%d.%u.tmp", pid, serial);
}

bool TSaveFile::IsTempNameOf(const std::string& name, const std::string& finalName) {
  // "." + finalName + "." + digits + "." + digits + ".tmp"
  const std::string tail = ".tmp";
  if (name.size() < finalName.size() + 1 + 4 + tail.size() || name[0] != '.')
    return false;
  if (name.compare(1, finalName.size(), finalName) != 0)
    return false;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string middle =
      name.substr(1 + finalName.size(), name.size() - 1 - finalName.size() - tail.size());
  // ".<pid>.<serial>"
  int groups = 0;
  size_t i = 0;
  while (i < middle.size()) {
    if (middle[i] != '.' || i + 1 >= middle.size() ||
        !std::isdigit(static_cast<unsigned char>(middle[i + 1]))) {
      return false;
    }
    ++i;
    while (i < middle.size() && std::isdigit(static_cast<unsigned char>(middle[i])))
      ++i;
    ++groups;
  }
  return groups == 2;
}

TSaveFile::TSaveFile(const std::string& path) : m_name(path), m_path(ResolveSymlinks(path)) {
  static std::atomic<unsigned> counter{0};
  m_tempPath = TempNameFor(m_path, static_cast<int>(::getpid()), counter.fetch_add(1));
  const int fd = ::open(m_tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    Fail("Cannot write");
  ::close(fd);
  try {
    m_stream = TFileStream(m_tempPath, TFileStream::Mode::ReadWrite);
  } catch (const EFileError&) {
    ::unlink(m_tempPath.c_str());
    Fail("Cannot write");
  }
  CopyOwnerAndMode();
  m_buffer.reserve(kSaveBufferSize);
}

void TSaveFile::CopyOwnerAndMode() {
  struct stat st {};
  if (::stat(m_path.c_str(), &st) != 0)
    return;  // a new file: the usual mode for new files
  // The owner first (changing it may clear set-id bits), then the mode. A
  // user may only give the file to a group of their own, and only an
  // administrator to another user; what the system refuses stays the saver's.
  if (::chown(m_tempPath.c_str(), st.st_uid, st.st_gid) != 0 &&
      ::chown(m_tempPath.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
    // The new file then belongs to whoever saves it, like any new file.
  }
  ::chmod(m_tempPath.c_str(), st.st_mode & 07777);
}

void TSaveFile::Fail(const char* what) const {
  throw EFileError(std::string(what) + " \"" + m_name + "\": " + SystemReason());
}

TSaveFile::~TSaveFile() {
  if (!m_committed && !m_handedOver) {
    m_stream.Close();
    ::unlink(m_tempPath.c_str());
  }
}

void TSaveFile::FlushBuffer() {
  if (m_buffer.empty())
    return;
  WriteOut(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
}

void TSaveFile::WriteOut(const void* data, size_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(m_stream.Descriptor(), in + done, count - done,
                                 static_cast<off_t>(m_written) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR)
        continue;
      Fail("Cannot write");  // a full disk, a file-size limit, ...
    }
    done += static_cast<size_t>(put);
  }
  m_written += static_cast<int64_t>(count);
}

void TSaveFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  if (count >= kSaveBufferSize) {
    FlushBuffer();
    WriteOut(in, count);
  } else {
    if (m_buffer.size() + count > kSaveBufferSize)
      FlushBuffer();
    m_buffer.insert(m_buffer.end(), in, in + count);
  }
  m_position += static_cast<int64_t>(count);
}

void TSaveFile::Finish() {
  if (m_finished)
    return;
  FlushBuffer();
  if (::fsync(m_stream.Descriptor()) != 0)
    Fail("Cannot write");
  m_stream.Close();
  m_finished = true;
}

void TSaveFile::Commit() {
  Finish();
  if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
    Fail("Cannot replace");
  m_committed = true;
  SyncFolder(ExtractFilePath(m_path));
}

void SaveFileBytes(const std::string& path, const void* data, size_t count) {
  TSaveFile file(path);
  file.Write(data, count);
  file.Commit();
}

}  // namespace qv
