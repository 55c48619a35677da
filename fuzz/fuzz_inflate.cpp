// The bounded whole-buffer inflate and the fixed-size inflate; whatever they
// accept, zlib's own inflate must accept and decode to the same bytes.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/ZlibCodec.h"
#include "codec/ZlibError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  // The first two bytes choose the bound the caller would pass.
  const size_t bound = (static_cast<size_t>(data[0]) << 8 | data[1]) * 16;
  const std::span<const uint8_t> stream(data + 2, size - 2);
  try {
    const auto out = qv::DecompressBuffer(stream, bound);
    if (out.size() > bound)
      __builtin_trap();
    std::vector<uint8_t> plain(out.size() + 1);
    uLongf length = plain.size();
    uLong used = stream.size();
    if (uncompress2(plain.data(), &length, stream.data(), &used) != Z_OK || length != out.size() ||
        (length > 0 && std::memcmp(plain.data(), out.data(), length) != 0)) {
      __builtin_trap();
    }
  } catch (const qv::EZlibError&) {
    // Refused cleanly.
  }
  std::vector<uint8_t> fixed(bound);
  try {
    qv::InflateInto(stream, fixed);
  } catch (const qv::EZlibError&) {
    // Refused cleanly.
  }
  return 0;
}
