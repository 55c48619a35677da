#pragma once

// Small fixtures shared by the tests of the operations layer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "imagelib/DIB.h"
#include "imagelib/GameImages.h"
#include "imagelib/LibraryKind.h"
#include "ops/LibraryOpen.h"

namespace qv::test {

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
  std::unique_ptr<TGameImages> library = OpenLibraryFile(path, type, "kestrovel").Library;
  if (!library)
    return nullptr;
  library->BeginUpdate(-1);
  for (size_t i = 0; i < sprites.size(); ++i) {
    TDIB dib = PatternSprite(sprites[i].Width, sprites[i].Height, bitCount,
                             static_cast<uint32_t>(i), {.Opaque = true});
    library->Add(dib, sprites[i].X, sprites[i].Y, false, nullptr);
  }
  library->EndUpdate();
  return library;
}

// Opens a library file of a kind (Pak libraries with the test password).
inline std::unique_ptr<TGameImages> OpenLibrary(const std::string& path, TImageType type) {
  return OpenLibraryFile(path, type, "kestrovel").Library;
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

}  // namespace qv::test
