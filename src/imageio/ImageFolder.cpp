#include "imageio/ImageFolder.h"

#include <dirent.h>

#include <memory>

#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

bool HasImportableExtension(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  return SameTextAscii(ext, ".bmp") || SameTextAscii(ext, ".png") || SameTextAscii(ext, ".tga");
}

bool IsImportableFile(const std::string& path) {
  return HasImportableExtension(path) && FileExists(path);
}

bool CollectImageFiles(const std::string& folder, std::vector<std::string>& list,
                       const TCollectProgress& onProgress) {
  const std::string base = IncludeTrailingDelimiter(folder);
  struct TDirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  const std::unique_ptr<DIR, TDirCloser> dir(::opendir(base.c_str()));
  if (!dir)
    return true;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && IsImportableFile(base + name))
      list.push_back(base + name);
    if (onProgress)
      onProgress();
  }
  return true;
}

}  // namespace qv
