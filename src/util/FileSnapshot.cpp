#include "util/FileSnapshot.h"

#include "util/FileUtils.h"

namespace qv {

TFileSnapshot::~TFileSnapshot() {
  Release();
}

void TFileSnapshot::Release() {
  FMemory.clear();
  FMemory.shrink_to_fit();
  FSize = 0;
  FPosition = 0;
  FInitialized = false;
}

bool TFileSnapshot::LoadFromFile(const std::string& fileName) {
  Release();
  FFileName = fileName;
  if (!FileExists(fileName))
    return false;
  try {
    FMemory = ReadFileBytes(fileName);
  } catch (const EFileError&) {
    // Unreadable: the caller sees false and treats the file as having no index.
    Release();
    return false;
  }
  if (FMemory.empty()) {
    Release();
    return false;
  }
  FSize = static_cast<int64_t>(FMemory.size());
  FInitialized = true;
  return true;
}

}  // namespace qv
