#pragma once

// The one place where the core meets the operating system. Everything above
// this layer speaks in UTF-8 paths and plain values; PlatformPosix*.cpp and
// PlatformWindows*.cpp turn that into the system's own calls (on Windows:
// wide paths, handles, code page 936). A port to another system writes its
// own pair of files and touches nothing above them.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// printf-style checking of our own Format(); MinGW's plain "printf" would
// check against the old Microsoft runtime's rules.
#if defined(__MINGW32__)
#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(_MSC_VER)
#define QV_PRINTF_FORMAT(fmt, args)
#else
#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace qv::platform {

#if defined(_WIN32)
inline constexpr char kPathDelim = '\\';
// A name ends at the last of these: both slashes and the drive's colon.
inline constexpr std::string_view kPathDelimiters = "\\/:";
#else
inline constexpr char kPathDelim = '/';
inline constexpr std::string_view kPathDelimiters = "/";
#endif

// ---- Errors -------------------------------------------------------------

enum class TErrorKind { None, NotFound, AccessDenied, ReadOnlyMedium, AlreadyExists, InUse, Other };
struct TSystemError {
  TErrorKind Kind = TErrorKind::None;
  std::string Text;  // the system's own words, for messages
};
// The error of the last call of this layer that failed on this thread.
TSystemError LastError();
// Sets this thread's last error: text (a literal) says why, or, when it is
// null, the system's own words for that kind of error.
void SetError(TErrorKind kind, const char* text = nullptr);

// ---- Files --------------------------------------------------------------

// A descriptor on POSIX, a HANDLE on Windows. Files are opened so that other
// programs may read, write, rename and remove them meanwhile, as on POSIX.
using TNativeFile = intptr_t;
inline constexpr TNativeFile kNoFile = -1;

enum class TOpenMode {
  Read,          // an existing file, read-only
  ReadWrite,     // an existing file
  OpenOrCreate,  // read-write, created when missing
  CreateNew,     // read-write, fails when the name exists
  Truncate,      // write-only, created or emptied
  Append,        // write-only, created when missing, every write at the end
};

TNativeFile OpenFile(const std::string& path, TOpenMode mode);
// False when the system reports a late write error at closing.
bool CloseFile(TNativeFile file);
// Positioned reads and writes never move a shared position, so several
// threads may use one file at once. Both return the bytes moved (a read
// stops short at the end of the file), or -1.
int64_t ReadAt(TNativeFile file, int64_t offset, void* buffer, size_t count);
int64_t WriteAt(TNativeFile file, int64_t offset, const void* buffer, size_t count);
// Writes all bytes at the file's own position (for Append: at its end).
bool WriteNext(TNativeFile file, const void* buffer, size_t count);
bool SetFileSize(TNativeFile file, int64_t size);
// Everything written is on the disk when this returns true.
bool SyncFile(TNativeFile file);

// What a path names now. ReadOnly: no write permission for anyone (POSIX
// mode bits) or the read-only attribute (Windows). Device, Inode, Size and
// ModifiedNs tell one state of a file from another.
struct TFileStatus {
  bool Exists = false;
  bool IsFile = false;
  bool IsFolder = false;
  bool IsLink = false;
  bool ReadOnly = false;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;
};
TFileStatus StatusOf(const std::string& path, bool followLinks = true);
TFileStatus StatusOf(TNativeFile file);

// ---- Folders and names --------------------------------------------------

// Makes one folder; false (AlreadyExists) when the name is taken.
bool MakeFolder(const std::string& path);
bool RemoveFile(const std::string& path);

struct TFolderItem {
  std::string Name;
  bool IsFolder = false;
  bool IsFile = false;  // a regular file, also through a link
};
// The names in a folder, without "." and "..", in the system's order.
bool ListFolder(const std::string& folder, std::vector<TFolderItem>& items);

// Puts `from` in place of `to` in one step: whoever opens `to` finds the
// old file or the new one, never neither. The data of `from` must be
// synced first. Works while other programs hold `to` open.
bool RenameOver(const std::string& from, const std::string& to);
// Flushes a folder's entries (renames, removals) to the disk, where the
// system needs that; a failure only weakens the guarantee against a power
// cut and is not reported.
void SyncFolder(const std::string& folder);

// The name of an existing file as the folder stores it: the same as the
// name asked for on a system that tells letter cases apart, the stored
// spelling where it does not (Windows: "hero.wzx" asked as "Hero.WZX").
std::string StoredName(const std::string& path);

// The target a symlink holds, as written in it; false for anything else.
bool ReadSymlink(const std::string& path, std::string& target);
bool IsAbsolutePath(const std::string& path);
// The absolute, lexically normal form of a path (no "." or "..").
std::string NormalPath(const std::string& path);

// Why a save could not replace `path` (or create it), said for the user; ""
// when it can. `target` is the file a symlink at `path` names. inPlace: the
// file is only patched where it lies, so its folder does not matter.
std::string WriteRefusal(const std::string& path, const std::string& target, bool inPlace);
// Whether new files can be made in a folder (an existing, writable one).
bool FolderWritable(const std::string& folder);
// Gives a new file what the file it replaces had: permission bits and owner
// on POSIX, the hidden/system/archive attributes on Windows. What the system
// refuses stays as a new file gets it.
void KeepAttributes(const std::string& from, const std::string& to);

// ---- The writer's lock --------------------------------------------------

enum class TLockOutcome {
  Taken,         // file holds the open, locked file
  Busy,          // someone else holds it (or is just letting go of it)
  CannotCreate,  // create: no file may be made there
  Failed,        // see LastError()
};
// Opens (with create: makes when missing) the file and takes an exclusive
// lock on it without waiting. The lock goes with CloseFile(file).
TLockOutcome LockFile(const std::string& path, bool create, TNativeFile& file);

// ---- Text ---------------------------------------------------------------

// GBK (code page 936) bytes to UTF-8; a byte that starts no valid
// character becomes U+FFFD and the next byte is tried.
std::string GbkToUtf8(std::string_view gbk);
// One UTF-8 character to its GBK bytes; false when GBK has no code for it.
bool Utf8CharToGbk(std::string_view utf8Char, std::string& gbk);

// ---- Process and environment --------------------------------------------

int ProcessId();
// An environment variable in UTF-8; "" when it is not set.
std::string Environment(const char* name);
// The folder of the running program, with a trailing delimiter; "" when
// the system cannot say.
std::string ExecutableFolder();
// Where per-user settings go: $XDG_CONFIG_HOME (may be "") on POSIX,
// %APPDATA% on Windows. HomeFolder: $HOME, %USERPROFILE%.
std::string UserConfigFolder();
std::string HomeFolder();
// Where per-user data goes: $XDG_DATA_HOME (may be ""), %LOCALAPPDATA%.
std::string UserDataFolder();
std::tm LocalTime(std::time_t when);
std::tm UtcTime(std::time_t when);

// The program's arguments in UTF-8 (on Windows read again from the wide
// command line, since argv holds them in the ANSI code page).
std::vector<std::string> Arguments(int argc, char** argv);
// Readies the console for UTF-8 text (Windows) and makes a write beyond a
// size limit fail with an error instead of ending the program (POSIX).
void PrepareProcess();
// Whether the standard error stream is a terminal (progress lines).
bool StderrIsTerminal();
// Whether a desktop program finds its display through the environment
// (DISPLAY, WAYLAND_DISPLAY: X11 and Wayland); Windows always has one.
bool DisplayNamedByEnvironment();

}  // namespace qv::platform
