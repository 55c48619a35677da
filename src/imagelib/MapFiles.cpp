/*
 * Maps a whole regular file read-only into memory and holds the descriptor, address and size
 * together until Release undoes all three.
 */
#include "imagelib/MapFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

namespace qv {

TMapFileStream::~TMapFileStream() {
  Release();
}

// Can run any number of times: it unmaps and closes only what is held, then resets every field, so
// both the destructor and LoadFromFile can call it.
void TMapFileStream::Release() {
  if (FMemory != nullptr) {
    ::munmap(const_cast<uint8_t*>(FMemory), static_cast<size_t>(FSize));
  }
  if (FFileHandle >= 0)
    ::close(FFileHandle);
  FFileHandle = -1;
  FMemory = nullptr;
  FSize = 0;
  FPosition = 0;
  FInitialized = false;
}

bool TMapFileStream::LoadFromFile(const std::string& fileName) {
  Release();
  FFileName = fileName;
  FFileHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FFileHandle < 0)
    return false;
  struct stat st {};
  // Refuses non-regular files, empty files and sizes that do not fit size_t; each refusal leaves
  // the object released.
  if (::fstat(FFileHandle, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > std::numeric_limits<size_t>::max()) {
    Release();
    return false;
  }
  void* view =
      ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, FFileHandle, 0);
  if (view == MAP_FAILED) {
    Release();
    return false;
  }
  FMemory = static_cast<const uint8_t*>(view);
  FSize = static_cast<int64_t>(st.st_size);
  // The index is read from the end backwards: read-ahead would not help.
  ::madvise(view, static_cast<size_t>(FSize), MADV_RANDOM);
  FInitialized = true;
  return true;
}

}  // namespace qv
