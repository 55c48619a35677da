// The batch steps that decode and compress on every core give exactly what
// the same library operations give one entry at a time: the same entries,
// in the same order, byte for byte, with progress reported in order on the
// calling thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KestrovelFixture.h"
#include "OpsFixtures.h"
#include "imageio/ImageFormat.h"
#include "imageio/ImportLoader.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wil.h"
#include "imagelib/Wzl.h"
#include "ops/BatchImport.h"
#include "ops/ConvertLibrary.h"
#include "ops/CropEntries.h"
#include "ops/DecodeEntries.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::OpenLibrary;
using test::TempDir;

// Every library here has this many entries, and progress must report exactly this many steps.
constexpr int kEntries = 90;

// Whether two libraries, as their files hold them, store the same entries
// byte for byte.
::testing::AssertionResult SameEntries(const std::string& a, const std::string& b,
                                       TImageType kind) {
  // Both files are reopened, so the comparison covers what was saved. Entries are compared by
  // their stored Image bytes, position by position.
  auto left = OpenLibrary(a, kind);
  auto right = OpenLibrary(b, kind);
  if (!left || !right)
    return ::testing::AssertionFailure() << "does not open";
  if (left->m_Images.size() != right->m_Images.size()) {
    return ::testing::AssertionFailure()
           << left->m_Images.size() << " vs " << right->m_Images.size() << " entries";
  }
  for (size_t i = 0; i < left->m_Images.size(); ++i) {
    if (left->m_Images[i]->Image != right->m_Images[i]->Image)
      return ::testing::AssertionFailure() << "entry " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

// Progress as a run reports it: every (done, total) and whether any call
// came from another thread.
struct TProgressLog {
  // Caller is captured when the log is constructed, so it must be built on the thread that runs
  // the operation. Fn's callback holds this, so the log must outlive the run and must not be
  // moved.
  std::vector<int> Done;
  bool OffThread = false;
  std::thread::id Caller = std::this_thread::get_id();
  TProgressFn Fn() {
    return [this](int done, int) {
      OffThread |= std::this_thread::get_id() != Caller;
      if (done > 0)  // a run may announce its total first with 0 done
        Done.push_back(done);
    };
  }
  void ExpectInOrder(int count) const {
    EXPECT_FALSE(OffThread);
    ASSERT_EQ(static_cast<int>(Done.size()), count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(Done[static_cast<size_t>(i)], i + 1);
  }
};

// A library name with the extension of its kind (libraries refuse to be
// written under another kind's name).
std::string Named(const TempDir& dir, const std::string& stem, TImageType kind) {
  // Every kind other than Wil and Wzl gets .Pak.
  const char* extension = kind == TImageType::t_Wil   ? ".wil"
                          : kind == TImageType::t_Wzl ? ".wzl"
                                                      : ".Pak";
  return dir / (stem + extension);
}

struct TKindCase {
  const char* Name;
  TImageType Kind;
  int Bits;
  bool Compress;
  bool Alpha;
};

// A library of sprites of many sizes with blank margins (some too small to
// crop, some tiny enough to be empty), compressed and with alpha as asked.
std::unique_ptr<TGameImages> MakeMarginLibrary(const std::string& path, const TKindCase& c) {
  // Sizes run from 2..91 wide and 1..70 high. For example, i = 0 gives 2×1 and i = 1 gives 39×54.
  // Entry i gets offset (i, -i), and CreateFile's result is not checked.
  auto creator = CreateLibraryObject(path, c.Kind);
  if (!creator)
    creator = std::make_unique<TGameImages>(path, c.Kind);
  creator->CreateFile(c.Bits, kDefaultPakPassword);
  creator.reset();
  auto library = OpenLibrary(path, c.Kind);
  library->BeginUpdate(-1);
  for (int i = 0; i < kEntries; ++i) {
    const int w = 2 + (i * 37) % 90, h = 1 + (i * 53) % 70;
    TDIB sprite = test::Sprite(w, h, c.Bits, static_cast<uint32_t>(i));
    // Transparent where the sprite is blank, so the margins show in both.
    TDIB alpha = test::AlphaFor(w, h, static_cast<uint32_t>(i));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        alpha.SetRawAt(x, y, sprite.RawAt(x, y) == 0 ? 0 : alpha.RawAt(x, y) | 1);
    }
    library->Add(sprite, i, -i, c.Compress, c.Alpha ? &alpha : nullptr);
  }
  library->EndUpdate();
  return library;
}

// The cases cover every kind, depths from 8 to 32 bits, and compression and alpha both on and off.
const TKindCase kKinds[] = {
    {"wil", TImageType::t_Wil, 16, false, false},
    {"wzl compressed with alpha", TImageType::t_Wzl, 32, true, true},
    {"wzl raw", TImageType::t_Wzl, 8, false, false},
    {"pak compressed", TImageType::t_Kestrovel, 24, true, false},
    {"pak with alpha", TImageType::t_Kestrovel, 32, false, true},
};

// The serial copy crops with AutoChange, one entry at a time inside one update. Requiring more
// than 30 cropped entries keeps the comparison from passing on libraries where nothing changed.
TEST(ParallelBatch, CropAllMatchesCroppingOneEntryAtATime) {
  for (const TKindCase& c : kKinds) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    auto parallel = MakeMarginLibrary(Named(dir, "a", c.Kind), c);
    auto serial = MakeMarginLibrary(Named(dir, "b", c.Kind), c);
    ASSERT_TRUE(parallel && serial);

    TProgressLog log;
    const TCropResult result = CropAllEntries(*parallel, log.Fn());
    log.ExpectInOrder(kEntries);
    int cropped = 0;
    serial->BeginUpdate(-1);
    for (int j = 0; j < kEntries; ++j)
      cropped += serial->AutoChange(j) ? 1 : 0;
    serial->EndUpdate();
    EXPECT_EQ(result.Cropped, cropped);
    EXPECT_GT(cropped, kEntries / 3);
    EXPECT_TRUE(SameEntries(Named(dir, "a", c.Kind), Named(dir, "b", c.Kind), c.Kind));
  }
}

// The serial target is created with the source's bit count and filled by Convert on each source
// entry in order. Pak targets are created through CreateLibraryObject, the others as plain
// TGameImages.
TEST(ParallelBatch, ConvertMatchesConvertingOneEntryAtATime) {
  const struct {
    TKindCase Source;
    TConvertKind Kind;
    bool Compress;
  } cases[] = {
      {kKinds[0], TConvertKind::WilToPak, true},
      {kKinds[0], TConvertKind::WilToWzl, true},
      {kKinds[1], TConvertKind::WzlToPak, true},
      {kKinds[2], TConvertKind::WzlToPak, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source.Name);
    TempDir dir;
    auto source = MakeMarginLibrary(Named(dir, "source", c.Source.Kind), c.Source);
    ASSERT_TRUE(source);
    const TImageType target = ConvertTargetType(c.Kind);
    TProgressLog log;
    const TConvertResult result = ConvertLibrary(
        {c.Kind, Named(dir, "source", c.Source.Kind), Named(dir, "a", target), "", c.Compress},
        log.Fn());
    ASSERT_TRUE(result.Ok) << result.Error;
    log.ExpectInOrder(kEntries);

    auto creator = target == TImageType::t_Kestrovel
                       ? CreateLibraryObject(Named(dir, "b", target), target)
                       : std::make_unique<TGameImages>(Named(dir, "b", target), target);
    creator->CreateFile(source->BitCount(), kDefaultPakPassword);
    creator.reset();
    auto serial = OpenLibrary(Named(dir, "b", target), target);
    serial->BeginUpdate(-1);
    for (const auto& entry : source->m_Images)
      serial->Convert(entry.get(), *source, c.Compress);
    serial->EndUpdate();
    EXPECT_TRUE(SameEntries(Named(dir, "a", target), Named(dir, "b", target), target));
  }
}

// Zero-padded names keep the folder's sorted order the same as the order of files. 050.png is
// overwritten with junk but still counts among the 90 imported. The serial side loads every file,
// junk included, through LoadImportImage with offset (0,0) and compression on, so the blank made
// for the junk file must match byte for byte too.
TEST(ParallelBatch, ImportMatchesAddingOnePictureAtATime) {
  for (const TKindCase& c : {kKinds[1], kKinds[3], kKinds[0]}) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string in = dir / "in";
    ForceDirectories(in);
    std::vector<std::string> files;
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = in + Format("/%.3d.png", i);
      ASSERT_TRUE(SaveImageFile(name, test::Sprite(3 + i, 2 + i % 40, 24, i), TImageFormat::ifPNG));
      files.push_back(name);
    }
    SaveFileBytes(in + "/050.png", "not a picture", 13);  // becomes a blank entry

    auto parallel = test::MakeLibrary(Named(dir, "a", c.Kind), c.Kind, c.Bits, {});
    auto serial = test::MakeLibrary(Named(dir, "b", c.Kind), c.Kind, c.Bits, {});
    ASSERT_TRUE(parallel && serial);
    TImportParams params;
    params.Folder = in;
    params.Content = TImportContent::Images;
    params.Compress = true;
    TProgressLog log;
    const TImportResult result = RunBatchImport(*parallel, params, log.Fn());
    EXPECT_EQ(result.Imported, kEntries);
    EXPECT_EQ(result.UnreadableFiles, std::vector<std::string>{in + "/050.png"});
    log.ExpectInOrder(kEntries);

    serial->BeginUpdate(-1);
    for (const auto& file : files) {
      TImportImage image = LoadImportImage(*serial, file);
      serial->Add(*image.Image, 0, 0, true, image.Alpha.get());
    }
    serial->EndUpdate();
    EXPECT_TRUE(SameEntries(Named(dir, "a", c.Kind), Named(dir, "b", c.Kind), c.Kind));
  }
}

