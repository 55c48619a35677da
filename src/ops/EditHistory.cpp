#include "ops/EditHistory.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "util/FileDiffSink.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// The data file's header as a repair changes it (its entry count).
constexpr int64_t kRepairHeaderBytes = 64;
// Ranges where files differ from a save are kept as ranges while they stay
// below this (or an eighth of the file, if more); beyond it the whole file.
constexpr int64_t kMinPatchBytes = int64_t{64} << 10;

bool SameEntry(const TImageData& a, const TImageData& b) {
  const bool sameBytes = a.Image.empty() ? b.Image.empty() : a.Image.SameBytes(b.Image);
  return sameBytes && a.HeaderSize == b.HeaderSize && a.DataSize == b.DataSize &&
         a.boCompression == b.boCompression && a.Unloaded == b.Unloaded;
}

std::string SizeText(int64_t bytes) {
  if (bytes < (int64_t{1} << 20))
    return Format("%lld KiB", static_cast<long long>((bytes + 1023) / 1024));
  return Format("%.1f MiB", static_cast<double>(bytes) / (1 << 20));
}

}  // namespace

const char* THistoryResult::Message() const {
  switch (State) {
    case TState::Done:
    case TState::Nothing:
      return nullptr;
    case TState::ChangedOutside:
      return Redo ? kRedoChangedOutside : kUndoChangedOutside;
    case TState::NotKept:
      return Redo ? kRedoNotKept : kUndoNotKept;
    case TState::Failed:
      return Redo ? kRedoFailed : kUndoFailed;
  }
  return nullptr;
}

// One edit as the history keeps it. While it is done, the library holds
// its new entries at Position (Count of them) and Other holds the entries
// they replaced; undone, the other way round.
struct TEditHistory::TStep {
  std::string Name;
  std::string NotKept;  // why it cannot be taken back; "" when it can
  int Position = 0;
  int Count = 0;
  std::vector<TImageData> Other;
  bool Rewrote = false;  // the edit saved the whole library
  // Bytes the edit wrote into the data file where they lie.
  std::vector<TGameImages::TInPlaceWrite> Writes;
  // The files before the edit where a save of the entries would not give
  // them back; and, for a repair, the files after it.
  std::vector<TFileContent> Before;
  std::vector<TFileContent> After;
};

TEditHistory::TEditHistory(int64_t budget) : m_budget(budget) {}

TEditHistory::~TEditHistory() = default;

std::string TEditHistory::UndoName() const {
  return m_undo.empty() ? std::string() : m_undo.back()->Name;
}

std::string TEditHistory::RedoName() const {
  return m_redo.empty() ? std::string() : m_redo.back()->Name;
}

void TEditHistory::Clear() {
  m_undo.clear();
  m_redo.clear();
  m_generation = 0;
  m_identity.clear();
  m_asSaved = false;
  m_held = 0;
}

TEditHistory::TIdentities TEditHistory::Identities(const TGameImages& library) {
  TIdentities identities;
  for (const std::string& name : library.LibraryFileNames())
    identities.push_back(TFileIdentity::OfPath(name));
  return identities;
}

void TEditHistory::Reset(const TGameImages& library) {
  Clear();
  m_generation = library.OpenGeneration();
  m_identity = Identities(library);
}

std::optional<bool> TEditHistory::FilesAsSaved(const TGameImages& library,
                                               const TGameImages::TEntryList& entries) {
  std::vector<std::unique_ptr<TFileDiffSink>> sinks;
  std::vector<TByteSink*> files;
  for (const std::string& name : library.LibraryFileNames()) {
    sinks.push_back(std::make_unique<TFileDiffSink>(name, 0));
    files.push_back(sinks.back().get());
  }
  if (!library.RenderFiles(entries, files))
    return std::nullopt;
  return std::all_of(sinks.begin(), sinks.end(), [](const auto& sink) { return sink->Same(); });
}

