#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imagelib/GameImages.h"

namespace qv {

// The fixed company title written into the title areas of Wil files.
inline constexpr char kWilCompanyTitle[] = "Quorvane Sprite Workshops";

// A Wil library: a data file (header, 1024-byte palette, entries) and its
// .WIX index of entry offsets. One bit count for the whole library; two
// header layouts (version 1: 56/48/8-byte headers, version 2: 60/52/16).
class TWil : public TGameImages {
 public:
  explicit TWil(const std::string& fileName);
  ~TWil() override;
  TPoint GetPoint(int index) override;
  void SetPoint(int index, TPoint point) override;
  void Initialize() override;
  void Finalize() override;
  void EndUpdate() override;
  std::unique_ptr<TGraphic> Get(int index, int32_t& x, int32_t& y) override;
  std::optional<std::unique_ptr<TImageData>> CroppedEntry(int index) const override;
  TEntrySummary Summarize(int index) override;

  std::vector<std::string> LibraryFileNames() const override;
  bool RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const override;

  int ImageHeaderSize() const { return FImageHeaderSize; }
  int FileHeaderSize() const { return FFileHeaderSize; }
  int IndexHeaderSize() const { return FIndexHeaderSize; }
  int Version() const { return btVersion == 1 ? 1 : 2; }

  // Writes an empty version-1 library pair (data file and .WIX index).
  static bool CreateEmptyFiles(const std::string& fileName, int bitCount);
  // Bit count told by a header's ColorCount; 0 for an unknown value.
  static int BitCountFromColorCount(uint32_t colorCount);
  // The index file name by the naming rule (folder + stem + ".WIX").
  static std::string IndexFileName(const std::string& fileName);

  uint8_t btVersion = 0;
  std::array<uint8_t, 60> FHeader{};
  TRGBQuads RGBQuads{};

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
  std::string m_IndexFileName;
  std::unique_ptr<TFileStream> m_FileStream;
  std::unique_ptr<TFileStream> m_IndexStream;
  int FFileHeaderSize = 60;
  int FIndexHeaderSize = 52;
  int FImageHeaderSize = 16;
};

// Makes a title area: byte 0 the length, then the text, zeros after it.
std::array<uint8_t, 44> MakeTitleArea(const char* text);

}  // namespace qv
