/*
 * Holds the behaviour every kind of sprite library shares. The kind-specific hooks (Get,
 * BuildImageData, ConvertEntry, CroppedEntry, RenderFiles, CreateFile) do nothing here, and each
 * kind overrides them. Editing goes through m_Images and a current index that BeginUpdate sets:
 * Insert and Replace write at that index and move it forward. Reading goes through
 * ReadConsistently, which finishes or notes an interrupted save, reads, and reads again when
 * another writer replaced the files meanwhile. Every write opens a TWriteSession, and
 * SaveOrReload, WriteInPlace and RestoreFiles reload the library when the write throws. Damage and
 * read-only reasons collect as strings until Finalize calls ForgetOpenState.
 */
#include "imagelib/GameImages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "imagelib/Palette.h"
#include "util/ByteIO.h"
#include "util/CommitRecord.h"
#include "util/OverlaySink.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

// Gives the short kind name that messages such as NoteWriteRefusals use; a value outside the enum
// falls out of the switch and yields "unknown".
const char* ImageTypeName(TImageType type) {
  switch (type) {
    case TImageType::t_Wil:
      return "wil";
    case TImageType::t_Wis:
      return "wis";
    case TImageType::t_Wzl:
      return "wzl";
    case TImageType::t_Kestrovel:
      return "pak";
  }
  return "unknown";
}

