#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/DIB.h"

namespace qv {

// Reads a true-colour TGA (image type 2 uncompressed or 10 run-length
// encoded, 24 or 32 bits) into bitmap. The bitmap is changed only when the
// whole file has been read; on any failure it is left as it was and the
// reason goes to *error. A file stored bottom row first or right to left is
// flipped into place and returned at 32 bits (fourth bytes 0 for a 24-bit
// file); a 24-bit file stored top row first, left to right stays 24-bit.
[[nodiscard]] bool ReadTGA(const uint8_t* data, size_t size, TDIB& bitmap,
                           std::string* error = nullptr);
[[nodiscard]] bool LoadTGA(const std::string& fileName, TDIB& bitmap, std::string* error = nullptr);

// Encodes a 24- or 32-bit bitmap as a run-length encoded TGA marked top row
// first. Returns false for any other depth or an empty bitmap.
[[nodiscard]] bool WriteTGA(const TDIB& bitmap, std::vector<uint8_t>& out);
// Writes the file; false with the reason when the bitmap cannot be written
// as TGA (checked before the file is touched) or the file cannot be created
// or written.
[[nodiscard]] bool SaveTGA(const std::string& fileName, const TDIB& bitmap,
                           std::string* error = nullptr);

// Appends the run-length packets of count pixels of bytesPerPixel bytes
// each, treating them as one sequence that may cross rows.
void EncodeTGARLE(const uint8_t* pixels, size_t count, int bytesPerPixel,
                  std::vector<uint8_t>& out);

// Both flips first bring the bitmap to 32 bits (fourth byte 0 for pixels
// that had none).
void FlipBitmapHorizontal(TDIB& bitmap);
void FlipBitmapVertical(TDIB& bitmap);

}  // namespace qv
