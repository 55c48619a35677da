#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imagelib/DIB.h"

namespace qv::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = ::mkdtemp(buffer.data());
    m_path = made ? made : pattern;
  }
  ~TempDir() {
    std::error_code ignored;  // a leftover temp folder is no reason to fail a test
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A bitmap whose every byte follows from the seed, with no zero pixels unless
// `holes` asks for some, so round trips compare real content.
inline TDIB PatternBitmap(int width, int height, int bitCount, uint32_t seed, bool holes = false) {
  TDIB dib(width, height, bitCount);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = rng() | 0x01010101u;
      if (holes && (x + y) % 5 == 0)
        v = 0;
      dib.SetRawAt(x, y, v);
    }
  }
  return dib;
}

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

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (!bytes.empty())
      std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

struct CliRun {
  int Status = -1;
  std::string Out;
};

#ifdef QV_CLI_PATH
// Runs the built command-line tool with the arguments (a shell command line);
// its standard error joins Out when withStderr is set, else it is dropped.
inline CliRun RunCli(const std::string& arguments, bool withStderr = false) {
  const std::string command =
      std::string(QV_CLI_PATH) + " " + arguments + (withStderr ? " 2>&1" : " 2>/dev/null");
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return run;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.Out.append(buffer, got);
  const int raw = ::pclose(pipe);
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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
