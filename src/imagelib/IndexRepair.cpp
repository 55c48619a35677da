// Rebuilding the index of a Wil or Wzl library from its data file.
#include "imagelib/IndexRepair.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "imagelib/GameImages.h"
#include "imagelib/PixelFormat.h"
#include "imagelib/Wil.h"
#include "imagelib/Wzl.h"
#include "util/ByteIO.h"
#include "util/CommitRecord.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// Where the entry at a position ends (one way, or two for a Wil entry that
// may be stored with or without its pixels, the likelier first), or why no
// entry lies there.
struct TStep {
  // The possible starts of the following entry, the likelier first; empty when no entry lies at
  // the position.
  std::vector<int64_t> Next;
  // Why no entry lies at the position; set only when Next is empty.
  std::string Stop;
};

// Walks a data file entry by entry without an index. It keeps a reference to the stream, so the
// stream must outlive the walker; RepairIndex declares the stream before the walker for this
// reason.
class TDataWalker {
 public:
  TDataWalker(const TFileStream& data, int64_t size) : m_data(data), m_size(size) {}
  virtual ~TDataWalker() = default;
  TDataWalker(const TDataWalker&) = delete;
  TDataWalker& operator=(const TDataWalker&) = delete;
  virtual int64_t FirstEntry() const = 0;
  virtual TStep At(int64_t pos) const = 0;
  int64_t Size() const { return m_size; }

 protected:
  std::vector<uint8_t> Read(int64_t pos, size_t count) const {
    std::vector<uint8_t> bytes(count);
    m_data.ReadAtZeroFill(pos, bytes.data(), count);
    return bytes;
  }
  // A step with no way on, carrying the reason the walk stops.
  static TStep StopAt(const std::string& reason) { return {{}, reason}; }

  const TFileStream& m_data;
  int64_t m_size;
};

class TWilWalker : public TDataWalker {
 public:
  // Entries begin 1024 bytes after the file header. Header size and bit count are taken once from
  // the open library.
  TWilWalker(const TFileStream& data, int64_t size, const TWil& wil)
      : TDataWalker(data, size),
        m_first(wil.FileHeaderSize() + 1024),
        m_head(wil.ImageHeaderSize()),
        m_bits(wil.BitCount()) {}
  int64_t FirstEntry() const override { return m_first; }

  // The header's first two 16-bit values give width and height. The entry's size follows from them
  // and the library's bit count: a non-blank entry is its header followed by row bytes × height.
  TStep At(int64_t pos) const override {
    if (pos + m_head > m_size)
      return StopAt(Format("byte %lld holds only part of an entry header", Ll(pos)));
    const auto head = Read(pos, static_cast<size_t>(m_head));
    const int w = GetI16(head.data()), h = GetI16(head.data() + 2);
    if (w < 0 || h < 0) {
      return StopAt(
          Format("the entry header at byte %lld gives a negative size (%d × %d)", Ll(pos), w, h));
    }
    const int64_t pixels = DibRowBytes(w, m_bits) * h;
    // This refuses a header that claims more than any sprite could decode to, before anything
    // depends on that size.
    if (pixels > kMaxDecodedBytes) {
      return StopAt(Format("the entry header at byte %lld claims %d × %d pixels", Ll(pos), w, h));
    }
    const int64_t full = pos + m_head + pixels;
    if (!Blank(w, h)) {
      if (full > m_size) {
        return StopAt(Format("the entry at byte %lld (%d × %d) is cut short by the end of the file",
                             Ll(pos), w, h));
      }
      return {{full}, ""};
    }
    // A blank entry is stored as its header alone when it was read as blank,
    // with its pixels when it was blanked or written elsewhere.
    const int64_t bare = pos + m_head;
    TStep step;
    // A blank entry can be read two ways, and the reading whose end starts a sound entry comes
    // first. If the pixels fit but nothing sound begins right after the bare header, the
    // stored-with-pixels reading is tried first.
    const bool withPixels = pixels > 0 && full <= m_size;
    if (withPixels && !StartsEntry(bare))
      step.Next = {full, bare};
    else if (withPixels)
      step.Next = {bare, full};
    else
      step.Next = {bare};
    return step;
  }

