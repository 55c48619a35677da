#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/ByteSink.h"
#include "util/FileContent.h"

namespace qv {

// Passes the bytes of a file on to another sink with ranges of other bytes
// laid over them, cut or extended to a given length: how a file described
// by a TFileContent is written again from a save's bytes (or from the file
// as it is now).
class TOverlaySink final : public TByteSink {
 public:
  // patches in ascending order; size -1 keeps the length of what is written.
  TOverlaySink(TByteSink& out, const std::vector<TFileContent::TPatch>& patches, int64_t size);

  void Write(const void* data, size_t count) override;
  int64_t Position() const override { return m_position; }
  // After the last byte: a length beyond what was written is filled from
  // the ranges laid there (zeros where there is none).
  void Finish();

 private:
  // Writes [from, to) of the file from base (bytes given from `from` on,
  // or none: zeros), with the ranges laid over them.
  void Emit(const uint8_t* base, int64_t from, int64_t to);

  TByteSink& m_out;
  const std::vector<TFileContent::TPatch>& m_patches;
  int64_t m_size;
  int64_t m_position = 0;
  size_t m_nextPatch = 0;
  std::vector<uint8_t> m_buffer;
};

}  // namespace qv
