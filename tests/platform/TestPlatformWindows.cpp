/*
 * Windows versions of the same helpers, on paths with forward slashes; fifos, a shell and owners
 * are missing here and answer false, -1 or 0. TProcess builds a quoted command line and a full
 * environment block with the additions, and hands inheritable output handles to CreateProcessW.
 * Wait polls until the child ends, sampling its peak working set along the way, then reads the
 * exit code. A kill uses exit code 137, and Wait reports a child as killed only when this object
 * killed it and that code came back.
 */
#include "util/PlatformWindows.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "TestPlatform.h"
#include "util/Platform.h"

namespace qv::test {

namespace {

using platform::win::Narrow;
using platform::win::Widen;

// Lets other handles read, write or delete the file while the child holds it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The exit code a killed child is given, as a shell reports SIGKILL.
constexpr UINT kKilledCode = 137;

// The system's temporary folder with forward slashes, as the tests write
// their paths ("C:/Users/x/AppData/Local/Temp"); Windows takes both.
std::string TempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  // GetTempPathW returns the length without the terminator and ends the path with a backslash:
  // "C:\Temp\" becomes "C:/Temp".
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  // A failed call falls back to the current folder.
  std::string root = n > 0 ? Narrow(std::wstring_view(buffer, n)) : std::string(".");
  for (char& c : root) {
    if (c == '\\')
      c = '/';
  }
  while (!root.empty() && root.back() == '/')
    root.pop_back();
  return root;
}

// One argument as the runtime's command-line parser reads it back.
std::wstring QuoteArgument(const std::wstring& arg) {
  // A word with none of these characters passes as it is; an empty one becomes "".
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
    // "a\\\"b".
    if (c == L'"')
      quoted.append(backslashes * 2 + 1, L'\\');
    else
      quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

HANDLE OpenOutput(const std::string& file) {
  // bInheritHandle lets the child inherit the handle; CREATE_ALWAYS truncates, and NUL discards
  // what is written.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const std::wstring name = file.empty() ? L"NUL" : Widen(file);
  return CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string MakeTempFolder(const std::string& prefix) {
  // The serial keeps names apart within a process, the process id keeps them apart between
  // processes, and the tick count varies across runs; CreateDirectoryW fails on an existing name,
  // so the loop tries again, up to 100 times, before it gives up with an empty string.
  static std::atomic<unsigned> serial{0};
  const std::string root = TempRoot();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = root + "/" + prefix + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64() % 100000) + "-" +
                             std::to_string(serial.fetch_add(1));
    if (CreateDirectoryW(Widen(path).c_str(), nullptr))
      return path;
  }
  return std::string();
}

void RemoveTree(const std::string& path) {
  if (path.empty())
    return;
  std::vector<platform::TFolderItem> items;
  // If listing fails, the folder itself is still tried.
  if (platform::ListFolder(path, items)) {
    for (const platform::TFolderItem& item : items) {
      const std::string child = path + "/" + item.Name;
      const std::wstring wide = Widen(child);
      // DeleteFileW refuses read-only files, so the attributes are cleared first.
      SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only ones too
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      const bool link =
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      // Reparse points are not entered, so a link to a folder elsewhere is removed without
      // touching what it points to.
      if (item.IsFolder && !link)
        RemoveTree(child);
      else if (!DeleteFileW(wide.c_str()))
        RemoveDirectoryW(wide.c_str());  // a link to a folder
    }
  }
  RemoveDirectoryW(Widen(path).c_str());
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Widen(path).c_str(), nullptr) != 0;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
  // Without Developer Mode only an administrator may make links; the flag
  // asks for the unprivileged way where the system offers it.
  const std::wstring wideTarget = Widen(target);
  const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // A folder target needs the directory flag; a target that is missing gets a file link.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  // Some systems answer the call without making a link (Wine's is a stub):
  // only a link that is there counts.
  return CreateSymbolicLinkW(Widen(link).c_str(), wideTarget.c_str(), flags) != 0 &&
         platform::StatusOf(link, false).IsLink;
}

bool IsSymlink(const std::string& path) {
  return platform::StatusOf(path, false).IsLink;
}

bool MakeFifo(const std::string&) {
  return false;
}

uint32_t PermissionsOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  // Only these three attribute bits are reported, so the two marks below compare directly; a
  // failed lookup gives 0.
  return attributes == INVALID_FILE_ATTRIBUTES
             ? 0
             : (attributes &
                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

const uint32_t kReadOnly = FILE_ATTRIBUTE_READONLY;

bool SetReadOnly(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_READONLY) != 0;
}

// The hidden bit serves as the mark because PermissionsOf reports it.
const uint32_t kKeptMark = FILE_ATTRIBUTE_HIDDEN;

