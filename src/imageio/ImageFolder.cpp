/*
 * Picks out BMP, PNG and TGA files by their extension alone, and gathers them from a single folder
 * level, calling an optional progress hook once for each entry listed.
 */
#include "imageio/ImageFolder.h"

#include "util/FileUtils.h"
#include "util/Platform.h"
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
  std::vector<platform::TFolderItem> items;
  // A folder that cannot be listed counts as empty rather than as an error, so the result stays
  // true.
  if (!platform::ListFolder(base, items))
    return true;
  for (const platform::TFolderItem& item : items) {
    if (item.IsFile && HasImportableExtension(item.Name))
      list.push_back(base + item.Name);
    if (onProgress)
      onProgress();
  }
  return true;
}

}  // namespace qv