 private:
  // Blank means at most four pixels or a non-positive side: 2 × 2 is blank, but 1 × 5 is not.
  static bool Blank(int w, int h) { return w <= 0 || h <= 0 || int64_t{w} * h <= 4; }
  static long long Ll(int64_t v) { return static_cast<long long>(v); }
  // Whether a sound entry (or the end of the file) begins at pos.
  bool StartsEntry(int64_t pos) const {
    if (pos == m_size)
      return true;
    if (pos + m_head > m_size)
      return false;
    const auto head = Read(pos, static_cast<size_t>(m_head));
    const int w = GetI16(head.data()), h = GetI16(head.data() + 2);
    if (w < 1 || h < 1)
      return false;
    return Blank(w, h) || pos + m_head + DibRowBytes(w, m_bits) * h <= m_size;
  }

  int64_t m_first;
  int m_head;
  int m_bits;
};

class TWzlWalker : public TDataWalker {
 public:
  using TDataWalker::TDataWalker;
  int64_t FirstEntry() const override { return TWzl::kFirstEntryOffset; }

  TStep At(int64_t pos) const override {
    const long long at = static_cast<long long>(pos);
    if (pos + TWzlImageHead::kSize > m_size)
      return StopAt(Format("byte %lld holds only part of an entry header", at));
    // Two bytes past the header are read so that a compressed stream's first two bytes can be
    // checked.
    const auto bytes = Read(pos, TWzlImageHead::kSize + 2);
    const TWzlImageHead head = TWzlImageHead::Parse(std::span(bytes).first<TWzlImageHead::kSize>());
    // The three bytes after the first must be zero and the pixel format at most 7; otherwise the
    // position is not taken as a header.
    if (bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0 || head.PixelFormat > 7) {
      return StopAt(Format("no entry header at byte %lld", at));
    }
    if (head.Width < 0 || head.Height < 0) {
      return StopAt(Format("the entry header at byte %lld gives a negative size (%d × %d)", at,
                           head.Width, head.Height));
    }
    const int bits = BitsOfPixelFormat(head.PixelFormat);
    // A pixel format with no bit depth stores no colour bytes.
    const int64_t colour = bits == 0 ? 0 : DibRowBytes(head.Width, bits) * head.Height;
    if (colour > kMaxDecodedBytes) {
      return StopAt(Format("the entry header at byte %lld claims %d × %d pixels", at, head.Width,
                           head.Height));
    }
    int64_t data = colour;
    // A positive DataLength marks a compressed entry, whose stored length replaces the decoded
    // size.
    if (head.DataLength > 0) {
      // A zlib stream starts with a method byte of 8 and a check over both bytes.
      const uint8_t* z = bytes.data() + TWzlImageHead::kSize;
      // The low nibble of the first byte must be 8 (deflate), and both bytes read as one
      // big-endian number must divide by 31. For example, 0x78 0x9C gives 30876 = 31 × 996.
      if ((z[0] & 0x0F) != 8 || ((z[0] << 8) | z[1]) % 31 != 0) {
        return StopAt(Format("the entry at byte %lld does not start a compressed stream", at));
      }
      data = head.DataLength;
    }
    const int64_t next = pos + TWzlImageHead::kSize + data;
    if (next > m_size) {
      return StopAt(Format("the entry at byte %lld (%d × %d) is cut short by the end of the file",
                           at, head.Width, head.Height));
    }
    return {{next}, ""};
  }
};

// Every position the walk can reach from the first entry, following both
// readings of a blank Wil entry.
std::set<int64_t> Reachable(const TDataWalker& walker) {
  // This is a depth-first search. The set keeps each position expanded at most once, even where
  // both readings of blank entries lead to the same place.
  std::set<int64_t> seen;
  std::vector<int64_t> open{walker.FirstEntry()};
  while (!open.empty()) {
    const int64_t pos = open.back();
    open.pop_back();
    // Positions at or past the end of the file are not entries.
    if (pos >= walker.Size() || !seen.insert(pos).second)
      continue;
    for (const int64_t next : walker.At(pos).Next)
      open.push_back(next);
  }
  return seen;
}

