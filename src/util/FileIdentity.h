#pragma once

#include <cstdint>
#include <string>

#include "util/Platform.h"

namespace qv {

// What tells one state of a file from another: the file itself (device and
// inode, which a save by renaming a new file over it changes), its size and
// the time of its last change. Two equal identities mean nobody wrote the
// file in between.
struct TFileIdentity {
  bool Exists = false;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;

  bool operator==(const TFileIdentity&) const = default;
  bool SameFile(const TFileIdentity& other) const {
    return Exists == other.Exists && Device == other.Device && Inode == other.Inode;
  }

  // The file a path names now (a symlink is followed); Exists is false when
  // there is none.
  static TFileIdentity OfPath(const std::string& path);
  // The file an open file refers to.
  static TFileIdentity OfFile(platform::TNativeFile file);
};

}  // namespace qv
