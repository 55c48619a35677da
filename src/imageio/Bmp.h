#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/DIB.h"

namespace qv {

// Reads a Windows bitmap file at its own depth: uncompressed 1, 4, 8, 16,
// 24 and 32 bits (bit-field masks included), RLE8 and RLE4, rows stored
// bottom row first or top row first. 16-bit pictures keep their channel
// masks (5-5-5 when the file gives none); 32-bit pictures come back as
// blue, green, red and a fourth byte. The bitmap is changed only on success.
[[nodiscard]] bool ReadBMP(const uint8_t* data, size_t size, TDIB& bitmap,
                           std::string* error = nullptr);
[[nodiscard]] bool LoadBMP(const std::string& fileName, TDIB& bitmap, std::string* error = nullptr);

// Encodes a bitmap at its own depth without compression, bottom row first:
// a 14-byte file header, a 40-byte info header, then the colour table for
// the indexed depths, the three channel masks for 16 bits (the bitmap's own,
// normally 5-6-5) and 32 bits (8-8-8, the fourth byte is carried along), and
// the rows padded to 4 bytes. False for an empty bitmap.
[[nodiscard]] bool WriteBMP(const TDIB& bitmap, std::vector<uint8_t>& out);
// Writes the file; false with the reason when the picture is empty or the
// file cannot be created or written.
[[nodiscard]] bool SaveBMP(const std::string& fileName, const TDIB& bitmap,
                           std::string* error = nullptr);

}  // namespace qv
