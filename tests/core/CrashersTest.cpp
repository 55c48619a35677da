// The committed must-fail inputs (tests/data/crashers/<kind>/): library files
// whose headers, indexes or entry heads lie. Each must be refused, or open as
// a damaged library that says why; reading every entry must not crash. The
// same files seed the fuzz targets (fuzz/make-seeds).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "imagelib/LibraryKind.h"
#include "ops/LibraryOpen.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

bool IsDataFile(const fs::path& path) {
  const std::string ext = path.extension().string();
  for (const char* own : {".wil", ".wzl", ".wis", ".pak"}) {
    if (SameTextAscii(ext, own))
      return true;
  }
  return false;
}

TEST(Crashers, EveryMustFailInputIsRefusedOrDamaged) {
  const fs::path root = fs::path(QV_SOURCE_DIR) / "tests" / "data" / "crashers";
  int seen = 0;
  for (const auto& kindDir : fs::directory_iterator(root)) {
    for (const auto& file : fs::directory_iterator(kindDir.path())) {
      if (!IsDataFile(file.path()))
        continue;
      SCOPED_TRACE(file.path().string());
      ++seen;
      // Opened from a copy: an open may take a lock beside the file.
      test::TempDir dir;
      for (const auto& sibling : fs::directory_iterator(kindDir.path())) {
        if (sibling.path().stem() == file.path().stem())
          fs::copy_file(sibling.path(), fs::path(dir / sibling.path().filename().string()));
      }
      const std::string path = dir / file.path().filename().string();
      const TOpenResult opened = OpenLibraryFile(path, DetectImageType(path));
      if (!opened) {
        EXPECT_FALSE(opened.Reason.empty());
        continue;
      }
      EXPECT_FALSE(opened.Library->DamageReason().empty());
      for (int i = 0; i < opened.Library->ImageCount(); ++i) {
        int32_t x = 0, y = 0;
        opened.Library->Get(i, x, y);  // nothing or a picture; never a crash
      }
    }
  }
  EXPECT_GE(seen, 10);
}

}  // namespace
}  // namespace qv
