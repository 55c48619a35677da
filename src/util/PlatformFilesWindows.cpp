// Files, folders and the writer's lock on Windows. Every path is UTF-8
// above this layer and turned into a wide path here; every file is opened
// with all three sharing modes, so that other programs (and other windows
// of this one) can read, replace and remove files we hold open, as they
// can on POSIX.
#include "util/PlatformWindows.h"

#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "util/Platform.h"

namespace qv::platform {

namespace {

using win::RememberError;
using win::WidePath;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One ReadFile/WriteFile moves at most this much.
constexpr size_t kMaxChunk = 1u << 30;

// How large a file may grow, in bytes, from QUORVANE_FILE_SIZE_LIMIT; 0 for
// no limit. Windows has no per-process file-size limit; this one stands in
// for it where a full disk is to be shown (the tests of failed saves): a
// write that would cross it writes what fits and fails as a full disk does.
int64_t FileSizeLimit() {
  static const int64_t limit = [] {
    const std::string text = Environment("QUORVANE_FILE_SIZE_LIMIT");
    int64_t value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10)
        return int64_t{0};
      value = value * 10 + (c - '0');
    }
    return value;
  }();
  return limit;
}

// Of count bytes to be written at offset, how many stay within the limit.
size_t RoomBelowLimit(int64_t offset, size_t count) {
  const int64_t limit = FileSizeLimit();
  if (limit <= 0 || offset < 0)
    return count;
  if (offset >= limit)
    return 0;
  return static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(limit - offset)));
}

HANDLE Handle(TNativeFile file) {
  return reinterpret_cast<HANDLE>(file);
}

TNativeFile Native(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<TNativeFile>(handle);
}

template <typename T>
T Failed(T result, DWORD code = GetLastError()) {
  RememberError(code);
  return result;
}

HANDLE OpenForInfo(const std::string& path, bool followLinks) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // folders too
  if (!followLinks)
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                     OPEN_EXISTING, flags, nullptr);
}

TFileStatus FromHandle(HANDLE handle, bool reportLink) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info))
    return Failed(TFileStatus{});
  TFileStatus status;
  status.Exists = true;
  status.IsFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.IsFile = !status.IsFolder && (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  if (reportLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        tag.ReparseTag == IO_REPARSE_TAG_SYMLINK) {
      status.IsLink = true;
      status.IsFile = false;
    }
  }
  // The read-only attribute of a folder means nothing to the system.
  status.ReadOnly = !status.IsFolder && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.Device = info.dwVolumeSerialNumber;
  status.Inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.Size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  const uint64_t ticks = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                         info.ftLastWriteTime.dwLowDateTime;
  status.ModifiedNs = static_cast<int64_t>(ticks) * 100;  // 100 ns ticks
  return status;
}

std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of(kPathDelimiters);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameOf(const std::string& path) {
  const auto cut = path.find_last_of(kPathDelimiters);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The name an old file steps aside to while its replacement takes its place
// (see RenameOver); the pattern finds those of one file.
std::string AsideName(const std::string& path, unsigned serial) {
  return FolderOf(path) + "." + NameOf(path) + ".aside." + std::to_string(GetCurrentProcessId()) +
         "." + std::to_string(serial) + ".tmp";
}

bool ReplacementUnderWay(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(WidePath(FolderOf(path) + "." + NameOf(path) + ".aside.*.tmp").c_str(),
                       FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  FindClose(search);
  return true;
}

// A name whose file is being replaced while another program holds the old
// one open is missing for an instant (see RenameOver): an open that finds
// it missing waits, at most a second, until the new file has the name.
// When no replacement is seen it looks once more, since one may have ended
// between the failed open and the look.
template <class TOpen>
HANDLE WaitOutReplacement(HANDLE handle, const std::string& path, const TOpen& open) {
  const ULONGLONG until = GetTickCount64() + 1000;
  while (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    const bool underWay = ReplacementUnderWay(path);
    if (underWay) {
      if (GetTickCount64() >= until) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        break;
      }
      Sleep(1);
    }
    handle = open();
    if (!underWay)
      break;
  }
  return handle;
}

// The whole-file rename with POSIX semantics (Windows 10 1809 and later, on
// NTFS): the name moves to the new file at once even while other programs
// hold the old one open, exactly as rename() does.
bool RenameOverPosix(const std::string& from, const std::string& to) {
  const HANDLE source = CreateFileW(WidePath(from).c_str(), DELETE | SYNCHRONIZE, kShareAll,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE)
    return false;
  // The target as a full path in the "\\?\" form, which the call takes as is.
  std::wstring target = win::Widen(NormalPath(to));
  if (target.rfind(L"\\\\?\\", 0) != 0)
    target =
        target.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + target.substr(2) : L"\\\\?\\" + target;
  const size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.data(), nameBytes);
  const BOOL done =
      SetFileInformationByHandle(source, FileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
  CloseHandle(source);
  return done != 0;
}

}  // namespace

