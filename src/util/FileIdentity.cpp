/*
 * Builds a TFileIdentity from a platform status, either for a path with symlinks followed or for
 * an open file. A missing file leaves every field at its default.
 */
#include "util/FileIdentity.h"

namespace qv {

namespace {

TFileIdentity FromStatus(const platform::TFileStatus& status) {
  TFileIdentity id;
  if (!status.Exists)
    return id;
  id.Exists = true;
  id.Device = status.Device;
  id.Inode = status.Inode;
  id.Size = status.Size;
  id.ModifiedNs = status.ModifiedNs;
  return id;
}

}  // namespace

TFileIdentity TFileIdentity::OfPath(const std::string& path) {
  return FromStatus(platform::StatusOf(path, true));
}

TFileIdentity TFileIdentity::OfFile(platform::TNativeFile file) {
  return FromStatus(platform::StatusOf(file));
}

}  // namespace qv
