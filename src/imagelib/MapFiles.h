#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// Read-only access to a whole file as one block of memory (a private,
// read-only mapping). Used to scan an index that lies at the end of a file
// without reading the file through a stream. Releasing the object unmaps the
// view and closes the file; no handle outlives it.
class TMapFileStream {
 public:
  TMapFileStream() = default;
  ~TMapFileStream();
  TMapFileStream(const TMapFileStream&) = delete;
  TMapFileStream& operator=(const TMapFileStream&) = delete;

  // Maps the whole file read-only. Any earlier mapping is released first.
  // Returns false (holding nothing) when the file cannot be opened or
  // mapped; a file of 0 bytes cannot be mapped.
  bool LoadFromFile(const std::string& fileName);

  const uint8_t* Memory() const { return FMemory; }
  int64_t Size() const { return FSize; }
  int64_t Position() const { return FPosition; }
  // Stores the position only when it lies within the file.
  void SetPosition(int64_t position) {
    if (position >= 0 && position <= FSize)
      FPosition = position;
  }
  // The mapping is read-only: its size cannot change.
  void SetSize(int64_t) {}
  bool Initialized() const { return FInitialized; }
  const std::string& FileName() const { return FFileName; }

 private:
  void Release();

  std::string FFileName;
  int FFileHandle = -1;
  const uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  bool FInitialized = false;
};

}  // namespace qv
