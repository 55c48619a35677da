/*
 * Writes, reads and carries out the commit record that turns the replacement of several files into
 * one change. Commit checks each temporary and writes the record through a TSaveFile, so the
 * record appears whole or not at all. It then hands the temporaries over, renames each into place,
 * syncs the folders and removes the record. Recover reads the record back with Decode and repeats
 * whatever renames are still owed. A record holds a magic, a version, a count and, for each file,
 * its size and two names, sealed by a checksum of everything before it.
 */
#include "util/CommitRecord.h"

#include <cstring>
#include <set>

#include "util/ByteIO.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// Decode rejects a record whose first bytes differ from these, even when its checksum matches.
constexpr char kMagic[8] = {'Q', 'V', 'C', 'O', 'M', 'M', 'I', 'T'};
constexpr uint32_t kVersion = 1;
// Decode applies these limits, so a damaged count or name length cannot make it allocate or loop
// without bound.
constexpr uint32_t kMaxFiles = 16;
constexpr uint32_t kMaxName = 4096;
constexpr size_t kMaxRecord = 64 * 1024;

// A function-local static: the hook exists before its first use and stays empty until SetStepHook
// sets it.
TCommitRecord::TStepHook& Hook() {
  static TCommitRecord::TStepHook hook;
  return hook;
}

// FNV-1a over the record: a torn or foreign record does not match.
uint64_t Checksum(const uint8_t* data, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < count; ++i) {
    hash ^= data[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t GetU64(const uint8_t* p) {
  return static_cast<uint64_t>(GetU32(p)) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
}

// A name as the record keeps it: bare when the file lies in the record's
// folder (so a moved folder keeps its record valid), otherwise absolute.
std::string RecordName(const std::string& path, const std::string& folder) {
  // PathFor appends a name directly to what ExtractFilePath returns, so comparing against the
  // folder taken the same way tells whether the file sits beside the record. Example: with folder
  // "/lib/", "/lib/.data.qv.1.2.tmp" is kept as ".data.qv.1.2.tmp", while "/other/data.qv" stays
  // absolute.
  if (ExtractFilePath(path) == folder)
    return ExtractFileName(path);
  return platform::NormalPath(path);
}

std::string FromRecordName(const std::string& name, const std::string& folder) {
  // A name with no path delimiter was stored bare, so it is joined to the folder where the record
  // is found now.
  return name.find_first_of(platform::kPathDelimiters) == std::string::npos ? folder + name : name;
}

struct TEntry {
  std::string Temp;
  std::string Final;
  int64_t Size = 0;
};

// Layout, all little-endian: an 8-byte magic, the version and count as u32, then for each entry
// its size as u64 and the temporary and final names, each as a u32 length followed by its bytes. A
// u64 checksum of everything before it comes last. One entry named "a" and "b" takes 8+4+4+8+5+5+8
// = 42 bytes.
std::vector<uint8_t> Encode(const std::vector<TEntry>& entries, const std::string& folder) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const TEntry& e : entries) {
    PutU64(out, static_cast<uint64_t>(e.Size));
    for (const std::string& name : {RecordName(e.Temp, folder), RecordName(e.Final, folder)}) {
      PutU32(out, static_cast<uint32_t>(name.size()));
      out.insert(out.end(), name.begin(), name.end());
    }
  }
  PutU64(out, Checksum(out.data(), out.size()));
  return out;
}

// The entries of a record, or false when it is torn, foreign or damaged.
bool Decode(const std::vector<uint8_t>& bytes, const std::string& folder,
            std::vector<TEntry>& entries) {
  // The smallest possible record is the magic, the version and count, and the checksum: 24 bytes.
  if (bytes.size() < sizeof kMagic + 8 + 8 || bytes.size() > kMaxRecord)
    return false;
  // The checksum is checked before any field is read, so a torn or partly overwritten record fails
  // here.
  const size_t body = bytes.size() - 8;
  if (GetU64(bytes.data() + body) != Checksum(bytes.data(), body))
    return false;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return false;
  size_t at = sizeof kMagic;
  // take hands out the next n bytes of the body and never the checksum. at never passes body, so
  // body - at cannot wrap.
  auto take = [&](size_t n) -> const uint8_t* {
    if (n > body - at)
      return nullptr;
    const uint8_t* p = bytes.data() + at;
    at += n;
    return p;
  };
  const uint8_t* head = take(8);
  if (head == nullptr || GetU32(head) != kVersion)
    return false;
  const uint32_t count = GetU32(head + 4);
  // A count of zero or above kMaxFiles is treated as damage.
  if (count == 0 || count > kMaxFiles)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* size = take(8);
    if (size == nullptr)
      return false;
    TEntry e;
    e.Size = static_cast<int64_t>(GetU64(size));
    std::string names[2];
    for (std::string& name : names) {
      const uint8_t* length = take(4);
      // Empty names are rejected as well as overlong ones.
      if (length == nullptr || GetU32(length) == 0 || GetU32(length) > kMaxName)
        return false;
      const uint8_t* text = take(GetU32(length));
      if (text == nullptr)
        return false;
      name.assign(reinterpret_cast<const char*>(text), GetU32(length));
    }
    e.Temp = FromRecordName(names[0], folder);
    e.Final = FromRecordName(names[1], folder);
    entries.push_back(std::move(e));
  }
  // Leftover bytes between the last entry and the checksum also mark the record as damaged.
  return at == body;
}

