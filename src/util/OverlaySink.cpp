/*
 * Streams bytes to another sink with sorted patch ranges laid over them, cut or zero-extended to a
 * set length. Write clips each piece to that length and hands it to Emit. Emit passes untouched
 * pieces straight on, and otherwise merges them with the patches in a buffer. Finish must follow
 * the last Write to fill any length left over.
 */
#include "util/OverlaySink.h"

#include <algorithm>
#include <cstring>

namespace qv {

TOverlaySink::TOverlaySink(TByteSink& out, const std::vector<TFileContent::TPatch>& patches,
                           int64_t size)
    : m_out(out), m_patches(patches), m_size(size) {}

void TOverlaySink::Emit(const uint8_t* base, int64_t from, int64_t to) {
  if (to <= from)
    return;
  // Ranges that end before this piece are behind us for good.
  while (m_nextPatch < m_patches.size() &&
         m_patches[m_nextPatch].Offset +
                 static_cast<int64_t>(m_patches[m_nextPatch].Bytes.size()) <=
             from) {
    ++m_nextPatch;
  }
  // The first patch not yet passed starts before `to`, so it overlaps this piece.
  const bool covered = m_nextPatch < m_patches.size() && m_patches[m_nextPatch].Offset < to;
  if (base != nullptr && !covered) {
    m_out.Write(base, static_cast<size_t>(to - from));
    return;
  }
  m_buffer.assign(static_cast<size_t>(to - from), 0);
  if (base != nullptr)
    std::memcpy(m_buffer.data(), base, m_buffer.size());
  for (size_t p = m_nextPatch; p < m_patches.size() && m_patches[p].Offset < to; ++p) {
    const TFileContent::TPatch& patch = m_patches[p];
    const int64_t begin = std::max(patch.Offset, from);
    const int64_t end = std::min(patch.Offset + static_cast<int64_t>(patch.Bytes.size()), to);
    if (begin < end) {
      std::memcpy(m_buffer.data() + (begin - from), patch.Bytes.data() + (begin - patch.Offset),
                  static_cast<size_t>(end - begin));
    }
  }
  m_out.Write(m_buffer.data(), m_buffer.size());
}

void TOverlaySink::Write(const void* data, size_t count) {
  const int64_t from = m_position;
  m_position += static_cast<int64_t>(count);
  // With size 10, writing 5 bytes at position 8 emits [8, 10). Later writes emit nothing, since
  // `to` stays at 10.
  const int64_t to = m_size < 0 ? m_position : std::min(m_position, m_size);
  Emit(static_cast<const uint8_t*>(data), from, to);
}

void TOverlaySink::Finish() {
  if (m_size > m_position)
    Emit(nullptr, m_position, m_size);
}

}  // namespace qv
