// What every library kind promises its callers, checked once over the kinds
// that make the promise: reads refused while an update is open, Get from
// several threads at once, a missing index created at the first save, an
// offset change that rewrites only the entry's header, and compression kept
// only where it pays. A new kind joins by adding its traits to the lists.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <thread>

#include "OpsFixtures.h"
#include "TestSupport.h"
#include "WisFixture.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/Wis.h"
#include "util/FileUtils.h"

namespace qv::test {
namespace {

// A library of a kind whose entries carry their own pixel format: every
// depth, with and without compression and alpha plane (entry i at (i, -i)).
std::string MakeEveryDepth(const std::string& path, TImageType type, int count) {
  EXPECT_TRUE(MakeLibrary(path, type, 16, {}));
  auto library = OpenLibrary(path, type);
  library->BeginUpdate(-1);
  for (int i = 0; i < count; ++i) {
    TDIB picture =
        PatternSprite(9 + i, 7 + i % 5, std::array{8, 16, 24, 32}[i % 4], static_cast<uint32_t>(i));
    TDIB alpha = PatternSprite(picture.Width(), picture.Height(), 8, 99);
    EXPECT_TRUE(library->Add(picture, i, -i, i % 2 == 0, i % 3 == 0 ? &alpha : nullptr));
  }
  library->EndUpdate();
  return path;
}

// A library of a kind with `count` entries of different sizes and depths
// where the kind allows (entry i at the offset (i, -i)), and a way to find
// the bytes of an entry's stored header in its data file.
struct TWilKind {
  static constexpr TImageType Type = TImageType::t_Wil;
  static constexpr const char* File = "lib.wil";
  // The index a save writes when there is none: the naming rule's name.
  static constexpr const char* Index = "lib.WIX";
  // Get and GetBitmap during an update: nothing (false) or the blank image.
  static constexpr bool BlankWhileUpdating = false;
  // SetPoint of an entry added in the open update keeps the new offset for
  // the save (true) or does nothing (false).
  static constexpr bool OffsetOfUnsavedEntryKept = false;
  // Where X and Y (16 bits each) lie in an entry's stored header; -1 where
  // the header is enciphered.
  static constexpr int XYAt = 4;
  static std::string Make(const TempDir& dir, int count) {
    std::vector<TSpriteShape> shapes;
    for (int i = 0; i < count; ++i)
      shapes.push_back({9 + i % 7, 7 + i % 5, i, -i});
    EXPECT_TRUE(MakeLibrary(dir / File, Type, 16, shapes));
    return dir / File;
  }
};

struct TWzlKind : TWilKind {
  static constexpr TImageType Type = TImageType::t_Wzl;
  static constexpr const char* File = "lib.wzl";
  static constexpr const char* Index = "lib.WZX";
  static constexpr int XYAt = 8;
  static std::string Make(const TempDir& dir, int count) {
    return MakeEveryDepth(dir / File, Type, count);
  }
};

struct TPakKind : TWilKind {
  static constexpr TImageType Type = TImageType::t_Kestrovel;
  static constexpr const char* File = "lib.Pak";
  static constexpr const char* Index = "";
  static constexpr bool BlankWhileUpdating = true;
  static constexpr bool OffsetOfUnsavedEntryKept = true;
  static constexpr int XYAt = -1;
  static std::string Make(const TempDir& dir, int count) {
    return MakeEveryDepth(dir / File, Type, count);
  }
};

struct TWisKind {
  static constexpr TImageType Type = TImageType::t_Wis;
  static constexpr const char* File = "lib.wis";
  static constexpr int XYAt = 8;
  // Raw and run-length coded entries, every other one.
  static std::string Make(const TempDir& dir, int count) {
    std::vector<TWisSample> samples;
    for (int i = 0; i < count; ++i) {
      const int w = 3 + i % 11, h = 2 + i % 7;
      const Bytes pixels = WisPixels(w, h, i);
      samples.push_back(
          {static_cast<uint8_t>(i % 2), w, h, i, -i, i % 2 ? PackWisLiteral(pixels) : pixels});
    }
    WriteAll(dir / File, BuildWis(samples));
    return dir / File;
  }
};

// Where entry index's stored header lies in the data file, and its size.
std::pair<int64_t, int64_t> HeaderPlace(TGameImages& library, int index) {
  if (auto* wis = dynamic_cast<TWis*>(&library))
    return {wis->IndexRecords()[static_cast<size_t>(index)].OffSet, TWisImageHead::kSize};
  const TImageData& entry = *library.m_Images[static_cast<size_t>(index)];
  return {entry.OffSet, entry.HeaderSize};
}

template <typename Kind>
class EveryKind : public ::testing::Test {};
template <typename Kind>
class EditableKind : public ::testing::Test {};
template <typename Kind>
class PairedKind : public ::testing::Test {};
template <typename Kind>
class CompressingKind : public ::testing::Test {};

struct KindNames {
  template <typename Kind>
  static std::string GetName(int) {
    return ImageTypeName(Kind::Type);
  }
};

using EveryKinds = ::testing::Types<TWilKind, TWzlKind, TPakKind, TWisKind>;
using EditableKinds = ::testing::Types<TWilKind, TWzlKind, TPakKind>;
using PairedKinds = ::testing::Types<TWilKind, TWzlKind>;
using CompressingKinds = ::testing::Types<TWzlKind, TPakKind>;
TYPED_TEST_SUITE(EveryKind, EveryKinds, KindNames);
TYPED_TEST_SUITE(EditableKind, EditableKinds, KindNames);
TYPED_TEST_SUITE(PairedKind, PairedKinds, KindNames);
TYPED_TEST_SUITE(CompressingKind, CompressingKinds, KindNames);

// The export workers call Get on one library from several threads; each
// call must give exactly what a lone call gives.
TYPED_TEST(EveryKind, ConcurrentGetMatchesSingleThread) {
  TempDir dir;
  constexpr int kEntries = 24;
  auto library = OpenLibrary(TypeParam::Make(dir, kEntries), TypeParam::Type);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->ImageCount(), kEntries);
  std::vector<std::unique_ptr<TGraphic>> expected;
  for (int i = 0; i < kEntries; ++i) {
    int32_t x = 0, y = 0;
    expected.push_back(library->Get(i, x, y));
    ASSERT_NE(expected.back(), nullptr) << i;
  }
  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        for (int k = 0; k < kEntries; ++k) {
          const int i = (k + t * 3) % kEntries;
          int32_t x = 0, y = 0;
          const auto got = library->Get(i, x, y);
          const TGraphic& want = *expected[static_cast<size_t>(i)];
          if (!got || !(got->Dib == want.Dib) || got->Alpha != want.Alpha || x != i || y != -i)
            ++mismatches[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

// An offset change is written straight into the file: the entry's header
// changes and not one other byte of the library.
TYPED_TEST(EveryKind, SetPointRewritesOnlyTheEntryHeader) {
  TempDir dir;
  const std::string path = TypeParam::Make(dir, 3);
  auto library = OpenLibrary(path, TypeParam::Type);
  ASSERT_TRUE(library);
  const Bytes before = ReadAll(path);
  library->SetPoint(1, {-5, 7});
  const Bytes after = ReadAll(path);
  ASSERT_EQ(after.size(), before.size());
  const auto [offset, size] = HeaderPlace(*library, 1);
  for (size_t i = 0; i < after.size(); ++i) {
    const bool inHeader =
        static_cast<int64_t>(i) >= offset && static_cast<int64_t>(i) < offset + size;
    if (!inHeader) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside entry 1's header";
    }
  }
  EXPECT_NE(after, before);
  if (TypeParam::XYAt >= 0) {
    const Bytes xy(after.begin() + offset + TypeParam::XYAt,
                   after.begin() + offset + TypeParam::XYAt + 4);
    EXPECT_EQ(xy, (Bytes{0xFB, 0xFF, 0x07, 0x00}));
  }
  EXPECT_EQ(library->GetPoint(1), (TPoint{-5, 7}));
  EXPECT_EQ(library->GetPoint(0), (TPoint{0, 0}));
  auto reopened = OpenLibrary(path, TypeParam::Type);
  EXPECT_EQ(reopened->GetPoint(1), (TPoint{-5, 7}));
  EXPECT_EQ(reopened->GetPoint(2), (TPoint{2, -2}));

  // Offsets are 16 bits in every header: only the low 16 bits are kept.
  library->SetPoint(2, {0x12345, -0x10001});
  EXPECT_EQ(library->GetPoint(2), (TPoint{0x2345, -1}));

  // Outside the entries nothing happens.
  const Bytes now = ReadAll(path);
  library->SetPoint(3, {1, 1});
  library->SetPoint(-1, {1, 1});
  EXPECT_EQ(ReadAll(path), now);
  EXPECT_EQ(library->GetPoint(3), TPoint{});
}

// An entry added in the open update has no place in the file yet: its
// offset change never touches the file.
TYPED_TEST(EditableKind, SetPointOfAnUnsavedEntryWritesNothing) {
  TempDir dir;
  const std::string path = TypeParam::Make(dir, 2);
  auto library = OpenLibrary(path, TypeParam::Type);
  ASSERT_TRUE(library);
  const Bytes before = ReadAll(path);
  library->BeginUpdate(-1);
  TDIB picture = PatternSprite(8, 8, 16, 5);
  ASSERT_TRUE(library->Add(picture, 9, 9, false, nullptr));
  library->SetPoint(2, {1, 1});
  EXPECT_EQ(ReadAll(path), before);
  library->EndUpdate();
  const TPoint kept = TypeParam::OffsetOfUnsavedEntryKept ? TPoint{1, 1} : TPoint{9, 9};
  EXPECT_EQ(library->GetPoint(2), kept);
  EXPECT_EQ(OpenLibrary(path, TypeParam::Type)->GetPoint(2), kept);
}

// Between BeginUpdate and EndUpdate the entry list is being changed: reads
// give nothing (or the blank image), and work again once the update is saved.
TYPED_TEST(EditableKind, ReadsAreRefusedDuringAnUpdate) {
  TempDir dir;
  auto library = OpenLibrary(TypeParam::Make(dir, 2), TypeParam::Type);
  ASSERT_TRUE(library);
  library->BeginUpdate(-1);
  TDIB picture = PatternSprite(8, 8, 16, 3);
  ASSERT_TRUE(library->Add(picture, 1, 2, true, nullptr));
  int32_t x = 0, y = 0;
  for (int i : {0, 2}) {
    const auto got = library->Get(i, x, y);
    TGraphic* kept = library->GetBitmap(i);
    if (TypeParam::BlankWhileUpdating) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->Width(), 1);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->Width(), 1);
    } else {
      EXPECT_EQ(got, nullptr) << i;
      EXPECT_EQ(kept, nullptr) << i;
    }
  }
  library->EndUpdate();
  const auto got = library->Get(2, x, y);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Width(), 8);
  EXPECT_EQ((TPoint{x, y}), (TPoint{1, 2}));
  EXPECT_NE(library->GetBitmap(0), nullptr);
}

