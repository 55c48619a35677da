#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// How a packed pixel block is stored. Any other value is read and written as
// a raw copy.
enum TCompressionType : uint8_t {
  ctRaw = 0,
  ctRLE = 1,
  ctZlib = 2,
};

// Packs a block of width x height pixels of pixelSize bytes by compression
// type: 1 run-length packets, 2 a zlib stream at the default level, anything
// else a raw copy. Returns the bytes written. destination must hold the
// packed result: RLEBound for type 1, DeflateBound for type 2, the block's
// size otherwise (std::length_error / ECompressionError when it does not).
size_t PackPixels(uint8_t compressionType, std::span<const uint8_t> source,
                  std::span<uint8_t> destination, int32_t width, int32_t height, int pixelSize);

// Restores a block of width x height x pixelSize bytes into destination by
// compression type (1 DecodeRLE, 2 InflateInto with that expected count,
// otherwise a raw copy). Returns the number of bytes restored; bytes the
// packed data does not provide stay as destination held them. Throws
// EDecompressionError for a corrupt zlib stream and std::invalid_argument
// when destination is smaller than the block.
size_t UnpackPixels(uint8_t compressionType, std::span<const uint8_t> source,
                    std::span<uint8_t> destination, int32_t width, int32_t height, int pixelSize);

}  // namespace qv
