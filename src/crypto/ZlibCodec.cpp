#include "crypto/ZlibCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace qv {

namespace {

// zlib counts in uInt; larger buffers are handed over in slices of this size.
constexpr size_t kMaxSlice = UINT_MAX;

std::string ZlibMessage(const z_stream& stream, int code) {
  if (stream.msg != nullptr)
    return stream.msg;
  const char* text = zError(code);
  return text != nullptr ? text : "zlib error " + std::to_string(code);
}

// A compressor that is ended on every path.
class TDeflater {
 public:
  explicit TDeflater(int level) {
    const int code = deflateInit(&m_Stream, level);
    if (code != Z_OK)
      throw ECompressionError(ZlibMessage(m_Stream, code));
  }
  ~TDeflater() { deflateEnd(&m_Stream); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // Compresses all of source into destination as one finished stream.
  size_t Run(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    size_t consumed = 0;
    size_t written = 0;
    for (;;) {
      if (m_Stream.avail_in == 0 && consumed < source.size()) {
        const size_t slice = std::min(source.size() - consumed, kMaxSlice);
        m_Stream.next_in = const_cast<Bytef*>(source.data() + consumed);
        m_Stream.avail_in = static_cast<uInt>(slice);
        consumed += slice;
      }
      const size_t room = std::min(destination.size() - written, kMaxSlice);
      m_Stream.next_out = destination.data() + written;
      m_Stream.avail_out = static_cast<uInt>(room);
      const bool allGiven = consumed == source.size();
      const int code = deflate(&m_Stream, allGiven ? Z_FINISH : Z_NO_FLUSH);
      written += room - m_Stream.avail_out;
      if (code == Z_STREAM_END)
        return written;
      if (code == Z_BUF_ERROR && written == destination.size())
        throw ECompressionError(ZlibMessage(m_Stream, code) + ": the output buffer is too small");
      if (code < 0)
        throw ECompressionError(ZlibMessage(m_Stream, code));
    }
  }

 private:
  z_stream m_Stream{};
};

// A decompressor over one source that is ended on every path. Output may be
// taken in several pieces.
class TInflater {
 public:
  explicit TInflater(std::span<const uint8_t> source) : m_Source(source) {
    const int code = inflateInit(&m_Stream);
    if (code != Z_OK)
      throw EDecompressionError(ZlibMessage(m_Stream, code));
  }
  ~TInflater() { inflateEnd(&m_Stream); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  bool Ended() const { return m_Ended; }

  // Inflates into output until it is full or the stream has ended; returns
  // the bytes written.
  size_t Fill(uint8_t* output, size_t size) {
    size_t written = 0;
    while (!m_Ended && written < size) {
      if (m_Stream.avail_in == 0 && m_Consumed < m_Source.size()) {
        const size_t slice = std::min(m_Source.size() - m_Consumed, kMaxSlice);
        m_Stream.next_in = const_cast<Bytef*>(m_Source.data() + m_Consumed);
        m_Stream.avail_in = static_cast<uInt>(slice);
        m_Consumed += slice;
      }
      const size_t room = std::min(size - written, kMaxSlice);
      m_Stream.next_out = output + written;
      m_Stream.avail_out = static_cast<uInt>(room);
      const int code = inflate(&m_Stream, Z_NO_FLUSH);
      written += room - m_Stream.avail_out;
      if (code == Z_STREAM_END) {
        m_Ended = true;
      } else if (code == Z_BUF_ERROR && m_Stream.avail_in == 0 && m_Consumed == m_Source.size()) {
        throw EDecompressionError(ZlibMessage(m_Stream, code) +
                                  ": the compressed data ends before the end of its stream");
      } else if (code == Z_NEED_DICT || code < 0) {
        throw EDecompressionError(ZlibMessage(m_Stream, code == Z_NEED_DICT ? Z_DATA_ERROR : code));
      }
    }
    return written;
  }

  // After output of limit bytes: fails unless the stream ends there.
  void ExpectEnd(size_t limit) {
    if (m_Ended)
      return;
    uint8_t probe;
    if (Fill(&probe, 1) != 0)
      throw EDecompressionError("the compressed data inflates to more than " +
                                std::to_string(limit) + " bytes");
  }

 private:
  z_stream m_Stream{};
  std::span<const uint8_t> m_Source;
  size_t m_Consumed = 0;
  bool m_Ended = false;
};

}  // namespace

size_t DeflateBound(size_t count) {
  return compressBound(static_cast<uLong>(count));
}

size_t DeflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination, int level) {
  TDeflater deflater(level);
  return deflater.Run(source, destination);
}

size_t InflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination) {
  TInflater inflater(source);
  const size_t written = inflater.Fill(destination.data(), destination.size());
  inflater.ExpectEnd(destination.size());
  return written;
}

std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> source) {
  std::vector<uint8_t> result(DeflateBound(source.size()));
  result.resize(DeflateInto(source, result, kDefaultCompressionLevel));
  return result;
}

std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> source, size_t maxOutput) {
  TInflater inflater(source);
  std::vector<uint8_t> result;
  // Start from a guess that covers sprite data in one step (it rarely packs
  // better than 8 : 1) and double from there, never beyond what the caller
  // allows, so a small hostile stream cannot make us allocate much.
  const size_t guess = source.size() > SIZE_MAX / 8 ? SIZE_MAX : source.size() * 8;
  size_t capacity = std::min(maxOutput, std::max<size_t>(64 * 1024, guess));
  size_t written = 0;
  for (;;) {
    result.resize(capacity);
    written += inflater.Fill(result.data() + written, capacity - written);
    if (inflater.Ended() || capacity == maxOutput)
      break;
    capacity = capacity > maxOutput / 2 ? maxOutput : capacity * 2;
  }
  inflater.ExpectEnd(maxOutput);
  result.resize(written);
  return result;
}

}  // namespace qv
