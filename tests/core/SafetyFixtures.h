#pragma once

// Fixtures of the data-safety tests: libraries of every kind with entries
// that tell themselves apart, snapshots of a folder, and the command-line
// tool run as a real process (alone, side by side, or with a file-size
// limit), its output, exit status and peak memory collected.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OpsFixtures.h"
#include "TestPlatform.h"
#include "TestSupport.h"
#include "imagelib/Wil.h"
#include "util/ByteIO.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv::test {

using Bytes = std::vector<uint8_t>;

// The library kinds with an index file, in the layouts that matter.
enum class TLayout { WilV1, WilV2, Wzl, Pak };
struct TKind {
  const char* Name;
  TLayout Layout;
  const char* File;
  const char* Index;  // "" for a one-file kind
  TImageType Type;
};
inline const TKind kWilV1{"wil v1", TLayout::WilV1, "lib.wil", "lib.WIX", TImageType::t_Wil};
inline const TKind kWilV2{"wil v2", TLayout::WilV2, "lib.wil", "lib.WIX", TImageType::t_Wil};
inline const TKind kWzl{"wzl", TLayout::Wzl, "lib.wzl", "lib.wzx", TImageType::t_Wzl};
inline const TKind kPak{"pak", TLayout::Pak, "lib.Pak", "", TImageType::t_Kestrovel};

// Rewrites a version-1 Wil pair in the version-2 layout (60/52/16-byte
// headers, reserved bytes zero), entry for entry.
inline void ToWilVersion2(const std::string& path, const std::string& indexPath) {
  const Bytes v1 = ReadAll(path);
  const Bytes index1 = ReadAll(indexPath);
  const int32_t count = GetI32(index1.data() + 44);
  Bytes data(v1.begin(), v1.begin() + 56);
  data.resize(60, 0);
  PutI32(data.data() + 56, 1);  // neither 0 nor -1: version 2
  data.insert(data.end(), v1.begin() + 56, v1.begin() + 1080);
  Bytes index(index1.begin(), index1.begin() + 48);
  index.resize(52, 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t at = GetI32(index1.data() + 48 + 4 * i);
    const int32_t end =
        i + 1 < count ? GetI32(index1.data() + 48 + 4 * (i + 1)) : static_cast<int32_t>(v1.size());
    const size_t offset = data.size();
    index.resize(index.size() + 4);
    PutI32(index.data() + index.size() - 4, static_cast<int32_t>(offset));
    data.insert(data.end(), v1.begin() + at, v1.begin() + at + 8);
    data.resize(data.size() + 8, 0);
    data.insert(data.end(), v1.begin() + at + 8, v1.begin() + end);
  }
  WriteAll(path, data);
  WriteAll(indexPath, index);
}

// A library of n entries at 16 bits: entry i is 8 + i % 5 wide, 6 high, at
// offset (i, -i), its pixels seeded by i. Every fifth Wzl entry (from the
// third on) is empty, every seventh Wil entry blank.
inline std::string MakeKind(const TempDir& dir, const TKind& kind, int n) {
  std::vector<TSpriteShape> shapes;
  for (int i = 0; i < n; ++i) {
    const bool tiny = (kind.Type == TImageType::t_Wzl && i % 5 == 2) ||
                      (kind.Type == TImageType::t_Wil && i % 7 == 3);
    shapes.push_back({tiny ? 2 : 8 + i % 5, tiny ? 2 : 6, i, -i});
  }
  const std::string path = dir / kind.File;
  auto library = MakeLibrary(path, kind.Type, 16, shapes);
  EXPECT_TRUE(library) << kind.Name;
  library.reset();
  if (kind.Layout == TLayout::WilV2)
    ToWilVersion2(path, dir / kind.Index);
  return path;
}

inline std::unique_ptr<TGameImages> OpenKind(const std::string& path, const TKind& kind) {
  return OpenLibrary(path, kind.Type);
}

