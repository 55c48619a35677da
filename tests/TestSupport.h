#pragma once

// What every test of the project builds on: one temporary folder, one way to
// read and write a file's bytes, one pattern sprite, and the command-line
// tool run as a process. Fixtures of one subject (Pak files built from the
// format, libraries of every kind, PNG chunks) live in their own headers in
// this same namespace. The system is reached through TestPlatform.h, so the
// same tests run on every system.

#include <cstdint>
#include <string>
#include <vector>

#include "TestPlatform.h"
#include "imagelib/DIB.h"
#include "util/Platform.h"

namespace qv::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends. dir / "name" (or dir.File("name")) is a path in it.
class TempDir {
 public:
  TempDir() : m_path(MakeTempFolder("qvtest-")) {}
  ~TempDir() { RemoveTree(m_path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing delimiter.
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }

 private:
  std::string m_path;
};

// The bytes of a file, by its UTF-8 name on every system; empty when it
// cannot be read.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  const platform::TNativeFile file = platform::OpenFile(path, platform::TOpenMode::Read);
  if (file == platform::kNoFile)
    return bytes;
  uint8_t buffer[65536];
  int64_t got = 0;
  while ((got = platform::ReadAt(file, static_cast<int64_t>(bytes.size()), buffer, sizeof buffer)) >
         0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  platform::CloseFile(file);
  return bytes;
}

// Creates or replaces a file with the bytes, as a test fixture writes it
// (nothing of the program's own save path is involved).
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  const platform::TNativeFile file = platform::OpenFile(path, platform::TOpenMode::Truncate);
  if (file == platform::kNoFile)
    return;
  platform::WriteNext(file, bytes.data(), bytes.size());
  platform::CloseFile(file);
}

// How a pattern sprite is made.
struct TPattern {
  // Zero pixels along every fifth diagonal, for crops and blank detection.
  bool Holes = false;
  // At 32 bits a fourth byte of 0xFF rather than one that varies (a sprite
  // that came from a picture without alpha).
  bool Opaque = false;
};

// A sprite whose every pixel follows from (x, y, seed) so that a shifted,
// cropped, mirrored or channel-swapped copy does not compare equal. At 8 bits
// and more no byte of a pixel is 0 (unless Holes asks for zero pixels);
// at 1 and 4 bits the values cover the whole range.
inline TDIB PatternSprite(int width, int height, int bitCount, uint32_t seed = 0,
                          TPattern how = {}) {
  TDIB dib(width, height, bitCount);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                   (seed + 1) * 0xC2B2AE3Du;
      v ^= v >> 15;
      v *= 0x2C1B3C6Du;
      v ^= v >> 12;
      if (bitCount >= 8)
        v |= 0x01010101u;
      if (bitCount == 32 && how.Opaque)
        v |= 0xFF000000u;
      if (how.Holes && (x + y) % 5 == 0)
        v = 0;
      dib.SetRawAt(x, y, bitCount == 1 ? v & 1 : bitCount == 4 ? v & 15 : v);
    }
  }
  return dib;
}

// Runs a shell command and returns what it prints on its standard output;
// exitCode receives its exit status (-1 when it did not exit normally, or
// when there is no shell).
inline std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
  int status = -1;
  std::string out = RunShell(command, status);
  if (exitCode)
    *exitCode = status;
  return out;
}

// Whether a program of that name is on the PATH of a POSIX shell (external
// tools serve as independent checks of written files; Windows has neither).
inline bool ToolAvailable(const std::string& tool) {
  if (!HasShell())
    return false;
  int status = 0;
  RunCommand("command -v " + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

struct CliRun {
  int Status = -1;
  std::string Out;
  std::string Err;  // standard error, when it does not join Out
};

// Text a program printed, with Windows' line ends (a console program's
// text output ends its lines with CR LF there) as "\n".
inline std::string PrintedText(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
      text += static_cast<char>(bytes[i]);
  }
  return text;
}

#ifdef QV_CLI_PATH
// Runs the built command-line tool with the arguments (split into words as
// a shell would, quotes included); its standard error joins Out when
// withStderr is set, else it goes to Err. Lines end in "\n" on every system.
inline CliRun RunCli(const std::string& arguments, bool withStderr = false) {
  CliRun run;
  const std::string scratch = MakeTempFolder("qvcli-");
  TProcess::TOptions options;
  options.OutFile = scratch + "/out";
  options.ErrFile = withStderr ? options.OutFile : scratch + "/err";
  run.Status = TProcess(QV_CLI_PATH, SplitWords(arguments), options).Wait().Status;
  run.Out = PrintedText(ReadAll(options.OutFile));
  if (!withStderr)
    run.Err = PrintedText(ReadAll(options.ErrFile));
  RemoveTree(scratch);
  return run;
}

// The same with standard error folded in, the status through `status`.
inline std::string RunCli(const std::string& arguments, int& status) {
  CliRun run = RunCli(arguments, true);
  status = run.Status;
  return run.Out;
}
#endif

}  // namespace qv::test