void SetKeptMark(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

bool MayChangeOwner() {
  return false;  // owners go with access lists here; a save does not copy them
}

bool GiveToOwner(const std::string&, uint32_t) {
  return false;
}

uint32_t OwnerOf(const std::string&) {
  return 0;
}

void SetEnvironment(const std::string& name, const std::string& value) {
  SetEnvironmentVariableW(Widen(name).c_str(), Widen(value).c_str());
}

void ClearEnvironment(const std::string& name) {
  SetEnvironmentVariableW(Widen(name).c_str(), nullptr);
}

int CurrentProcessId() {
  return static_cast<int>(GetCurrentProcessId());
}

std::string SelfPath() {
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  return Narrow(std::wstring_view(buffer, n));
}

bool HasShell() {
  return false;
}

std::string RunShell(const std::string&, int& status) {
  // Matches the POSIX failure status.
  status = -1;
  return std::string();
}

bool CanLimitFileSize() {
  return true;  // through QUORVANE_FILE_SIZE_LIMIT, which the program's file layer keeps
}

struct TProcess::TState {
  PROCESS_INFORMATION Info{};
  bool Killed = false;
};

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args,
                   const TOptions& options)
    : m_state(std::make_unique<TState>()) {
  // With no application name given, CreateProcessW takes the program from this first quoted word.
  std::wstring line = QuoteArgument(Widen(program));
  for (const std::string& arg : args)
    line += L" " + QuoteArgument(Widen(arg));
  // The parent's environment with the additions, as the block the call takes.
  std::vector<std::string> additions = options.Environment;
  // The limit travels as an environment variable rather than an operating-system cap.
  if (options.FileSizeLimit > 0)
    additions.push_back("QUORVANE_FILE_SIZE_LIMIT=" + std::to_string(options.FileSizeLimit));
  std::wstring block;
  {
    LPWCH current = GetEnvironmentStringsW();
    // The block is a run of null-terminated entries ended by an empty one.
    for (const wchar_t* p = current; *p != L'\0'; p += wcslen(p) + 1) {
      const std::wstring entry = p;
      bool replaced = false;
      for (const std::string& e : additions) {
        // The name keeps its '=', so PATH= does not match PATHEXT=...; the comparison ignores case
        // as Windows environment names do, and a matching parent entry is dropped in favour of the
        // addition.
        const std::wstring name = Widen(e.substr(0, e.find('=') + 1));
        replaced = replaced || _wcsnicmp(entry.c_str(), name.c_str(), name.size()) == 0;
      }
      if (!replaced)
        block += entry + L'\0';
    }
    FreeEnvironmentStringsW(current);
    for (const std::string& e : additions)
      block += Widen(e) + L'\0';
    // The extra null ends the block.
    block += L'\0';
  }
  const HANDLE out = OpenOutput(options.OutFile);
  const bool merged = !options.ErrFile.empty() && options.ErrFile == options.OutFile;
  const HANDLE err = merged ? out : OpenOutput(options.ErrFile);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  // TRUE passes the inheritable handles on; the wide block needs CREATE_UNICODE_ENVIRONMENT. On
  // failure Info is zeroed so Started is false.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      block.data(), nullptr, &startup, &m_state->Info)) {
    m_state->Info = PROCESS_INFORMATION{};
  }
  // The child holds its own inherited copies; a merged handle is closed once.
  CloseHandle(out);
  if (!merged)
    CloseHandle(err);
}

TProcess::~TProcess() {
  // One left running (a test that stopped early) goes with its owner.
  if (Started()) {
    Kill();
    Wait();
  }
}

bool TProcess::Started() const {
  return m_state->Info.hProcess != nullptr;
}

void TProcess::Kill() {
  if (Started() && TerminateProcess(m_state->Info.hProcess, kKilledCode))
    m_state->Killed = true;
}

TProcessEnd TProcess::Wait() {
  TProcessEnd end;
  if (!Started())
    return end;
  // The peak is read while the process runs as well: some systems (Wine)
  // forget it once the process has ended.
  size_t peak = 0;
  const auto sample = [&] {
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(m_state->Info.hProcess, &memory, sizeof memory))
      peak = std::max(peak, memory.PeakWorkingSetSize);
  };
  // Waiting 2 ms at a time lets the peak be sampled while the child runs.
  while (WaitForSingleObject(m_state->Info.hProcess, 2) == WAIT_TIMEOUT)
    sample();
  sample();
  end.PeakMemoryKb = static_cast<long>(peak / 1024);
  DWORD code = 0;
  GetExitCodeProcess(m_state->Info.hProcess, &code);
  // A child that exits with 137 by itself keeps that as its status; a killed one reports -1, as on
  // POSIX.
  end.Killed = m_state->Killed && code == kKilledCode;
  end.Status = end.Killed ? -1 : static_cast<int>(code);
  CloseHandle(m_state->Info.hThread);
  CloseHandle(m_state->Info.hProcess);
  // Zeroed so Started turns false and a later Wait returns an empty result.
  m_state->Info = PROCESS_INFORMATION{};
  return end;
}

}  // namespace qv::test
