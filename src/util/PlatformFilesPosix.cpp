// Files, folders and the writer's lock on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "util/Platform.h"

namespace qv::platform {

namespace {

// Kept as plain values: a thread-local object with a destructor would be
// one more thing to tear down at every thread's end.
struct TRawError {
  TErrorKind Kind;
  int Code;
  const char* Text;  // a literal of ours, or null for strerror(Code)
};
// Each thread keeps its own last error, starting as None with code 0 and no text; Failed and
// SetError write it and LastError reads it.
thread_local TRawError t_lastError{TErrorKind::None, 0, nullptr};

// Maps an errno value to the portable kind. ENOTDIR counts as NotFound because a path through a
// non-folder names nothing, EWOULDBLOCK from a refused flock counts as InUse, and any unlisted
// code becomes Other.
TErrorKind KindOf(int error) {
  switch (error) {
    case 0:
      return TErrorKind::None;
    case ENOENT:
    case ENOTDIR:
      return TErrorKind::NotFound;
    case EACCES:
    case EPERM:
      return TErrorKind::AccessDenied;
    case EROFS:
      return TErrorKind::ReadOnlyMedium;
    case EEXIST:
      return TErrorKind::AlreadyExists;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return TErrorKind::InUse;
    default:
      return TErrorKind::Other;
  }
}

// Records errno as this thread's last error; returns the value to fail with.
template <typename T>
T Failed(T result) {
  // errno is read here before anything else can change it, so this must be called right after the
  // failing call.
  t_lastError = {KindOf(errno), errno, nullptr};
  return result;
}

int Fd(TNativeFile file) {
  return static_cast<int>(file);
}

TFileStatus FromStat(const struct stat& st) {
  TFileStatus status;
  status.Exists = true;
  status.IsFile = S_ISREG(st.st_mode);
  status.IsFolder = S_ISDIR(st.st_mode);
  status.IsLink = S_ISLNK(st.st_mode);
  // A file counts as read-only only when no one has a write bit: 0444 is read-only, 0644 is not.
  // Whether this process may write is not checked here.
  status.ReadOnly = (st.st_mode & 0222) == 0;
  status.Device = static_cast<uint64_t>(st.st_dev);
  status.Inode = static_cast<uint64_t>(st.st_ino);
  status.Size = static_cast<int64_t>(st.st_size);
  // Seconds scaled to nanoseconds plus the nanosecond part, so 2 s and 500 ns give 2000000500.
  status.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return status;
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

}  // namespace

TSystemError LastError() {
  TSystemError error;
  error.Kind = t_lastError.Kind;
  // With no literal, the message is built from the saved code when asked for, not at the moment of
  // failure.
  error.Text = t_lastError.Text != nullptr ? t_lastError.Text : std::strerror(t_lastError.Code);
  return error;
}

// Each kind gets a matching errno so that LastError can still give a message when text is null;
// Other keeps EIO.
void SetError(TErrorKind kind, const char* text) {
  int code = EIO;
  switch (kind) {
    case TErrorKind::None:
      code = 0;
      break;
    case TErrorKind::NotFound:
      code = ENOENT;
      break;
    case TErrorKind::AccessDenied:
      code = EACCES;
      break;
    case TErrorKind::ReadOnlyMedium:
      code = EROFS;
      break;
    case TErrorKind::AlreadyExists:
      code = EEXIST;
      break;
    case TErrorKind::InUse:
      code = EBUSY;
      break;
    case TErrorKind::Other:
      break;
  }
  // The pointer is stored, not copied, so the text must stay valid until this thread's next error,
  // as a literal does.
  t_lastError = {kind, code, text};
}

TNativeFile OpenFile(const std::string& path, TOpenMode mode) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case TOpenMode::Read:
      flags |= O_RDONLY;
      break;
    case TOpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
    case TOpenMode::OpenOrCreate:
      flags |= O_RDWR | O_CREAT;
      break;
    case TOpenMode::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
    case TOpenMode::Truncate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case TOpenMode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
  }
  // The mode only matters when O_CREAT makes a file, and umask still narrows it.
  const int fd = ::open(path.c_str(), flags, mode == TOpenMode::Append ? 0644 : 0666);
  return fd >= 0 ? fd : Failed(kNoFile);
}

