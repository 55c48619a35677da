/*
 * Provides the file helpers that saving builds on: existence and size checks, case-insensitive
 * lookup, symlink resolution, whole-file reads, a positioned read/write stream, and TSaveFile.
 * TSaveFile writes into a uniquely named temporary beside the resolved target and buffers small
 * writes. Finish syncs and closes the temporary, and Commit renames it over the target. Its
 * destructor removes the temporary unless it was committed or handed over. Failures throw
 * EFileError naming the path and the system's reason.
 */
#include "util/FileUtils.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

std::string SystemReason() {
  return platform::LastError().Text;
}

// The reason comes from the platform's last error, so Fail must be called right after the failing
// call, before anything else can change that error.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw EFileError(what + " \"" + path + "\": " + SystemReason());
}

// Writes smaller than this are gathered in the buffer, and larger ones bypass it.
constexpr size_t kSaveBufferSize = 1 << 20;

}  // namespace

bool FileExists(const std::string& path) {
  return platform::StatusOf(path).IsFile;
}

bool DirectoryExists(const std::string& path) {
  return platform::StatusOf(path).IsFolder;
}

int64_t FileSizeOf(const std::string& path) {
  const platform::TFileStatus status = platform::StatusOf(path);
  return status.Exists ? status.Size : -1;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty())
    return false;
  size_t pos = 0;
  // Example: "a/b/c" tries "a", then "a/b", then "a/b/c". A leading delimiter gives an empty first
  // prefix, which is skipped.
  while (pos <= path.size()) {
    const size_t next = path.find_first_of(platform::kPathDelimiters, pos);
    const std::string current = path.substr(0, next == std::string::npos ? path.size() : next);
    // A step that cannot be made (a drive "C:", a share's root, a folder
    // that may not be written) shows in the check at the end.
    if (!current.empty() && !DirectoryExists(current))
      platform::MakeFolder(current);
    if (next == std::string::npos)
      break;
    pos = next + 1;
  }
  // The results of MakeFolder are ignored; only whether the whole path is now a folder counts.
  return DirectoryExists(path);
}

std::string FindFileIgnoreCase(const std::string& path) {
  if (FileExists(path))
    return ExtractFilePath(path) + platform::StoredName(path);
  std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  std::vector<platform::TFolderItem> items;
  if (!platform::ListFolder(folder, items))
    return std::string();
  // The first file whose name matches ignoring ASCII case wins. Folders are skipped, and an empty
  // string means no match.
  for (const platform::TFolderItem& item : items) {
    if (item.IsFile && SameTextAscii(item.Name, name))
      return folder + item.Name;
  }
  return std::string();
}

std::string ResolveSymlinks(const std::string& path) {
  std::string current = path;
  // As many hops as the system itself follows; a longer chain is a loop,
  // which the system reports when the file is opened.
  for (int hop = 0; hop < 40; ++hop) {
    std::string target;
    if (current.empty() || !platform::ReadSymlink(current, target))
      return current;
    // A relative link target is taken relative to the link's own folder, not the working
    // directory.
    if (!platform::IsAbsolutePath(target))
      target = ExtractFilePath(current) + target;
    current = target;
  }
  // After 40 hops, the last path reached is returned even if it is still a link.
  return current;
}

std::string WriteRefusal(const std::string& path, bool inPlace) {
  return platform::WriteRefusal(path, ResolveSymlinks(path), inPlace);
}