TNativeFile OpenFile(const std::string& path, TOpenMode mode) {
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case TOpenMode::Read:
      access = GENERIC_READ;
      break;
    case TOpenMode::ReadWrite:
      break;
    case TOpenMode::OpenOrCreate:
      disposition = OPEN_ALWAYS;
      break;
    case TOpenMode::CreateNew:
      disposition = CREATE_NEW;
      break;
    case TOpenMode::Truncate:
      // Not CREATE_ALWAYS, which refuses a hidden file: open, then empty.
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case TOpenMode::Append:
      access = FILE_APPEND_DATA | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
  }
  const std::wstring wide = WidePath(path);
  const auto open = [&] {
    return CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  };
  HANDLE handle = open();
  if (disposition == OPEN_EXISTING)
    handle = WaitOutReplacement(handle, path, open);
  if (handle == INVALID_HANDLE_VALUE)
    return Failed(kNoFile);
  if (mode == TOpenMode::Truncate && !SetFileSize(Native(handle), 0)) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    return Failed(kNoFile, code);
  }
  return Native(handle);
}

bool CloseFile(TNativeFile file) {
  return file == kNoFile || CloseHandle(Handle(file)) || Failed(false);
}

int64_t ReadAt(TNativeFile file, int64_t offset, void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const uint64_t at = static_cast<uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    DWORD got = 0;
    if (!ReadFile(Handle(file), out + done, want, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF)
        break;
      return Failed(int64_t{-1});
    }
    if (got == 0)
      break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

int64_t WriteAt(TNativeFile file, int64_t offset, const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  const size_t room = RoomBelowLimit(offset, count);
  size_t done = 0;
  while (done < room) {
    const uint64_t at = static_cast<uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    DWORD put = 0;
    if (!WriteFile(Handle(file), in + done, want, &put, &where))
      return Failed(int64_t{-1});  // a full disk, ...
    if (put == 0) {
      SetError(TErrorKind::Other, "nothing written");
      return -1;
    }
    done += put;
  }
  if (room < count)
    return Failed(int64_t{-1}, ERROR_DISK_FULL);
  return static_cast<int64_t>(done);
}

bool WriteNext(TNativeFile file, const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t room = count;
  LARGE_INTEGER at{};
  if (FileSizeLimit() > 0 && SetFilePointerEx(Handle(file), LARGE_INTEGER{}, &at, FILE_CURRENT))
    room = RoomBelowLimit(at.QuadPart, count);
  size_t done = 0;
  while (done < room) {
    const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    DWORD put = 0;
    if (!WriteFile(Handle(file), in + done, want, &put, nullptr))
      return Failed(false);
    if (put == 0) {
      SetError(TErrorKind::Other, "nothing written");
      return false;
    }
    done += put;
  }
  if (room < count)
    return Failed(false, ERROR_DISK_FULL);
  return true;
}

bool SetFileSize(TNativeFile file, int64_t size) {
  if (FileSizeLimit() > 0 && size > FileSizeLimit())
    return Failed(false, ERROR_DISK_FULL);
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(Handle(file), FileEndOfFileInfo, &end, sizeof end) ||
         Failed(false);
}

bool SyncFile(TNativeFile file) {
  return FlushFileBuffers(Handle(file)) || Failed(false);
}

TFileStatus StatusOf(const std::string& path, bool followLinks) {
  if (path.empty())
    return {};
  const HANDLE handle = WaitOutReplacement(OpenForInfo(path, followLinks), path,
                                           [&] { return OpenForInfo(path, followLinks); });
  if (handle == INVALID_HANDLE_VALUE)
    return Failed(TFileStatus{});
  const TFileStatus status = FromHandle(handle, !followLinks);
  CloseHandle(handle);
  return status;
}

TFileStatus StatusOf(TNativeFile file) {
  if (file == kNoFile)
    return {};
  return FromHandle(Handle(file), false);
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(WidePath(path).c_str(), nullptr) || Failed(false);
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) || Failed(false);
}

