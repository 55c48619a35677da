#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// Where the bytes of one file go, in order, as a save writes them: the new
// file itself (TSaveFile), a comparison with the file already there
// (TFileDiffSink), or nowhere.
class TByteSink {
 public:
  TByteSink() = default;
  virtual ~TByteSink() = default;
  TByteSink(const TByteSink&) = delete;
  TByteSink& operator=(const TByteSink&) = delete;

  virtual void Write(const void* data, size_t count) = 0;
  void Write(const std::vector<uint8_t>& data) { Write(data.data(), data.size()); }
  // How many bytes were written so far.
  virtual int64_t Position() const = 0;
};

// Counts what it is given and keeps nothing: a file nobody asked for.
class TDiscardSink final : public TByteSink {
 public:
  void Write(const void*, size_t count) override { m_position += static_cast<int64_t>(count); }
  int64_t Position() const override { return m_position; }

 private:
  int64_t m_position = 0;
};

}  // namespace qv