std::optional<std::vector<TFileContent>> TEditHistory::DescribeFiles(
    const TGameImages& library, const TGameImages::TEntryList& entries, int64_t maxKept) {
  std::vector<std::unique_ptr<TFileDiffSink>> sinks;
  std::vector<TByteSink*> files;
  for (const std::string& name : library.LibraryFileNames()) {
    const int64_t size = std::max<int64_t>(FileSizeOf(name), 0);
    // Ranges never take more than the budget, even while they are found.
    sinks.push_back(std::make_unique<TFileDiffSink>(
        name, std::min(std::max(kMinPatchBytes, size / 8), maxKept)));
    files.push_back(sinks.back().get());
  }
  if (!library.RenderFiles(entries, files))
    return std::nullopt;
  std::vector<TFileContent> contents;
  int64_t kept = 0;
  for (const auto& sink : sinks) {
    std::optional<TFileContent> content = sink->Finish(maxKept - kept);
    if (!content)
      return std::nullopt;
    kept += content->HeldBytes();
    contents.push_back(std::move(*content));
  }
  return contents;
}

bool TEditHistory::Follows(const TGameImages& library) {
  if (library.OpenGeneration() == m_generation)
    return Identities(library) == m_identity;
  if (m_generation == 0 || Identities(library) != m_identity)
    return false;
  // The same files read again (an edit that failed or was stopped read
  // them back). The steps still hold when the entries as read write the
  // files exactly: an entry list read back can differ from the one in
  // memory in how it stores a blank entry.
  if (CanUndo() || CanRedo()) {
    std::optional<bool> asSaved;
    try {
      asSaved = FilesAsSaved(library, library.Entries());
    } catch (const std::exception&) {
      return false;  // the files cannot even be compared: start over
    }
    if (asSaved.has_value() && !*asSaved)
      return false;
    m_asSaved = asSaved.value_or(false);
  } else {
    m_asSaved = false;
  }
  m_generation = library.OpenGeneration();
  return true;
}

void TEditHistory::Record(TGameImages& library, const std::string& name,
                          const std::function<void()>& edit, TKind kind) {
  if (!library.Initialized()) {
    edit();
    return;
  }
  if (!Follows(library))
    Reset(library);
  if (kind == TKind::Repair)
    RecordRepair(library, name, edit);
  else
    RecordEdit(library, name, edit);
}