// The offsets an old index holds: its count, never more than it holds.
std::vector<int32_t> OldOffsets(const std::string& indexName, int headerSize, bool& found,
                                std::vector<uint8_t>& header) {
  // Found is true for any existing index, even one too short to hold a header. The header is
  // returned only when it is complete.
  found = false;
  if (indexName.empty() || !FileExists(indexName))
    return {};
  found = true;
  const std::vector<uint8_t> bytes = ReadFileBytes(indexName);
  if (bytes.size() >= static_cast<size_t>(headerSize))
    header.assign(bytes.begin(), bytes.begin() + headerSize);
  if (bytes.size() < static_cast<size_t>(headerSize))
    return {};
  const int64_t held = static_cast<int64_t>(bytes.size() - headerSize) / 4;
  const int32_t counted = GetI32(bytes.data() + 44);
  // A count outside 0…held falls back to the number of offsets held. For example, with 3 offsets
  // held, a count of 5 or −1 yields 3.
  const int64_t n = counted >= 0 && counted <= held ? counted : held;
  std::vector<int32_t> offsets(static_cast<size_t>(n));
  for (size_t i = 0; i < offsets.size(); ++i)
    offsets[i] = GetI32(bytes.data() + headerSize + 4 * i);
  return offsets;
}

// Copies the data file with its entry count set to count.
void WriteDataWithCount(const TFileStream& data, int64_t size, int32_t count, TSaveFile& out) {
  // The file is copied in 1 MiB chunks. The count at byte 44 is patched only in the first chunk,
  // and only when that chunk reaches byte 48.
  std::vector<uint8_t> chunk(1 << 20);
  for (int64_t pos = 0; pos < size; pos += static_cast<int64_t>(chunk.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(size - pos, chunk.size()));
    data.ReadAtZeroFill(pos, chunk.data(), n);
    if (pos == 0 && n >= 48)
      PutI32(chunk.data() + 44, count);
    out.Write(chunk.data(), n);
  }
}

// The first name of name + ".bak", ".bak2", ... that is free.
std::string FreeBackupName(const std::string& name) {
  // If name.bak exists, the next candidates are name.bak2, then name.bak3, and so on.
  std::string candidate = name + ".bak";
  for (int i = 2; FileExists(candidate) || DirectoryExists(candidate); ++i)
    candidate = name + Format(".bak%d", i);
  return candidate;
}

}  // namespace

