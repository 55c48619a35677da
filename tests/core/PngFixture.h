/*
 * Builds PNG byte streams for tests. MakePng writes the signature, an IHDR chunk made from the
 * arguments, any extra chunks in the order given, the caller's scanline bytes deflated into one
 * IDAT chunk, and an empty IEND chunk. AppendChunk frames every chunk, and BigEndian32 supplies
 * the numbers inside IHDR. The scanlines are compressed as given, whatever their length compared
 * with what the header declares.
 */
#pragma once

// PNG files built chunk by chunk from raw scanlines, for files our own writer
// never makes.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qv::test {

// One chunk of a PNG built by a test; scanlines start with their filter byte.
struct TPngChunk {
  std::string Type;
  std::vector<uint8_t> Data;
};

// Appends length, type, data and CRC. The length counts only the data, so IEND with no data takes
// 12 bytes: a length of 0, its 4-byte type and a CRC.
inline void AppendChunk(std::vector<uint8_t>& out, const std::string& type,
                        const std::vector<uint8_t>& data) {
  uint8_t be[4];
  const auto len = static_cast<uint32_t>(data.size());
  be[0] = static_cast<uint8_t>(len >> 24);
  be[1] = static_cast<uint8_t>(len >> 16);
  be[2] = static_cast<uint8_t>(len >> 8);
  be[3] = static_cast<uint8_t>(len);
  out.insert(out.end(), be, be + 4);
  // Type and data are joined because the CRC covers both but not the length.
  std::vector<uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  const uint32_t crc =
      static_cast<uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size())));
  be[0] = static_cast<uint8_t>(crc >> 24);
  be[1] = static_cast<uint8_t>(crc >> 16);
  be[2] = static_cast<uint8_t>(crc >> 8);
  be[3] = static_cast<uint8_t>(crc);
  out.insert(out.end(), be, be + 4);
}

inline std::vector<uint8_t> BigEndian32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

inline std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, int bitDepth, int colorType,
                                    const std::vector<uint8_t>& scanlines,
                                    const std::vector<TPngChunk>& extra = {},
                                    bool interlaced = false) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr = BigEndian32(width);
  const auto h = BigEndian32(height);
  ihdr.insert(ihdr.end(), h.begin(), h.end());
  ihdr.push_back(static_cast<uint8_t>(bitDepth));
  ihdr.push_back(static_cast<uint8_t>(colorType));
  // Compression method and filter method, both 0.
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(interlaced ? 1 : 0);
  AppendChunk(out, "IHDR", ihdr);
  // Extra chunks sit between IHDR and IDAT.
  for (const auto& chunk : extra)
    AppendChunk(out, chunk.Type, chunk.Data);
  // compressBound is the worst case; compress2 leaves the real length in packedSize, which the
  // resize then applies.
  uLongf packedSize = ::compressBound(static_cast<uLong>(scanlines.size()));
  std::vector<uint8_t> packed(packedSize);
  ::compress2(packed.data(), &packedSize, scanlines.data(), static_cast<uLong>(scanlines.size()),
              9);
  packed.resize(packedSize);
  AppendChunk(out, "IDAT", packed);
  AppendChunk(out, "IEND", {});
  return out;
}

}  // namespace qv::test
