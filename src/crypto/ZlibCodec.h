#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "crypto/ZlibError.h"

namespace qv {

// zlib's default compression level.
inline constexpr int kDefaultCompressionLevel = -1;

// The most bytes DeflateInto can need for count input bytes.
size_t DeflateBound(size_t count);

// Compresses source into one zlib stream (header, deflate data, Adler-32) in
// destination; returns the stream's length. Throws ECompressionError when
// zlib fails, including when destination is too small (see DeflateBound).
size_t DeflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination,
                   int level = kDefaultCompressionLevel);

// Inflates one zlib stream from source into destination, whose size is the
// expected count. Returns the number of bytes produced (fewer than expected
// when the stream ends early; the rest of destination is left as it was).
// Never writes past destination nor reads past source. Throws
// EDecompressionError for a corrupt or truncated stream and for one that holds
// more than destination.size() bytes. Bytes after the stream's end are ignored.
size_t InflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination);

// Compresses source into a new zlib stream at the default level. Throws
// ECompressionError when zlib fails.
std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> source);

// Inflates one complete zlib stream into a new buffer that grows as needed,
// up to maxOutput bytes (the most the caller's entry can hold). An empty
// result means the stream inflated to nothing. Throws EDecompressionError for
// a corrupt or truncated stream and for one that would inflate past maxOutput.
std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> source, size_t maxOutput);

}  // namespace qv