int64_t SizeOf(const std::string& path, bool& exists) {
  const platform::TFileStatus status = platform::StatusOf(path, false);
  exists = status.Exists;
  return exists ? status.Size : -1;
}

void SyncFolders(const std::vector<TEntry>& entries, const std::string& recordFolder) {
  // The set keeps each folder once, so a folder shared by the record and the data files is synced
  // a single time.
  std::set<std::string> folders{recordFolder};
  for (const TEntry& e : entries)
    folders.insert(ExtractFilePath(e.Final));
  for (const std::string& folder : folders)
    SyncFolder(folder);
}

}  // namespace

std::string TCommitRecord::PathFor(const std::string& libraryPath) {
  // Symlinks are resolved first, so the record sits beside the real data file: "/lib/data.qv"
  // gives "/lib/.data.qv.commit".
  const std::string target = ResolveSymlinks(libraryPath);
  return ExtractFilePath(target) + "." + ExtractFileName(target) + ".commit";
}

bool TCommitRecord::Exists(const std::string& libraryPath) {
  return platform::StatusOf(PathFor(libraryPath), false).Exists;
}

void TCommitRecord::SetStepHook(TStepHook hook) {
  Hook() = std::move(hook);
}

void TCommitRecord::Step(const char* step) {
  if (Hook())
    Hook()(step);
}

void TCommitRecord::Commit(const std::string& libraryPath, const std::vector<TSaveFile*>& files) {
  std::vector<TFile> plain;
  for (TSaveFile* file : files) {
    // Each new file is flushed and synced before its size is taken for the record.
    file->Finish();
    plain.push_back({file->TempPath(), file->Path(), file->Name()});
  }
  // Until handOver runs, a throw lets each TSaveFile remove its temporary in its destructor. After
  // handOver, they keep them.
  Commit(libraryPath, plain, [&files] {
    for (TSaveFile* file : files)
      file->HandOver();
  });
}

void TCommitRecord::Commit(const std::string& libraryPath, const std::vector<TFile>& files,
                           const std::function<void()>& handOver) {
  const std::string recordPath = PathFor(libraryPath);
  const std::string folder = ExtractFilePath(recordPath);
  std::vector<TEntry> entries;
  for (const TFile& file : files) {
    bool exists = false;
    // A missing temporary throws here, before any record exists, so the old files stay as they
    // were.
    const int64_t size = SizeOf(file.Temp, exists);
    if (!exists)
      throw EFileError("Cannot replace \"" + file.Name + "\": its new copy is missing");
    entries.push_back({file.Temp, file.Final, size});
  }
  {
    // The record goes through its own temporary and rename. A crash before record.Commit leaves no
    // record and the old files untouched.
    TSaveFile record(recordPath);
    record.Write(Encode(entries, folder));
    record.Finish();
    // A hook that throws here unwinds out of this block, and the record's TSaveFile removes the
    // record's temporary.
    Step("record written");
    record.Commit();
  }
  // From here on the save is done: the temporaries belong to the record.
  handOver();
  try {
    Step("record in place");
    for (size_t i = 0; i < entries.size(); ++i) {
      // Files are renamed in the order given. If the second rename fails the first is already new,
      // but the record still names both.
      if (!platform::RenameOver(entries[i].Temp, entries[i].Final)) {
        throw EFileError("Cannot replace \"" + files[i].Name + "\": " + platform::LastError().Text);
      }
      Step(i == 0 ? "first file in place" : "next file in place");
    }
    // The renames are made durable before the record is removed, so a crash cannot lose a rename
    // that no record remains to redo.
    SyncFolders(entries, folder);
    Step("files synced");
    if (!platform::RemoveFile(recordPath)) {
      throw EFileError("Cannot remove \"" + recordPath + "\": " + platform::LastError().Text);
    }
    SyncFolder(folder);
    Step("record removed");
  } catch (const EFileError& error) {
    // The new files are complete on disk: finish the change now if the
    // system lets us, else leave it to the next open.
    const TRecovery recovery = Recover(libraryPath);
    if (recovery.State == TRecovery::TState::Unfinished) {
      throw EFileError(std::string(error.what()) +
                       "; the save is recorded and will be completed when the library is next "
                       "opened (" +
                       recovery.Reason + ")");
    }
  }
}

