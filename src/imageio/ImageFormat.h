#pragma once

#include <cstdint>
#include <string>

#include "imageio/Png.h"
#include "imagelib/DIB.h"

namespace qv {

// The image file formats. The values are list positions: the export
// dialog's format list and the save dialog's filter map onto them directly.
enum class TImageFormat : uint8_t { ifPNG = 0, ifBMP = 1, ifTGA = 2, ifAuto = 3 };

// The format a file name asks for: ".tga" is TGA, ".png" PNG (ASCII letters
// in any case), every other extension or none BMP. Never ifAuto.
TImageFormat GetImageFormat(const std::string& fileName);

// Replaces the bitmap with the file's picture; ifAuto picks the format from
// the name. PNG pictures with an alpha channel arrive at 32 bits with the
// opacity in the fourth byte. False (bitmap unchanged, reason in *error) for
// a file that cannot be opened or read as that format and for a format
// outside 0-3.
[[nodiscard]] bool LoadImageFile(const std::string& fileName, TDIB& bitmap, TImageFormat format,
                                 std::string* error = nullptr);

// Creates or overwrites the file; the bitmap is left as it was. PNG files
// are written at pngLevel (9 unless a caller asks otherwise). False (reason
// in *error) when the file cannot be created or written, for a TGA of a
// depth other than 24 or 32 bits and for a format outside 0-3.
[[nodiscard]] bool SaveImageFile(const std::string& fileName, const TDIB& bitmap,
                                 TImageFormat format, int pngLevel = kPngSaveLevel,
                                 std::string* error = nullptr);

}  // namespace qv