namespace {

// Every reading of every library gets a number of its own.
uint64_t NextOpenGeneration() {
  // Starts at 1, so 0 is never handed out; fetch_add keeps the numbers distinct when libraries
  // open on several threads at once.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace

// Only the first generation is drawn here; no file is read.
TGameImages::TGameImages(const std::string& fileName, TImageType type)
    : m_nOpenGeneration(NextOpenGeneration()), FFileName(fileName), FImageType(type) {}

TGameImages::~TGameImages() {
  // Finalize is virtual, but a kind's destructor has already run its own
  // Finalize; here only the shared state remains to release.
  TGameImages::Finalize();
}

// With this default Add and Insert return false, and Replace erases the slot it had emptied,
// because ReplaceEntry removes a slot that gets no entry.
std::unique_ptr<TImageData> TGameImages::BuildImageData(TDIB&, int32_t, int32_t, bool,
                                                        TDIB*) const {
  return nullptr;
}

// Source owns the result, so the returned pointer lasts until the next successful GetBitmap or
// Finalize; a failed Get leaves the previous Source in place.
TGraphic* TGameImages::GetBitmap(int index) {
  // The same decoding as Get; the library keeps the result until the next
  // call. A kind whose Get decodes nothing returns nil here too.
  int32_t x = 0, y = 0;
  auto graphic = Get(index, x, y);
  if (!graphic)
    return nullptr;
  Source = std::move(graphic);
  return Source.get();
}

// Nothing is stored, so the default TPoint always comes back and SetPoint has no effect.
TPoint TGameImages::GetPoint(int) {
  return {};
}

void TGameImages::SetPoint(int, TPoint) {}

// TDIB's constructor calls SetSize, so this is one zero pixel at the library's depth; depths other
// than 8, 16, 24 and 32 give null.
std::unique_ptr<TDIB> TGameImages::FillDIB() {
  switch (FBitCount) {
    case 8:
    case 16:
    case 24:
    case 32:
      return std::make_unique<TDIB>(1, 1, FBitCount);
    default:
      return nullptr;
  }
}

// Reload calls this after Finalize, so a kind that overrides it decides what reloading reads.
void TGameImages::Initialize() {}

// ForgetOpenState draws a new generation, so anything tagged with the old one belongs to a reading
// that no longer exists.
void TGameImages::Finalize() {
  m_Images.clear();
  Source.reset();
  ForgetOpenState();
}

// The index becomes the slot where Insert and Replace write. m_nSize restarts at 0, and each entry
// added afterwards adds its DataSize plus 4. Delete, Fill and SpliceEntries pass -1, so no slot is
// current while they run.
void TGameImages::BeginUpdate(int index) {
  FDenyReadWrite = true;
  m_nIndex = index;
  m_nSize = 0;
}

// m_nSize keeps its total after the update ends.
void TGameImages::EndUpdate() {
  FDenyReadWrite = false;
  m_nIndex = -1;
}

std::unique_ptr<TImageData> TGameImages::ConvertEntry(const TImageData*, const TGameImages&,
                                                      bool) const {
  return nullptr;
}

// A null entry or a read-only library is ignored without a result, whereas AddEntry reports false.
void TGameImages::AppendConverted(std::unique_ptr<TImageData> entry) {
  if (!entry || !Writable())
    return;
  MarkChanged();
  m_nSize += entry->DataSize + 4;
  m_Images.push_back(std::move(entry));
}

void TGameImages::Convert(const TImageData* source, const TGameImages& sourceLib, bool compress) {
  // Writable is checked before ConvertEntry, so a read-only library does no conversion work.
  if (Writable())
    AppendConverted(ConvertEntry(source, sourceLib, compress));
}

bool TGameImages::CreateFile(int, const std::string&) {
  // Each kind creates its own files.
  return false;
}

// x and y are left as the caller passed them.
std::unique_ptr<TGraphic> TGameImages::Get(int, int32_t&, int32_t&) {
  return nullptr;
}

bool TGameImages::Add(TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha) {
  // Checked before BuildImageData so that nothing is encoded for a read-only library; AddEntry
  // checks again.
  if (!Writable())
    return false;
  return AddEntry(BuildImageData(bitmap, x, y, compress, alpha));
}

// Appends at the end whatever m_nIndex is; an entry with DataSize 100 adds 104 to m_nSize.
bool TGameImages::AddEntry(std::unique_ptr<TImageData> entry) {
  if (!Writable() || !entry)
    return false;
  m_nSize += entry->DataSize + 4;
  m_Images.push_back(std::move(entry));
  MarkChanged();
  return true;
}

// The index argument is ignored. The position is m_nIndex from BeginUpdate, and it must pass
// ValidIndex before anything is built.
bool TGameImages::Insert(int, TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha) {
  if (!Writable() || !ValidIndex(m_nIndex))
    return false;
  return InsertEntry(BuildImageData(bitmap, x, y, compress, alpha));
}

// Inserts before m_nIndex and then moves m_nIndex on, so after BeginUpdate(5) three calls place
// their entries at 5, 6 and 7 in call order.
bool TGameImages::InsertEntry(std::unique_ptr<TImageData> entry) {
  if (!Writable() || !ValidIndex(m_nIndex) || !entry)
    return false;
  m_nSize += entry->DataSize + 4;
  m_Images.insert(m_Images.begin() + m_nIndex, std::move(entry));
  ++m_nIndex;
  MarkChanged();
  return true;
}

bool TGameImages::Replace(int, TDIB& bitmap, int32_t x, int32_t y, bool compress, TDIB* alpha) {
  if (!Writable() || !ValidIndex(m_nIndex))
    return false;
  // The library counts as changed even if the build below fails, because the old entry is already
  // gone by then.
  MarkChanged();
  // The old entry goes before the new one is built: only one of them is held.
  m_Images[static_cast<size_t>(m_nIndex)].reset();
  return ReplaceEntry(BuildImageData(bitmap, x, y, compress, alpha));
}

// On success m_nIndex moves on, so a run of Replace calls rewrites consecutive slots. On null the
// slot is erased and m_nIndex stays, so it now names the entry that followed. m_nSize is not
// touched.
bool TGameImages::ReplaceEntry(std::unique_ptr<TImageData> entry) {
  if (!Writable() || !ValidIndex(m_nIndex))
    return false;
  MarkChanged();
  if (!entry) {
    m_Images.erase(m_Images.begin() + m_nIndex);
    return false;
  }
  m_Images[static_cast<size_t>(m_nIndex)] = std::move(entry);
  ++m_nIndex;
  return true;
}

bool TGameImages::Delete(int startIndex, int stopIndex, const TNotifyEvent& onProgress) {
  if (!Writable() || startIndex < 0 || startIndex > stopIndex || !ValidIndex(stopIndex))
    return false;
  BeginUpdate(-1);
  MarkChanged();
  // Erases from the end of the range backwards, so the indices still to be erased do not shift.
  // Delete(2, 4) erases 4, 3 and 2, calling onProgress before each erase.
  for (int i = stopIndex; i >= startIndex; --i) {
    if (onProgress)
      onProgress(*this);
    m_Images.erase(m_Images.begin() + i);
  }
  EndUpdate();
  return true;
}

bool TGameImages::Fill(int startIndex, int stopIndex, const TNotifyEvent& onProgress) {
  if (!Writable() || startIndex < 0 || startIndex > stopIndex || !ValidIndex(stopIndex))
    return false;
  BeginUpdate(-1);
  MarkChanged();
  // Unlike Delete, the entries keep their slots and are only emptied, so the count and every index
  // stay the same.
  for (int i = startIndex; i <= stopIndex; ++i) {
    if (onProgress)
      onProgress(*this);
    m_Images[static_cast<size_t>(i)]->MakeEmpty();
  }
  EndUpdate();
  return true;
}

// nullopt means there is nothing to crop. An engaged optional that holds null would make
// PutCropped erase the slot through ReplaceSlot.
std::optional<std::unique_ptr<TImageData>> TGameImages::CroppedEntry(int) const {
  return std::nullopt;
}

// The kind computes the crop; PutCropped does the slot bookkeeping and marks the change.
bool TGameImages::AutoChange(int index) {
  if (!Writable())
    return false;
  auto cropped = CroppedEntry(index);
  if (!cropped)
    return false;
  PutCropped(index, std::move(*cropped));
  return true;
}

void TGameImages::PutCropped(int index, std::unique_ptr<TImageData> entry) {
  if (!Writable() || !ValidIndex(index))
    return;
  // The old entry is released before the new one is installed, so only one of them is held at a
  // time.
  m_Images[static_cast<size_t>(index)].reset();
  ReplaceSlot(index, std::move(entry));
  MarkChanged();
}

void TGameImages::AutoChangeAll() {}

// Empty comes from the stored entry, Decodable from Get. Get is used rather than GetBitmap, so
// Source is not replaced. The product is taken in 64 bits so that large sides cannot overflow. A
// decodable entry of at most 4 pixels (1×1, 2×2, 4×1) counts as Blank. X and Y are copied only for
// entries that are neither empty nor blank.
TGameImages::TEntrySummary TGameImages::Summarize(int index) {
  TEntrySummary summary;
  summary.Empty = ValidIndex(index) && m_Images[static_cast<size_t>(index)]->Empty();
  int32_t x = 0, y = 0;
  const auto graphic = Get(index, x, y);
  summary.Decodable = graphic != nullptr;
  if (graphic) {
    summary.Width = graphic->Width();
    summary.Height = graphic->Height();
    summary.Alpha = graphic->HasAlphaChannel();
  }
  summary.Blank = !summary.Empty && summary.Decodable &&
                  static_cast<int64_t>(summary.Width) * summary.Height <= 4;
  if (!summary.Empty && !summary.Blank) {
    summary.X = x;
    summary.Y = y;
  }
  return summary;
}

// width and height come in as the box and go out as FitIntoBox leaves them, which DrawStretched
// then uses. When nothing decodes, nothing is drawn and both stay unchanged.
void TGameImages::StretchBlt(int index, TCanvas& canvas, int x, int y, int& width, int& height) {
  TGraphic* graphic = GetBitmap(index);
  if (graphic == nullptr)
    return;
  FitIntoBox(graphic->Width(), graphic->Height(), width, height);
  DrawStretched(*graphic, canvas, x, y, width, height);
}

namespace {

// The first and one past the last non-zero byte of n bytes (n, n when all
// are zero); eight bytes at a time, as blank margins are long.
size_t FirstNonZero(const uint8_t* p, size_t n) {
  size_t i = 0;
  // Whole zero words are skipped; a non-zero word stops the loop so that the byte loop finds the
  // exact byte. memcpy avoids unaligned loads. With n = 13 and only byte 10 non-zero, the word
  // loop stops at i = 8 and the byte loop returns 10.
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word != 0)
      break;
  }
  for (; i < n; ++i) {
    if (p[i] != 0)
      return i;
  }
  return n;
}

// The mirror of FirstNonZero, walking i down from the end: it returns one past the last non-zero
// byte, or 0 when every byte is zero.
size_t EndOfNonZero(const uint8_t* p, size_t n) {
  size_t i = n;
  for (; i >= 8; i -= 8) {
    uint64_t word;
    std::memcpy(&word, p + i - 8, 8);
    if (word != 0)
      break;
  }
  for (; i > 0; --i) {
    if (p[i - 1] != 0)
      return i;
  }
  return 0;
}

}  // namespace

