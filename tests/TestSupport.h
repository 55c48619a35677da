#pragma once

// What every test of the project builds on: one temporary folder, one way to
// read and write a file's bytes, one pattern sprite, and the command-line
// tool run as a process. Fixtures of one subject (Pak files built from the
// format, libraries of every kind, PNG chunks) live in their own headers in
// this same namespace.

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagelib/DIB.h"

namespace qv::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends. dir / "name" (or dir.File("name")) is a path in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      m_path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;  // a leftover temp folder is no reason to fail a test
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing delimiter.
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }

 private:
  std::string m_path;
};

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

// Creates or replaces a file with the bytes, as a test fixture writes it
// (nothing of the program's own save path is involved).
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (!bytes.empty())
      std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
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
// exitCode receives its exit status (-1 when it did not exit normally).
inline std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (exitCode)
      *exitCode = -1;
    return out;
  }
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  const int raw = ::pclose(pipe);
  if (exitCode)
    *exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// Whether a program of that name is on the PATH.
inline bool ToolAvailable(const std::string& tool) {
  int status = 0;
  RunCommand("command -v " + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

struct CliRun {
  int Status = -1;
  std::string Out;
};

#ifdef QV_CLI_PATH
// Runs the built command-line tool with the arguments (a shell command line);
// its standard error joins Out when withStderr is set, else it is dropped.
inline CliRun RunCli(const std::string& arguments, bool withStderr = false) {
  CliRun run;
  run.Out = RunCommand(
      std::string(QV_CLI_PATH) + " " + arguments + (withStderr ? " 2>&1" : " 2>/dev/null"),
      &run.Status);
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
