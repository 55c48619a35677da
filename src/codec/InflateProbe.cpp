/*
 * Measures how many bytes one zlib stream inflates to without keeping them. InflatedSize feeds the
 * source to zlib in slices of at most kSlice and drains every round through a 64 KiB scratch
 * array, adding what each round produced to a running total. TInflateStream owns the z_stream, so
 * inflateEnd runs even when an error throws.
 */
#include "codec/InflateProbe.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

namespace qv {

namespace {

// avail_in is a 32-bit uInt, so a source larger than 2^30 bytes is handed over in several slices.
constexpr size_t kSlice = 1u << 30;  // what one zlib call takes, within its 32-bit counts

std::string Message(const z_stream& stream, int code) {
  if (stream.msg != nullptr)
    return stream.msg;
  const char* text = zError(code);
  return text != nullptr ? text : "zlib error " + std::to_string(code);
}

// Ends the stream on every path.
struct TInflateStream {
  z_stream Stream{};
  TInflateStream() {
    const int code = inflateInit(&Stream);
    if (code != Z_OK)
      throw EDecompressionError(Message(Stream, code));
  }
  ~TInflateStream() { inflateEnd(&Stream); }
  TInflateStream(const TInflateStream&) = delete;
  TInflateStream& operator=(const TInflateStream&) = delete;
};

}  // namespace

size_t InflatedSize(std::span<const uint8_t> source, size_t maxOutput) {
  TInflateStream inflater;
  z_stream& stream = inflater.Stream;
  std::array<uint8_t, 64 * 1024> scratch{};
  size_t consumed = 0;
  size_t produced = 0;
  for (;;) {
    if (stream.avail_in == 0 && consumed < source.size()) {
      const size_t slice = std::min(source.size() - consumed, kSlice);
      stream.next_in = const_cast<Bytef*>(source.data() + consumed);
      stream.avail_in = static_cast<uInt>(slice);
      consumed += slice;
    }
    stream.next_out = scratch.data();
    stream.avail_out = static_cast<uInt>(scratch.size());
    const int code = inflate(&stream, Z_NO_FLUSH);
    // Counted before the return code is looked at, so the final round's bytes are included.
    // Because the limit is checked before the stream end, a stream that ends past maxOutput still
    // throws.
    produced += scratch.size() - stream.avail_out;
    if (produced > maxOutput) {
      throw EDecompressionError("the compressed data inflates to more than " +
                                std::to_string(maxOutput) + " bytes");
    }
    if (code == Z_STREAM_END)
      return produced;
    if (code == Z_BUF_ERROR && stream.avail_in == 0 && consumed == source.size()) {
      throw EDecompressionError(Message(stream, code) +
                                ": the compressed data ends before the end of its stream");
    }
    if (code == Z_NEED_DICT || code < 0)
      throw EDecompressionError(Message(stream, code == Z_NEED_DICT ? Z_DATA_ERROR : code));
  }
}

}  // namespace qv
