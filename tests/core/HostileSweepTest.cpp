// Every demo library, cut short at many lengths and with bytes flipped at many
// places: opening, decoding every entry, cropping and saving must never crash
// nor allocate out of proportion to the file, and either work or refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TestSupport.h"
#include "imagelib/LibraryKind.h"
#include "ops/DemoSet.h"
#include "ops/LibraryOpen.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

struct Damage {
  std::string what;
  std::vector<uint8_t> data;
};

// The damaged versions of one file: cut at 48 lengths (more of them near the
// start, where the headers are) and 48 single-byte flips.
std::vector<Damage> Damages(const std::vector<uint8_t>& bytes, uint32_t seed) {
  std::vector<Damage> out;
  std::mt19937 rng(seed);
  const size_t n = bytes.size();
  for (size_t cut : {size_t{0}, size_t{1}, size_t{12}, size_t{13}, size_t{44}, size_t{48},
                     size_t{56}, size_t{60}, size_t{64}, size_t{269}, size_t{1080}, size_t{1084}}) {
    if (cut < n)
      out.push_back({Format("cut at %zu", cut), {bytes.begin(), bytes.begin() + cut}});
  }
  for (int i = 1; i <= 36; ++i) {
    const size_t cut = n * static_cast<size_t>(i) / 37;
    out.push_back({Format("cut at %zu", cut), {bytes.begin(), bytes.begin() + cut}});
  }
  for (int i = 0; i < 48; ++i) {
    // Half the flips land in the first 2 KiB, where every header and index lives.
    const size_t at = (i % 2 == 0) ? rng() % std::min<size_t>(n, 2048) : rng() % n;
    auto damaged = bytes;
    damaged[at] ^= static_cast<uint8_t>(1u << (rng() % 8)) | static_cast<uint8_t>(rng() & 0x80);
    out.push_back({Format("byte %zu flipped", at), std::move(damaged)});
  }
  return out;
}

// Opens, reads everything, crops one and saves. Returns false when the file
// was refused (which is a fine outcome); fails the test on anything unsound.
bool Exercise(const std::string& path, TImageType type, size_t fileBytes, const std::string& what) {
  TOpenResult opened = OpenLibraryFile(path, type);
  if (!opened) {
    // A refusal is a fine outcome, as long as it says why.
    EXPECT_FALSE(opened.Reason.empty()) << what << ": refused without a reason";
    return false;
  }
  std::unique_ptr<TGameImages> lib = std::move(opened.Library);
  int64_t held = 0;
  for (const auto& entry : lib->m_Images)
    held += static_cast<int64_t>(entry->Image.size());
  EXPECT_LE(held, 2 * static_cast<int64_t>(fileBytes) + (1 << 20)) << what;
  const int count =
      type == TImageType::t_Wis ? lib->ImageCount() : static_cast<int>(lib->m_Images.size());
  for (int i = 0; i < count; ++i) {
    int32_t x = 0, y = 0;
    auto graphic = lib->Get(i, x, y);
    if (graphic) {
      EXPECT_LE(graphic->Width(), kMaxImageSide) << what;
      EXPECT_LE(graphic->Height(), kMaxImageSide) << what;
    }
    // A listing learns without decoding exactly what decoding gives.
    const TGameImages::TEntrySummary summary = lib->Summarize(i);
    EXPECT_EQ(summary.Decodable, graphic != nullptr) << what << ", entry " << i;
    if (graphic && summary.Decodable) {
      EXPECT_EQ(summary.Width, graphic->Width()) << what << ", entry " << i;
      EXPECT_EQ(summary.Height, graphic->Height()) << what << ", entry " << i;
      // (A Pak listing shows the head's alpha flag, also of a blank entry.)
      if (type == TImageType::t_Wzl) {
        EXPECT_EQ(summary.Alpha, graphic->HasAlphaChannel()) << what << ", entry " << i;
      }
    }
    lib->GetPoint(i);
  }
  try {
    lib->BeginUpdate(0);
    if (count > 0)
      lib->AutoChange(0);
    lib->EndUpdate();
  } catch (const EFileError&) {
    // A save may be refused (for instance a file that may not grow); refusing
    // with an error is the clean way.
  }
  return true;
}

TEST(HostileSweep, DamagedDemoLibrariesNeverCrash) {
  test::TempDir source;
  const TDemoResult demo = WriteDemoSet(source.Path());
  ASSERT_TRUE(demo.Ok) << demo.Error;
  ASSERT_GE(demo.Files.size(), 4u);
  uint32_t seed = 1;
  for (const std::string& library : demo.Files) {
    const TImageType type = DetectImageType(library);
    // A pair's index file is damaged on its own too, with an intact data file.
    std::vector<std::string> parts = {library};
    for (const auto& entry : std::filesystem::directory_iterator(source.Path())) {
      const std::string name = entry.path().string();
      if (name != library && ExtractFileStem(name) == ExtractFileStem(library))
        parts.push_back(name);
    }
    for (const std::string& part : parts) {
      const auto bytes = test::ReadAll(part);
      int opened = 0, refused = 0;
      for (const Damage& damage : Damages(bytes, seed++)) {
        test::TempDir work;
        for (const std::string& other : parts) {
          const std::string target = work.File(ExtractFileName(other));
          test::WriteAll(target, other == part ? damage.data : test::ReadAll(other));
        }
        const std::string path = work.File(ExtractFileName(library));
        const std::string what = ExtractFileName(part) + ", " + damage.what;
        (Exercise(path, type, test::ReadAll(path).size(), what) ? opened : refused)++;
      }
      // Damage past the headers leaves a library that still opens.
      EXPECT_GT(opened, 0) << part;
      EXPECT_EQ(opened + refused, static_cast<int>(Damages(bytes, 0).size())) << part;
    }
  }
}

}  // namespace
}  // namespace qv
