#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// The head in front of a stored sprite as the Wzl, Pak and Wis kinds lay it
// out, little-endian:
//   byte 0       the kind's format or compression code
//   bytes 1-3    the kind's own (reserved, or Pak's alpha flag at byte 3)
//   bytes 4-11   width, height, X, Y as signed 16-bit numbers
//   bytes 12-15  the length of the stored data (the 16-byte form only; the
//                Wis head and the legacy Pak head are the 12-byte form)
// Every reader parses it here, from a span whose size the type fixes.
struct TSpriteHead {
  static constexpr size_t kSize = 16;
  static constexpr size_t kShortSize = 12;

  uint8_t Code = 0;
  std::array<uint8_t, 3> Extra{};
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;
  int32_t DataLength = 0;

  static TSpriteHead Parse(std::span<const uint8_t, kSize> bytes);
  static TSpriteHead ParseShort(std::span<const uint8_t, kShortSize> bytes);
  std::array<uint8_t, kSize> ToBytes() const;
  std::array<uint8_t, kShortSize> ToShortBytes() const;

  // Width × Height of 4 pixels or fewer, or a side of 0 or less: a sprite
  // that is shown as the blank image and never decoded.
  bool Blank() const { return Width <= 0 || Height <= 0 || int64_t{Width} * Height <= 4; }
};

}  // namespace qv
