#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"

namespace qv {

// One index record of a Wis file (12 bytes, the index lies at the end of
// the file, one record per entry).
struct TWisHeader {
  int32_t OffSet = 0;  // file offset of the entry
  int32_t Length = 0;  // data bytes after the entry's 12-byte header
  int32_t temp3 = 0;   // not interpreted

  static constexpr int kSize = 12;
  static TWisHeader Parse(std::span<const uint8_t, kSize> bytes);
};

// The 12-byte header in front of every Wis entry.
struct TWisImageHead {
  uint8_t Compressed = 0;  // 1: run-length coded rows; anything else: raw
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;

  static constexpr int kSize = 12;
  static TWisImageHead Parse(std::span<const uint8_t, kSize> bytes);
};

// Unpacks Wis run-length data: a count byte n (1..255) and a value give n
// copies of the value; a 0 byte, a count n and n bytes give those bytes; two
// 0 bytes give nothing. Stops when either side is used up; a packet that
// would pass the end of the destination stops at its end. Destination bytes
// not reached keep their value.
void DecodeWisRLE(const uint8_t* source, size_t sourceLength, uint8_t* dest, size_t destLength);

// A Wis library: one file of 8-bit sprites with its index at the end. Only
// the entries' offsets can be changed (straight in the file); entries are
// read from the file on every request, so several threads may call Get at
// once.
class TWis : public TGameImages {
 public:
  static constexpr int32_t kFirstEntryOffset = 512;

  explicit TWis(const std::string& fileName);
  ~TWis() override;
  TPoint GetPoint(int index) override;
  void SetPoint(int index, TPoint point) override;
  void Initialize() override;
  void Finalize() override;
  std::unique_ptr<TGraphic> Get(int index, int32_t& x, int32_t& y) override;
  bool WritesInPlaceOnly() const override { return true; }
  const char* OwnExtension() const override { return ".wis"; }

  // The index records in entry order (the first entry's record first).
  const std::vector<TWisHeader>& IndexRecords() const { return FIndexRecords; }
  // Where the index was found to begin; 0 when the scan ended on a record
  // that is not an entry.
  int32_t IndexOffset() const { return FIndexOffset; }
  // Whether entry index has its 12-byte header inside the file, so that its
  // offsets can be read and changed.
  bool HeaderInFile(int index) const;
  // Whether entry index's header may be rewritten: inside the file, after
  // the header area and before the index.
  bool HeaderWritable(int index) const;
  // The 12-byte header of entry index as it is in the file now, or nothing
  // when the entry has no header inside the file.
  std::optional<TWisImageHead> ImageHead(int index);

 private:
  bool ValidRecord(int index) const {
    return index >= 0 && static_cast<size_t>(index) < FIndexRecords.size();
  }
  void LoadIndex();
  std::unique_ptr<TGraphic> Decode(int index, int32_t* x, int32_t* y);

  // The index records (the base's m_Images stays empty: entries are read
  // from the file on request).
  std::vector<TWisHeader> FIndexRecords;
  int32_t FIndexOffset = 0;
  int64_t FIndexStart = 0;
  int64_t FFileSize = 0;
  std::unique_ptr<TFileStream> m_FileStream;
};

}  // namespace qv
