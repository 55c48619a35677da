#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/ByteSink.h"
#include "util/FileContent.h"
#include "util/FileUtils.h"

namespace qv {

// Compares the bytes a save would write with the file already at a path,
// and describes that file against them: the save's bytes alone when the two
// are equal, the save's bytes with the file's own bytes laid over the few
// ranges where they differ, the whole file when they differ in more places
// than maxPatchBytes allows, or no file at all. The file is read in large
// windows, so comparing a library costs one sequential read of it.
class TFileDiffSink final : public TByteSink {
 public:
  // Throws EFileError when an existing file cannot be opened.
  TFileDiffSink(const std::string& path, int64_t maxPatchBytes);

  void Write(const void* data, size_t count) override;
  int64_t Position() const override { return m_position; }

  // After the save's last byte: whether the file holds exactly the save's
  // bytes.
  bool Same() const {
    return m_stream && !m_tooMany && m_patches.empty() && m_fileSize == m_position;
  }
  // After the save's last byte: the file as found (see TFileContent);
  // nothing when that would take keeping more than maxKeptBytes of it.
  // Throws EFileError when the file cannot be read.
  std::optional<TFileContent> Finish(int64_t maxKeptBytes);

 private:
  // The file's bytes from offset on, as far as the window holds them.
  const uint8_t* FileBytesAt(int64_t offset, size_t& available);
  // The file's bytes [offset, end) are kept as differing.
  void NoteDifference(int64_t offset, int64_t end);

  std::string m_path;
  std::optional<TFileStream> m_stream;
  int64_t m_fileSize = 0;
  int64_t m_maxPatchBytes = 0;
  int64_t m_position = 0;
  std::vector<uint8_t> m_window;
  int64_t m_windowStart = 0;
  size_t m_windowLength = 0;
  std::vector<TFileContent::TPatch> m_patches;
  int64_t m_patchBytes = 0;
  bool m_tooMany = false;
};

}  // namespace qv
