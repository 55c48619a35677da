#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// The run-length packets of packed pixel blocks. A block is width x height
// pixels of pixelSize bytes (1..4), row after row with no padding. Each packet
// starts with a header byte h: 0x00..0x7F is a literal of h + 1 pixels that
// follow; 0x80..0xFF is a run of (h & 0x7F) + 1 copies of the one pixel that
// follows.

// The size in bytes of a block of width x height pixels of pixelSize bytes.
// Throws std::invalid_argument for a negative size, a pixel size outside 1..4
// or a block too large to address.
size_t PixelBlockBytes(int32_t width, int32_t height, int pixelSize);

// The most bytes EncodeRLE can write for a block (twice the block's size).
// Throws std::invalid_argument for a negative or oversized block.
size_t RLEBound(int32_t width, int32_t height, int pixelSize);

// Encodes a block row by row (no packet spans two rows) into destination;
// returns the number of bytes written. Throws std::invalid_argument when the
// source holds fewer than width x height pixels or the arguments are out of
// range, and std::length_error when destination is too small for the result.
size_t EncodeRLE(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width,
                 int32_t height, int pixelSize);

// Decodes packets until width x height pixels are written; returns the number
// of pixels written. A packet that would pass the total is cut at it, packets
// after it are ignored, and a source that ends early leaves the remaining
// pixels as destination held them. Never reads past source nor writes past
// width x height pixels. Throws std::invalid_argument when destination is
// smaller than the block or the arguments are out of range.
size_t DecodeRLE(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width,
                 int32_t height, int pixelSize);

}  // namespace qv
