#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/DIB.h"
#include "imagelib/Graphic.h"

namespace qv {

// The compression level of every PNG written through SaveImageFile.
inline constexpr int kPngSaveLevel = 9;
// The level a sprite that carries its own alpha plane is exported at when
// it is written as it stands.
inline constexpr int kPngDefaultLevel = 7;

// A decoded PNG with what the file says about transparency.
struct TPngImage {
  // The colour pixels: grey and indexed files as 8 bits with their palette
  // (a grey ramp for grey files), true-colour files as 24 bits.
  TDIB Colour;
  // Colour types 4 and 6: one opacity byte per pixel, top row first.
  std::vector<uint8_t> Alpha;
  // Set when the file has exactly one fully transparent colour (the colour
  // key of a grey or true-colour file, or a single palette entry of opacity
  // 0 while every other entry is opaque): 1 for each pixel of that colour,
  // top row first. Empty otherwise.
  std::vector<uint8_t> Transparent;
  uint8_t ColorType = 0;  // as in the file: 0, 2, 3, 4 or 6
  uint8_t BitDepth = 0;   // as in the file: 1, 2, 4, 8 or 16
  bool HasTransparencyChunk = false;

  bool HasAlphaChannel() const { return ColorType == 4 || ColorType == 6; }
  bool HasTransparentColour() const { return !Transparent.empty(); }
};

// Decodes any PNG (every colour type and bit depth, interlaced or not).
// Pictures larger than 32767 × 32767, or larger than the file's compressed
// data could describe, are refused. Returns false with a reason on failure.
[[nodiscard]] bool DecodePNG(const uint8_t* data, size_t size, TPngImage& image,
                             std::string* error = nullptr);
// Reads and decodes a file; false with a reason when it cannot be read or
// decoded.
[[nodiscard]] bool LoadPngImage(const std::string& fileName, TPngImage& image,
                                std::string* error = nullptr);

// Decodes into a bitmap: grey and indexed files at 8 bits with their
// palette, true colour at 24 bits, and files with an alpha channel (colour
// types 4 and 6) at 32 bits with the opacity in the fourth byte. The bitmap
// is changed only on success.
[[nodiscard]] bool ReadPNG(const uint8_t* data, size_t size, TDIB& bitmap,
                           std::string* error = nullptr);
[[nodiscard]] bool LoadPNG(const std::string& fileName, TDIB& bitmap, std::string* error = nullptr);

// Encodes a bitmap: 32 bits as colour type 6 with the fourth byte as
// opacity, 16 and 24 bits as colour type 2, the indexed depths as colour
// type 3 with their colour table. Level 0-9.
[[nodiscard]] bool EncodePNG(const TDIB& bitmap, int level, std::vector<uint8_t>& out);
// A sprite with an alpha plane is written as colour type 6 from its colour
// pixels and its plane; any other sprite as its bitmap.
[[nodiscard]] bool EncodePNG(const TGraphic& graphic, int level, std::vector<uint8_t>& out);

// Writes the file; false with the reason when the picture cannot be encoded
// or the file cannot be created or written.
[[nodiscard]] bool SavePNG(const std::string& fileName, const TDIB& bitmap, int level,
                           std::string* error = nullptr);
[[nodiscard]] bool SavePNG(const std::string& fileName, const TGraphic& graphic, int level,
                           std::string* error = nullptr);

}  // namespace qv