TCommitRecord::TRecovery TCommitRecord::Recover(const std::string& libraryPath) {
  TRecovery result;
  const std::string recordPath = PathFor(libraryPath);
  const std::string folder = ExtractFilePath(recordPath);
  std::vector<uint8_t> bytes;
  {
    bool exists = false;
    const int64_t size = SizeOf(recordPath, exists);
    if (!exists)
      return result;
    // An oversized record is not read: the empty bytes fail Decode below, and the record is
    // discarded.
    if (size < 0 || size > static_cast<int64_t>(kMaxRecord)) {
      bytes.clear();
    } else {
      try {
        bytes = ReadFileBytes(recordPath);
      } catch (const EFileError& e) {
        result.State = TRecovery::TState::Unfinished;
        result.Reason = e.what();
        return result;
      }
    }
  }
  std::vector<TEntry> entries;
  if (!Decode(bytes, folder, entries)) {
    // Only a complete record is ever renamed into place, and no file is
    // replaced before it is: this one was never followed by a rename.
    platform::RemoveFile(recordPath);
    SyncFolder(folder);
    result.State = TRecovery::TState::Discarded;
    result.Reason = "a damaged commit record was removed";
    return result;
  }
  for (const TEntry& e : entries) {
    bool tempExists = false;
    const int64_t tempSize = SizeOf(e.Temp, tempExists);
    if (tempExists) {
      // Example: the record says 4096 bytes but the temporary holds 4000. The reason is set, the
      // rename is skipped, and Final is mapped to Temp in Redirects.
      if (tempSize != e.Size) {
        result.Reason =
            Format("the saved copy of \"%s\" holds %lld bytes instead of %lld", e.Final.c_str(),
                   static_cast<long long>(tempSize), static_cast<long long>(e.Size));
      } else if (platform::RenameOver(e.Temp, e.Final)) {
        continue;
      } else if (result.Reason.empty()) {
        result.Reason = "cannot put \"" + e.Final + "\" in place: " + platform::LastError().Text;
      }
      // Both the size-mismatch case and the failed-rename case reach this line, so the caller
      // learns where the new bytes still lie.
      result.Redirects.emplace_back(e.Final, e.Temp);
      continue;
    }
    bool finalExists = false;
    // A missing temporary was renamed already, so the final file should hold exactly the recorded
    // size. Anything else means it was written since.
    const int64_t finalSize = SizeOf(ResolveSymlinks(e.Final), finalExists);
    if (!finalExists || finalSize != e.Size) {
      result.Reason = "\"" + e.Final + "\" was changed while its save was unfinished";
    }
  }
  // Any reason keeps the record, so a later open tries again. Renames that succeeded stay done.
  if (!result.Reason.empty()) {
    result.State = TRecovery::TState::Unfinished;
    return result;
  }
  SyncFolders(entries, folder);
  // NotFound counts as success, since the record being gone already is the outcome wanted here.
  if (!platform::RemoveFile(recordPath) &&
      platform::LastError().Kind != platform::TErrorKind::NotFound) {
    result.State = TRecovery::TState::Unfinished;
    result.Reason = "cannot remove \"" + recordPath + "\": " + platform::LastError().Text;
    return result;
  }
  SyncFolder(folder);
  result.State = TRecovery::TState::Completed;
  return result;
}

void TCommitRecord::RemoveLeftovers(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // Symlinks are resolved because TSaveFile names its temporaries after the resolved target and
    // puts them beside it.
    const std::string target = ResolveSymlinks(file);
    const std::string folder = ExtractFilePath(target);
    const std::string name = ExtractFileName(target);
    std::vector<platform::TFolderItem> items;
    // A folder that cannot be listed is skipped without an error.
    if (!platform::ListFolder(folder, items))
      continue;
    // Matches are collected first and removed only after the whole listing has been checked.
    std::vector<std::string> leftovers;
    for (const platform::TFolderItem& item : items) {
      if (TSaveFile::IsTempNameOf(item.Name, name))
        leftovers.push_back(folder + item.Name);
    }
    for (const std::string& leftover : leftovers)
      platform::RemoveFile(leftover);
  }
}

}  // namespace qv