std::optional<TGameImages::TMargins> TGameImages::FindMargins(const TDIB& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int bits = picture.BitCount();
  // Depths below 8 bits pack several pixels into a byte, so the byte scan cannot tell columns
  // apart there.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return FindMarginsPixelwise(picture);
  // A pixel is blank when its raw value is 0, that is when all its bytes
  // are 0; so the first column with ink is the smallest first ink of any
  // row, the last one the largest last ink, and each row is one byte scan.
  const size_t pixelBytes = static_cast<size_t>(bits / 8);
  // The row is scanned only as far as w times the pixel size, so the padding up to WidthBytes is
  // never read as ink.
  const size_t rowBytes = static_cast<size_t>(w) * pixelBytes;
  int top = -1, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = picture.ScanLine(y);
    const size_t first = FirstNonZero(row, rowBytes);
    if (first == rowBytes)
      continue;
    const size_t end = EndOfNonZero(row, rowBytes);
    if (top < 0)
      top = y;
    bottom = y;
    left = std::min(left, static_cast<int>(first / pixelBytes));
    // The column is that of the last inked byte: at 32 bits an end of 13 means byte 12, which is
    // column 3.
    right = std::max(right, static_cast<int>((end - 1) / pixelBytes));
  }
  if (top < 0)
    return std::nullopt;  // no ink at all: nothing to crop
  TMargins m;
  // Top and Left are one less than the first inked row and column. Bottom and Right count the rows
  // and columns past the last inked one. Ink in columns 3 to 6 of a 10-wide picture gives Left 2
  // and Right 3.
  m.Top = top > 0 ? top - 1 : 0;
  m.Left = left > 0 ? left - 1 : 0;
  m.Bottom = bottom < h - 1 ? h - 1 - bottom : 0;
  m.Right = right < w - 1 ? w - 1 - right : 0;
  // A picture with no margin on any side also gives nullopt, just as one with no ink does.
  if (m.Top == 0 && m.Left == 0 && m.Bottom == 0 && m.Right == 0)
    return std::nullopt;
  return m;
}