// Every entry as text: empty, or offset, size and a digest of the pixels.
// Two states of a library compare equal exactly when their entries do.
inline std::vector<std::string> Describe(TGameImages& library) {
  std::vector<std::string> entries;
  for (int i = 0; i < library.ImageCount(); ++i) {
    int32_t x = 0, y = 0;
    const auto graphic = library.Get(i, x, y);
    if (!graphic) {
      entries.push_back("undecodable");
      continue;
    }
    uint64_t digest = 1469598103934665603ull;
    for (int py = 0; py < graphic->Height(); ++py) {
      for (int px = 0; px < graphic->Width(); ++px)
        digest = (digest ^ graphic->Dib.ColorAt(px, py)) * 1099511628211ull;
    }
    entries.push_back(Format("%d,%d %dx%d %016llx", x, y, graphic->Width(), graphic->Height(),
                             static_cast<unsigned long long>(digest)));
  }
  return entries;
}

// Every regular file of a folder with its bytes.
// An old file that stepped aside for its replacement while a reader held
// it open (Windows without whole-file renames) is no file of the folder: it
// goes when that reader closes it.
inline std::map<std::string, Bytes> Snapshot(const std::string& folder) {
  std::map<std::string, Bytes> files;
  std::vector<platform::TFolderItem> items;
  platform::ListFolder(folder, items);
  for (const auto& item : items) {
    if (item.IsFile && item.Name.find(".aside.") == std::string::npos)
      files[item.Name] = test::ReadAll(folder + PathDelim + item.Name);
  }
  return files;
}

// Names of the files a save may leave only while it runs.
inline std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  std::vector<platform::TFolderItem> items;
  platform::ListFolder(folder, items);
  for (const auto& item : items) {
    const std::string& name = item.Name;
    const auto ends = [&](const char* tail) {
      return name.size() >= std::strlen(tail) &&
             name.compare(name.size() - std::strlen(tail), std::strlen(tail), tail) == 0;
    };
    if (ends(".tmp") || ends(".commit") || name.rfind(".convert-", 0) == 0)
      names.push_back(name);
  }
  return names;
}

#ifdef QV_CLI_PATH
// One run of the command-line tool as a process of its own.
struct TToolRun {
  int Status = -1;  // exit status; -1 when it did not exit normally
  int Signal = 0;   // the signal that ended it, if any
  std::string Out;
  std::string Err;
  long MaxRssKb = 0;  // its peak resident memory
};

class TToolProcess {
 public:
  // Starts the tool; env entries are "NAME=value"; fileSizeLimit (bytes,
  // where the system has such limits) makes larger writes fail.
  TToolProcess(const std::vector<std::string>& args, const std::string& scratch,
               const std::vector<std::string>& env = {}, int64_t fileSizeLimit = 0) {
    static int serial = 0;
    const std::string stem = scratch + Format("/.run%d", serial++);
    m_out = stem + ".out";
    m_err = stem + ".err";
    test::TProcess::TOptions options;
    options.OutFile = m_out;
    options.ErrFile = m_err;
    options.Environment = env;
    options.FileSizeLimit = fileSizeLimit;
    m_process = std::make_unique<test::TProcess>(QV_CLI_PATH, args, options);
  }
  TToolRun Wait() {
    TToolRun run;
    if (m_process) {
      const test::TProcessEnd end = m_process->Wait();
      run.Status = end.Status;
      run.Signal = end.Signal;
      run.MaxRssKb = end.PeakMemoryKb;
      m_process.reset();
    }
    const Bytes out = test::ReadAll(m_out), err = test::ReadAll(m_err);
    run.Out = PrintedText(out);
    run.Err = PrintedText(err);
    platform::RemoveFile(m_out);
    platform::RemoveFile(m_err);
    return run;
  }
  ~TToolProcess() {
    if (m_process)
      Wait();
  }
  TToolProcess(const TToolProcess&) = delete;
  TToolProcess& operator=(const TToolProcess&) = delete;

 private:
  std::unique_ptr<test::TProcess> m_process;
  std::string m_out, m_err;
};

// Runs the tool to its end. The scratch folder (for its output) must not
// be the folder under test.
inline TToolRun RunTool(const std::vector<std::string>& args, const std::string& scratch,
                        const std::vector<std::string>& env = {}, int64_t fileSizeLimit = 0) {
  return TToolProcess(args, scratch, env, fileSizeLimit).Wait();
}
#endif

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Lines of a text (a trailing newline ends the last one).
inline int LineCount(const std::string& text) {
  int lines = 0;
  for (const char c : text)
    lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace qv::test
