#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imagelib/PairedLibrary.h"
#include "imagelib/PixelFormat.h"

namespace qv {

// The fixed web address written into the title areas of Wzl files.
inline constexpr char kWzlTitleAddress[] = "http://quorvane.dev";

// The 16-byte header in front of every Wzl entry.
struct TWzlImageHead {
  uint8_t PixelFormat = 0;  // see BitsOfPixelFormat
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;
  int32_t DataLength = 0;  // > 0: that many zlib bytes follow; else raw rows

  static constexpr int kSize = 16;
  static TWzlImageHead Parse(std::span<const uint8_t, kSize> bytes);
  // The header at the start of an entry's stored bytes; nothing for an
  // empty entry or one too short to hold a header.
  static std::optional<TWzlImageHead> FromEntry(const TImageData& entry);
  void Write(uint8_t* p) const;  // the reserved bytes 1-3 are written as 0

  // Width × Height of 4 pixels or fewer (or a nonsensical size): shown as
  // the blank image and never decoded.
  bool Blank() const { return Width <= 0 || Height <= 0 || int64_t{Width} * Height <= 4; }
};

// Turns the alpha plane stored after an entry's colour rows into an 8-bit
// bitmap (value = opacity) of width × height. A plane of width × height
// bytes is a full plane (rows bottom first); one of (width × height) div 2
// bytes a half plane (rows top first, width div 2 samples a row, odd
// columns the average of two neighbouring samples). Any other length, or a
// blank size, gives nothing.
std::optional<TDIB> WzlAlphaBitmap(const uint8_t* plane, size_t length, int width, int height);

// An entry's pixels as stored, unpacked: the colour rows (bottom row first,
// padded to 4 bytes, at Bits bits) and the alpha bitmap when the entry
// carries a plane.
struct TWzlPixels {
  TWzlImageHead Head;
  int Bits = 0;
  std::vector<uint8_t> Colour;  // exactly Height × row-size bytes
  std::optional<TDIB> Alpha;
};

// Unpacks a non-blank entry of a Wzl library: inflates a compressed entry
// (never beyond its colour rows plus a full alpha plane) and splits off the
// alpha plane. Nothing for an empty or blank entry, an unknown pixel format,
// a stream that is corrupt, too long or inflates to nothing, or data that is
// not all there. Used by the Wzl reader and by conversions from Wzl.
std::optional<TWzlPixels> UnpackWzlEntry(const TImageData& entry);

// What UnpackWzlEntry would give, learnt by streaming a compressed entry
// through without keeping its pixels: nothing where it gives nothing.
struct TWzlShape {
  TWzlImageHead Head;
  int Bits = 0;
  bool HasAlpha = false;
};
std::optional<TWzlShape> ProbeWzlEntry(const TImageData& entry);

// A Wzl library: a data file (64-byte header, entries) and its .WZX index of
// entry offsets. Every entry has its own pixel format and may be stored
// zlib-compressed with an alpha plane after its colour rows; an empty entry
// has offset 0 in the index and no bytes in the data file.
class TWzl : public TPairedLibrary {
 public:
  static constexpr int32_t kFirstEntryOffset = 64;
  static constexpr int kFileHeaderSize = 64;
  static constexpr int kIndexHeaderSize = 48;

  explicit TWzl(const std::string& fileName);
  TPoint GetPoint(int index) override;
  void SetPoint(int index, TPoint point) override;
  // Entries carry their own pixel format: the bit count is not stored.
  bool CreateFile(int bitCount, const std::string& password) override;
  int IndexHeaderSize() const override { return kIndexHeaderSize; }
  std::unique_ptr<TImageData> ConvertEntry(const TImageData* source, const TGameImages& sourceLib,
                                           bool compress) const override;
  std::optional<std::unique_ptr<TImageData>> CroppedEntry(int index) const override;
  TEntrySummary Summarize(int index) override;
  // Entries keep their own pixel format: imports are not converted.
  bool NormalisesImports() const override { return false; }

  // The stored header of entry index; nothing when the library is not
  // open, an update is open, the index is out of range or the entry is
  // empty.
  std::optional<TWzlImageHead> GetImageInfo(int index) const;

  // Writes an empty library pair (data file and .wzx index).
  static bool CreateEmptyFiles(const std::string& fileName);
  // The index file name by the naming rule (folder + stem + ".WZX"); an
  // existing index is found in any letter case.
  static std::string IndexFileName(const std::string& fileName);

  std::array<uint8_t, kFileHeaderSize> FHeader{};

 protected:
  std::unique_ptr<TImageData> BuildImageData(TDIB& bitmap, int32_t x, int32_t y, bool compress,
                                             TDIB* alpha) const override;
  const char* OwnExtension() const override { return ".wzl"; }
  std::string RuleIndexName() const override { return IndexFileName(FFileName); }
  std::optional<int32_t> ReadDataHeader(int64_t fileSize) override;
  void LoadEntries(const TIndexTable& table, int64_t fileSize) override;
  std::vector<int32_t> WriteFiles(const TEntryList& entries, TByteSink& data,
                                  TByteSink& index) const override;
  void HeaderSaved(int32_t count) override;
  std::unique_ptr<TGraphic> Decode(int index, int32_t* x, int32_t* y) override;

 private:
  void ReadEntry(TImageData& entry, size_t number, int64_t fileSize);
};

}  // namespace qv
