#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestPlatform.h"
#include "TestSupport.h"
#include "imagelib/DIB.h"
#include "util/ByteIO.h"

namespace qv::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TTempDir {
 public:
  TTempDir() : m_path(test::MakeTempFolder("qv-imageio-") + "/") {}
  ~TTempDir() { test::RemoveTree(m_path.substr(0, m_path.size() - 1)); }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  // The folder with a trailing '/'.
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + name; }

 private:
  std::string m_path;
};

using test::ReadAll;
using test::WriteAll;

// Runs a shell command and returns what it prints; exitCode receives its status.
inline std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
  int status = -1;
  std::string out = test::RunShell(command, status);
  if (exitCode)
    *exitCode = status;
  return out;
}

// Whether an external tool is there to check our files independently (on
// POSIX systems that have it installed; Windows has no such tools).
inline bool ToolAvailable(const std::string& tool) {
  if (!test::HasShell())
    return false;
  int status = 0;
  RunCommand("command -v " + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

// A picture whose pixels all differ in a way that shows swapped channels,
// rows or columns. Indexed pictures keep the built-in palette.
inline TDIB Pattern(int width, int height, int bitCount) {
  TDIB dib(width, height, bitCount);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t seed = static_cast<uint32_t>(x * 37 + y * 101 + 7);
      uint32_t value = 0;
      switch (bitCount) {
        case 1:
          value = (x + y) & 1;
          break;
        case 4:
          value = seed & 15;
          break;
        case 8:
          value = seed & 255;
          break;
        case 16:
          value = (seed * 2654435761u) & 0xFFFF;
          break;
        case 24:
          value = (seed * 2654435761u) & 0xFFFFFF;
          break;
        default:
          value = seed * 2654435761u;
          break;
      }
      dib.SetRawAt(x, y, value);
    }
  }
  return dib;
}

// The bytes of a PNG built chunk by chunk from raw scanlines (each already
// starting with its filter byte), for files our own writer never makes.
struct TPngChunk {
  std::string Type;
  std::vector<uint8_t> Data;
};

inline void AppendChunk(std::vector<uint8_t>& out, const std::string& type,
                        const std::vector<uint8_t>& data) {
  uint8_t be[4];
  const auto len = static_cast<uint32_t>(data.size());
  be[0] = static_cast<uint8_t>(len >> 24);
  be[1] = static_cast<uint8_t>(len >> 16);
  be[2] = static_cast<uint8_t>(len >> 8);
  be[3] = static_cast<uint8_t>(len);
  out.insert(out.end(), be, be + 4);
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
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(interlaced ? 1 : 0);
  AppendChunk(out, "IHDR", ihdr);
  for (const auto& chunk : extra)
    AppendChunk(out, chunk.Type, chunk.Data);
  uLongf packedSize = ::compressBound(static_cast<uLong>(scanlines.size()));
  std::vector<uint8_t> packed(packedSize);
  ::compress2(packed.data(), &packedSize, scanlines.data(), static_cast<uLong>(scanlines.size()),
              9);
  packed.resize(packedSize);
  AppendChunk(out, "IDAT", packed);
  AppendChunk(out, "IEND", {});
  return out;
}

}  // namespace qv::testing