void TEditHistory::RecordEdit(TGameImages& library, const std::string& name,
                              const std::function<void()>& edit) {
  // The entry list as it was: copies that share the entries' bytes, so an
  // entry the edit changes keeps its old bytes here (a change gives the
  // library's entry bytes of its own). Only the entries the edit replaced
  // stay in the step.
  std::vector<TImageData> before;
  before.reserve(library.m_Images.size());
  for (const auto& entry : library.m_Images)
    before.push_back(*entry);
  TGameImages::TEntryList beforeList;
  beforeList.reserve(before.size());
  for (const TImageData& entry : before)
    beforeList.push_back(&entry);
  const TIdentities identityBefore = m_identity;

  // The first save of the edit replaces the files. Unless they are known to
  // hold what a save of the old entries writes, what tells them from it is
  // kept now, under the lock, while they are still there.
  bool saved = false;
  std::vector<TFileContent> kept;
  std::string notKept;
  TNotifyEvent previous = std::exchange(library.OnBeforeSave, [&](TGameImages& lib) {
    if (saved)
      return;
    saved = true;
    if (m_asSaved)
      return;
    try {
      std::optional<std::vector<TFileContent>> files = DescribeFiles(lib, beforeList, m_budget);
      if (!files) {
        notKept =
            "keeping the files as they were would take more than the history's budget "
            "of " +
            SizeText(m_budget);
      } else if (!std::all_of(files->begin(), files->end(),
                              [](const TFileContent& c) { return c.AsSaved(); })) {
        kept = std::move(*files);
      }
    } catch (const std::exception& e) {
      // The edit goes on; only taking it back is lost, and says why.
      notKept = std::string("the files as they were could not be kept: ") + e.what();
    }
  });
  library.NoteInPlaceWrites(true);
  std::exception_ptr failure;
  try {
    edit();
  } catch (...) {
    failure = std::current_exception();
  }
  std::vector<TGameImages::TInPlaceWrite> writes = library.TakeInPlaceWrites();
  library.NoteInPlaceWrites(false);
  library.OnBeforeSave = std::move(previous);

  const TIdentities identityAfter = Identities(library);
  if (library.OpenGeneration() != m_generation) {
    // The library read its files again: the edit failed or was stopped and
    // left them as they were, or something else changed them.
    if (identityAfter != identityBefore || !Follows(library))
      Reset(library);
  } else {
    // The run of entries the edit replaced: what lies between the longest
    // common head and the longest common tail of the two lists.
    const auto& now = library.m_Images;
    const size_t n0 = before.size(), n1 = now.size();
    size_t head = 0;
    while (head < n0 && head < n1 && SameEntry(before[head], *now[head]))
      ++head;
    size_t tail = 0;
    while (tail < n0 - head && tail < n1 - head &&
           SameEntry(before[n0 - 1 - tail], *now[n1 - 1 - tail])) {
      ++tail;
    }
    const bool entriesChanged = head + tail != n0 || head + tail != n1;
    // A save of the same entries over files that were already as saved
    // wrote the same bytes: nothing to keep.
    const bool filesChanged = saved && (!kept.empty() || !notKept.empty());
    if (entriesChanged || !writes.empty() || filesChanged) {
      auto step = std::make_unique<TStep>();
      step->Name = name;
      step->NotKept = notKept;
      step->Position = static_cast<int>(head);
      step->Count = static_cast<int>(n1 - tail - head);
      step->Other.assign(std::make_move_iterator(before.begin() + static_cast<ptrdiff_t>(head)),
                         std::make_move_iterator(before.end() - static_cast<ptrdiff_t>(tail)));
      step->Rewrote = saved;
      step->Writes = std::move(writes);
      step->Before = std::move(kept);
      if (!step->Rewrote && step->Count != static_cast<int>(step->Other.size()))
        step->NotKept = "the entries changed without being saved";
      m_identity = identityAfter;
      if (saved)
        m_asSaved = true;
      Push(std::move(step), library);
    } else {
      m_identity = identityAfter;
      if (saved)
        m_asSaved = true;
    }
  }
  if (failure)
    std::rethrow_exception(failure);
}

void TEditHistory::RecordRepair(TGameImages& library, const std::string& name,
                                const std::function<void()>& edit) {
  const std::vector<std::string> names = library.LibraryFileNames();
  if (names.size() != 2) {
    // Only kinds with an index are repaired; the others refuse unchanged.
    edit();
    if (!Follows(library))
      Reset(library);
    return;
  }
  // A repair writes the index and sets the data file's entry count; the
  // rest of the data file stays as it is.
  const auto capture = [&names] {
    std::vector<TFileContent> files(2);
    files[0].Source = TFileContent::TSource::Current;
    if (FileExists(names[0])) {
      const TFileStream data(names[0], TFileStream::Mode::ReadOnly);
      TFileContent::TPatch header;
      header.Bytes.resize(static_cast<size_t>(std::min(data.Size(), kRepairHeaderBytes)));
      data.ReadAtZeroFill(0, header.Bytes.data(), header.Bytes.size());
      files[0].Patches.push_back(std::move(header));
    }
    if (FileExists(names[1])) {
      files[1].Source = TFileContent::TSource::Kept;
      files[1].Bytes = ReadFileBytes(names[1]);
    } else {
      files[1].Source = TFileContent::TSource::Absent;
    }
    return files;
  };
  const TIdentities identityBefore = m_identity;
  const int64_t sizeBefore = FileSizeOf(names[0]);
  std::vector<TFileContent> before = capture();
  edit();
  const TIdentities identityAfter = Identities(library);
  if (identityAfter == identityBefore) {
    if (!Follows(library))
      Reset(library);
    return;
  }
  auto step = std::make_unique<TStep>();
  step->Name = name;
  step->Before = std::move(before);
  step->After = capture();
  if (FileSizeOf(names[0]) != sizeBefore || library.LibraryFileNames() != names)
    step->NotKept = "the repair changed more of the data file than its entry count";
  m_generation = library.OpenGeneration();
  m_identity = identityAfter;
  m_asSaved = false;
  Push(std::move(step), library);
}