// A data file whose index is gone opens empty (an empty library needs no
// index yet) and gets its index, named by the rule, at the first save.
TYPED_TEST(PairedKind, MissingIndexIsCreatedAtTheFirstSave) {
  TempDir dir;
  const std::string path = TypeParam::Make(dir, 0);
  ASSERT_TRUE(std::filesystem::remove(IndexFileNameFor(path, TypeParam::Type)));
  int begins = 0, ends = 0;
  auto library = CreateLibraryObject(path, TypeParam::Type);
  library->OnBeginRead = [&](TGameImages&) { ++begins; };
  library->OnEndRead = [&](TGameImages&) { ++ends; };
  library->Initialize();
  ASSERT_TRUE(library->Initialized());
  EXPECT_EQ(library->ImageCount(), 0);
  EXPECT_EQ(library->DamageReason(), "");
  EXPECT_EQ(begins + ends, 2);  // the progress starts and ends though nothing is read
  library->BeginUpdate(-1);
  TDIB picture = PatternSprite(9, 9, 16, 5);
  ASSERT_TRUE(library->Add(picture, 5, 6, false, nullptr));
  library->EndUpdate();
  EXPECT_TRUE(FileExists(dir / TypeParam::Index));
  auto reopened = OpenLibrary(path, TypeParam::Type);
  ASSERT_EQ(reopened->ImageCount(), 1);
  EXPECT_EQ(reopened->GetPoint(0), (TPoint{5, 6}));
}

