#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imagelib/Canvas.h"
#include "imagelib/DIB.h"
#include "imagelib/Graphic.h"
#include "util/FileUtils.h"

namespace qv {

enum class TImageType : uint8_t { t_Wil = 0, t_Wis = 1, t_Wzl = 2, t_Kestrovel = 3 };

const char* ImageTypeName(TImageType type);  // "wil", "wis", "wzl", "pak"

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// One entry of an open library: its exact stored bytes (per-image header and
// pixel data, raw or compressed). An empty entry has no bytes at all.
struct TImageData {
  bool boCompression = false;
  int32_t HeaderSize = 0;
  int32_t DataSize = 0;
  int32_t OffSet = 0;
  std::vector<uint8_t> Image;

  bool Empty() const { return Image.empty(); }
  void MakeEmpty() {
    HeaderSize = 0;
    DataSize = 0;
    Image.clear();
    Image.shrink_to_fit();
  }
};

class TGameImages;
using TNotifyEvent = std::function<void(TGameImages& sender)>;

// The abstract sprite library. Kinds override the virtual operations; every
// change of the entry list happens between BeginUpdate and EndUpdate, and
// EndUpdate rewrites the library's files completely. Operations report
// failure by their result and never show anything; file errors propagate as
// EFileError.
class TGameImages {
 public:
  TGameImages(const std::string& fileName, TImageType type);
  virtual ~TGameImages();
  TGameImages(const TGameImages&) = delete;
  TGameImages& operator=(const TGameImages&) = delete;

  // Slot 0 is BuildImageData (protected, below).
  virtual TGraphic* GetBitmap(int index);          // slot 1
  virtual TPoint GetPoint(int index);              // slot 2
  virtual void SetPoint(int index, TPoint point);  // slot 3
  virtual std::unique_ptr<TDIB> FillDIB();         // slot 4
  virtual void Initialize();                       // slot 5
  virtual void Finalize();                         // slot 6
  virtual void BeginUpdate(int index);             // slot 7
  virtual void EndUpdate();                        // slot 8
  // Slot 9: ConvertEntry, then AppendConverted.
  void Convert(const TImageData* source, const TGameImages& sourceLib, bool compress);
  virtual bool CreateFile(int bitCount, const std::string& password);                  // slot 10
  virtual std::unique_ptr<TGraphic> Get(int index, int32_t& x, int32_t& y);            // slot 11
  virtual bool Add(TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha);    // slot 12
  virtual bool Delete(int startIndex, int stopIndex, const TNotifyEvent& onProgress);  // slot 13
  virtual bool Fill(int startIndex, int stopIndex, const TNotifyEvent& onProgress);    // slot 14
  virtual bool Replace(int index, TDIB& bitmap, int32_t x, int32_t y, bool compress,
                       TDIB* alpha);  // slot 15
  virtual bool Insert(int index, TDIB& bitmap, int32_t x, int32_t y, bool compress,
                      TDIB* alpha);  // slot 16
  bool AutoChange(int index);        // slot 17: CroppedEntry, then PutCropped
  virtual void AutoChangeAll();      // slot 18

  // The batch steps split in two, so the costly half (decoding,
  // compressing) can run for several entries at once on worker threads while
  // the calling thread changes the entry list with the results in order.
  // The const halves change nothing and may run concurrently with each other
  // and with the calling thread's placing of other entries.
  //
  // The entry Add, Insert and Replace would store for a bitmap (which may be
  // converted in place); null when the kind refuses it.
  std::unique_ptr<TImageData> MakeEntry(TDIB& bitmap, int32_t x, int32_t y, bool compress,
                                        TDIB* alpha) const {
    return BuildImageData(bitmap, x, y, compress, alpha);
  }
  // Add, Insert and Replace of an entry MakeEntry built (null: refused, with
  // the same effect as a refused bitmap).
  bool AddEntry(std::unique_ptr<TImageData> entry);
  bool InsertEntry(std::unique_ptr<TImageData> entry);
  bool ReplaceEntry(std::unique_ptr<TImageData> entry);
  // The entry Convert would append; null when this kind takes no converted
  // entries (Convert then appends nothing).
  virtual std::unique_ptr<TImageData> ConvertEntry(const TImageData* source,
                                                   const TGameImages& sourceLib,
                                                   bool compress) const;
  // Appends an entry ConvertEntry made (nothing for null).
  void AppendConverted(std::unique_ptr<TImageData> entry);
  // What AutoChange(index) would store: nothing when the entry is not
  // cropped, else the rebuilt entry (null when the kind cannot store the
  // cropped picture; the slot is then removed).
  virtual std::optional<std::unique_ptr<TImageData>> CroppedEntry(int index) const;
  // Stores a rebuilt entry at index; null removes the slot.
  void PutCropped(int index, std::unique_ptr<TImageData> entry);