// Reads each pixel through Pixel, so any depth works. Each of the four scans stops at the first
// inked line. With no ink anywhere all margins stay 0 and the result is nullopt.
std::optional<TGameImages::TMargins> TGameImages::FindMarginsPixelwise(const TDIB& picture) {
  const int w = picture.Width(), h = picture.Height();
  auto rowHasInk = [&](int y) {
    for (int x = 0; x < w; ++x) {
      if (picture.Pixel(x, y) != 0)
        return true;
    }
    return false;
  };
  auto columnHasInk = [&](int x) {
    for (int y = 0; y < h; ++y) {
      if (picture.Pixel(x, y) != 0)
        return true;
    }
    return false;
  };
  TMargins m;
  for (int y = 0; y < h; ++y) {
    if (rowHasInk(y)) {
      m.Top = y > 0 ? y - 1 : 0;
      break;
    }
  }
  for (int x = 0; x < w; ++x) {
    if (columnHasInk(x)) {
      m.Left = x > 0 ? x - 1 : 0;
      break;
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    if (rowHasInk(y)) {
      m.Bottom = y < h - 1 ? h - 1 - y : 0;
      break;
    }
  }
  for (int x = w - 1; x >= 0; --x) {
    if (columnHasInk(x)) {
      m.Right = x < w - 1 ? w - 1 - x : 0;
      break;
    }
  }
  if (m.Top == 0 && m.Left == 0 && m.Bottom == 0 && m.Right == 0)
    return std::nullopt;
  return m;
}

TGameImages::TIndexTable TGameImages::ReadIndexTable(const TFileStream& index, int headerSize) {
  TIndexTable table;
  table.FileSize = index.Size();
  uint8_t countBytes[4];
  // The entry count sits at byte 44 of the index; the offsets start at headerSize.
  index.ReadAtZeroFill(44, countBytes, sizeof countBytes);
  table.Counted = GetI32(countBytes);
  // An index cannot list more offsets than it holds.
  table.Held = std::max<int64_t>(0, (table.FileSize - headerSize) / 4);
  // Clamping keeps a negative or inflated count from sizing the buffer beyond the file. A
  // 1000-byte index with a 48-byte header holds 238 offsets, so a count of 500 reads 238 of them.
  // A file shorter than its header holds 0.
  const int64_t count = std::clamp<int64_t>(table.Counted, 0, table.Held);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  index.ReadAtZeroFill(headerSize, bytes.data(), bytes.size());
  table.Offsets.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < table.Offsets.size(); ++i)
    table.Offsets[i] = GetI32(bytes.data() + 4 * i);
  return table;
}

// Nothing is thrown. At most one of the three size problems is noted, because of the else-if
// chain, and the mismatch with the data file's count is noted separately.
void TGameImages::CheckIndexTable(const TIndexTable& table, int headerSize, int32_t headerCount) {
  if (table.FileSize < headerSize) {
    NoteDamage(Format("the index file ends inside its %d-byte header", headerSize));
  } else if (table.Counted < 0) {
    NoteDamage(Format("the index counts %d entries", table.Counted));
  } else if (table.Counted > table.Held) {
    NoteDamage(Format("the index is cut short: it counts %d entries but holds %lld", table.Counted,
                      static_cast<long long>(table.Held)));
  }
  if (table.Counted != headerCount) {
    NoteDamage(Format("the index counts %d entries, the data file's header %d", table.Counted,
                      headerCount));
  }
}

// Another non-empty entry with the same OffSet counts; the entry at index may itself be empty.
// Each call scans the whole list.
bool TGameImages::SharesStoredBytes(int index) const {
  const TImageData& entry = *m_Images[static_cast<size_t>(index)];
  for (size_t j = 0; j < m_Images.size(); ++j) {
    if (j != static_cast<size_t>(index) && !m_Images[j]->Empty() &&
        m_Images[j]->OffSet == entry.OffSet) {
      return true;
    }
  }
  return false;
}