void SyncFolder(const std::string& folder) {
  platform::SyncFolder(folder);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, int64_t maxBytes) {
  TFileStream stream(path, TFileStream::Mode::ReadOnly);
  const int64_t size = stream.Size();
  // The limit is checked before allocating, so an oversized file is refused without being read.
  if (size < 0 || size > maxBytes) {
    throw EFileError(path + ": " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(maxBytes) + " such a file may hold");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const size_t got = stream.ReadAt(0, bytes.data(), bytes.size());
  // When fewer bytes come back than the size promised, the vector is shortened rather than padded.
  bytes.resize(got);
  return bytes;
}

TFileStream::TFileStream(const std::string& path, Mode mode) : m_path(path) {
  using platform::TErrorKind;
  switch (mode) {
    case Mode::ReadWrite:
      m_file = platform::OpenFile(path, platform::TOpenMode::ReadWrite);
      m_writable = m_file != platform::kNoFile;
      if (!m_writable) {
        const TErrorKind kind = platform::LastError().Kind;
        // Only a denial or a read-only medium falls back to a read-only handle, and m_writable
        // stays false so WriteAt refuses later. Any other error fails below.
        if (kind == TErrorKind::AccessDenied || kind == TErrorKind::ReadOnlyMedium)
          m_file = platform::OpenFile(path, platform::TOpenMode::Read);
      }
      break;
    case Mode::ReadOnly:
      m_file = platform::OpenFile(path, platform::TOpenMode::Read);
      break;
    case Mode::Create:
      m_file = platform::OpenFile(path, platform::TOpenMode::OpenOrCreate);
      m_writable = m_file != platform::kNoFile;
      break;
  }
  if (m_file == platform::kNoFile)
    Fail("Cannot open", path);
}

TFileStream::~TFileStream() {
  Close();
}

TFileStream::TFileStream(TFileStream&& other) noexcept
    : m_file(other.m_file), m_writable(other.m_writable), m_path(std::move(other.m_path)) {
  // The source gives up its handle so that its destructor does not close the one now owned here.
  other.m_file = platform::kNoFile;
}

TFileStream& TFileStream::operator=(TFileStream&& other) noexcept {
  if (this != &other) {
    // Any handle held before is closed first.
    Close();
    m_file = other.m_file;
    m_writable = other.m_writable;
    m_path = std::move(other.m_path);
    other.m_file = platform::kNoFile;
  }
  return *this;
}

void TFileStream::Close() {
  platform::CloseFile(m_file);
  m_file = platform::kNoFile;
}

TFileIdentity TFileStream::Identity() const {
  return TFileIdentity::OfFile(m_file);
}

int64_t TFileStream::Size() const {
  const platform::TFileStatus status = platform::StatusOf(m_file);
  if (!status.Exists)
    Fail("Cannot read the size of", m_path);
  return status.Size;
}

size_t TFileStream::ReadAt(int64_t offset, void* buffer, size_t count) const {
  // A negative offset reads nothing.
  if (offset < 0)
    return 0;
  const int64_t got = platform::ReadAt(m_file, offset, buffer, count);
  if (got < 0)
    Fail("Cannot read", m_path);
  return static_cast<size_t>(got);
}

void TFileStream::ReadAtZeroFill(int64_t offset, void* buffer, size_t count) const {
  const size_t got = ReadAt(offset, buffer, count);
  if (got < count)
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
}

void TFileStream::WriteAt(int64_t offset, const void* buffer, size_t count) {
  if (!m_writable) {
    // The error is set explicitly, so Fail reports an access denial rather than whatever error
    // happened last.
    platform::SetError(platform::TErrorKind::AccessDenied);
    Fail("Cannot write", m_path);
  }
  if (platform::WriteAt(m_file, offset, buffer, count) < 0)
    Fail("Cannot write", m_path);
}

void TFileStream::Truncate(int64_t size) {
  if (!platform::SetFileSize(m_file, size))
    Fail("Cannot resize", m_path);
}

void TFileStream::Sync() {
  if (!platform::SyncFile(m_file))
    Fail("Cannot flush", m_path);
}

std::string TSaveFile::TempNameFor(const std::string& resolvedPath, int pid, unsigned serial) {
  // Example: "/d/lib.qv" with pid 4321 and serial 7 gives "/d/.lib.qv.4321.7.tmp". The pid keeps
  // apart the temporaries of different processes, and the serial keeps apart those within one
  // process.
  return ExtractFilePath(resolvedPath) + "." + ExtractFileName(resolvedPath) +
         Format(".%d.%u.tmp", pid, serial);
}

bool TSaveFile::IsTempNameOf(const std::string& name, const std::string& finalName) {
  // "." + finalName + "." + digits + "." + digits + ".tmp"
  const std::string tail = ".tmp";
  // The shortest match is "." + finalName + ".1.2" + ".tmp": the leading dot, 4 characters of
  // groups and the 4-character tail.
  if (name.size() < finalName.size() + 1 + 4 + tail.size() || name[0] != '.')
    return false;
  if (name.compare(1, finalName.size(), finalName) != 0)
    return false;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string middle =
      name.substr(1 + finalName.size(), name.size() - 1 - finalName.size() - tail.size());
  // ".<pid>.<serial>"
  int groups = 0;
  size_t i = 0;
  // Each group must be a dot followed by at least one digit. ".4321.7" gives two groups and
  // matches, ".4321" gives only one, and "..7" fails at once.
  while (i < middle.size()) {
    if (middle[i] != '.' || i + 1 >= middle.size() ||
        !std::isdigit(static_cast<unsigned char>(middle[i + 1]))) {
      return false;
    }
    ++i;
    while (i < middle.size() && std::isdigit(static_cast<unsigned char>(middle[i])))
      ++i;
    ++groups;
  }
  return groups == 2;
}

TSaveFile::TSaveFile(const std::string& path) : m_name(path), m_path(ResolveSymlinks(path)) {
  // The counter is atomic, so two threads saving at once never draw the same serial.
  static std::atomic<unsigned> counter{0};
  m_tempPath = TempNameFor(m_path, platform::ProcessId(), counter.fetch_add(1));
  // CreateNew fails when the name is already taken, so an existing file is never overwritten.
  const platform::TNativeFile made = platform::OpenFile(m_tempPath, platform::TOpenMode::CreateNew);
  if (made == platform::kNoFile)
    Fail("Cannot write");
  platform::CloseFile(made);
  try {
    m_stream = TFileStream(m_tempPath, TFileStream::Mode::ReadWrite);
  } catch (const EFileError&) {
    // The empty temporary just created is removed before the error is thrown.
    platform::RemoveFile(m_tempPath);
    Fail("Cannot write");
  }
  platform::KeepAttributes(m_path, m_tempPath);
  m_buffer.reserve(kSaveBufferSize);
}

// Messages name the path as the caller gave it, not the resolved target.
void TSaveFile::Fail(const char* what) const {
  throw EFileError(std::string(what) + " \"" + m_name + "\": " + SystemReason());
}

TSaveFile::~TSaveFile() {
  // A committed temporary was renamed away. A handed-over one belongs to a commit record and must
  // stay for Recover.
  if (!m_committed && !m_handedOver) {
    m_stream.Close();
    platform::RemoveFile(m_tempPath);
  }
}

void TSaveFile::FlushBuffer() {
  if (m_buffer.empty())
    return;
  WriteOut(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
}

void TSaveFile::WriteOut(const void* data, size_t count) {
  // m_written is the offset on disk, which lags m_position by whatever is still buffered.
  if (platform::WriteAt(m_stream.File(), m_written, data, count) < 0)
    Fail("Cannot write");  // a full disk, a file-size limit, ...
  m_written += static_cast<int64_t>(count);
}

void TSaveFile::Write(const void* data, size_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  // The buffer is flushed first so that bytes reach the file in the order they were written.
  if (count >= kSaveBufferSize) {
    FlushBuffer();
    WriteOut(in, count);
  } else {
    if (m_buffer.size() + count > kSaveBufferSize)
      FlushBuffer();
    m_buffer.insert(m_buffer.end(), in, in + count);
  }
  m_position += static_cast<int64_t>(count);
}

void TSaveFile::Finish() {
  // A second call returns at once, so Commit after an explicit Finish does not sync again.
  if (m_finished)
    return;
  FlushBuffer();
  if (!platform::SyncFile(m_stream.File()))
    Fail("Cannot write");
  m_stream.Close();
  m_finished = true;
}

void TSaveFile::Commit() {
  Finish();
  // The temporary is renamed over the resolved path, so a symlink keeps pointing at the new file.
  if (!platform::RenameOver(m_tempPath, m_path))
    Fail("Cannot replace");
  m_committed = true;
  // The folder is synced so that the rename itself is made durable.
  SyncFolder(ExtractFilePath(m_path));
}

void SaveFileBytes(const std::string& path, const void* data, size_t count) {
  // If Write or Commit throws, the destructor removes the temporary and the old file stays as it
  // was.
  TSaveFile file(path);
  file.Write(data, count);
  file.Commit();
}

}  // namespace qv