TRepairReport TGameImages::RepairIndex() {
  TRepairReport report;
  report.DamageBefore = DamageReason();
  auto* wil = dynamic_cast<TWil*>(this);
  const bool wzl = FImageType == TImageType::t_Wzl;
  // The checks come in this order: not open, wrong kind, sound. Each returns before the write
  // session, so none of them writes or locks anything.
  if (!FInitialized) {
    report.Refusal = "the library is not open";
    return report;
  }
  if (wil == nullptr && !wzl) {
    report.Refusal = std::string("only Wil and Wzl libraries have an index to rebuild; ") +
                     ImageTypeName(FImageType) + " libraries have none";
    return report;
  }
  if (m_sDamage.empty())
    return report;  // sound: nothing to repair
  // The repair scope lets this session write a library that is damaged. The session takes the lock
  // and refuses files that someone else has changed.
  TWriteSession session(*this, TWriteSession::TScope::Repair);

  const std::string indexName = LibraryFileNames()[1];
  const int indexHeaderSize = wil != nullptr ? wil->IndexHeaderSize() : TWzl::kIndexHeaderSize;
  TFileStream data(FFileName, TFileStream::Mode::ReadOnly);
  const int64_t size = data.Size();
  std::unique_ptr<TDataWalker> walker;
  if (wil != nullptr)
    walker = std::make_unique<TWilWalker>(data, size, *wil);
  else
    walker = std::make_unique<TWzlWalker>(data, size);
  std::array<uint8_t, 48> head{};
  data.ReadAtZeroFill(0, head.data(), head.size());
  report.HeaderCountBefore = GetI32(head.data() + 44);

  // The old index as far as it agrees with the data file.
  bool indexFound = false;
  std::vector<uint8_t> indexHeader;
  const std::vector<int32_t> old = OldOffsets(indexName, indexHeaderSize, indexFound, indexHeader);
  const std::set<int64_t> reachable = Reachable(*walker);
  std::vector<int32_t> offsets;
  int64_t last = -1;  // the last entry taken over that has bytes
  // Old offsets are kept while they do not decrease and fall on a position the walk can reach
  // under either reading. The first offset that fails ends the old index. For example, in {A, B,
  // C} where C is unreachable, only A and B are kept.
  for (const int32_t offset : old) {
    if (offset == 0 && wzl) {
      offsets.push_back(0);  // an empty entry keeps its number
      continue;
    }
    if (offset < last || reachable.count(offset) == 0)
      break;
    offsets.push_back(offset);
    last = offset;
  }
  report.KeptFromIndex = static_cast<int>(offsets.size());

  // Then the walk, from the entry after the last one taken over.
  int64_t pos = walker->FirstEntry();
  // The walk resumes after the last kept entry, along its likelier reading only. Reachable
  // considered both readings, but the walk follows just one.
  if (last >= 0) {
    const TStep step = walker->At(last);
    pos = step.Next.empty() ? size : step.Next.front();
    if (step.Next.empty())
      report.StopReason = step.Stop;
  }
  while (report.StopReason.empty() && pos < size) {
    const TStep step = walker->At(pos);
    if (step.Next.empty()) {
      report.StopReason = step.Stop;
      break;
    }
    // Index offsets are 32-bit, so an entry beyond that range cannot be recorded.
    if (pos > std::numeric_limits<int32_t>::max()) {
      report.StopReason = "the data file is larger than 2 GiB";
      break;
    }
    offsets.push_back(static_cast<int32_t>(pos));
    ++report.FoundByWalk;
    pos = step.Next.front();
  }
  // When the last entry ends exactly at the end of the file, pos equals size; the minimum keeps
  // the reported position within the file.
  report.WalkStoppedAt = std::min(pos, size);
  if (report.StopReason.empty())
    report.StopReason = "the end of the data file";
  report.Entries = static_cast<int>(offsets.size());
  // Missing entries are reported only when the header claimed more than were found, and by no more
  // than the file's size in bytes.
  if (report.HeaderCountBefore > report.Entries &&
      report.HeaderCountBefore - report.Entries <= static_cast<int64_t>(size))
    report.NotFound = report.HeaderCountBefore - report.Entries;

  // The new index, with the old one's header where there was one.
  std::vector<uint8_t> index(static_cast<size_t>(indexHeaderSize) + 4 * offsets.size(), 0);
  // The old header is reused only when complete; otherwise a fresh title area is written.
  if (indexHeader.size() == static_cast<size_t>(indexHeaderSize)) {
    std::copy(indexHeader.begin(), indexHeader.end(), index.begin());
  } else {
    const auto title = MakeTitleArea(wil != nullptr ? kWilCompanyTitle : kWzlTitleAddress);
    std::copy(title.begin(), title.end(), index.begin());
  }
  PutI32(index.data() + 44, report.Entries);
  for (size_t i = 0; i < offsets.size(); ++i)
    PutI32(index.data() + indexHeaderSize + 4 * i, offsets[i]);

  // The backup is written before the commit, so the old index survives whatever the commit does.
  if (indexFound) {
    report.Backup = FreeBackupName(indexName);
    const std::vector<uint8_t> before = ReadFileBytes(indexName);
    SaveFileBytes(report.Backup, before.data(), before.size());
  }
  TSaveFile indexFile(indexName);
  indexFile.Write(index);
  std::vector<TSaveFile*> files{&indexFile};
  std::unique_ptr<TSaveFile> dataFile;
  // The data file is rewritten only when its header count disagrees with the entries found. It is
  // placed first to follow the order of LibraryFileNames.
  if (report.HeaderCountBefore != report.Entries) {
    dataFile = std::make_unique<TSaveFile>(FFileName);
    WriteDataWithCount(data, size, report.Entries, *dataFile);
    files.insert(files.begin(), dataFile.get());
  }
  // Both files are put in place as one change.
  TCommitRecord::Commit(FFileName, files);
  report.Repaired = true;
  session.Done();
  // Reading again recomputes the damage, which the report then gives as DamageAfter.
  Reload();
  report.DamageAfter = DamageReason();
  return report;
}

}  // namespace qv
