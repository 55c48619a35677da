// Text conversion, the process and its environment on POSIX systems.
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "util/Platform.h"

namespace qv::platform {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One iconv conversion descriptor, closed on every path.
class TIconv {
 public:
  TIconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
  ~TIconv() {
    if (Valid())
      ::iconv_close(m_cd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input. A sequence the source encoding does not know
  // (or a truncated one at the end) is skipped one byte at a time: with
  // `replace` it becomes U+FFFD, otherwise the conversion fails.
  bool Convert(std::string_view in, std::string& out, bool replace) {
    out.clear();
    if (!Valid())
      return false;
    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buffer.data();
      size_t dstLeft = buffer.size();
      const size_t r = ::iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      const int err = errno;
      out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
      if (r != static_cast<size_t>(-1))
        break;
      if (err == E2BIG)
        continue;
      if (!replace)
        return false;
      // EILSEQ or EINVAL: drop one byte and go on.
      out += kReplacement;
      ++src;
      --srcLeft;
      ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    ::iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
    return true;
  }

 private:
  iconv_t m_cd;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  TIconv cd("UTF-8", "GBK");
  std::string out;
  cd.Convert(gbk, out, true);
  return out;
}

bool Utf8CharToGbk(std::string_view utf8Char, std::string& gbk) {
  // Opened once per thread: a long password converts many characters.
  thread_local TIconv cd("CP936", "UTF-8");
  // Without the code page a password would silently become another key;
  // the caller refuses rather than lock a file under the wrong one.
  if (!cd.Valid())
    throw std::runtime_error("The system cannot convert passwords to code page 936");
  std::string out;
  if (!cd.Convert(utf8Char, out, false))
    return false;
  gbk += out;
  return true;
}

int ProcessId() {
  return static_cast<int>(::getpid());
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0)
    return std::string();
  const std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

std::string UserConfigFolder() {
  return Environment("XDG_CONFIG_HOME");
}

std::string HomeFolder() {
  return Environment("HOME");
}

std::string UserDataFolder() {
  return Environment("XDG_DATA_HOME");
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::tm UtcTime(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  return utc;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareProcess() {
  // A file-size limit makes a write fail with an error we report (naming
  // the library) instead of killing the process halfway through a save.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

bool DisplayNamedByEnvironment() {
  return true;
}

}  // namespace qv::platform