bool ListFolder(const std::string& folder, std::vector<TFolderItem>& items) {
  items.clear();
  std::string base = folder.empty() ? "." : folder;
  if (kPathDelimiters.find(base.back()) == std::string_view::npos)
    base += kPathDelim;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(WidePath(base + "*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || Failed(false, code);  // an empty drive root
  }
  do {
    const std::string name = win::Narrow(found.cFileName);
    if (name == "." || name == "..")
      continue;
    TFolderItem item;
    item.Name = name;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      const TFileStatus status = StatusOf(base + name, true);  // what the link names
      item.IsFolder = status.IsFolder;
      item.IsFile = status.IsFile;
    } else {
      item.IsFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      item.IsFile = !item.IsFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    }
    items.push_back(std::move(item));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool RenameOver(const std::string& from, const std::string& to) {
  if (RenameOverPosix(from, to))
    return true;
  // Older systems and other file systems: the classic rename, one step as
  // well, which waits until the change is on the disk.
  const std::wstring source = WidePath(from), target = WidePath(to);
  if (MoveFileExW(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  const DWORD code = GetLastError();
  const TFileStatus old = StatusOf(to, false);
  if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || !old.Exists ||
      old.IsFolder || old.ReadOnly) {
    return Failed(false, code);
  }
  // The old file is open in another program, and the classic rename cannot
  // take the name from an open file; it can move the open file itself,
  // though. The old file steps aside under a name of its own, the new one
  // takes its place, and the old one goes when its last reader closes it.
  // The name is empty only between the two renames; a save of two files is
  // still one change through its commit record, which completes it.
  static std::atomic<unsigned> serial{0};
  const std::wstring wideAside = WidePath(AsideName(to, serial.fetch_add(1)));
  if (!MoveFileExW(target.c_str(), wideAside.c_str(), MOVEFILE_WRITE_THROUGH))
    return Failed(false, code);
  // Out of sight while its last reader keeps it.
  SetFileAttributesW(wideAside.c_str(), FILE_ATTRIBUTE_HIDDEN);
  if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD failed = GetLastError();
    MoveFileExW(wideAside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);  // back in place
    return Failed(false, failed);
  }
  DeleteFileW(wideAside.c_str());
  return true;
}

void SyncFolder(const std::string&) {
  // Nothing to do: NTFS journals every change of a folder's entries, and
  // each rename above waits until it is on the disk (write-through).
}

std::string StoredName(const std::string& path) {
  // A search with a wildcard in it lists names as stored (an exact name may
  // come back as asked); of what it finds, the one equal ignoring case.
  const std::string name = NameOf(path);
  if (name.empty())
    return name;
  const std::wstring wanted = win::Widen(name);
  size_t last = path.size() - 1;  // the last character, not just its last byte
  while (last > 0 && (static_cast<unsigned char>(path[last]) & 0xC0) == 0x80)
    --last;
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(WidePath(path.substr(0, last) + "?").c_str(), FindExInfoBasic, &found,
                       FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return name;
  std::string stored = name;
  do {
    if (CompareStringOrdinal(found.cFileName, -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      stored = win::Narrow(found.cFileName);
      break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return stored;
}

bool ReadSymlink(const std::string& path, std::string& target) {
  // Most files are no link: their attributes say so without opening them.
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return false;
  const HANDLE handle =
      CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  // The layout of a symbolic link's reparse data (the driver kit's
  // REPARSE_DATA_BUFFER, which the desktop headers do not carry).
  struct TSymlinkData {
    ULONG ReparseTag;
    USHORT ReparseDataLength;
    USHORT Reserved;
    USHORT SubstituteNameOffset;
    USHORT SubstituteNameLength;
    USHORT PrintNameOffset;
    USHORT PrintNameLength;
    ULONG Flags;
    WCHAR PathBuffer[1];
  };
  std::vector<uint8_t> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                  static_cast<DWORD>(buffer.size()), &got, nullptr);
  CloseHandle(handle);
  if (!ok || got < offsetof(TSymlinkData, PathBuffer))
    return false;
  TSymlinkData data;
  std::memcpy(&data, buffer.data(), offsetof(TSymlinkData, PathBuffer));
  if (data.ReparseTag != IO_REPARSE_TAG_SYMLINK)
    return false;
  const size_t names = offsetof(TSymlinkData, PathBuffer);
  // The print name is the target as the user wrote it; the substitute name
  // (with its "\??\" prefix) serves when there is none.
  size_t offset = data.PrintNameOffset, length = data.PrintNameLength;
  if (length == 0) {
    offset = data.SubstituteNameOffset;
    length = data.SubstituteNameLength;
  }
  if (names + offset + length > got)
    return false;
  std::wstring wide(length / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), buffer.data() + names + offset, wide.size() * sizeof(wchar_t));
  if (wide.rfind(L"\\??\\", 0) == 0)
    wide.erase(0, 4);
  target = win::Narrow(wide);
  return !target.empty();
}

bool IsAbsolutePath(const std::string& path) {
  // "C:\x", "C:/x" and "\\server\share"; "\x" and "C:x" count from a
  // current folder or drive, so they are not.
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return true;
  return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
         (path[1] == '\\' || path[1] == '/');
}

std::string NormalPath(const std::string& path) {
  const std::wstring wide = win::Widen(path.empty() ? "." : path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n)
    return path;
  full.resize(got);
  return win::Narrow(full);
}

namespace {

// Whether a new file can be made in the folder: the only sure test on a
// system of access lists is to make one (it goes when its handle closes).
DWORD ProbeFolder(const std::string& folder) {
  static std::atomic<unsigned> serial{0};
  const std::string probe = folder + ".quorvane-probe." + std::to_string(ProcessId()) + "." +
                            std::to_string(serial.fetch_add(1));
  const HANDLE handle = CreateFileW(
      WidePath(probe).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

}  // namespace

std::string WriteRefusal(const std::string& path, const std::string& target, bool inPlace) {
  const std::string quoted = "\"" + path + "\"";
  const TFileStatus status = StatusOf(target, true);
  if (status.Exists) {
    if (status.IsFolder)
      return quoted + " is a folder";
    if (!status.IsFile)
      return quoted + " is not a regular file";
    if (status.ReadOnly)
      return quoted + " is read-only";
    const HANDLE handle = CreateFileW(WidePath(target).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_WRITE_PROTECT)
        return quoted + " is on a read-only file system";
      if (code == ERROR_SHARING_VIOLATION)
        return quoted + " is open in another program that does not let it be written";
      return quoted + " may not be written (" + win::ErrorText(code) + ")";
    }
    CloseHandle(handle);
  } else if (inPlace) {
    return quoted + " does not exist";
  }
  if (inPlace)
    return "";
  const std::string folder = FolderOf(target);
  const std::string dir = folder.empty() ? ".\\" : folder;
  const TFileStatus dirStatus = StatusOf(dir, true);
  if (!dirStatus.Exists || !dirStatus.IsFolder)
    return "the folder \"" + dir + "\" of " + quoted + " does not exist";
  const DWORD code = ProbeFolder(dir);
  if (code == ERROR_SUCCESS)
    return "";
  if (code == ERROR_WRITE_PROTECT)
    return quoted + " is on a read-only file system";
  return "the folder \"" + dir + "\" of " + quoted + " may not be written (" +
         win::ErrorText(code) + ")";
}

bool FolderWritable(const std::string& folder) {
  if (folder.empty())
    return false;
  const std::string dir =
      kPathDelimiters.find(folder.back()) == std::string_view::npos ? folder + kPathDelim : folder;
  return ProbeFolder(dir) == ERROR_SUCCESS;
}

void KeepAttributes(const std::string& from, const std::string& to) {
  // Access lists follow the folder, as for every new file; the attributes
  // a user sets by hand go over. Read-only never does: such a file is
  // refused before any save begins.
  const DWORD old = GetFileAttributesW(WidePath(from).c_str());
  if (old == INVALID_FILE_ATTRIBUTES)
    return;
  const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (kept != 0)
    SetFileAttributesW(WidePath(to).c_str(), kept);
}

TLockOutcome LockFile(const std::string& path, bool create, TNativeFile& file) {
  file = kNoFile;
  const std::wstring wide = WidePath(path);
  HANDLE handle =
      CreateFileW(wide.c_str(), create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, kShareAll,
                  nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE && create) {
    const DWORD code = GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_WRITE_PROTECT)
      return Failed(TLockOutcome::Failed, code);
    // Either no file may be made here, or the lock file is there and may
    // not be written, or its holder has just removed it and it goes when
    // the last handle closes (then nothing can open it).
    handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD again = GetLastError();
      if (again == ERROR_FILE_NOT_FOUND || again == ERROR_PATH_NOT_FOUND)
        return Failed(TLockOutcome::CannotCreate, code);
      if (again == ERROR_ACCESS_DENIED)
        return Failed(TLockOutcome::Busy, again);
      return Failed(TLockOutcome::Failed, again);
    }
  }
  if (handle == INVALID_HANDLE_VALUE)
    return Failed(TLockOutcome::Failed);
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                  MAXDWORD, &whole)) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
      return Failed(TLockOutcome::Busy, code);
    return Failed(TLockOutcome::Failed, code);
  }
  file = Native(handle);
  return TLockOutcome::Taken;
}

}  // namespace qv::platform
