#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imagelib/Canvas.h"
#include "imagelib/DIB.h"
#include "imagelib/EntryBytes.h"
#include "imagelib/Graphic.h"
#include "util/ByteSink.h"
#include "util/FileContent.h"
#include "util/FileUtils.h"
#include "util/LibraryLock.h"

namespace qv {

struct TRepairReport;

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
  TEntryBytes Image;
  // The entry's bytes could not be loaded (they would decode to more than
  // any sprite holds, or claim more than the file could give): it shows
  // nothing, an export counts it as failed, and its library is read-only.
  bool Unloaded = false;

  bool Empty() const { return Image.empty(); }
  void MakeEmpty() {
    HeaderSize = 0;
    DataSize = 0;
    Image.clear();
    Unloaded = false;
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

  // What a listing shows of an entry, learnt without decoding it: from its
  // stored header and, for a compressed entry, by streaming its data
  // through without keeping the pixels. Decodable says whether Get gives a
  // picture; Width and Height are that picture's (1 × 1 for the blank
  // image of an empty or blank entry).
  struct TEntrySummary {
    bool Empty = false;
    bool Blank = false;
    bool Decodable = true;
    int Width = 0;
    int Height = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int PixelFormat = -1;  // kinds that store one per entry; -1 for the others
    bool Compressed = false;
    bool Alpha = false;
  };
  // The base decodes the entry (one at a time) and describes the picture.
  virtual TEntrySummary Summarize(int index);

  // Whether a picture imported into this library is first brought to the
  // library's bit count: kinds that store one bit count per library do,
  // kinds whose entries carry their own pixel format do not.
  virtual bool NormalisesImports() const { return true; }

  // Drops the entry list held in memory and reads the library again from its
  // files, so that after a failed save it shows what is stored.
  virtual void Reload();

  // Why the library is damaged (an index missing, cut short or disagreeing
  // with its data file, entries outside the data, entries that cannot be
  // loaded), "" when it is sound. A damaged library opens for viewing only.
  const std::string& DamageReason() const { return m_sDamage; }
  // Why the library may be viewed but not changed, "" when it may be: its
  // damage, or a file that may not be written, a name or content that is
  // not of the library's kind, a save of another program left unfinished.
  // Every edit is refused with it and nothing is written.
  std::string ReadOnlyReason() const { return m_sDamage.empty() ? m_sReadOnly : m_sDamage; }

  // Takes the library's write lock now and keeps it until ReleaseWriteLock
  // or destruction, so a whole read-modify-write (open, change, save) keeps
  // other writers out. Without it, every save and offset change takes the
  // lock for its own length. Throws ELibraryInUse.
  void HoldWriteLock(std::chrono::milliseconds wait = TLibraryLock::DefaultWait());
  void ReleaseWriteLock() { m_WriteLock.Release(); }
  bool HoldsWriteLock() const { return m_WriteLock.Held(); }

  // Rebuilds the index of a damaged Wil or Wzl library from its data file
  // (see TRepairReport), keeping the old index as a backup, and reads the
  // library again. Written through the lock and the commit of every save.
  // Nothing is written for a sound library or another kind (the report
  // says why). File errors propagate as EFileError.
  TRepairReport RepairIndex();

  // The files the library is made of as its reader names them, the data
  // file first (kinds with an index add it).
  virtual std::vector<std::string> LibraryFileNames() const { return {FFileName}; }

  // What the editor's history of edits needs to take an edit back exactly.
  //
  // The entries a save writes, in order (they stay the library's).
  using TEntryList = std::vector<const TImageData*>;
  TEntryList Entries() const;
  // Writes what a save of `entries` would write, one sink per file of
  // LibraryFileNames() in that order (a null sink: that file is not
  // wanted). A save is a function of the entries alone: the header fields
  // it takes from memory are counts and offsets worked out from the
  // entries, and fields that never change while the library is open. False
  // for kinds whose files are never rewritten as a whole (Wis).
  virtual bool RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const;
  // Puts `entries` in place of the `count` entries at `position` and saves
  // the library, as one edit: through the lock, the check that nobody else
  // changed the files, and the commit of every save. Returns the entries
  // taken out. Fails as EndUpdate does (the library then reads its files
  // again); EReadOnlyLibrary when it may not be written.
  std::vector<TImageData> SpliceEntries(int position, int count, std::vector<TImageData> entries);
  // Bytes of the data file changed where they lie (an offset change): the
  // bytes written and the ones they replaced.
  struct TInPlaceWrite {
    int64_t Offset = 0;
    std::vector<uint8_t> Before;
    std::vector<uint8_t> After;
  };
  // While on, every change written into the data file where it lies is
  // noted with the bytes it replaced, until taken.
  void NoteInPlaceWrites(bool on) {
    m_bNoteInPlace = on;
    if (!on)
      m_InPlaceWrites.clear();
  }
  std::vector<TInPlaceWrite> TakeInPlaceWrites() { return std::exchange(m_InPlaceWrites, {}); }
  // Writes bytes into the data file where they lie, as an offset change
  // does (the lock, the check that nobody else changed the file), each at
  // its offset: the After bytes, or the Before bytes when `before` is set,
  // in reverse order then. The entry list is not touched.
  void WriteBytesInPlace(const std::vector<TInPlaceWrite>& writes, bool before);
  // Replaces the library's files (LibraryFileNames() order) by the
  // contents given, as one change under the lock and the commit of every
  // save, then reads the library again. Saved contents are what a save of
  // `entries` writes. An absent file is removed. A damaged library may be
  // written (its damage may be what is put back).
  void RestoreFiles(const std::vector<TFileContent>& files, const TEntryList& entries);
  // Fired under the write lock right before a save replaces the library's
  // files, which are then still the ones the library read or last wrote.
  TNotifyEvent OnBeforeSave;
  // Tells one reading of the library's files from every other (an open, a
  // reload), of this library or any other.
  uint64_t OpenGeneration() const { return m_nOpenGeneration; }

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

  // An index file whose header (headerSize bytes) holds the count at byte
  // 44, followed by the offsets. Offsets holds what can be read: the
  // counted offsets, never more than the file holds (none for a negative
  // count).
  struct TIndexTable {
    int64_t FileSize = 0;
    int32_t Counted = 0;
    int64_t Held = 0;
    std::vector<int32_t> Offsets;
  };
  static TIndexTable ReadIndexTable(const TFileStream& index, int headerSize);
  // Notes the damage an index shows on its own and against the count of
  // the data file's header.
  void CheckIndexTable(const TIndexTable& table, int headerSize, int32_t headerCount);
  // Whether another entry's index record points at the same stored bytes.
  bool SharesStoredBytes(int index) const;
  // An offset change written straight into the library file, inside a write
  // session; a library changed by someone else is read again.
  void WriteInPlace(const std::function<void()>& write);
  // Writes count bytes at offset of the data file's stream, noting the
  // bytes replaced while NoteInPlaceWrites is on.
  void PatchFile(TFileStream& stream, int64_t offset, const void* data, size_t count);

  // Runs a kind's save for EndUpdate inside a write session. A save that
  // fails has left the files on disk as they were (or, past its commit
  // point, recorded for the next open); the library then drops its unsaved
  // list and reads the files again (Reload), and the error goes on to the
  // caller. A read-only library writes nothing: it refuses when the update
  // changed anything.
  void SaveOrReload(const std::function<void()>& save);

  // Puts a saved library pair in place as one change (TCommitRecord): the
  // finished data file and the finished index that points into it. Sets the
  // entries' file offsets and reopens both streams on the new files.
  void CommitLibraryPair(TSaveFile& data, TSaveFile& index, const std::vector<int32_t>& offsets,
                         std::unique_ptr<TFileStream>& dataStream,
                         std::unique_ptr<TFileStream>& indexStream);

  // Everything a write needs before it touches a file: the library may be
  // written, the write lock is held (taken here unless the library holds
  // it), an interrupted save of another writer is completed, the files are
  // still those the library read (otherwise EStaleLibrary: the change would
  // overwrite someone else's), they may be written, and leftovers of
  // interrupted saves are removed. Done() records the files as written.
  class TWriteSession {
   public:
    enum class TScope { Edit, Repair };  // a repair may write a damaged library
    explicit TWriteSession(TGameImages& library, TScope scope = TScope::Edit);
    ~TWriteSession() = default;
    TWriteSession(const TWriteSession&) = delete;
    TWriteSession& operator=(const TWriteSession&) = delete;
    void Done();

   private:
    TGameImages& m_library;
    TLibraryLock m_lock;  // held here when the library holds none of its own
  };

  // Opening. Before a kind reads its files: a save left unfinished by an
  // interrupted writer is completed (under the lock), or, where it cannot
  // be, the library opens read-only showing the files of that save.
  void CompleteInterruptedSave();
  // Where the current bytes of a library file are: the file itself, or the
  // temporary of an unfinished save that holds them.
  std::string ReadPathOf(const std::string& path) const;
  // The index file by its naming rule, found in any letter case ("" when
  // there is none).
  std::string FindIndexFile(const std::string& ruleName) const;
  // The files read, with the streams they were read through: remembered,
  // so a later write can tell whether someone else changed them.
  using TOpenedFiles = std::vector<std::pair<std::string, const TFileStream*>>;
  void RememberFiles(const TOpenedFiles& files);
  // Whether what was read is one state of the library: the streams still
  // are the files at their names and no other writer is in mid-commit.
  bool ReadWasConsistent(const TOpenedFiles& files) const;
  // Runs a kind's whole read until it reads one state of the library (a
  // writer may replace the files meanwhile); drop undoes a partial read.
  void ReadConsistently(const std::function<TOpenedFiles()>& read,
                        const std::function<void()>& drop);
  // At the end of an open: a name that is not the kind's, or files that may
  // not be written, make the library read-only.
  void NoteWriteRefusals();
  // Why the library cannot be written as far as its files tell (checked at
  // open, again before each write); inPlace: only the files are written,
  // no new file replaces them.
  std::string AccessRefusal(bool inPlace) const;
  // Kinds whose writes only patch bytes in place (Wis offsets).
  virtual bool WritesInPlaceOnly() const { return false; }
  // The extension a library of this kind must carry to be written.
  virtual const char* OwnExtension() const;

  // Notes a problem found while reading; the first one is the reason shown,
  // later ones are counted in it.
  void NoteDamage(const std::string& reason);
  void NoteReadOnly(const std::string& reason) {
    if (m_sReadOnly.empty())
      m_sReadOnly = reason;
  }
  // Closes the reasons and remembered files of a previous open.
  void ForgetOpenState();
  // The update changed the entry list (a read-only library then refuses).
  void MarkChanged() { m_bChanged = true; }
  bool Writable() const { return ReadOnlyReason().empty(); }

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

  std::string m_sDamage;
  std::string m_sFirstDamage;
  int m_nMoreDamage = 0;
  std::string m_sReadOnly;
  bool m_bChanged = false;
  TLibraryLock m_WriteLock;  // held across a whole command (HoldWriteLock)
  std::vector<std::pair<std::string, TFileIdentity>> m_LoadedFiles;
  std::vector<std::pair<std::string, std::string>> m_Redirects;  // final → temporary

  bool m_bNoteInPlace = false;
  std::vector<TInPlaceWrite> m_InPlaceWrites;
  uint64_t m_nOpenGeneration = 0;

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
