#include "ops/ErrorLog.h"

#include <mutex>

#include "ops/PakPasswords.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

std::mutex g_LogLock;

}  // namespace

std::string LogTimeStamp(std::time_t when) {
  const std::tm local = platform::LocalTime(when);
  return Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void WriteLog(const std::string& folder, const std::string& message, bool withTime) {
  std::lock_guard<std::mutex> lock(g_LogLock);
  std::string line = withTime ? LogTimeStamp(std::time(nullptr)) + " " + message : message;
  line += "\r\n";
  const std::string path = IncludeTrailingDelimiter(folder) + kLogFileName;
  // One append-mode write per line, so even a log shared with another
  // process keeps whole lines. Any failure here is dropped on purpose: the
  // log is where failures go, so it has nowhere to report its own.
  const platform::TNativeFile file = platform::OpenFile(path, platform::TOpenMode::Append);
  if (file == platform::kNoFile)
    return;
  platform::WriteNext(file, line.data(), line.size());
  platform::CloseFile(file);
}

void WriteLog(const std::string& message, bool withTime) {
  static const std::string appDir = ResolveAppDir();
  WriteLog(appDir, message, withTime);
}

}  // namespace qv
