// A save that cannot finish must leave the library on disk as it was: the
// process runs out of file size, or is killed in the middle of writing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ChildRole.h"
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

// The child's work: add a lot and save. Words: the library, its kind and
// how many sprites; 3 when the save failed, said so and the library shows
// what is on disk again, 4 when it failed otherwise.
int SaveMuch(const std::vector<std::string>& words) {
  const std::string& path = words.at(0);
  const auto type = static_cast<TImageType>(std::stoi(words.at(1)));
  const int sprites = std::stoi(words.at(2));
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
    return reloaded ? 3 : 4;
  }
  return 0;
}
const bool kSaveMuchRole = test::RegisterRole("save-much", SaveMuch);

std::vector<std::string> SaveMuchWords(const std::string& path, const KindCase& kind, int sprites) {
  return {path, std::to_string(static_cast<int>(kind.type)), std::to_string(sprites)};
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
  if (!test::CanLimitFileSize())
    GTEST_SKIP() << "Windows has no per-process file-size limit";
  for (const auto& kind : kKinds) {
    test::TempDir dir;
    const std::string path = MakeOld(dir, kind);
    const auto data = test::ReadAll(path);
    const auto index = *kind.index ? test::ReadAll(dir.File(kind.index)) : std::vector<uint8_t>{};
    EXPECT_EQ(test::RunRole("save-much", SaveMuchWords(path, kind, 8), 200 * 1024), 3)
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
    const auto child = test::StartRole("save-much", SaveMuchWords(path, kind, 600));  // ~150 MB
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
    child->Kill();
    const test::TProcessEnd end = child->Wait();
    EXPECT_TRUE(writing) << "the child never started writing";
    EXPECT_TRUE(end.Killed);
    ExpectOldContent(path, kind, data, index, dir);
  }
}

}  // namespace
}  // namespace qv