// Only a stale library is reloaded here; other exceptions pass through as they are. Done refreshes
// the remembered file identities, so the library's own write is not later taken for another
// program's.
void TGameImages::WriteInPlace(const std::function<void()>& write) {
  try {
    TWriteSession session(*this);
    write();
    session.Done();
  } catch (const EStaleLibrary&) {
    try {
      Reload();
    } catch (const std::exception&) {
      // Not even readable again: the library stays closed; the staleness
      // below is what the caller is told.
    }
    throw;
  }
}

void TGameImages::PatchFile(TFileStream& stream, int64_t offset, const void* data, size_t count) {
  TInPlaceWrite noted;
  // With noting on, the bytes in place are read before the write, so WriteBytesInPlace can later
  // put back either the before or the after side.
  if (m_bNoteInPlace) {
    noted.Offset = offset;
    noted.Before.resize(count);
    stream.ReadAtZeroFill(offset, noted.Before.data(), count);
    const auto* bytes = static_cast<const uint8_t*>(data);
    noted.After.assign(bytes, bytes + count);
  }
  stream.WriteAt(offset, data, count);
  if (m_bNoteInPlace)
    m_InPlaceWrites.push_back(std::move(noted));
}

// Reruns Initialize with the update state cleared, as a fresh opening would leave it.
void TGameImages::Reload() {
  Finalize();
  FDenyReadWrite = false;
  m_nIndex = -1;
  Initialize();
}

// While this lock is held, TWriteSession takes none of its own and CompleteInterruptedSave removes
// leftovers before reading.
void TGameImages::HoldWriteLock(std::chrono::milliseconds wait) {
  m_WriteLock.Acquire(FFileName, wait);
}

// The first reason is kept word for word, and later ones are only counted. Three reasons A, B and
// C leave "A (and 2 more problems)".
void TGameImages::NoteDamage(const std::string& reason) {
  if (m_sFirstDamage.empty()) {
    m_sFirstDamage = reason;
    m_sDamage = reason;
    return;
  }
  ++m_nMoreDamage;
  m_sDamage = m_sFirstDamage +
              Format(" (and %d more problem%s)", m_nMoreDamage, m_nMoreDamage == 1 ? "" : "s");
}

void TGameImages::ForgetOpenState() {
  m_nOpenGeneration = NextOpenGeneration();
  m_sDamage.clear();
  m_sFirstDamage.clear();
  m_nMoreDamage = 0;
  m_sReadOnly.clear();
  m_bChanged = false;
  m_LoadedFiles.clear();
  m_Redirects.clear();
}

// Without a commit record, only a writer that already holds the lock and saves whole files removes
// leftovers. With one, the lock is taken for the length of this call unless the library already
// holds it. Failing to get it makes the library read-only. An unfinished recovery redirects reads
// to the temporaries it names.
void TGameImages::CompleteInterruptedSave() {
  m_Redirects.clear();
  if (!TCommitRecord::Exists(FFileName)) {
    if (m_WriteLock.Held() && !WritesInPlaceOnly()) {
      // A writer holding the lock from the start cleans up before it reads.
      std::vector<std::string> files = LibraryFileNames();
      files.push_back(TCommitRecord::PathFor(FFileName));
      TCommitRecord::RemoveLeftovers(files);
    }
    return;
  }
  // A writer in mid-commit holds the lock for a moment; an interrupted one
  // holds nothing any more.
  TLibraryLock lock;
  if (!m_WriteLock.Held()) {
    try {
      lock.Acquire(FFileName, TLibraryLock::DefaultWait());
    } catch (const EFileError& e) {
      NoteReadOnly(e.what());
      return;
    }
  }
  const TCommitRecord::TRecovery recovery = TCommitRecord::Recover(FFileName);
  if (recovery.State == TCommitRecord::TRecovery::TState::Unfinished) {
    m_Redirects = recovery.Redirects;
    NoteReadOnly("a save of this library was interrupted and cannot be completed yet (" +
                 recovery.Reason + "); it is shown as that save left it");
  }
}

// Symlinks are resolved first, so a link to a library file maps too. The folder must match
// exactly, while the file name is compared with ASCII case ignored.
std::string TGameImages::ReadPathOf(const std::string& path) const {
  if (m_Redirects.empty() || path.empty())
    return path;
  // Index files are found in any letter case.
  const std::string target = ResolveSymlinks(path);
  for (const auto& [finalName, temp] : m_Redirects) {
    if (ExtractFilePath(finalName) == ExtractFilePath(target) &&
        SameTextAscii(ExtractFileName(finalName), ExtractFileName(target))) {
      return temp;
    }
  }
  return path;
}

