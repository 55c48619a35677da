#pragma once

#include <cstdint>
#include <string>

namespace qv {

// What rebuilding the index of a Wil or Wzl library found and did
// (TGameImages::RepairIndex).
//
// The data file is the truth: it is walked entry by entry from its first
// entry, each entry's header telling where the next one begins (a Wil entry
// of 4 pixels or fewer may be stored with or without its pixels; the walk
// follows the reading that leads on to a sound entry). The old index is
// kept as far as it agrees with the walk (its offsets land on entries, in
// order, so empty Wzl entries keep their numbers); after that the entries
// the walk finds are appended. The old index is kept as a backup, and the
// data file's entry count is set to the new index's.
struct TRepairReport {
  bool Repaired = false;          // the index (and the data file's count) was rewritten
  std::string Refusal;            // why nothing was written ("" when it was, or nothing was due)
  std::string DamageBefore;       // the damage the library showed
  std::string DamageAfter;        // what is still wrong afterwards ("" when it is sound)
  int Entries = 0;                // entries of the rebuilt index
  int KeptFromIndex = 0;          // of them, taken over from the old index
  int FoundByWalk = 0;            // of them, found by walking past what the old index held
  int32_t HeaderCountBefore = 0;  // the data file's entry count before
  int64_t WalkStoppedAt = 0;      // where the walk of the data file ended
  std::string StopReason;         // why it ended there ("the end of the data file" when clean)
  std::string Backup;             // where the old index was kept ("" when there was none)
  // Entries the data file's header counted beyond those found: an empty
  // Wzl entry has no bytes to find, so where the old index does not tell,
  // its place is lost and the entries after it move up.
  int NotFound = 0;
};

}  // namespace qv
