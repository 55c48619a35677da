/*
 * Turns whole image files into byte vectors and back, and reports each failure as false with an
 * optional reason through FailWith. ReadImageFile checks what kind of path it has before opening
 * it, caps the size at kMaxImageFileBytes, and catches file and allocation exceptions.
 * WriteImageFile writes through native platform handles and deletes the file when writing or
 * closing fails.
 */
#include "imageio/ImageFileBytes.h"

#include <new>

#include "util/FileUtils.h"
#include "util/Platform.h"

namespace qv {

bool FailWith(std::string* error, const std::string& reason) {
  if (error != nullptr)
    *error = reason;
  return false;
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  // A folder, pipe or device is no image file (and a pipe would block the read).
  const platform::TFileStatus status = platform::StatusOf(path);
  if (status.Exists && !status.IsFile)
    return FailWith(error, "Cannot open \"" + path + "\": not a regular file");
  try {
    TFileStream stream(path, TFileStream::Mode::ReadOnly);
    const int64_t size = stream.Size();
    // A negative size from the stream, or one above the cap, is refused before resize, so no
    // allocation is attempted for it.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxImageFileBytes) {
      return FailWith(error, "\"" + path + "\" is larger than any image file that can be read");
    }
    bytes.resize(static_cast<size_t>(size));
    // The second resize trims the buffer to the count ReadAt returns, so a file that shrank after
    // Size was taken yields only the bytes actually read.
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
  const platform::TNativeFile file = platform::OpenFile(path, platform::TOpenMode::Truncate);
  if (file == platform::kNoFile)
    return FailWith(error, "Cannot create \"" + path + "\": " + platform::LastError().Text);
  if (!platform::WriteNext(file, bytes.data(), bytes.size())) {
    // The reason is captured before closing and removing, so the message reports the write's own
    // error.
    const std::string reason = platform::LastError().Text;
    platform::CloseFile(file);
    platform::RemoveFile(path);
    return FailWith(error, "Cannot write \"" + path + "\": " + reason);
  }
  // A failed close is treated like a failed write, and the file is removed.
  if (!platform::CloseFile(file)) {
    const std::string reason = platform::LastError().Text;
    platform::RemoveFile(path);
    return FailWith(error, "Cannot write \"" + path + "\": " + reason);
  }
  return true;
}

}  // namespace qv