// When only the temporary of an unfinished save exists, the rule name itself is returned for
// ReadPathOf to redirect; with neither, the result is empty.
std::string TGameImages::FindIndexFile(const std::string& ruleName) const {
  const std::string found = FindFileIgnoreCase(ruleName);
  if (!found.empty())
    return found;
  // The index of an unfinished save may exist only as its temporary.
  return ReadPathOf(ruleName) != ruleName ? ruleName : std::string();
}

// A file that did not open is remembered by the identity of its path, so if it appears later the
// change can be noticed.
void TGameImages::RememberFiles(const TOpenedFiles& files) {
  m_LoadedFiles.clear();
  for (const auto& [path, stream] : files) {
    m_LoadedFiles.emplace_back(path, stream ? stream->Identity() : TFileIdentity::OfPath(path));
  }
}

bool TGameImages::ReadWasConsistent(const TOpenedFiles& files) const {
  if (!m_Redirects.empty())
    return true;  // what an unfinished save left, read as it stands
  // A commit record that appeared while the files were read means another save began, so the read
  // is not trusted.
  if (TCommitRecord::Exists(FFileName))
    return false;
  for (const auto& [path, stream] : files) {
    // A file that was missing must still be missing (a folder in its place
    // is no file either).
    if (stream ? !stream->Identity().SameFile(TFileIdentity::OfPath(path)) : FileExists(path))
      return false;
  }
  return true;
}

void TGameImages::ReadConsistently(const std::function<TOpenedFiles()>& read,
                                   const std::function<void()>& drop) {
  // A writer saving again and again can overtake a slow reader (a loaded
  // machine, a slow disk or file system) a few times in a row; later tries
  // leave it a moment to finish its save first.
  constexpr int kAttempts = 8;
  // Attempts 1 to 3 follow one another at once, and attempts 4 to 8 first sleep 1 to 5 ms. After
  // the eighth inconsistent read the result is kept but marked read-only.
  for (int attempt = 1;; ++attempt) {
    if (attempt > 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(attempt - 3));
    CompleteInterruptedSave();
    const TOpenedFiles files = read();
    // A read that left the library uninitialized is given up without remembering its files.
    if (!FInitialized)
      return;
    const bool consistent = ReadWasConsistent(files);
    if (consistent || attempt == kAttempts) {
      if (!consistent) {
        NoteReadOnly(
            "the library was being changed by another program while it was read; open it again");
      }
      RememberFiles(files);
      NoteWriteRefusals();
      return;
    }
    // Another writer replaced the files while they were read: read again
    // from a clean start.
    drop();
  }
}

// The extension is compared with case ignored. Both the naming note and an access refusal may be
// added.
void TGameImages::NoteWriteRefusals() {
  if (!SameTextAscii(ExtractFileExt(FFileName), OwnExtension())) {
    NoteReadOnly("\"" + FFileName + "\" is not named as a " + ImageTypeName(FImageType) +
                 " library (" + OwnExtension() + "): it is shown but never written");
  }
  const std::string refusal = AccessRefusal(WritesInPlaceOnly());
  if (!refusal.empty())
    NoteReadOnly(refusal);
}

// The first library file that refuses writing decides the message; an empty result means none
// refused.
std::string TGameImages::AccessRefusal(bool inPlace) const {
  for (const std::string& name : LibraryFileNames()) {
    const std::string refusal = WriteRefusal(name, inPlace);
    if (!refusal.empty())
      return refusal;
  }
  return "";
}

void TGameImages::SaveOrReload(const std::function<void()>& save) {
  if (!Writable()) {
    if (!m_bChanged)
      return;  // nothing changed, nothing to write
    // The reason is taken before Reload, since Reload's Finalize clears the read-only state.
    // Reloading also throws away the unsaved edits.
    const std::string reason = ReadOnlyReason();
    Reload();
    throw EReadOnlyLibrary("cannot save \"" + FFileName + "\": " + reason);
  }
  try {
    TWriteSession session(*this);
    if (OnBeforeSave)
      OnBeforeSave(*this);
    save();
    session.Done();
    // On any failure below, the edits are lost to the Reload, and the library shows the files as
    // they are on disk.
    m_bChanged = false;
  } catch (...) {
    try {
      Reload();
    } catch (const std::exception&) {
      // The files cannot even be read again: the library stays closed, and
      // the save's own error, rethrown below, is the one worth reporting.
    }
    throw;
  }
}

