#include "codec/ZlibCodec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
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

// The most bytes `count` bytes of a deflate stream can give: a match of 258
// bytes costs at least two bits, so no stream expands more than 1032 times.
size_t ExpansionLimit(size_t count) {
  constexpr size_t kMaxRatio = 1032;
  constexpr size_t kSlack = 4096;
  return count > (SIZE_MAX - kSlack) / kMaxRatio ? SIZE_MAX : count * kMaxRatio + kSlack;
}

struct TCompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct TDecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// libdeflate's level for a zlib level: the default (-1) is zlib's level 6,
// and levels 0 to 9 mean the same effort in both.
int LibdeflateLevel(int zlibLevel) {
  if (zlibLevel == kDefaultCompressionLevel)
    return 6;
  if (zlibLevel < 0 || zlibLevel > 9)
    throw ECompressionError("invalid compression level " + std::to_string(zlibLevel));
  return zlibLevel;
}

// Setting a compressor up costs more than packing a small sprite, and none
// may serve two threads at once: each call borrows one from a pool and puts
// it back, so there are never more than the threads coding at the same
// time. (One thread_local coder per thread would do the same, but MinGW's
// runtime frees thread-local storage before it runs the destructors of the
// objects in it, and a thread's end would then free a coder twice.)
template <typename T, typename TFree>
class TCoderPool {
 public:
  using TOwned = std::unique_ptr<T, TFree>;

  // A coder for the calling thread alone until the lease ends.
  class TLease {
   public:
    TLease(TCoderPool& pool, TOwned coder) : m_pool(pool), m_coder(std::move(coder)) {}
    ~TLease() { m_pool.Put(std::move(m_coder)); }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    T* get() const { return m_coder.get(); }

   private:
    TCoderPool& m_pool;
    TOwned m_coder;
  };

  // make() sets a new coder up (or throws) when none is idle.
  template <typename TMake>
  TLease Borrow(TMake make) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_idle.empty()) {
        TOwned coder = std::move(m_idle.back());
        m_idle.pop_back();
        return TLease(*this, std::move(coder));
      }
    }
    return TLease(*this, TOwned(make()));
  }

 private:
  void Put(TOwned coder) {
    if (!coder)
      return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(coder));
  }

  std::mutex m_mutex;
  std::vector<TOwned> m_idle;
};

using TCompressorPool = TCoderPool<libdeflate_compressor, TCompressorFree>;
using TDecompressorPool = TCoderPool<libdeflate_decompressor, TDecompressorFree>;

TCompressorPool::TLease BorrowCompressor(int zlibLevel) {
  const int level = LibdeflateLevel(zlibLevel);
  static std::array<TCompressorPool, 10> pools;
  return pools[static_cast<size_t>(level)].Borrow([level] {
    libdeflate_compressor* made = libdeflate_alloc_compressor(level);
    if (made == nullptr)
      throw ECompressionError("insufficient memory");
    return made;
  });
}

TDecompressorPool::TLease BorrowDecompressor() {
  static TDecompressorPool pool;
  return pool.Borrow([] {
    libdeflate_decompressor* made = libdeflate_alloc_decompressor();
    if (made == nullptr)
      throw EDecompressionError("insufficient memory");
    return made;
  });
}

std::string TooLong(size_t limit) {
  return "the compressed data inflates to more than " + std::to_string(limit) + " bytes";
}

// zlib's streaming inflate, for the streams the fast path refuses: it says
// what is wrong with a damaged stream in zlib's own words, and whatever it
// accepts decodes as before.
size_t ZlibInflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination) {
  TInflater inflater(source);
  const size_t written = inflater.Fill(destination.data(), destination.size());
  inflater.ExpectEnd(destination.size());
  return written;
}

std::vector<uint8_t> ZlibDecompressBuffer(std::span<const uint8_t> source, size_t maxOutput) {
  TInflater inflater(source);
  std::vector<uint8_t> result;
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

}  // namespace

size_t DeflateBound(size_t count) {
  return std::max<size_t>(compressBound(static_cast<uLong>(count)),
                          libdeflate_zlib_compress_bound(nullptr, count));
}

size_t DeflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination, int level) {
  const auto lease = BorrowCompressor(level);
  libdeflate_compressor& compressor = *lease.get();
  const size_t bound = libdeflate_zlib_compress_bound(&compressor, source.size());
  if (destination.size() >= bound) {
    const size_t written = libdeflate_zlib_compress(&compressor, source.data(), source.size(),
                                                    destination.data(), destination.size());
    if (written == 0)
      throw ECompressionError("the data could not be compressed");
    return written;
  }
  // Less room than the worst case: compress aside, so the stream is the same
  // whatever room the caller gave, and hand it over only when it fits.
  std::vector<uint8_t> aside(bound);
  const size_t written =
      libdeflate_zlib_compress(&compressor, source.data(), source.size(), aside.data(), bound);
  if (written == 0)
    throw ECompressionError("the data could not be compressed");
  if (written > destination.size())
    throw ECompressionError("buffer error: the output buffer is too small");
  std::memcpy(destination.data(), aside.data(), written);
  return written;
}

size_t InflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination) {
  uint8_t none = 0;
  uint8_t* out = destination.empty() ? &none : destination.data();
  size_t produced = 0;
  switch (libdeflate_zlib_decompress(BorrowDecompressor().get(), source.data(), source.size(), out,
                                     destination.size(), &produced)) {
    case LIBDEFLATE_SUCCESS:
      return produced;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      throw EDecompressionError(TooLong(destination.size()));
    default:
      return ZlibInflateInto(source, destination);
  }
}

std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> source) {
  std::vector<uint8_t> result(DeflateBound(source.size()));
  result.resize(DeflateInto(source, result, kDefaultCompressionLevel));
  return result;
}

std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> source, size_t maxOutput) {
  // Room for the most the stream could give, within what the caller allows:
  // one pass for every stream, and a small hostile stream still cannot make
  // us allocate more than a fixed multiple of its own size.
  size_t capacity = std::min(maxOutput, ExpansionLimit(source.size()));
  std::vector<uint8_t> result;
  for (;;) {
    result.resize(std::max<size_t>(capacity, 1));
    size_t produced = 0;
    switch (libdeflate_zlib_decompress(BorrowDecompressor().get(), source.data(), source.size(),
                                       result.data(), capacity, &produced)) {
      case LIBDEFLATE_SUCCESS:
        result.resize(produced);
        return result;
      case LIBDEFLATE_INSUFFICIENT_SPACE:
        if (capacity >= maxOutput)
          throw EDecompressionError(TooLong(maxOutput));
        capacity = capacity > maxOutput / 4 ? maxOutput : capacity * 4;
        break;
      default:
        return ZlibDecompressBuffer(source, maxOutput);
    }
  }
}

}  // namespace qv
