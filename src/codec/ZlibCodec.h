#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/ZlibError.h"

namespace qv {

// Whole-buffer zlib streams (header, deflate data, Adler-32), made and read by
// libdeflate. The streams are standard: any zlib reader takes them, though the
// bytes may differ from what zlib itself would write for the same data.
// Damaged streams are handed to zlib's inflate, which tells in its own words
// what is wrong (or decodes what it accepts). Every function may be called
// from several threads at once.

// zlib's default compression level (made with the same effort, level 6).
inline constexpr int kDefaultCompressionLevel = -1;

// The most bytes DeflateInto can need for count input bytes.
size_t DeflateBound(size_t count);

// Compresses source into one zlib stream in destination; returns the
// stream's length. The stream does not depend on the room given. Throws
// ECompressionError for a level outside -1..9 and when destination is too
// small for the stream (DeflateBound always suffices).
size_t DeflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination,
                   int level = kDefaultCompressionLevel);

// Inflates one zlib stream from source into destination, whose size is the
// expected count. Returns the number of bytes produced (fewer than expected
// when the stream ends early; the rest of destination is left as it was).
// Never writes past destination nor reads past source. Throws
// EDecompressionError for a corrupt or truncated stream and for one that holds
// more than destination.size() bytes. Bytes after the stream's end are ignored.
size_t InflateInto(std::span<const uint8_t> source, std::span<uint8_t> destination);

// Compresses source into a new zlib stream at the default level.
std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> source);

// Inflates one complete zlib stream into a new buffer that grows as needed,
// up to maxOutput bytes (the most the caller's entry can hold). An empty
// result means the stream inflated to nothing. Throws EDecompressionError for
// a corrupt or truncated stream and for one that would inflate past maxOutput.
std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> source, size_t maxOutput);

}  // namespace qv