void TGameImages::CommitLibraryPair(TSaveFile& data, TSaveFile& index,
                                    const std::vector<int32_t>& offsets,
                                    std::unique_ptr<TFileStream>& dataStream,
                                    std::unique_ptr<TFileStream>& indexStream) {
  // The data file is finished before the index. Both streams are closed before Commit, because the
  // files under them are replaced. Offsets are updated only once Commit returns, and the streams
  // are then reopened on the new files.
  data.Finish();
  TCommitRecord::Step("data written");
  index.Finish();
  TCommitRecord::Step("index written");
  dataStream.reset();
  indexStream.reset();
  TCommitRecord::Commit(FFileName, {&data, &index});
  for (size_t i = 0; i < m_Images.size() && i < offsets.size(); ++i)
    m_Images[i]->OffSet = offsets[i];
  dataStream = std::make_unique<TFileStream>(FFileName, TFileStream::Mode::ReadWrite);
  indexStream = std::make_unique<TFileStream>(index.Name(), TFileStream::Mode::ReadWrite);
}

// Repair checks only m_sReadOnly rather than the fuller ReadOnlyReason. The lock is taken before
// the file identities are compared, so no other writer can change the files between that check and
// the write. Leftovers are removed only for whole-file writes.
TGameImages::TWriteSession::TWriteSession(TGameImages& library, TScope scope) : m_library(library) {
  const std::string& name = library.FFileName;
  const std::string reason =
      scope == TScope::Repair ? library.m_sReadOnly : library.ReadOnlyReason();
  if (!reason.empty())
    throw EReadOnlyLibrary("cannot change \"" + name + "\": " + reason);
  if (!library.m_WriteLock.Held())
    m_lock.Acquire(name, TLibraryLock::DefaultWait());
  if (TCommitRecord::Exists(name)) {
    // Another writer was interrupted after this library read its files:
    // what it saved stands, and what is shown here is out of date.
    const TCommitRecord::TRecovery recovery = TCommitRecord::Recover(name);
    if (recovery.State == TCommitRecord::TRecovery::TState::Unfinished) {
      throw EReadOnlyLibrary("cannot change \"" + name +
                             "\": an interrupted save cannot be completed (" + recovery.Reason +
                             ")");
    }
  }
  for (const auto& [path, identity] : library.m_LoadedFiles) {
    if (!(TFileIdentity::OfPath(path) == identity)) {
      throw EStaleLibrary("\"" + path +
                          "\" was changed by another program since it was opened; the change was "
                          "not made and the library is read again");
    }
  }
  const std::string refusal = library.AccessRefusal(library.WritesInPlaceOnly());
  if (!refusal.empty())
    throw EReadOnlyLibrary("cannot change \"" + name + "\": " + refusal);
  if (!library.WritesInPlaceOnly()) {
    std::vector<std::string> files = library.LibraryFileNames();
    files.push_back(TCommitRecord::PathFor(name));
    TCommitRecord::RemoveLeftovers(files);
  }
}

// Records the files as this write left them, so the next session does not take the library's own
// changes for a stale library.
void TGameImages::TWriteSession::Done() {
  for (auto& [path, identity] : m_library.m_LoadedFiles)
    identity = TFileIdentity::OfPath(path);
}

// The pointers are not owned and last only while the list is unchanged.
TGameImages::TEntryList TGameImages::Entries() const {
  TEntryList entries;
  entries.reserve(m_Images.size());
  for (const auto& entry : m_Images)
    entries.push_back(entry.get());
  return entries;
}

// With this default, RestoreFiles throws for any file whose content is Saved.
bool TGameImages::RenderFiles(const TEntryList&, const std::vector<TByteSink*>&) const {
  return false;
}

// Replaces count entries at position with the given ones and returns the removed ones. Position 2,
// count 1 and three new entries make the library two longer. m_nSize and the current index are
// left alone.
std::vector<TImageData> TGameImages::SpliceEntries(int position, int count,
                                                   std::vector<TImageData> entries) {
  if (!Writable())
    throw EReadOnlyLibrary("cannot change \"" + FFileName + "\": " + ReadOnlyReason());
  if (position < 0 || count < 0 || static_cast<size_t>(position) + count > m_Images.size())
    throw std::out_of_range("entries outside the library");
  BeginUpdate(-1);
  std::vector<TImageData> taken;
  taken.reserve(static_cast<size_t>(count));
  const auto first = m_Images.begin() + position;
  for (auto it = first; it != first + count; ++it)
    taken.push_back(std::move(**it));
  m_Images.erase(first, first + count);
  std::vector<std::unique_ptr<TImageData>> put;
  put.reserve(entries.size());
  for (TImageData& entry : entries)
    put.push_back(std::make_unique<TImageData>(std::move(entry)));
  m_Images.insert(m_Images.begin() + position, std::make_move_iterator(put.begin()),
                  std::make_move_iterator(put.end()));
  MarkChanged();
  EndUpdate();
  return taken;
}

