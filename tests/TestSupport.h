#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TestPlatform.h"
#include "imagelib/DIB.h"
#include "util/Platform.h"

namespace qv::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
class TempDir {
 public:
  TempDir() : m_path(MakeTempFolder("qvtest-")) {}
  ~TempDir() { RemoveTree(m_path); }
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

// Whole files by their UTF-8 names, on every system; a file that cannot be
// read reads as empty.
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

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  const platform::TNativeFile file = platform::OpenFile(path, platform::TOpenMode::Truncate);
  if (file == platform::kNoFile)
    return;
  platform::WriteNext(file, bytes.data(), bytes.size());
  platform::CloseFile(file);
}

struct CliRun {
  int Status = -1;
  std::string Out;
  std::string Err;  // standard error, when it does not join Out
};

#ifdef QV_CLI_PATH
// Runs the built command-line tool with the arguments (split into words as
// a shell would, quotes included); its standard error joins Out when
// withStderr is set, else it goes to Err.
inline CliRun RunCli(const std::string& arguments, bool withStderr = false) {
  CliRun run;
  const std::string scratch = MakeTempFolder("qvcli-");
  TProcess::TOptions options;
  options.OutFile = scratch + "/out";
  options.ErrFile = withStderr ? options.OutFile : scratch + "/err";
  run.Status = TProcess(QV_CLI_PATH, SplitWords(arguments), options).Wait().Status;
  const std::vector<uint8_t> out = ReadAll(options.OutFile);
  run.Out.assign(out.begin(), out.end());
  if (!withStderr) {
    const std::vector<uint8_t> err = ReadAll(options.ErrFile);
    run.Err.assign(err.begin(), err.end());
  }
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
