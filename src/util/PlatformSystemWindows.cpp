// Text conversion, the process and its environment on Windows.
#include "util/PlatformWindows.h"

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "util/Platform.h"

namespace qv::platform {

namespace win {

// Asks the system twice: first for the UTF-16 length, then to fill a string of exactly that size.
// An empty input returns at once rather than asking for a size of zero.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty())
    return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// Same two-call pattern as Widen, in the other direction: a first call with no buffer gives the
// UTF-8 length to allocate.
std::string Narrow(std::wstring_view wide) {
  if (wide.empty())
    return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide = Widen(path);
  // Short paths go as they are (relative ones keep counting from the
  // current folder); only a long one needs the full "\\?\" form.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0)
    return wide;
  // With MAX_PATH at 260, only paths of 248 units or more get here. The first call returns the
  // size needed including the terminator, the second the length written without it. A result of n
  // or more means the answer grew between the calls, and the plain path is kept.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return wide;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n)
    return wide;
  full.resize(got);
  // A network path such as \\server\share\a keeps its server after the UNC prefix and becomes
  // \\?\UNC\server\share\a.
  if (full.rfind(L"\\\\", 0) == 0)
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system allocated the text. owned hands it to LocalFree on every way out of the function.
  std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(text, &LocalFree);
  std::string result = n > 0 ? Narrow(std::wstring_view(text, n)) : std::string();
  // Strips the trailing line break, spaces and full stop, so "Access is denied.\r\n" becomes
  // "Access is denied". When nothing is left, the message names the code instead, as "system error
  // 5".
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                             result.back() == ' ' || result.back() == '.')) {
    result.pop_back();
  }
  if (result.empty())
    result = "system error " + std::to_string(code);
  return result;
}

namespace {

// Sorts the codes that callers act on into kinds. Any code not listed here is Other.
TErrorKind KindOf(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return TErrorKind::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return TErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return TErrorKind::AccessDenied;
    case ERROR_WRITE_PROTECT:
      return TErrorKind::ReadOnlyMedium;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return TErrorKind::AlreadyExists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return TErrorKind::InUse;
    default:
      return TErrorKind::Other;
  }
}

}  // namespace

namespace {

// Kept as plain values: MinGW's runtime frees thread-local storage before
// it runs the destructors of objects in it, so nothing thread-local here
// may have one.
struct TRawError {
  TErrorKind Kind;
  DWORD Code;
  const char* Text;  // a literal of ours, or null for the system's words
};
// Each thread keeps its own last error, so a failure on one thread never shows in another thread's
// LastError.
thread_local TRawError t_lastError{TErrorKind::None, ERROR_SUCCESS, nullptr};

}  // namespace

void RememberError(DWORD code) {
  t_lastError = {KindOf(code), code, nullptr};
}

}  // namespace win

namespace {

constexpr UINT kGbk = 936;

}  // namespace

// A text given through SetError wins. Otherwise the words come from the system for the stored
// code, looked up only when asked for.
TSystemError LastError() {
  TSystemError error;
  error.Kind = win::t_lastError.Kind;
  error.Text = win::t_lastError.Text != nullptr ? win::t_lastError.Text
                                                : win::ErrorText(win::t_lastError.Code);
  return error;
}

// Stores the kind together with a typical code for it, so a later LastError without text still
// gets sensible system words. Other keeps ERROR_GEN_FAILURE.
void SetError(TErrorKind kind, const char* text) {
  DWORD code = ERROR_GEN_FAILURE;
  switch (kind) {
    case TErrorKind::None:
      code = ERROR_SUCCESS;
      break;
    case TErrorKind::NotFound:
      code = ERROR_FILE_NOT_FOUND;
      break;
    case TErrorKind::AccessDenied:
      code = ERROR_ACCESS_DENIED;
      break;
    case TErrorKind::ReadOnlyMedium:
      code = ERROR_WRITE_PROTECT;
      break;
    case TErrorKind::AlreadyExists:
      code = ERROR_ALREADY_EXISTS;
      break;
    case TErrorKind::InUse:
      code = ERROR_SHARING_VIOLATION;
      break;
    case TErrorKind::Other:
      break;
  }
  win::t_lastError = {kind, code, text};
}