// For before, the writes are replayed backwards with their Before bytes, so where two writes
// overlap the earliest content wins. For after, they run forward. The file size is read once,
// before any write.
void TGameImages::WriteBytesInPlace(const std::vector<TInPlaceWrite>& writes, bool before) {
  WriteInPlace([&] {
    TFileStream data(FFileName, TFileStream::Mode::ReadWrite);
    const int64_t size = data.Size();
    for (size_t i = 0; i < writes.size(); ++i) {
      const TInPlaceWrite& write = writes[before ? writes.size() - 1 - i : i];
      const std::vector<uint8_t>& bytes = before ? write.Before : write.After;
      // Only bytes inside the file: a write past its end would grow it.
      if (write.Offset < 0 || write.Offset + static_cast<int64_t>(bytes.size()) > size)
        throw EFileError("cannot write \"" + FFileName +
                         "\": the bytes to put back lie outside it");
      data.WriteAt(write.Offset, bytes.data(), bytes.size());
    }
  });
}

// Takes one content per name of LibraryFileNames, in that order. Kept bytes are written as given.
// Saved files come from RenderFiles with the patches laid over. Absent files are removed after the
// commit. Any other content copies the current file through its patches. On success the library
// reloads.
void TGameImages::RestoreFiles(const std::vector<TFileContent>& files, const TEntryList& entries) {
  const std::vector<std::string> names = LibraryFileNames();
  if (files.size() != names.size())
    throw std::invalid_argument("one content per library file");
  try {
    TWriteSession session(*this, TWriteSession::TScope::Repair);
    std::vector<std::unique_ptr<TSaveFile>> saves(names.size());
    std::vector<std::unique_ptr<TOverlaySink>> overlays(names.size());
    std::vector<TByteSink*> rendered(names.size(), nullptr);
    bool render = false;
    for (size_t i = 0; i < names.size(); ++i) {
      const TFileContent& content = files[i];
      if (content.Source == TFileContent::TSource::Absent)
        continue;
      saves[i] = std::make_unique<TSaveFile>(names[i]);
      if (content.Source == TFileContent::TSource::Kept) {
        saves[i]->Write(content.Bytes);
        continue;
      }
      overlays[i] = std::make_unique<TOverlaySink>(*saves[i], content.Patches, content.Size);
      if (content.Source == TFileContent::TSource::Saved) {
        rendered[i] = overlays[i].get();
        render = true;
        continue;
      }
      // The file as it is now, with the ranges laid over it.
      const TFileStream current(names[i], TFileStream::Mode::ReadOnly);
      const int64_t size = current.Size();
      // Copies in chunks of at most 1 MiB; for an empty file the chunk is empty and the loop never
      // runs.
      std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(size, 1 << 20)));
      for (int64_t at = 0; at < size; at += static_cast<int64_t>(chunk.size())) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(size - at, chunk.size()));
        current.ReadAtZeroFill(at, chunk.data(), n);
        overlays[i]->Write(chunk.data(), n);
      }
      overlays[i]->Finish();
    }
    if (render) {
      if (!RenderFiles(entries, rendered))
        throw EFileError("cannot write \"" + FFileName + "\": its files are never saved whole");
      // Only the rendered overlays are finished here; the copied ones were finished in the loop
      // above.
      for (size_t i = 0; i < names.size(); ++i) {
        if (rendered[i] != nullptr)
          overlays[i]->Finish();
      }
    }
    std::vector<TSaveFile*> commit;
    for (const auto& save : saves) {
      if (save) {
        save->Finish();
        commit.push_back(save.get());
      }
    }
    // The streams on the old files go before they are replaced.
    Finalize();
    TCommitRecord::Commit(FFileName, commit);
    for (size_t i = 0; i < names.size(); ++i) {
      // A file already gone is what is wanted.
      if (files[i].Source == TFileContent::TSource::Absent)
        platform::RemoveFile(names[i]);
    }
    session.Done();
  } catch (...) {
    try {
      Reload();
    } catch (const std::exception&) {
      // Not even readable again: the library stays closed; the error of
      // the restore, rethrown below, is the one worth reporting.
    }
    throw;
  }
  // Reads the restored files so that the entries shown match them.
  Reload();
}

// A null entry removes the slot, so every later entry moves down by one.
void TGameImages::ReplaceSlot(int index, std::unique_ptr<TImageData> entry) {
  if (entry) {
    m_Images[static_cast<size_t>(index)] = std::move(entry);
  } else {
    m_Images.erase(m_Images.begin() + index);
  }
}

}  // namespace qv