// Compression is asked for, and kept only when the stream is smaller than
// the raw pixels: random noise is stored raw, a flat picture compressed.
TYPED_TEST(CompressingKind, CompressionIsKeptOnlyWhenItPays) {
  TempDir dir;
  auto library = OpenLibrary(TypeParam::Make(dir, 0), TypeParam::Type);
  ASSERT_TRUE(library);
  TDIB noise(40, 40, 32);
  std::mt19937 random(7);
  for (size_t i = 0; i < noise.ImageSize(); ++i)
    noise.PBits()[i] = static_cast<uint8_t>(random());
  TDIB flat(40, 40, 32);
  library->BeginUpdate(-1);
  ASSERT_TRUE(library->Add(noise, 0, 0, true, nullptr));
  ASSERT_TRUE(library->Add(flat, 0, 0, true, nullptr));
  library->EndUpdate();
  const TImageData& raw = *library->m_Images[0];
  EXPECT_FALSE(raw.boCompression);
  EXPECT_EQ(raw.DataSize, 16 + static_cast<int32_t>(noise.ImageSize()));
  const TImageData& packed = *library->m_Images[1];
  EXPECT_TRUE(packed.boCompression);
  EXPECT_LT(packed.DataSize, 16 + static_cast<int32_t>(flat.ImageSize()));
  // Either way the pictures come back as they went in.
  int32_t x = 0, y = 0;
  EXPECT_EQ(library->Get(0, x, y)->Dib, noise);
  EXPECT_EQ(library->Get(1, x, y)->Dib, flat);
}

}  // namespace
}  // namespace qv::test
