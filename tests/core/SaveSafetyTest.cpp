// A save that cannot finish must leave the library on disk as it was: the
// process runs out of file size, or is killed in the middle of writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"

namespace qv {
namespace {

struct KindCase {
  const char* file;
  const char* index;  // "" when the kind has a single file
  TImageType type;
};

const KindCase kKinds[] = {
    {"lib.wil", "lib.WIX", TImageType::t_Wil},
    {"lib.wzl", "lib.wzx", TImageType::t_Wzl},
    {"lib.Pak", "", TImageType::t_Kestrovel},
};

std::unique_ptr<TGameImages> Open(const std::string& path, TImageType type) {
  auto lib = CreateLibraryObject(path, type);
  if (auto* pak = dynamic_cast<TKestrovel*>(lib.get())) {
    pak->InputPassWord(kDefaultPakPassword);
    EXPECT_TRUE(pak->CheckPassword());
  }
  lib->Initialize();
  return lib;
}

// A library with a few sprites; returns its path.
std::string MakeOld(const test::TempDir& dir, const KindCase& kind) {
  const std::string path = dir.File(kind.file);
  EXPECT_TRUE(CreateLibraryObject(path, kind.type)->CreateFile(32, kDefaultPakPassword));
  auto lib = Open(path, kind.type);
  EXPECT_TRUE(lib->Initialized());
  lib->BeginUpdate(-1);
  for (int i = 0; i < 3; ++i) {
    TDIB dib = test::PatternSprite(20 + i, 10, 32, static_cast<uint32_t>(i));
    lib->Add(dib, i, -i, false, nullptr);
  }
  lib->EndUpdate();
  return path;
}

// The child's work: add a lot and save.
[[noreturn]] void SaveMuchAndExit(const std::string& path, TImageType type, int sprites) {
  auto lib = Open(path, type);
  lib->BeginUpdate(-1);
  for (int i = 0; i < sprites; ++i) {
    TDIB dib = test::PatternSprite(256, 256, 32, static_cast<uint32_t>(100 + i));
    lib->Add(dib, 0, 0, false, nullptr);
  }
  try {
    lib->EndUpdate();
  } catch (const EFileError&) {
    // The save failed and said so; the library now shows what is on disk.
    const bool reloaded = lib->Initialized() && !lib->Updating() && lib->m_Images.size() == 3 &&
                          lib->GetBitmap(2) != nullptr;
    _exit(reloaded ? 3 : 4);
  }
  _exit(0);
}

void ExpectOldContent(const std::string& path, const KindCase& kind,
                      const std::vector<uint8_t>& data, const std::vector<uint8_t>& index,
                      const test::TempDir& dir) {
  EXPECT_EQ(test::ReadAll(path), data) << kind.file;
  if (*kind.index) {
    EXPECT_EQ(test::ReadAll(dir.File(kind.index)), index) << kind.file;
  }
  auto lib = Open(path, kind.type);
  ASSERT_TRUE(lib->Initialized());
  EXPECT_EQ(lib->ImageCount(), 3);
  int32_t x = 0, y = 0;
  auto g = lib->Get(2, x, y);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Dib, test::PatternSprite(22, 10, 32, 2));
  EXPECT_EQ(x, 2);
}

TEST(SaveSafety, FileSizeLimitLeavesOldLibrary) {
  for (const auto& kind : kKinds) {
    test::TempDir dir;
    const std::string path = MakeOld(dir, kind);
    const auto data = test::ReadAll(path);
    const auto index = *kind.index ? test::ReadAll(dir.File(kind.index)) : std::vector<uint8_t>{};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{200 * 1024, 200 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      SaveMuchAndExit(path, kind.type, 8);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3)
        << "the failed save must be reported, and the library read again from disk";
    ExpectOldContent(path, kind, data, index, dir);
  }
}

TEST(SaveSafety, KilledSaveLeavesOldLibrary) {
  for (const auto& kind : kKinds) {
    test::TempDir dir;
    const std::string path = MakeOld(dir, kind);
    const auto data = test::ReadAll(path);
    const auto index = *kind.index ? test::ReadAll(dir.File(kind.index)) : std::vector<uint8_t>{};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      SaveMuchAndExit(path, kind.type, 600);  // about 150 MB
    // Kill the child once its temporary file has grown past a few megabytes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().extension() == ".tmp" && entry.file_size() > (4 << 20))
          writing = true;
      }
      if (!writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(writing) << "the child never started writing";
    EXPECT_TRUE(WIFSIGNALED(status));
    ExpectOldContent(path, kind, data, index, dir);
  }
}

}  // namespace
}  // namespace qv
