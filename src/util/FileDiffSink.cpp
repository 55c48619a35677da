/*
 * Compares the byte stream of a save with the file already at a path as the bytes arrive, and
 * turns the differences into TFileContent patches. Write walks each chunk against a window of the
 * file that FileBytesAt fills, and finds differing runs with std::mismatch. NoteDifference merges
 * nearby runs, stores the file's own bytes for them, and gives up once their total passes the
 * limit. Finish adds the file's extra tail and chooses the description.
 */
#include "util/FileDiffSink.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t kWindowBytes = size_t{1} << 20;
// Differences closer than this are kept as one range: fewer ranges, and a
// changed field rarely differs in every byte.
constexpr int64_t kJoinGap = 16;

}  // namespace

TFileDiffSink::TFileDiffSink(const std::string& path, int64_t maxPatchBytes)
    : m_path(path), m_maxPatchBytes(maxPatchBytes) {
  if (FileExists(path)) {
    m_stream.emplace(path, TFileStream::Mode::ReadOnly);
    m_fileSize = m_stream->Size();
  }
}

const uint8_t* TFileDiffSink::FileBytesAt(int64_t offset, size_t& available) {
  // The window is refilled only when offset falls outside it, so a sequential save reads the file
  // once, in 1 MiB steps starting at the requested offset.
  if (offset < m_windowStart || offset >= m_windowStart + static_cast<int64_t>(m_windowLength)) {
    m_window.resize(kWindowBytes);
    m_windowStart = offset;
    // Write only asks for offsets below m_fileSize, so the length lies between 1 byte and 1 MiB.
    m_windowLength = static_cast<size_t>(
        std::min<int64_t>(m_fileSize - offset, static_cast<int64_t>(kWindowBytes)));
    m_stream->ReadAtZeroFill(offset, m_window.data(), m_windowLength);
  }
  const size_t skip = static_cast<size_t>(offset - m_windowStart);
  available = m_windowLength - skip;
  return m_window.data() + skip;
}

void TFileDiffSink::NoteDifference(int64_t offset, int64_t end) {
  if (m_tooMany)
    return;
  if (!m_patches.empty()) {
    TFileContent::TPatch& last = m_patches.back();
    const int64_t lastEnd = last.Offset + static_cast<int64_t>(last.Bytes.size());
    // Example: the last patch ends at 100 and a new difference covers 110..112. The gap of 10 is
    // at most 16, so the patch grows to cover 100..112, including bytes 100..109 even though they
    // are equal.
    if (offset - lastEnd <= kJoinGap)
      offset = lastEnd;  // joined: the bytes between are taken along
  }
  // The joined gap counts against the limit too. Once the limit is passed, the patches are dropped
  // and only m_tooMany remains, which Finish turns into keeping the whole file.
  m_patchBytes += end - offset;
  if (m_patchBytes > m_maxPatchBytes) {
    m_tooMany = true;
    m_patches.clear();
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(end - offset));
  // Patches hold the file's bytes, not the save's, so laying them over the save's output rebuilds
  // the file as it was found.
  m_stream->ReadAtZeroFill(offset, bytes.data(), bytes.size());
  if (!m_patches.empty() &&
      m_patches.back().Offset + static_cast<int64_t>(m_patches.back().Bytes.size()) == offset) {
    auto& into = m_patches.back().Bytes;
    into.insert(into.end(), bytes.begin(), bytes.end());
  } else {
    m_patches.push_back({offset, std::move(bytes)});
  }
}

void TFileDiffSink::Write(const void* data, size_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  const int64_t start = m_position;
  m_position += static_cast<int64_t>(count);
  if (!m_stream || m_tooMany)
    return;
  // Only what the file holds is compared; a shorter file is told by its size.
  int64_t at = start;
  // A save longer than the file is compared only up to the file's end. Finish records the
  // difference in length as Size.
  const int64_t end = std::min(m_position, m_fileSize);
  while (at < end) {
    size_t available = 0;
    const uint8_t* file = FileBytesAt(at, available);
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(end - at, static_cast<int64_t>(available)));
    const uint8_t* saved = in + (at - start);
    size_t i = 0;
    while (i < n) {
      const auto mismatch = std::mismatch(saved + i, saved + n, file + i);
      i = static_cast<size_t>(mismatch.first - saved);
      if (i == n)
        break;
      size_t j = i;
      // j stops at the first equal byte, so [i, j) is one maximal differing run within this
      // window.
      while (j < n && saved[j] != file[j])
        ++j;
      NoteDifference(at + static_cast<int64_t>(i), at + static_cast<int64_t>(j));
      if (m_tooMany)
        return;
      i = j;
    }
    at += static_cast<int64_t>(n);
  }
}

std::optional<TFileContent> TFileDiffSink::Finish(int64_t maxKeptBytes) {
  TFileContent content;
  if (!m_stream) {
    content.Source = TFileContent::TSource::Absent;
    return content;
  }
  // A file longer than the save: its tail differs as a whole.
  if (m_fileSize > m_position)
    NoteDifference(m_position, m_fileSize);
  if (m_tooMany) {
    if (m_fileSize > maxKeptBytes)
      return std::nullopt;
    content.Source = TFileContent::TSource::Kept;
    content.Bytes.resize(static_cast<size_t>(m_fileSize));
    m_stream->ReadAtZeroFill(0, content.Bytes.data(), content.Bytes.size());
    return content;
  }
  // Patches that would keep more than maxKeptBytes give nothing back, just as a whole file larger
  // than that limit does.
  if (m_patchBytes > maxKeptBytes)
    return std::nullopt;
  content.Source = TFileContent::TSource::Saved;
  content.Patches = std::move(m_patches);
  if (m_fileSize != m_position)
    content.Size = m_fileSize;
  return content;
}

}  // namespace qv
