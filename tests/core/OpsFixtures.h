#pragma once

// Small fixtures shared by the tests of the operations layer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPlatform.h"
#include "imagelib/DIB.h"
#include "imagelib/GameImages.h"
#include "imagelib/LibraryKind.h"
#include "ops/LibraryOpen.h"

namespace qv::opstest {

// A fresh folder removed again at the end of the test.
class TTempDir {
 public:
  TTempDir() : m_path(test::MakeTempFolder("qv-ops-")) {}
  ~TTempDir() { test::RemoveTree(m_path); }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A sprite whose every pixel is non-zero and depends on (x, y, seed), so
// that a shifted, cropped or swapped picture does not compare equal.
inline TDIB PatternSprite(int w, int h, int bitCount, int seed) {
  TDIB dib(w, h, bitCount);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = static_cast<uint32_t>(x * 7 + y * 13 + seed * 31);
      switch (bitCount) {
        case 8:
          dib.SetRawAt(x, y, 1 + v % 255);
          break;
        case 16:
          dib.SetRawAt(x, y, 1 + (v * 257) % 0xFFFF);
          break;
        default:
          // 24 bits b | g << 8 | r << 16; 32 bits with an opaque fourth byte.
          dib.SetRawAt(
              x, y,
              ((0x010101u + v * 0x9E3779u) & 0xFFFFFFu) | (bitCount == 32 ? 0xFF000000u : 0u));
      }
    }
  }
  return dib;
}

struct TSpriteShape {
  int Width;
  int Height;
  int X;
  int Y;
};

// Creates a library of a kind at path holding one pattern sprite per entry
// (seed = position), and returns it open.
inline std::unique_ptr<TGameImages> MakeLibrary(const std::string& path, TImageType type,
                                                int bitCount,
                                                const std::vector<TSpriteShape>& sprites) {
  std::unique_ptr<TGameImages> creator = CreateLibraryObject(path, type);
  if (!creator)
    creator = std::make_unique<TGameImages>(path, type);
  if (!creator->CreateFile(bitCount, "kestrovel"))
    return nullptr;
  creator.reset();
  std::string error;
  auto library = OpenLibraryFile(path, type, "kestrovel", error);
  if (!library)
    return nullptr;
  library->BeginUpdate(-1);
  for (size_t i = 0; i < sprites.size(); ++i) {
    TDIB dib = PatternSprite(sprites[i].Width, sprites[i].Height, bitCount, static_cast<int>(i));
    library->Add(dib, sprites[i].X, sprites[i].Y, false, nullptr);
  }
  library->EndUpdate();
  return library;
}

// Opens a library file of a kind (Pak libraries with the test password).
inline std::unique_ptr<TGameImages> OpenLibrary(const std::string& path, TImageType type) {
  std::string error;
  return OpenLibraryFile(path, type, "kestrovel", error);
}

// Whether two decoded sprites show the same picture: size, colour of every
// pixel (whatever the depth) and opacity plane.
inline ::testing::AssertionResult SamePicture(const TGraphic& a, const TGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    return ::testing::AssertionFailure()
           << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height();
  }
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Dib.ColorAt(x, y) != b.Dib.ColorAt(x, y)) {
        return ::testing::AssertionFailure()
               << "colour differs at " << x << "," << y << ": " << std::hex << a.Dib.ColorAt(x, y)
               << " vs " << b.Dib.ColorAt(x, y);
      }
    }
  }
  if (a.HasAlphaChannel() != b.HasAlphaChannel()) {
    return ::testing::AssertionFailure() << "alpha plane on one side only";
  }
  if (a.HasAlphaChannel() && a.Alpha != b.Alpha) {
    return ::testing::AssertionFailure() << "alpha planes differ";
  }
  return ::testing::AssertionSuccess();
}

// n sprites of w × h with offsets (i, -i).
inline std::vector<TSpriteShape> Sprites(int n, int w = 8, int h = 6) {
  std::vector<TSpriteShape> shapes;
  for (int i = 0; i < n; ++i)
    shapes.push_back({w, h, i, -i});
  return shapes;
}

}  // namespace qv::opstest
