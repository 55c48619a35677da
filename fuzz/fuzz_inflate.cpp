// The bounded whole-buffer inflate and the fixed-size inflate.
#include <cstdint>
#include <vector>

#include "crypto/ZlibCodec.h"
#include "crypto/ZlibError.h"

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
