#include "util/FileIdentity.h"

#include <sys/stat.h>

namespace qv {

namespace {

TFileIdentity FromStat(const struct stat& st) {
  TFileIdentity id;
  id.Exists = true;
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  id.Size = static_cast<int64_t>(st.st_size);
  id.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

TFileIdentity TFileIdentity::OfPath(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return {};
  return FromStat(st);
}

TFileIdentity TFileIdentity::OfDescriptor(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0)
    return {};
  return FromStat(st);
}

}  // namespace qv
