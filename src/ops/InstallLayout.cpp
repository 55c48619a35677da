#include "ops/InstallLayout.h"

#include <unistd.h>

#include <climits>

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

bool InstalledLayout(const std::string& exeDir) {
  std::string folder = exeDir;
  while (folder.size() > 1 && folder.back() == PathDelim)
    folder.pop_back();
  const size_t cut = folder.find_last_of(PathDelim);
  if (cut == std::string::npos || folder.compare(cut + 1, std::string::npos, "bin") != 0)
    return false;
  return DirectoryExists(folder.substr(0, cut + 1) + "share");
}

}  // namespace qv