std::string GbkToUtf8(std::string_view gbk) {
  // Character by character, so that a byte that starts no character is
  // replaced alone and the text after it still reads.
  std::wstring wide;
  wide.reserve(gbk.size());
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  size_t i = 0;
  while (i < gbk.size()) {
    if (p[i] < 0x80) {
      wide.push_back(static_cast<wchar_t>(p[i]));
      ++i;
      continue;
    }
    wchar_t out[2];
    int n = 0;
    // A lead byte takes the byte after it; 0x80 alone is the euro sign.
    if (i + 1 < gbk.size() && p[i] >= 0x81 && p[i] <= 0xFE) {
      // Tries the lead byte and its follower as one two-byte character. If the system rejects the
      // pair, the lead byte is tried alone below, and the follower is read on its own on the next
      // turn.
      n = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data() + i, 2, out, 2);
      if (n > 0) {
        wide.append(out, static_cast<size_t>(n));
        i += 2;
        continue;
      }
    }
    // A single byte the code page cannot map becomes U+FFFD and costs exactly one byte of input.
    n = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data() + i, 1, out, 2);
    if (n > 0)
      wide.append(out, static_cast<size_t>(n));
    else
      wide.push_back(L'\xFFFD');
    ++i;
  }
  return win::Narrow(wide);
}

bool Utf8CharToGbk(std::string_view utf8Char, std::string& gbk) {
  const std::wstring wide = win::Widen(utf8Char);
  if (wide.empty())
    return false;
  // A longer input overflows these eight bytes, so the call fails and the function returns false.
  // usedDefault reports that the system put in its default character because the character has no
  // GBK code.
  char out[8];
  BOOL usedDefault = FALSE;
  // No best fit: a character without a code must not quietly become
  // another one (that would be another password).
  const int n =
      WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          out, sizeof out, nullptr, &usedDefault);
  if (n <= 0 || usedDefault)
    return false;
  gbk.append(out, static_cast<size_t>(n));
  return true;
}

int ProcessId() {
  return static_cast<int>(GetCurrentProcessId());
}

std::string Environment(const char* name) {
  const std::wstring wideName = win::Widen(name);
  // The first call returns the size with its terminator, or 0 when the variable is unset. A got of
  // n or above means the value grew between the calls, and the result is empty.
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (n == 0)
    return std::string();
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), n);
  if (got == 0 || got >= n)
    return std::string();
  value.resize(got);
  return win::Narrow(value);
}

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the name was cut off. The buffer then doubles from
    // 260 units until the name fits, giving up at 32768.
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0)
      return std::string();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768)
      return std::string();
    path.resize(path.size() * 2);
  }
  const std::string utf8 = win::Narrow(path);
  // Keeps the folder with its final separator. A name with no separator gives an empty string,
  // because npos plus one is zero.
  return utf8.substr(0, utf8.find_last_of("\\/") + 1);
}

std::string UserConfigFolder() {
  return Environment("APPDATA");
}

std::string HomeFolder() {
  return Environment("USERPROFILE");
}

std::string UserDataFolder() {
  return Environment("LOCALAPPDATA");
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

std::tm UtcTime(std::time_t when) {
  std::tm utc{};
  gmtime_s(&utc, &when);
  return utc;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  // Reparses the wide command line so that characters outside the ANSI code page survive. If the
  // system splits it into a different count than the runtime did, argv is used instead.
  std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!wide || count != argc)
    return std::vector<std::string>(argv, argv + argc);  // as the runtime split them
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i)
    arguments.push_back(win::Narrow(wide.get()[i]));
  return arguments;
}

void PrepareProcess() {
  // Our messages are UTF-8; a console shows them right in that code page.
  SetConsoleOutputCP(CP_UTF8);
}

bool StderrIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

bool DisplayNamedByEnvironment() {
  return false;
}

}  // namespace qv::platform
