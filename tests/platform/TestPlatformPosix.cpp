/*
 * POSIX versions of the test helpers: scratch folders, links, fifos, mode bits, ownership,
 * environment, a shell, and child processes. TProcess forks in its constructor; the child
 * redirects its output, adds environment entries, caps file size and execs the program. Wait reaps
 * the child with wait4 and reports exit status, signal and peak memory, then clears the pid so
 * Started turns false. The destructor kills and reaps a child that was never waited for.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "TestPlatform.h"

namespace qv::test {

std::string MakeTempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp fills in the six X characters in place; failure gives an empty string, which
  // RemoveTree treats as nothing to remove.
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;  // a leftover scratch folder is no reason to fail a test
  if (!path.empty())
    std::filesystem::remove_all(path, ignored);
}

bool MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool IsSymlink(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, not at what it points to.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool MakeFifo(const std::string& path) {
  return ::mkfifo(path.c_str(), 0666) == 0;
}

uint32_t PermissionsOf(const std::string& path) {
  struct stat st {};
  // 07777 keeps the permission bits plus setuid, setgid and sticky; a failed stat gives 0, the
  // same as a mode-0 file.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The same mode SetReadOnly sets, so a test can compare PermissionsOf against it.
const uint32_t kReadOnly = 0444;

bool SetReadOnly(const std::string& path) {
  return ::chmod(path.c_str(), 0444) == 0;
}

// Equals the mode SetKeptMark sets, so reading it back with PermissionsOf shows whether the mark
// survived.
const uint32_t kKeptMark = 0640;

void SetKeptMark(const std::string& path) {
  ::chmod(path.c_str(), 0640);
}

bool MayChangeOwner() {
  // Only an effective uid of 0 may hand a file to another user.
  return ::geteuid() == 0;
}

bool GiveToOwner(const std::string& path, uint32_t owner) {
  // The one number serves as both user and group id.
  return ::chown(path.c_str(), owner, owner) == 0;
}

uint32_t OwnerOf(const std::string& path) {
  struct stat st {};
  // A failed stat gives 0, the same as root's uid.
  return ::stat(path.c_str(), &st) == 0 ? st.st_uid : 0;
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ClearEnvironment(const std::string& name) {
  ::unsetenv(name.c_str());
}

int CurrentProcessId() {
  return static_cast<int>(::getpid());
}

std::string SelfPath() {
  std::error_code ec;
  // An error leaves an empty path.
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

bool HasShell() {
  return true;
}

std::string RunShell(const std::string& command, int& status) {
  std::string out;
  status = -1;
  // popen runs the command through /bin/sh and captures only its standard output.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  const int raw = ::pclose(pipe);
  // -1 when pclose fails or the shell ended by a signal.
  status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

bool CanLimitFileSize() {
  return true;
}

struct TProcess::TState {
  pid_t Pid = -1;
  bool Killed = false;
};

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args,
                   const TOptions& options)
    : m_state(std::make_unique<TState>()) {
  // fork gives 0 in the child; the parent returns on a pid or on -1, and -1 leaves Started false.
  m_state->Pid = ::fork();
  if (m_state->Pid != 0)
    return;
  // If open fails, dup2 fails as well and the stream stays the parent's.
  const auto redirect = [](const std::string& file, int fd) {
    const int opened = file.empty() ? ::open("/dev/null", O_WRONLY)
                                    : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(opened, fd);
  };
  redirect(options.OutFile, 1);
  // dup2 makes both descriptors share one file offset; opening the file twice with O_TRUNC would
  // give two offsets writing over each other.
  if (!options.ErrFile.empty() && options.ErrFile == options.OutFile)
    ::dup2(1, 2);  // both streams into one file, in the order written
  else
    redirect(options.ErrFile, 2);
  for (const std::string& e : options.Environment)
    ::putenv(const_cast<char*>(e.c_str()));
  if (options.FileSizeLimit > 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(options.FileSizeLimit),
                 static_cast<rlim_t>(options.FileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  // Reached only if execv failed; _exit keeps the forked copy from running atexit handlers or
  // flushing stdio buffers copied from the parent.
  _exit(127);
}

TProcess::~TProcess() {
  // One left running (a test that stopped early) goes with its owner.
  if (Started()) {
    Kill();
    Wait();
  }
}

bool TProcess::Started() const {
  return m_state->Pid > 0;
}

void TProcess::Kill() {
  if (Started() && ::kill(m_state->Pid, SIGKILL) == 0)
    m_state->Killed = true;
}

TProcessEnd TProcess::Wait() {
  TProcessEnd end;
  int status = 0;
  rusage usage{};
  if (Started() && ::wait4(m_state->Pid, &status, 0, &usage) == m_state->Pid) {
    end.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.Killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // ru_maxrss is in kilobytes on Linux.
    end.PeakMemoryKb = usage.ru_maxrss;
  }
  // Cleared even when wait4 fails, so a later Wait or the destructor does not wait again.
  m_state->Pid = -1;
  return end;
}

}  // namespace qv::test
