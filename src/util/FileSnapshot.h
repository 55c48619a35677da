#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Read-only access to a whole file as one block of memory, used to scan an
// index that lies at the end of a file. The block is a snapshot read into
// memory rather than a mapping of the file: a mapped file that another
// program cuts short while it is scanned would stop this one with a bus
// error, a snapshot cannot. Releasing the object frees the block.
class TFileSnapshot {
 public:
  TFileSnapshot() = default;
  ~TFileSnapshot();
  TFileSnapshot(const TFileSnapshot&) = delete;
  TFileSnapshot& operator=(const TFileSnapshot&) = delete;

  // Reads the whole file. Anything held before is released first. Returns
  // false (holding nothing) when the file cannot be read or is empty.
  bool LoadFromFile(const std::string& fileName);

  const uint8_t* Memory() const { return FMemory.data(); }
  int64_t Size() const { return FSize; }
  int64_t Position() const { return FPosition; }
  // Stores the position only when it lies within the file.
  void SetPosition(int64_t position) {
    if (position >= 0 && position <= FSize)
      FPosition = position;
  }
  // The snapshot is read-only: its size cannot change.
  void SetSize(int64_t) {}
  bool Initialized() const { return FInitialized; }
  const std::string& FileName() const { return FFileName; }

 private:
  void Release();

  std::string FFileName;
  std::vector<uint8_t> FMemory;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  bool FInitialized = false;
};

}  // namespace qv
