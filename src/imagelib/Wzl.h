#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"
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
  static TWzlImageHead Parse(const uint8_t* p);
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
class TWzl : public TGameImages {
 public:
  static constexpr int32_t kFirstEntryOffset = 64;
  static constexpr int kFileHeaderSize = 64;
  static constexpr int kIndexHeaderSize = 48;

  explicit TWzl(const std::string& fileName);
  ~TWzl() override;
  TPoint GetPoint(int index) override;
  void SetPoint(int index, TPoint point) override;
  void Initialize() override;
  void Finalize() override;
  void EndUpdate() override;
  std::unique_ptr<TImageData> ConvertEntry(const TImageData* source, const TGameImages& sourceLib,
                                           bool compress) const override;
  std::unique_ptr<TGraphic> Get(int index, int32_t& x, int32_t& y) override;
  std::optional<std::unique_ptr<TImageData>> CroppedEntry(int index) const override;
  TEntrySummary Summarize(int index) override;
  std::vector<std::string> LibraryFileNames() const override;
  bool RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const override;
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
  TRGBQuads RGBQuads{};  // kept for the record layout; Wzl files store no palette

 protected:
  std::unique_ptr<TImageData> BuildImageData(TDIB& bitmap, int32_t x, int32_t y, bool compress,
                                             TDIB* alpha) const override;

 private:
  void SaveFiles();  // writes the data file and its index from the entry list
  // The bytes of both files for a list of entries; the entries' offsets.
  std::vector<int32_t> WriteFiles(const TEntryList& entries, TByteSink& data,
                                  TByteSink& index) const;
  std::unique_ptr<TGraphic> Decode(int index, int32_t* x, int32_t* y);
  TOpenedFiles ReadFiles();
  void LoadIndex(int64_t fileSize, int32_t headerCount);
  void ReadEntry(TImageData& entry, size_t number, int64_t fileSize);
  std::string m_IndexFileName;
  std::unique_ptr<TFileStream> m_FileStream;
  std::unique_ptr<TFileStream> m_IndexStream;
};

}  // namespace qv
