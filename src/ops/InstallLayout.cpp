#include "ops/InstallLayout.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0)
    return std::string();
  return ExtractFilePath(std::string(buffer, static_cast<size_t>(n)));
}

std::string InstalledDataDir(const std::string& exeDir) {
  if (exeDir.empty())
    return std::string();
  // Named without "..", so the folder tree shows /usr/share/quorvane.
  std::error_code error;
  const std::filesystem::path data = std::filesystem::canonical(
      std::filesystem::path(exeDir) / ".." / "share" / "quorvane", error);
  if (error || !DirectoryExists(data.string()))
    return std::string();
  return IncludeTrailingDelimiter(data.string());
}

std::string DemoFolder(const std::string& exeDir) {
  const std::string beside = IncludeTrailingDelimiter(exeDir) + "demo";
  if (DirectoryExists(beside))
    return beside;
  const std::string data = InstalledDataDir(exeDir);
  if (!data.empty() && DirectoryExists(data + "demo"))
    return data + "demo";
  return beside;
}

}  // namespace qv