void TEditHistory::Push(std::unique_ptr<TStep> step, const TGameImages& library) {
  m_redo.clear();
  if (step->NotKept.empty()) {
    std::vector<const uint8_t*> live;
    for (const auto& entry : library.m_Images) {
      if (!entry->Image.empty())
        live.push_back(entry->Image.data());
    }
    std::sort(live.begin(), live.end());
    std::vector<const uint8_t*> seen;
    const int64_t bytes = StepBytes(*step, live, seen);
    if (bytes > m_budget) {
      step->NotKept = "taking it back would take " + SizeText(bytes) +
                      ", more than the history's budget of " + SizeText(m_budget);
    }
  }
  if (!step->NotKept.empty()) {
    // Nothing before it can be reached any more.
    step->Other.clear();
    step->Writes.clear();
    step->Before.clear();
    step->After.clear();
    m_undo.clear();
  }
  m_undo.push_back(std::move(step));
  Account(library);
}

int64_t TEditHistory::StepBytes(const TStep& step, const std::vector<const uint8_t*>& live,
                                std::vector<const uint8_t*>& seen) const {
  int64_t bytes = static_cast<int64_t>(sizeof(TStep) + step.Name.size() +
                                       step.Other.size() * sizeof(TImageData));
  for (const auto& write : step.Writes)
    bytes += static_cast<int64_t>(write.Before.size() + write.After.size());
  for (const auto& content : step.Before)
    bytes += content.HeldBytes();
  for (const auto& content : step.After)
    bytes += content.HeldBytes();
  // Entry bytes count when nothing but the history holds them (once).
  for (const TImageData& entry : step.Other) {
    if (entry.Image.empty())
      continue;
    const uint8_t* block = entry.Image.data();
    if (std::binary_search(live.begin(), live.end(), block))
      continue;
    const auto at = std::lower_bound(seen.begin(), seen.end(), block);
    if (at != seen.end() && *at == block)
      continue;
    seen.insert(at, block);
    bytes += static_cast<int64_t>(entry.Image.size());
  }
  return bytes;
}

void TEditHistory::Account(const TGameImages& library) {
  std::vector<const uint8_t*> live;
  live.reserve(library.m_Images.size());
  for (const auto& entry : library.m_Images) {
    if (!entry->Image.empty())
      live.push_back(entry->Image.data());
  }
  std::sort(live.begin(), live.end());
  for (;;) {
    std::vector<const uint8_t*> seen;
    int64_t total = 0;
    for (const auto& step : m_undo)
      total += StepBytes(*step, live, seen);
    for (const auto& step : m_redo)
      total += StepBytes(*step, live, seen);
    m_held = total;
    if (total <= m_budget || (m_undo.empty() && m_redo.empty()))
      return;
    // The oldest edit goes first; then what would be done again last.
    if (!m_undo.empty() && (m_undo.size() > 1 || m_redo.empty()))
      m_undo.pop_front();
    else
      m_redo.pop_front();
  }
}

bool TEditHistory::Check(TGameImages& library, THistoryResult& result) {
  if (Identities(library) != m_identity) {
    // Someone else wrote the files: nothing is written over them, and the
    // library shows them as they now are.
    result.State = THistoryResult::TState::ChangedOutside;
    result.Error = "\"" + library.FileName() +
                   "\" was changed by another program since the last edit; nothing was "
                   "written and the library is read again";
    try {
      library.Reload();
    } catch (const std::exception&) {
      // Not readable any more: the library stays closed, as after any
      // failed reading; the refusal is what is reported.
    }
    Reset(library);
    return false;
  }
  if (!Follows(library)) {
    result.State = THistoryResult::TState::NotKept;
    result.Error =
        "the library was read again from its files and its earlier edits can no longer be "
        "given back exactly";
    Reset(library);
    return false;
  }
  return true;
}

