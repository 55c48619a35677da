#include "imageio/ImageFileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "util/FileUtils.h"

namespace qv {

bool FailWith(std::string* error, const std::string& reason) {
  if (error != nullptr)
    *error = reason;
  return false;
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  // A folder, pipe or device is no image file (and a pipe would block the read).
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return FailWith(error, "Cannot open \"" + path + "\": not a regular file");
  try {
    TFileStream stream(path, TFileStream::Mode::ReadOnly);
    const int64_t size = stream.Size();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxImageFileBytes) {
      return FailWith(error, "\"" + path + "\" is larger than any image file that can be read");
    }
    bytes.resize(static_cast<size_t>(size));
    bytes.resize(stream.ReadAt(0, bytes.data(), bytes.size()));
  } catch (const EFileError& e) {
    return FailWith(error, e.what());
  } catch (const std::bad_alloc&) {
    return FailWith(error, "Not enough memory to read \"" + path + "\"");
  }
  return true;
}

bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return FailWith(error, "Cannot create \"" + path + "\": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      const std::string reason = put < 0 ? std::strerror(errno) : "nothing written";
      ::close(fd);
      ::unlink(path.c_str());
      return FailWith(error, "Cannot write \"" + path + "\": " + reason);
    }
    done += static_cast<size_t>(put);
  }
  if (::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(path.c_str());
    return FailWith(error, "Cannot write \"" + path + "\": " + reason);
  }
  return true;
}

}  // namespace qv
