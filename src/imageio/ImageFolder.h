#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

// The name ends in ".BMP", ".PNG" or ".TGA", ASCII letters in any case.
bool HasImportableExtension(const std::string& fileName);

// A folder entry that can be imported: a file (not a folder, pipe or device;
// hidden files included) with an importable extension.
bool IsImportableFile(const std::string& path);

// Called once after each folder entry looked at, so a dialog can keep its
// window responsive over a large folder.
using TCollectProgress = std::function<void()>;

// Appends the full path (folder + name) of every importable file of folder,
// in the order the file system lists them; the caller sorts. A folder that
// does not exist adds nothing. Always returns true.
bool CollectImageFiles(const std::string& folder, std::vector<std::string>& list,
                       const TCollectProgress& onProgress = {});

}  // namespace qv
