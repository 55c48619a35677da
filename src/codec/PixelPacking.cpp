/*
 * Dispatches on the compression type to the run-length coder, the zlib coder or a plain copy, once
 * PixelBlockBytes has checked the block's geometry and given its byte size. Packing requires the
 * source to hold the whole block, while unpacking requires the destination to.
 */
#include "codec/PixelPacking.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "codec/Rle.h"
#include "codec/ZlibCodec.h"

namespace qv {

size_t PackPixels(uint8_t compressionType, std::span<const uint8_t> source,
                  std::span<uint8_t> destination, int32_t width, int32_t height, int pixelSize) {
  const size_t blockBytes = PixelBlockBytes(width, height, pixelSize);
  if (source.size() < blockBytes)
    throw std::invalid_argument("The pixel block to pack is shorter than its size");
  switch (compressionType) {
    case ctRLE:
      return EncodeRLE(source, destination, width, height, pixelSize);
    case ctZlib:
      // Only the block's own bytes are deflated, so source bytes past width x height pixels are
      // ignored.
      return DeflateInto(source.first(blockBytes), destination, kDefaultCompressionLevel);
    default:
      if (destination.size() < blockBytes)
        throw std::length_error("The buffer for packed pixels is too small");
      if (blockBytes > 0)
        std::memcpy(destination.data(), source.data(), blockBytes);
      return blockBytes;
  }
}

size_t UnpackPixels(uint8_t compressionType, std::span<const uint8_t> source,
                    std::span<uint8_t> destination, int32_t width, int32_t height, int pixelSize) {
  const size_t blockBytes = PixelBlockBytes(width, height, pixelSize);
  if (destination.size() < blockBytes)
    throw std::invalid_argument("The buffer for unpacked pixels is smaller than the block");
  switch (compressionType) {
    case ctRLE:
      // DecodeRLE counts pixels, so it is multiplied to bytes to match the other cases.
      return DecodeRLE(source, destination, width, height, pixelSize) *
             static_cast<size_t>(pixelSize);
    case ctZlib:
      return InflateInto(source, destination.first(blockBytes));
    default: {
      // A short source copies what it has: a 4x4 block of 2-byte pixels is 32 bytes, so a 20-byte
      // source restores 20 and leaves the last 12 untouched.
      const size_t count = std::min(blockBytes, source.size());
      if (count > 0)
        std::memcpy(destination.data(), source.data(), count);
      return count;
    }
  }
}

}  // namespace qv
