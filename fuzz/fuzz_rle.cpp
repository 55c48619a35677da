// The run-length and packed-pixel decoders on raw packet streams. The first
// bytes choose the block's shape; the rest is the stored stream.
#include <cstdint>
#include <vector>

#include "codec/PixelPacking.h"
#include "codec/Rle.h"
#include "codec/ZlibError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4)
    return 0;
  const int32_t width = 1 + data[0] % 64;
  const int32_t height = 1 + data[1] % 64;
  const int pixelSize = 1 + data[2] % 4;
  const uint8_t type = data[3] % 4;
  const std::span<const uint8_t> stream(data + 4, size - 4);
  std::vector<uint8_t> block(qv::PixelBlockBytes(width, height, pixelSize));
  qv::DecodeRLE(stream, block, width, height, pixelSize);
  try {
    qv::UnpackPixels(type, stream, block, width, height, pixelSize);
  } catch (const qv::EZlibError&) {
    // A damaged zlib stream is refused with an error: that is the clean way.
  }
  return 0;
}
