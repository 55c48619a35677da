#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"

namespace qv::fuzz {

// A private folder for the files a fuzz input becomes, emptied per input.
class Scratch {
 public:
  Scratch() {
    // Memory-backed when possible: saves sync their files, which is free there.
    char shm[] = "/dev/shm/qvfuzz-XXXXXX";
    char tmp[] = "/tmp/qvfuzz-XXXXXX";
    const char* made = ::mkdtemp(shm);
    m_path = made ? made : ::mkdtemp(tmp);
  }
  ~Scratch() {
    std::error_code ignored;  // a leftover scratch folder is harmless
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  void Clear() const {
    std::error_code ignored;  // see above
    for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  std::string m_path;
};

inline const Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0)
      std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// Splits an input into two files: the first 4 bytes give the size of the
// first part (clamped), the rest follows.
inline void WritePair(const uint8_t* data, size_t size, const std::string& first,
                      const std::string& second) {
  uint32_t firstSize = 0;
  if (size >= 4)
    firstSize = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
  const size_t body = size >= 4 ? size - 4 : 0;
  const uint8_t* start = data + (size >= 4 ? 4 : size);
  const size_t a = firstSize < body ? firstSize : body;
  WriteFile(first, start, a);
  WriteFile(second, start + a, body - a);
}

// What every library target does with an opened library: decode every
// entry, crop one, and save.
inline void ExerciseLibrary(TGameImages& library) {
  if (!library.Initialized())
    return;
  // Wis libraries keep only their index; the others hold every entry.
  const int count = library.ImageType() == TImageType::t_Wis
                        ? library.ImageCount()
                        : static_cast<int>(library.m_Images.size());
  for (int i = 0; i < count; ++i) {
    int32_t x = 0, y = 0;
    library.Get(i, x, y);
    library.GetPoint(i);
  }
  if (count > 0)
    library.GetBitmap(count - 1);
  try {
    library.BeginUpdate(0);
    if (count > 0)
      library.AutoChange(0);
    library.EndUpdate();
  } catch (const EFileError&) {
    // A save may fail (for example a file the input made unreadable); the
    // library must only fail cleanly, which reaching here shows.
  }
}

}  // namespace qv::fuzz
