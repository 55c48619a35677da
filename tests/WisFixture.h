#pragma once

// Wis files built byte by byte from the format (the program only reads that
// kind, so tests make their own).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "util/ByteIO.h"

namespace qv::test {

using Bytes = std::vector<uint8_t>;

// One entry of a Wis file built by a test: the 12-byte header fields and the
// data bytes stored after it (raw rows or run-length packets).
struct TWisSample {
  uint8_t Compressed = 0;
  int Width = 0;
  int Height = 0;
  int X = 0;
  int Y = 0;
  Bytes Data;
};

// A 12-byte index record.
inline Bytes WisRecord(int32_t offset, int32_t length) {
  Bytes r(12, 0);
  PutI32(r.data(), offset);
  PutI32(r.data() + 4, length);
  return r;
}

// A Wis file: a 512-byte header area (0xEE), the entries one after another
// (the reserved header bytes set, so a reader that needs them zero shows),
// then one 12-byte index record per entry. extraRecords are written before
// the real records (they lie between the entries and the index proper).
inline Bytes BuildWis(const std::vector<TWisSample>& samples, const Bytes& extraRecords = {}) {
  Bytes file(512, 0xEE);
  Bytes index;
  for (const TWisSample& s : samples) {
    const int32_t offset = static_cast<int32_t>(file.size());
    uint8_t head[12] = {s.Compressed, 0xAB, 0xCD, 0xEF};
    PutI16(head + 4, s.Width);
    PutI16(head + 6, s.Height);
    PutI16(head + 8, s.X);
    PutI16(head + 10, s.Y);
    file.insert(file.end(), head, head + 12);
    file.insert(file.end(), s.Data.begin(), s.Data.end());
    Bytes record = WisRecord(offset, static_cast<int32_t>(s.Data.size()));
    PutI32(record.data() + 8, 0x7777);
    index.insert(index.end(), record.begin(), record.end());
  }
  file.insert(file.end(), extraRecords.begin(), extraRecords.end());
  file.insert(file.end(), index.begin(), index.end());
  return file;
}

// Row-major pixels of a w × h 8-bit picture whose value depends on the
// position (as a Wis entry stores them, top row first, no padding).
inline Bytes WisPixels(int w, int h, int seed) {
  Bytes p(static_cast<size_t>(std::max(w, 0) * std::max(h, 0)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(seed + x * 7 + y * 13);
  }
  return p;
}

// The simplest valid run-length coding: the bytes as literal packets.
inline Bytes PackWisLiteral(const Bytes& pixels) {
  Bytes out;
  for (size_t i = 0; i < pixels.size(); i += 255) {
    const size_t n = std::min<size_t>(255, pixels.size() - i);
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), pixels.begin() + static_cast<long>(i),
               pixels.begin() + static_cast<long>(i + n));
  }
  return out;
}

}  // namespace qv::test