// Traced ranges: -5..2 is clipped to 0..2 (3 entries), 80..500 to 80..89 (10), and the reversed
// 5..4 yields nothing. Each callback must match Get for the same index, and the indexes must rise
// by one from max(Start, 0).
TEST(ParallelBatch, DecodeEntriesHandsOverWhatGetGives) {
  for (const TKindCase& c : kKinds) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    auto library = MakeMarginLibrary(Named(dir, "a", c.Kind), c);
    ASSERT_TRUE(library);
    // The whole range and parts of it; a range past the end stops at the end.
    const struct {
      int Start, Stop, Taken;
    } ranges[] = {{0, kEntries - 1, kEntries}, {10, 19, 10}, {-5, 2, 3}, {80, 500, 10}, {5, 4, 0}};
    for (const auto& r : ranges) {
      std::vector<int> seen;
      const int taken = DecodeEntries(*library, r.Start, r.Stop, [&](int i, TDecodedEntry& d) {
        int32_t x = 0, y = 0;
        const auto expected = library->Get(i, x, y);
        EXPECT_EQ(expected == nullptr, d.Graphic == nullptr) << i;
        if (expected && d.Graphic) {
          EXPECT_TRUE(test::SamePicture(*expected, *d.Graphic)) << i;
        }
        EXPECT_EQ((TPoint{x, y}), (TPoint{d.X, d.Y})) << i;
        seen.push_back(i);
        return true;
      });
      EXPECT_EQ(taken, r.Taken);
      ASSERT_EQ(static_cast<int>(seen.size()), r.Taken);
      for (int k = 0; k < r.Taken; ++k)
        EXPECT_EQ(seen[static_cast<size_t>(k)], std::max(r.Start, 0) + k);
    }
  }
}

}  // namespace
}  // namespace qv
