/*
 * Converts a sprite head between its little-endian bytes and the struct's fields, in the 12-byte
 * and the 16-byte layout. The long form is built on the short one: Parse reads the first 12 bytes
 * through ParseShort and adds the length at byte 12, and ToBytes copies ToShortBytes' output
 * before writing that length.
 */
#include "imagelib/SpriteHead.h"

#include <algorithm>

#include "util/ByteIO.h"

namespace qv {

TSpriteHead TSpriteHead::ParseShort(std::span<const uint8_t, kShortSize> bytes) {
  TSpriteHead head;
  head.Code = bytes[0];
  // Bytes 1 to 3 are kept unread in Extra, so parsing and writing back returns them unchanged.
  std::copy(bytes.begin() + 1, bytes.begin() + 4, head.Extra.begin());
  head.Width = GetI16(&bytes[4]);
  head.Height = GetI16(&bytes[6]);
  head.X = GetI16(&bytes[8]);
  head.Y = GetI16(&bytes[10]);
  return head;
}

TSpriteHead TSpriteHead::Parse(std::span<const uint8_t, kSize> bytes) {
  TSpriteHead head = ParseShort(bytes.first<kShortSize>());
  head.DataLength = GetI32(&bytes[12]);
  return head;
}

std::array<uint8_t, TSpriteHead::kShortSize> TSpriteHead::ToShortBytes() const {
  std::array<uint8_t, kShortSize> out{};
  out[0] = Code;
  std::copy(Extra.begin(), Extra.end(), out.begin() + 1);
  PutI16(&out[4], Width);
  PutI16(&out[6], Height);
  PutI16(&out[8], X);
  PutI16(&out[10], Y);
  return out;
}

std::array<uint8_t, TSpriteHead::kSize> TSpriteHead::ToBytes() const {
  std::array<uint8_t, kSize> out{};
  const auto head = ToShortBytes();
  std::copy(head.begin(), head.end(), out.begin());
  PutI32(&out[12], DataLength);
  return out;
}

}  // namespace qv
