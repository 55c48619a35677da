#pragma once

// What the tests need of the system beyond the program's own platform layer:
// scratch folders, links, permissions, the environment and child processes.
// One implementation per system (tests/platform), so that no test needs a
// system call of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// A fresh folder under the system's temporary folder (no trailing
// delimiter); "" when none can be made.
std::string MakeTempFolder(const std::string& prefix);
// Removes a folder with everything in it; what cannot go is left.
void RemoveTree(const std::string& path);
bool MakeFolder(const std::string& path);
// A symbolic link at `link` to `target`; false where the system or the user
// cannot make one (Windows without Developer Mode, Wine).
bool MakeSymlink(const std::string& target, const std::string& link);
bool IsSymlink(const std::string& path);
// A named pipe; false where folders hold none (Windows).
bool MakeFifo(const std::string& path);
// What a user sets on a file by hand: the permission bits on POSIX, the
// read-only, hidden and system attributes on Windows.
uint32_t PermissionsOf(const std::string& path);
// Marks a file read-only for everyone: mode 0444, or the read-only
// attribute; PermissionsOf then gives kReadOnly.
extern const uint32_t kReadOnly;
bool SetReadOnly(const std::string& path);
// A mark a save must keep: mode 0640 on POSIX, the hidden attribute on
// Windows; PermissionsOf then gives kKeptMark.
extern const uint32_t kKeptMark;
void SetKeptMark(const std::string& path);
// Whether this user may give a file to another owner (and so the test of
// a kept owner can run): root on POSIX.
bool MayChangeOwner();
bool GiveToOwner(const std::string& path, uint32_t owner);
uint32_t OwnerOf(const std::string& path);

void SetEnvironment(const std::string& name, const std::string& value);
void ClearEnvironment(const std::string& name);
int CurrentProcessId();
// The running test program.
std::string SelfPath();

// A POSIX shell to run external tools with (they serve as independent
// checks of written files); Windows has none of them.
bool HasShell();
// Runs a shell command line; its output, and its exit status in status
// (-1 when it did not exit by itself or could not run).
std::string RunShell(const std::string& command, int& status);

// Whether a child process can be given a file-size limit: RLIMIT_FSIZE on
// POSIX, QUORVANE_FILE_SIZE_LIMIT (kept by the program's file layer) on
// Windows.
bool CanLimitFileSize();

struct TProcessEnd {
  int Status = -1;  // the exit status; -1 when the process did not exit by itself
  bool Killed = false;
  int Signal = 0;  // the signal that ended it (POSIX)
  long PeakMemoryKb = 0;
};

// A program started with arguments (no shell between), its output going to
// files ("" drops it; the same file for both keeps them in the order
// written), with variables added to the environment ("NAME=value").
class TProcess {
 public:
  struct TOptions {
    std::string OutFile;
    std::string ErrFile;
    std::vector<std::string> Environment;
    int64_t FileSizeLimit = 0;  // bytes; 0 for none (see CanLimitFileSize)
  };
  TProcess(const std::string& program, const std::vector<std::string>& args,
           const TOptions& options);
  ~TProcess();  // kills a process still running
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  bool Started() const;
  // Ends it at once (SIGKILL, TerminateProcess): nothing of it runs on.
  void Kill();
  TProcessEnd Wait();

 private:
  struct TState;
  std::unique_ptr<TState> m_state;
};

// Splits a command line into words as a shell does for plain words and
// quotes ('...' and "..."); a backslash is an ordinary character, as in a
// Windows path.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace qv::test