  // Whether a picture imported into this library is first brought to the
  // library's bit count: kinds that store one bit count per library do,
  // kinds whose entries carry their own pixel format do not.
  virtual bool NormalisesImports() const { return true; }

  // Drops the entry list held in memory and reads the library again from its
  // files, so that after a failed save it shows what is stored.
  virtual void Reload();

  // Draws entry index fitted into the box (never enlarged), black
  // transparent; width and height receive the size drawn.
  void StretchBlt(int index, TCanvas& canvas, int x, int y, int& width, int& height);

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name) { FFileName = name; }
  int ImageCount() const { return FImageCount; }
  TImageType ImageType() const { return FImageType; }
  int BitCount() const { return FBitCount; }
  bool Initialized() const { return FInitialized; }
  bool Updating() const { return FDenyReadWrite; }

  TNotifyEvent OnBeginRead;
  TNotifyEvent OnRead;
  TNotifyEvent OnEndRead;

  // The entry list (read by the conversion and the status line).
  std::vector<std::unique_ptr<TImageData>> m_Images;
  int m_nIndex = -1;
  int32_t m_nSize = 0;

 protected:
  // Slot 0; changes nothing in the library (see MakeEntry).
  virtual std::unique_ptr<TImageData> BuildImageData(TDIB& bitmap, int32_t x, int32_t y,
                                                     bool compress, TDIB* alpha) const;

  bool ValidIndex(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_Images.size();
  }
  void FireBeginRead() {
    if (OnBeginRead)
      OnBeginRead(*this);
  }
  void FireRead() {
    if (OnRead)
      OnRead(*this);
  }
  void FireEndRead() {
    if (OnEndRead)
      OnEndRead(*this);
  }

  // The blank-margin crop shared by the kinds: finds the margins of a
  // decoded picture (blank = raw pixel value 0) and returns them, or nothing
  // when there is no margin to remove.
  struct TMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  static std::optional<TMargins> FindMargins(const TDIB& picture);
  // The same, pixel by pixel through the bitmap's pixel read (depths below
  // 8 bits).
  static std::optional<TMargins> FindMarginsPixelwise(const TDIB& picture);

  // The entry offsets listed by an index file whose header (headerSize
  // bytes) holds the count at byte 44; the count is clamped to the offsets
  // the file actually holds.
  static std::vector<int32_t> ReadIndexOffsets(const TFileStream& index, int headerSize);

  // Runs a kind's save for EndUpdate. A save that fails has left the files on
  // disk as they were; the library then drops its unsaved list and reads the
  // files again (Reload), and the error goes on to the caller.
  void SaveOrReload(const std::function<void()>& save);

  // Puts a saved library pair in place: the finished data file first, then
  // the finished index that points into it; sets the entries' file offsets
  // once the new data file is in place and reopens both streams on the new
  // files. A failure leaves whatever was not yet renamed as it was on disk.
  void CommitLibraryPair(TSaveFile& data, TSaveFile& index, const std::vector<int32_t>& offsets,
                         std::unique_ptr<TFileStream>& dataStream,
                         std::unique_ptr<TFileStream>& indexStream);

  // Puts a rebuilt entry at index (or removes the slot when there is none).
  void ReplaceSlot(int index, std::unique_ptr<TImageData> entry);

  // Entry bytes an open may still allocate. Entries whose bytes run past the
  // end of the file read those bytes as 0, so a hostile header could claim
  // far more than the file holds; the budget keeps what an open allocates
  // proportional to the file.
  void ResetLoadBudget(int64_t fileSize) { m_nLoadBudget = 2 * fileSize + (1 << 20); }
  bool TakeLoadBudget(int64_t bytes) {
    if (bytes < 0 || bytes > m_nLoadBudget)
      return false;
    m_nLoadBudget -= bytes;
    return true;
  }
  int64_t m_nLoadBudget = 0;

  std::vector<void*> m_IndexList;  // unused by most kinds; kept for the record layout
  std::unique_ptr<TDIB> SpaceDIB;
  bool FDenyReadWrite = false;
  std::string FFileName;
  int FImageCount = 0;
  TImageType FImageType;
  int FBitCount = 8;
  bool FInitialized = false;
  std::unique_ptr<TGraphic> Source;
  std::mutex FCriticalSection;
};

}  // namespace qv