bool CloseFile(TNativeFile file) {
  // kNoFile closes nothing and succeeds; otherwise a failed close is recorded and yields false.
  return file == kNoFile || ::close(Fd(file)) == 0 || Failed(false);
}

int64_t ReadAt(TNativeFile file, int64_t offset, void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  // pread may return fewer bytes than asked, so the loop continues at offset plus done and retries
  // after EINTR. A zero read means end of file, so asking for 100 bytes at offset 950 of a
  // 1000-byte file returns 50.
  while (done < count) {
    const ssize_t got = ::pread(Fd(file), out + done, count - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return Failed(int64_t{-1});
    }
    if (got == 0)
      break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t WriteAt(TNativeFile file, int64_t offset, const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  // Short writes continue at the next offset until every byte is out; only a hard error ends the
  // loop early.
  while (done < count) {
    const ssize_t put = ::pwrite(Fd(file), in + done, count - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return Failed(int64_t{-1});  // a full disk, a file-size limit, ...
    }
    done += static_cast<size_t>(put);
  }
  return static_cast<int64_t>(done);
}

bool WriteNext(TNativeFile file, const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(Fd(file), in + done, count - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0)
      return Failed(false);
    // A write that accepts nothing would otherwise loop forever, so it is reported as Other.
    if (put == 0) {
      SetError(TErrorKind::Other, "nothing written");
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

bool SetFileSize(TNativeFile file, int64_t size) {
  return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 || Failed(false);
}

bool SyncFile(TNativeFile file) {
  return ::fsync(Fd(file)) == 0 || Failed(false);
}

TFileStatus StatusOf(const std::string& path, bool followLinks) {
  struct stat st {};
  // An empty path gives a default status without touching the last error.
  if (path.empty())
    return {};
  // lstat reports a link as itself, so IsLink can be set; stat reports what the link names.
  const int r = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return r == 0 ? FromStat(st) : Failed(TFileStatus{});
}

TFileStatus StatusOf(TNativeFile file) {
  struct stat st {};
  if (file == kNoFile || ::fstat(Fd(file), &st) != 0)
    return Failed(TFileStatus{});
  return FromStat(st);
}

bool MakeFolder(const std::string& path) {
  // 0777 is narrowed by umask like any new folder.
  return ::mkdir(path.c_str(), 0777) == 0 || Failed(false);
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || Failed(false);
}

bool ListFolder(const std::string& folder, std::vector<TFolderItem>& items) {
  items.clear();
  // An empty folder means the current folder.
  const std::string base = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr)
    return Failed(false);
  // A slash is added only when missing: "a" becomes "a/", and "a/" stays as it is.
  const std::string prefix = base.back() == '/' ? base : base + "/";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    TFolderItem item;
    item.Name = name;
    struct stat st {};
    // stat follows links, so a link to a folder lists as a folder. When stat fails, the item keeps
    // the values TFolderItem starts with, and it is still listed.
    if (::stat((prefix + name).c_str(), &st) == 0) {
      item.IsFolder = S_ISDIR(st.st_mode);
      item.IsFile = S_ISREG(st.st_mode);
    }
    items.push_back(std::move(item));
  }
  ::closedir(dir);
  return true;
}

bool RenameOver(const std::string& from, const std::string& to) {
  // rename replaces an existing target in one step, so readers see either the old file or the new
  // one.
  return ::rename(from.c_str(), to.c_str()) == 0 || Failed(false);
}

void SyncFolder(const std::string& folder) {
  // Syncing the folder makes its entries, such as a just-made rename, last through a power cut.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    // The change itself is done; a folder that cannot be synced only weakens
    // the guarantee against a power cut, so it is not reported.
    ::fsync(fd);
    ::close(fd);
  }
}

std::string StoredName(const std::string& path) {
  // With no slash, npos + 1 wraps to 0 and the whole path is returned: "a/b.txt" gives "b.txt",
  // and "b.txt" gives "b.txt".
  return path.substr(path.find_last_of('/') + 1);
}

bool ReadSymlink(const std::string& path, std::string& target) {
  struct stat st {};
  // False for an empty path, a missing path or anything that is not a link, and no last error is
  // recorded.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return false;
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink does not add a terminator, so the length it returns sets the string's size.
  const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
  if (n <= 0)
    return false;
  target.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

bool IsAbsolutePath(const std::string& path) {
  // Only a leading '/' makes a path absolute.
  return !path.empty() && path[0] == '/';
}

std::string NormalPath(const std::string& path) {
  std::error_code ec;
  // Resolves against the current folder, then removes "." and ".." without consulting the file
  // system: "/a/./b/../c" becomes "/a/c". An error is not reported.
  return std::filesystem::absolute(path, ec).lexically_normal().string();
}

// Returns an empty string when the write may go ahead, otherwise a sentence saying why not.
// Written in place, the existing file must be writable; otherwise a new file is made in the
// target's folder.
std::string WriteRefusal(const std::string& path, const std::string& target, bool inPlace) {
  const std::string quoted = Quoted(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return quoted + " is a folder";
    if (!S_ISREG(st.st_mode))
      return quoted + " is not a regular file";
    // The mode bits are checked before access, so a file without write bits is called read-only
    // even for a user whom access would let write it.
    if ((st.st_mode & 0222) == 0)
      return quoted + " is read-only";
    if (::access(target.c_str(), W_OK) != 0) {
      if (errno == EROFS)
        return quoted + " is on a read-only file system";
      return quoted + " may not be written (" + std::strerror(errno) + ")";
    }
  } else if (inPlace) {
    return quoted + " does not exist";
  }
  // For writing in place, an existing file that passed the checks above is enough.
  if (inPlace)
    return "";
  const auto slash = target.find_last_of('/');
  // The folder keeps its trailing slash: "/a/b.txt" gives "/a/", and a bare "b.txt" gives ".".
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  // Making a name in a folder needs both write and search permission on it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    if (errno == EROFS)
      return quoted + " is on a read-only file system";
    if (errno == ENOENT || errno == ENOTDIR)
      return "the folder \"" + dir + "\" of " + quoted + " does not exist";
    return "the folder \"" + dir + "\" of " + quoted + " may not be written (" +
           std::strerror(errno) + ")";
  }
  return "";
}

bool FolderWritable(const std::string& folder) {
  // Unlike ListFolder, an empty folder here means not writable.
  return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

void KeepAttributes(const std::string& from, const std::string& to) {
  struct stat st {};
  // stat follows links, so the attributes of what from names are copied. The mask 07777 passes on
  // the permission, set-id and sticky bits but never the file type.
  if (::stat(from.c_str(), &st) != 0)
    return;  // a new file: the usual mode for new files
  // The owner first (changing it may clear set-id bits), then the mode. A
  // user may only give the file to a group of their own, and only an
  // administrator to another user; what the system refuses stays the saver's.
  if (::chown(to.c_str(), st.st_uid, st.st_gid) != 0 &&
      ::chown(to.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
    // The new file then belongs to whoever saves it, like any new file.
  }
  ::chmod(to.c_str(), st.st_mode & 07777);
}

// With create, the lock file is opened read-write and made if absent; without it, a missing file
// fails. The lock is exclusive and does not wait, and it lasts as long as the returned descriptor
// stays open.
TLockOutcome LockFile(const std::string& path, bool create, TNativeFile& file) {
  file = kNoFile;
  const int fd = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)
                        : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // The errno value was saved first so that the outcome below does not depend on anything that
    // runs after recording.
    Failed(0);
    // Being refused the right to make the lock file is kept apart from other failures, and only
    // when create was asked.
    if (create && (error == EACCES || error == EROFS || error == EPERM))
      return TLockOutcome::CannotCreate;
    return TLockOutcome::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    // The error is saved before close, which may change errno.
    Failed(0);
    ::close(fd);
    // Another holder's lock gives EWOULDBLOCK. An interrupted attempt is also reported as Busy.
    if (error == EWOULDBLOCK || error == EINTR)
      return TLockOutcome::Busy;
    return TLockOutcome::Failed;
  }
  file = fd;
  return TLockOutcome::Taken;
}

}  // namespace qv::platform
