// The description of a file against the bytes a save would write
// (TFileDiffSink) and the file written again from them (TOverlaySink): the
// pair must give back every file exactly, keeping as little as it can.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "OpsFixtures.h"
#include "TestSupport.h"
#include "util/FileDiffSink.h"
#include "util/OverlaySink.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;
using TSource = TFileContent::TSource;

// Keeps every byte written to it in order, so a test can compare what the overlay produced with
// the expected file.
class TCollectSink final : public TByteSink {
 public:
  void Write(const void* data, size_t count) override {
    const auto* in = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), in, in + count);
  }
  // The position is the number of bytes collected so far, since nothing is ever skipped or
  // rewritten.
  int64_t Position() const override { return static_cast<int64_t>(m_bytes.size()); }
  const Bytes& Collected() const { return m_bytes; }

 private:
  Bytes m_bytes;
};

// Each seed always gives the same bytes, so every case can be reproduced; each byte is the low
// eight bits of one mt19937 draw.
Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes)
    b = static_cast<uint8_t>(rng());
  return bytes;
}

// Writes bytes in pieces of varying size, as a save writes headers and
// entries.
void WriteInPieces(TByteSink& sink, const Bytes& bytes) {
  size_t at = 0;
  // Piece sizes run 1, 4, 13, 40, 121, 364, 1093, 3280, … and stay below 70002; for 3000 bytes the
  // first seven pieces cover 1636 bytes, and the eighth is cut to the remaining 1364.
  for (size_t piece = 1; at < bytes.size(); piece = piece * 3 % 70001 + 1) {
    const size_t n = std::min(piece, bytes.size() - at);
    sink.Write(bytes.data() + at, n);
    at += n;
  }
}

TEST(FileDiff, DescribesAFileAgainstASaveAndWritesItBack) {
  const Bytes saved = Random(3000, 1);
  // The flips at (1 << 20) - 1 and 1 << 20 are neighbours on either side of the 1 MiB mark, so
  // they form one range; with the third flip that makes 2 patches holding 3 bytes.
  const Bytes big = Random(size_t{5} << 19, 2);  // 2.5 MiB: several read windows
  struct TCase {
    const char* Name;
    Bytes Saved;
    std::optional<Bytes> File;  // nothing: no file
    int64_t MaxPatch;
    TSource Source;
    size_t Patches;
    int64_t MaxHeld;
  };
  const auto changed = [](Bytes bytes, std::vector<size_t> at) {
    for (size_t i : at)
      bytes[i] ^= 0x5A;
    return bytes;
  };
  Bytes longer = saved;
  longer.insert(longer.end(), {1, 2, 3, 4, 5});
  const Bytes shorter(saved.begin(), saved.end() - 100);
  // MaxHeld is the most bytes the result may keep; for example, the flips at 100 and 110 form one
  // range of 11 bytes, 100 through 110.
  const TCase cases[] = {
      {"the same bytes", saved, saved, 1024, TSource::Saved, 0, 0},
      {"one byte", saved, changed(saved, {17}), 1024, TSource::Saved, 1, 1},
      {"two close bytes are one range", saved, changed(saved, {100, 110}), 1024, TSource::Saved, 1,
       11},
      {"two distant bytes", saved, changed(saved, {5, 2900}), 1024, TSource::Saved, 2, 2},
      {"a longer file", saved, longer, 1024, TSource::Saved, 1, 5},
      {"a shorter file", saved, shorter, 1024, TSource::Saved, 0, 0},
      {"across read windows", big, changed(big, {(1 << 20) - 1, 1 << 20, (2 << 20) + 5}), 1024,
       TSource::Saved, 2, 3},
      {"too many differences", saved, Random(3000, 3), 1024, TSource::Kept, 0, 3000},
      {"no file", saved, std::nullopt, 1024, TSource::Absent, 0, 0},
      {"nothing saved", {}, saved, 1 << 20, TSource::Saved, 1, 3000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    const std::string path = dir / "f";
    if (c.File)
      test::WriteAll(path, *c.File);
    TFileDiffSink diff(path, c.MaxPatch);
    WriteInPieces(diff, c.Saved);
    // Same() holds only when a file exists and its bytes equal the saved ones.
    EXPECT_EQ(diff.Same(), c.File && *c.File == c.Saved);
    const std::optional<TFileContent> content = diff.Finish(int64_t{1} << 30);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->Source, c.Source);
    EXPECT_EQ(content->Patches.size(), c.Patches);
    EXPECT_LE(content->HeldBytes(), c.MaxHeld);
    // A Kept result carries the whole file, so its bytes must match it exactly.
    if (c.Source == TSource::Kept) {
      EXPECT_EQ(content->Bytes, *c.File);
    }
    // Only a Saved result is rebuilt by overlaying patches on the save; Absent and Kept results
    // need no overlay.
    if (c.Source != TSource::Saved)
      continue;
    TCollectSink out;
    // Size lets the overlay give a file shorter than the save, such as the one cut by 100 bytes,
    // with no patches.
    TOverlaySink overlay(out, content->Patches, content->Size);
    WriteInPieces(overlay, c.Saved);
    overlay.Finish();
    EXPECT_EQ(out.Collected(), *c.File);
  }
}

TEST(FileDiff, RefusesToKeepMoreThanAllowed) {
  test::TempDir dir;
  const std::string path = dir / "f";
  test::WriteAll(path, Random(4000, 4));
  // Two random 4000-byte runs differ almost everywhere, so with either range cap the result is far
  // more than the 1000 bytes Finish allows.
  for (const int64_t maxPatch : {int64_t{16}, int64_t{1} << 20}) {
    TFileDiffSink diff(path, maxPatch);
    WriteInPieces(diff, Random(4000, 5));
    EXPECT_FALSE(diff.Finish(1000)) << "ranges allowed: " << maxPatch;
  }
}

}  // namespace
}  // namespace qv
