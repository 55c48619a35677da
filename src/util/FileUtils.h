#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/ByteSink.h"
#include "util/FileIdentity.h"
#include "util/Platform.h"

namespace qv {

// A file could not be opened, read, written or replaced. The text names the
// file and the system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another program (or another window) is writing the library and did not
// finish within the time a writer waits.
class ELibraryInUse : public EFileError {
 public:
  using EFileError::EFileError;
};

// The library's files were changed by someone else since they were read: a
// save would overwrite that change, so it is refused.
class EStaleLibrary : public EFileError {
 public:
  using EFileError::EFileError;
};

// The library may be viewed but not written: it is damaged, read-only, not
// a library of its kind, or an interrupted save could not be completed.
class EReadOnlyLibrary : public EFileError {
 public:
  using EFileError::EFileError;
};

bool FileExists(const std::string& path);  // a regular file (or link to one)
bool DirectoryExists(const std::string& path);
int64_t FileSizeOf(const std::string& path);  // -1 when it cannot be read
bool ForceDirectories(const std::string& path);

// Looks in the folder of `path` for a file whose name equals the name of
// `path` ignoring ASCII letter case. Returns the exact name found (full path),
// `path` itself when it exists as given (on a system that ignores case: with
// the name as stored), or "" when there is none.
std::string FindFileIgnoreCase(const std::string& path);

// The file a path finally names: every symlink on the way is followed (a
// relative target counts from the link's folder), also when the last target
// does not exist yet. A save writes there, so the link stays a link.
std::string ResolveSymlinks(const std::string& path);

// Why a save could not replace the file at path (or create it when it does
// not exist), said for the user; "" when it can. Checked before anything is
// written: a folder in its place, a file without write permission (also for
// an administrator, who would otherwise overwrite a file marked read-only),
// a read-only file system, a folder that may not be written. inPlace: the
// file is only patched where it lies, so its folder does not matter.
std::string WriteRefusal(const std::string& path, bool inPlace = false);

// Flushes a folder's entries (renames, removals) to the disk. A folder that
// cannot be synced only weakens the guarantee against a power cut.
void SyncFolder(const std::string& folder);

// The most any whole-file read takes: library files address their bytes
// with 32-bit offsets, so no file the program reads whole is larger.
inline constexpr int64_t kWholeFileReadCap = int64_t{0x7FFFFFFF};
// The most a settings or list file (Pak.txt, Config.ini) may hold.
inline constexpr int64_t kListFileReadCap = int64_t{16} << 20;

// Reads a whole file. Throws EFileError when it cannot be read or holds
// more than maxBytes, so a hostile or mistaken file never makes the program
// allocate without bound.
std::vector<uint8_t> ReadFileBytes(const std::string& path, int64_t maxBytes = kWholeFileReadCap);

// An open file, read-write where the system allows it. Reads at
// an offset never move a shared position, so several threads may read at once.
class TFileStream {
 public:
  enum class Mode { ReadWrite, ReadOnly, Create };

  TFileStream() = default;
  // Throws EFileError when the file cannot be opened. ReadWrite falls back to
  // read-only when the file may not be written (the library still opens; a
  // save then fails with a clear error).
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream();
  TFileStream(TFileStream&& other) noexcept;
  TFileStream& operator=(TFileStream&& other) noexcept;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  bool IsOpen() const { return m_file != platform::kNoFile; }
  bool Writable() const { return m_writable; }
  const std::string& Path() const { return m_path; }
  int64_t Size() const;
  TFileIdentity Identity() const;
  platform::TNativeFile File() const { return m_file; }

  // Reads up to count bytes at offset; returns how many were read (fewer at
  // the end of the file). Throws on an I/O error.
  size_t ReadAt(int64_t offset, void* buffer, size_t count) const;
  // Reads count bytes at offset; bytes past the end of the file read as 0.
  void ReadAtZeroFill(int64_t offset, void* buffer, size_t count) const;
  // Writes all count bytes at offset or throws.
  void WriteAt(int64_t offset, const void* buffer, size_t count);
  void Truncate(int64_t size);
  void Sync();
  void Close();

 private:
  platform::TNativeFile m_file = platform::kNoFile;
  bool m_writable = false;
  std::string m_path;
};

// Writes a file completely beside its final name and puts it in place only
// when every byte is on disk, so a failed or interrupted save leaves the old
// file as it was. A symlink is followed: the temporary goes beside the file
// it names, which is replaced, and the link stays. The new file keeps the
// permission bits and, where the system allows, the owner of the old one.
// Errors name the file being saved, never the temporary. Destroying an
// uncommitted TSaveFile removes the temporary.
class TSaveFile final : public TByteSink {
 public:
  explicit TSaveFile(const std::string& path);  // throws EFileError
  ~TSaveFile();
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;

  void Write(const void* data, size_t count) override;  // appends, buffered
  using TByteSink::Write;
  int64_t Position() const override { return m_position; }
  // Flushes, syncs and closes the temporary; after this Commit() renames it.
  void Finish();
  // Renames the finished temporary over the final name and syncs the folder.
  void Commit();
  // The finished temporary is handed over to a commit record, which puts it
  // in place (or leaves it for the next open to do so): it is no longer
  // removed on destruction.
  void HandOver() { m_handedOver = true; }
  const std::string& TempPath() const { return m_tempPath; }
  // The file replaced: the final target of any symlink.
  const std::string& Path() const { return m_path; }
  // The name the save was asked for, used in messages.
  const std::string& Name() const { return m_name; }

  // The temporary name a save of path uses, for a given process and number.
  static std::string TempNameFor(const std::string& resolvedPath, int pid, unsigned serial);
  // Whether a file name (without folder) is such a temporary of a file
  // named finalName.
  static bool IsTempNameOf(const std::string& name, const std::string& finalName);

 private:
  [[noreturn]] void Fail(const char* what) const;
  void FlushBuffer();
  void WriteOut(const void* data, size_t count);
  std::string m_name;
  std::string m_path;
  std::string m_tempPath;
  TFileStream m_stream;
  std::vector<uint8_t> m_buffer;
  int64_t m_position = 0;
  int64_t m_written = 0;
  bool m_finished = false;
  bool m_committed = false;
  bool m_handedOver = false;
};

// Replaces a file's whole contents through a TSaveFile.
void SaveFileBytes(const std::string& path, const void* data, size_t count);

}  // namespace qv
