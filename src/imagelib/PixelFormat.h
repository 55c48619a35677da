#pragma once

#include <cstdint>

namespace qv {

// The per-entry pixel-format codes shared by the Wzl and Pak kinds:
// 0 unknown, 1 one bit, 2 four bits, 3 eight bits with a palette, 4 fifteen
// bits (read as 5-6-5), 5 sixteen bits 5-6-5, 6 twenty-four bits, 7 thirty-two.

// Bits per pixel a code decodes to: 3 → 8, 4 and 5 → 16, 6 → 24, 7 → 32;
// 0 for the codes that carry no readable pixels.
int BitsOfPixelFormat(uint8_t pixelFormat);

// The code stored for a bitmap of bitCount bits (1 → 1, 4 → 2, 8 → 3,
// 16 → 5, 24 → 6, 32 → 7, anything else → 0).
uint8_t PixelFormatOfBits(int bitCount);

}  // namespace qv
