#include "util/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  TFileStream stream(path, TFileStream::Mode::ReadOnly);
  const int64_t size = stream.Size();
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

TSaveFile::TSaveFile(const std::string& path) : m_path(path) {
  static std::atomic<unsigned> counter{0};
  m_tempPath = ExtractFilePath(path) + "." + ExtractFileName(path) +
               Format(".%d.%u.tmp", static_cast<int>(::getpid()), counter.fetch_add(1));
  const int fd = ::open(m_tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    Fail("Cannot create", m_tempPath);
  ::close(fd);
  m_stream = TFileStream(m_tempPath, TFileStream::Mode::ReadWrite);
  // Keep the permission bits of the file being replaced.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    ::chmod(m_tempPath.c_str(), st.st_mode & 07777);
  m_buffer.reserve(kSaveBufferSize);
}

TSaveFile::~TSaveFile() {
  if (!m_committed) {
    m_stream.Close();
    ::unlink(m_tempPath.c_str());
  }
}

void TSaveFile::FlushBuffer() {
  if (m_buffer.empty())
    return;
  m_stream.WriteAt(m_written, m_buffer.data(), m_buffer.size());
  m_written += static_cast<int64_t>(m_buffer.size());
  m_buffer.clear();
}

void TSaveFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  if (count >= kSaveBufferSize) {
    FlushBuffer();
    m_stream.WriteAt(m_written, in, count);
    m_written += static_cast<int64_t>(count);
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
  m_stream.Sync();
  m_stream.Close();
  m_finished = true;
}

void TSaveFile::Commit() {
  Finish();
  if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
    Fail("Cannot replace", m_path);
  m_committed = true;
  std::string folder = ExtractFilePath(m_path);
  const int dirFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    // The rename is already done; a folder that cannot be synced only weakens
    // the guarantee against a power cut, so it is not reported.
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void SaveFileBytes(const std::string& path, const void* data, size_t count) {
  TSaveFile file(path);
  file.Write(data, count);
  file.Commit();
}

}  // namespace qv
