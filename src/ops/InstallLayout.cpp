/*
 * Decides whether an executable's folder is a "bin" folder whose parent also holds a "share"
 * folder, and passes the platform's executable folder through unchanged.
 */
#include "ops/InstallLayout.h"

#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

std::string ExecutableFolder() {
  return platform::ExecutableFolder();
}

bool InstalledLayout(const std::string& exeDir) {
  std::string folder = exeDir;
  // Trailing delimiters are stripped first, so "/usr/bin/" is judged as "/usr/bin"; the size check
  // keeps a lone root delimiter.
  while (folder.size() > 1 && IsPathDelimiter(folder.back()))
    folder.pop_back();
  const size_t cut = folder.find_last_of(platform::kPathDelimiters);
  // A folder with no delimiter has no parent to look for share in.
  if (cut == std::string::npos || folder.compare(cut + 1, std::string::npos, "bin") != 0)
    return false;
  return DirectoryExists(folder.substr(0, cut + 1) + "share");
}

}  // namespace qv
