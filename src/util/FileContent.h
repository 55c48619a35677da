#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// What one file of a library held, described for putting it back later
// with as few bytes kept as possible: the bytes a save of the entry list
// writes (Saved) or the file as it is at that time (Current), with some
// ranges laid over them and the length cut or extended to Size; or the
// whole file (Kept); or no file at all (Absent).
struct TFileContent {
  enum class TSource { Saved, Current, Kept, Absent };
  struct TPatch {
    int64_t Offset = 0;
    std::vector<uint8_t> Bytes;
  };

  TSource Source = TSource::Saved;
  std::vector<uint8_t> Bytes;   // Kept: the whole file
  std::vector<TPatch> Patches;  // Saved, Current: laid over the source, in ascending order
  int64_t Size = -1;            // Saved, Current: the file's length; -1 for the source's own

  // Saved with nothing laid over it: exactly what a save writes.
  bool AsSaved() const { return Source == TSource::Saved && Patches.empty() && Size < 0; }
  // The bytes this description keeps alive.
  int64_t HeldBytes() const {
    int64_t held = static_cast<int64_t>(Bytes.size());
    for (const TPatch& patch : Patches)
      held += static_cast<int64_t>(patch.Bytes.size());
    return held;
  }
};

}  // namespace qv