THistoryResult TEditHistory::Move(TGameImages& library, bool redo) {
  THistoryResult result;
  result.Redo = redo;
  auto& from = redo ? m_redo : m_undo;
  if (from.empty())
    return result;
  result.Name = from.back()->Name;
  if (!Check(library, result))
    return result;
  TStep& step = *from.back();
  if (!step.NotKept.empty()) {
    result.State = THistoryResult::TState::NotKept;
    result.Error = step.NotKept;
    return result;
  }
  try {
    if (redo)
      MakeAgain(library, step);
    else
      TakeBack(library, step);
  } catch (const EStaleLibrary& e) {
    // Changed by someone else between the check and the lock: the library
    // read the files again.
    result.State = THistoryResult::TState::ChangedOutside;
    result.Error = e.what();
    Reset(library);
    return result;
  } catch (const std::exception& e) {
    // Nothing was put in place; the library read its files again. The
    // history holds as long as it still fits them.
    result.State = THistoryResult::TState::Failed;
    result.Error = e.what();
    if (!Follows(library))
      Reset(library);
    return result;
  }
  m_generation = library.OpenGeneration();
  m_identity = Identities(library);
  result.State = THistoryResult::TState::Done;
  result.Entry = step.Position;
  std::unique_ptr<TStep> moved = std::move(from.back());
  from.pop_back();
  if (redo)
    m_undo.push_back(std::move(moved));
  else
    m_redo.push_back(std::move(moved));
  Account(library);
  return result;
}

THistoryResult TEditHistory::Undo(TGameImages& library) {
  return Move(library, false);
}

THistoryResult TEditHistory::Redo(TGameImages& library) {
  return Move(library, true);
}

void TEditHistory::TakeBack(TGameImages& library, TStep& step) {
  if (!step.Before.empty()) {
    // The files as they were, from what the step kept of them and a save
    // of the entries as they were; the library then reads them.
    const auto first = library.m_Images.begin() + step.Position;
    std::vector<TImageData> now;
    for (auto it = first; it != first + step.Count; ++it)
      now.push_back(**it);
    TGameImages::TEntryList entries = library.Entries();
    TGameImages::TEntryList old;
    for (const TImageData& entry : step.Other)
      old.push_back(&entry);
    entries.erase(entries.begin() + step.Position, entries.begin() + step.Position + step.Count);
    entries.insert(entries.begin() + step.Position, old.begin(), old.end());
    library.RestoreFiles(step.Before, entries);
    step.Count = static_cast<int>(step.Other.size());
    step.Other = std::move(now);
    m_asSaved = false;
  } else if (step.Rewrote) {
    SpliceBack(library, step);
  } else {
    if (!step.Writes.empty())
      library.WriteBytesInPlace(step.Writes, true);
    SwapEntries(library, step);
  }
}

void TEditHistory::MakeAgain(TGameImages& library, TStep& step) {
  if (!step.After.empty()) {
    library.RestoreFiles(step.After, library.Entries());
    m_asSaved = false;
  } else if (step.Rewrote) {
    SpliceBack(library, step);
  } else {
    if (!step.Writes.empty())
      library.WriteBytesInPlace(step.Writes, false);
    SwapEntries(library, step);
  }
}

void TEditHistory::SpliceBack(TGameImages& library, TStep& step) {
  std::vector<TImageData> taken = library.SpliceEntries(step.Position, step.Count, step.Other);
  step.Count = static_cast<int>(step.Other.size());
  step.Other = std::move(taken);
  m_asSaved = true;
}

void TEditHistory::SwapEntries(TGameImages& library, TStep& step) {
  if (step.Position < 0 ||
      static_cast<size_t>(step.Position) + step.Other.size() > library.m_Images.size()) {
    return;  // a kind that keeps no entries in memory (Wis)
  }
  for (size_t i = 0; i < step.Other.size(); ++i) {
    TImageData& entry = *library.m_Images[static_cast<size_t>(step.Position) + i];
    // The entry stays where it lies in the file.
    const int32_t offset = entry.OffSet;
    std::swap(entry, step.Other[i]);
    entry.OffSet = offset;
  }
}

}  // namespace qv
