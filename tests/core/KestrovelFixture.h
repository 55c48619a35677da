#pragma once

// Pak files built byte by byte from the container's format, independently of
// the container's own writer, so the reader is checked against the format
// and not against itself. Also flavours and layouts we never create.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "crypto/ChainCipher.h"
#include "imagelib/DIB.h"
#include "imagelib/Kestrovel.h"
#include "util/ByteIO.h"
#include "util/FileUtils.h"

namespace qv::test {

// The header key texts files depend on, written out as text on purpose.
inline const char* const kHeaderKeyText[3] = {"-1379472851", "605918273", "1847220596"};
inline constexpr int kHeaderPos[3] = {5, 10, 13};
inline constexpr int kDataStart[3] = {262, 266, 269};

inline std::vector<uint8_t> Enc(std::vector<uint8_t> bytes, const TKeyMaterial& key) {
  TChain chain = key.Chain;
  EncryptChained(bytes.data(), bytes.data(), bytes.size(), chain, key.KeyData);
  return bytes;
}

inline std::vector<uint8_t> Dec(std::vector<uint8_t> bytes, const TKeyMaterial& key) {
  TChain chain = key.Chain;
  DecryptChained(bytes.data(), bytes.data(), bytes.size(), chain, key.KeyData);
  return bytes;
}

inline TKeyMaterial HeaderKey(int flavour) {
  return PrepareKey(kHeaderKeyText[flavour]);
}

// One stored entry: the head fields of its layout and its pixel bytes as
// they follow the head in the file.
struct TEntry {
  bool Empty = false;
  uint8_t PixelFormat = 3;  // current layout
  uint8_t HasAlpha = 0;
  int32_t DataLength = 0;
  uint8_t Compression = 0;  // legacy layout
  int16_t Width = 0, Height = 0, X = 0, Y = 0;
  std::vector<uint8_t> Pixels;
  // Overrides of the index fields, for hostile files.
  std::optional<int32_t> IndexOffset;
  std::optional<int32_t> IndexLength;
};

struct TPak {
  int Flavour = 2;
  bool Legacy = false;
  uint16_t BitCount = 8;
  std::string Password = "kestrovel";
  std::string CheckText = "KESTROVEL2";  // empty: no check code
  bool StoreKey = false;                 // old flavour 0: key material in the header
  bool LongSignature = false;            // flavour 0 signed "Kestrovel"
  std::vector<TEntry> Entries;
  std::optional<uint32_t> ImageCount;   // overrides the real count
  std::optional<uint32_t> IndexOffset;  // overrides the real offset
};

inline std::vector<uint8_t> EntryBytes(const TEntry& e, bool legacy, const TKeyMaterial& key) {
  std::vector<uint8_t> head(legacy ? 12 : 16, 0);
  if (legacy) {
    head[0] = e.Compression;
  } else {
    head[0] = e.PixelFormat;
    head[3] = e.HasAlpha;
    PutI32(head.data() + 12, e.DataLength);
  }
  PutI16(head.data() + 4, e.Width);
  PutI16(head.data() + 6, e.Height);
  PutI16(head.data() + 8, e.X);
  PutI16(head.data() + 10, e.Y);
  std::vector<uint8_t> out = Enc(head, key);
  out.insert(out.end(), e.Pixels.begin(), e.Pixels.end());
  return out;
}

inline std::vector<uint8_t> Build(const TPak& pak) {
  const int f = pak.Flavour;
  const TKeyMaterial key = PrepareKey(pak.Password);
  const size_t n = pak.Entries.size();
  std::vector<std::vector<uint8_t>> stored;
  for (const TEntry& e : pak.Entries) {
    stored.push_back(e.Empty ? std::vector<uint8_t>() : EntryBytes(e, pak.Legacy, key));
  }
  std::vector<uint8_t> body;  // everything after the data start
  std::vector<uint8_t> index(n * (pak.Legacy ? 8 : 4), 0);
  uint32_t indexOffset = static_cast<uint32_t>(kDataStart[f]);
  int64_t pos = pak.Legacy ? kDataStart[f] : kDataStart[f] + 4 * static_cast<int64_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const TEntry& e = pak.Entries[i];
    int32_t offset = stored[i].empty() ? 0 : static_cast<int32_t>(pos);
    int32_t length = stored[i].empty() ? 0 : static_cast<int32_t>(e.Pixels.size());
    if (e.IndexOffset)
      offset = *e.IndexOffset;
    if (e.IndexLength)
      length = *e.IndexLength;
    if (pak.Legacy) {
      PutI32(index.data() + 8 * i, offset);
      PutI32(index.data() + 8 * i + 4, length);
    } else {
      PutI32(index.data() + 4 * i, offset);
    }
    pos += static_cast<int64_t>(stored[i].size());
  }
  index = Enc(index, key);
  if (!pak.Legacy)
    body = index;
  for (const auto& s : stored)
    body.insert(body.end(), s.begin(), s.end());
  if (pak.Legacy) {
    indexOffset = static_cast<uint32_t>(kDataStart[f] + body.size());
    body.insert(body.end(), index.begin(), index.end());
  }

  std::vector<uint8_t> header(256, 0);
  header[1] = 4;
  std::memcpy(header.data() + 2, "test", 4);
  PutU32(header.data() + 42, 269);
  PutU32(header.data() + 46, pak.ImageCount.value_or(static_cast<uint32_t>(n)));
  header[50] = pak.Legacy ? 0 : 2;
  PutU32(header.data() + 54, pak.IndexOffset.value_or(indexOffset));
  PutU16(header.data() + 58, pak.BitCount);
  if (!pak.CheckText.empty()) {
    const std::vector<uint8_t> code =
        Enc(std::vector<uint8_t>(pak.CheckText.begin(), pak.CheckText.end()), key);
    header[68] = static_cast<uint8_t>(code.size());
    std::memcpy(header.data() + 69, code.data(), code.size());
  }
  if (pak.StoreKey) {
    std::memcpy(header.data() + 108, key.KeyData.data(), 128);
    std::memcpy(header.data() + 236, key.Chain.data(), 20);
  }
  header = Enc(header, HeaderKey(f));

  std::vector<uint8_t> file(static_cast<size_t>(kDataStart[f]), 0);
  if (f == 0) {
    std::memcpy(file.data(), "ZQ7XV", 5);
  } else if (f == 1) {
    file[0] = 9;
    std::memcpy(file.data() + 1, "KESTROVEL", 9);
  } else {
    file[0] = 10;
    std::memcpy(file.data() + 1, "KESTROVEL2", 10);
  }
  std::memcpy(file.data() + kHeaderPos[f], header.data(), 256);
  if (f == 0 && pak.LongSignature)
    std::memcpy(file.data(), "Kestrovel", 9);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The container header of a file on disk, deciphered with its flavour's key.
inline std::vector<uint8_t> DiskHeader(const std::vector<uint8_t>& file, int flavour) {
  std::vector<uint8_t> raw(file.begin() + kHeaderPos[flavour],
                           file.begin() + kHeaderPos[flavour] + 256);
  return Dec(raw, HeaderKey(flavour));
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  SaveFileBytes(path, bytes.data(), bytes.size());
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out)
    b = static_cast<uint8_t>(random());
  return out;
}

// A sprite with a blank margin, some structure and some noise, at any depth.
inline TDIB Sprite(int width, int height, int bits, uint32_t seed) {
  TDIB dib(width, height, bits);
  std::mt19937 random(seed);
  for (int y = 1; y < height; ++y) {
    for (int x = 2; x < width - 1; ++x) {
      const uint32_t v = (x * 7 + y * 13) % 5 == 0 ? random() : 0x10203 * ((x + y) % 17 + 1);
      dib.SetRawAt(x, y, bits == 8 ? (v % 255) + 1 : v | 1);
    }
  }
  return dib;
}

inline TDIB AlphaFor(int width, int height, uint32_t seed) {
  TDIB alpha(width, height, 8);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      alpha.SetRawAt(x, y, (x * 31 + y * 7 + random() % 3) & 0xFF);
  }
  return alpha;
}

inline std::vector<uint8_t> Bits(const TDIB& dib) {
  return std::vector<uint8_t>(dib.PBits(), dib.PBits() + dib.ImageSize());
}

// Opens a Pak file with a password; null when the password is refused or
// the file does not open.
inline std::unique_ptr<TKestrovel> Open(const std::string& path, const std::string& password) {
  auto pak = std::make_unique<TKestrovel>(path);
  pak->InputPassWord(password);
  if (!pak->CheckPassword())
    return nullptr;
  pak->Initialize();
  if (!pak->Initialized())
    return nullptr;
  return pak;
}

}  // namespace qv::test
