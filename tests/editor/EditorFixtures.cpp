/*
 * Builds the files the editor tests open: sprites, libraries, Wis files and loose pictures.
 * MakeLibrary first creates an empty library of the given kind and releases it. It then reopens
 * the file through OpenLibrary, the same open path the tests use, and adds count sprites. Entry i
 * gets seed i and offset (i, -i), which later tests read back as fixed expectations. AppendSprite
 * reopens an existing library to add one more entry.
 */
#include "EditorFixtures.h"

#include "WisFixture.h"

#include <algorithm>

#include "imageio/ImageFormat.h"
#include "imagelib/LibraryKind.h"
#include "ops/LibraryOpen.h"

namespace qv::test {

// Fills a pattern of (w - 2·margin) × (h - 2·margin), clamped at zero, into a w × h image shifted
// by margin on both axes. For example, 12 × 9 with margin 2 puts an 8 × 5 opaque block at (2, 2).
// Border pixels keep whatever a fresh TDIB holds.
TDIB Sprite(int w, int h, int bitCount, int seed, int margin) {
  const TDIB inner = PatternSprite(std::max(w - 2 * margin, 0), std::max(h - 2 * margin, 0),
                                   bitCount, static_cast<uint32_t>(seed), {.Opaque = true});
  TDIB dib(w, h, bitCount);
  for (int y = 0; y < inner.Height(); ++y) {
    for (int x = 0; x < inner.Width(); ++x)
      dib.SetRawAt(x + margin, y + margin, inner.RawAt(x, y));
  }
  return dib;
}

// Wraps the single password with OnePassword and moves the library out of the open result. Callers
// treat a null result as a failed open.
std::unique_ptr<TGameImages> OpenLibrary(const std::string& path, const std::string& password) {
  TOpenRequest request;
  request.Path = path;
  request.Password = OnePassword(password);
  return std::move(qv::OpenLibrary(request).Library);
}

bool MakeLibrary(const std::string& path, TImageType type, int bitCount, int count, int w, int h,
                 int margin, const std::string& password) {
  // Only the Kestrovel kind goes through CreateLibraryObject; other kinds are constructed
  // directly. The creator is destroyed before the file is reopened for filling.
  std::unique_ptr<TGameImages> creator = type == TImageType::t_Kestrovel
                                             ? CreateLibraryObject(path, type)
                                             : std::make_unique<TGameImages>(path, type);
  if (!creator || !creator->CreateFile(bitCount, password))
    return false;
  creator.reset();
  std::unique_ptr<TGameImages> library = OpenLibrary(path, password);
  if (!library)
    return false;
  // Wzl sprites are always drawn at 16 bits, whatever bitCount asks for.
  const int depth = type == TImageType::t_Wzl ? 16 : bitCount;
  library->BeginUpdate(-1);
  for (int i = 0; i < count; ++i) {
    TDIB dib = Sprite(w, h, depth, i, margin);
    if (!library->Add(dib, i, -i, false, nullptr))
      return false;
  }
  library->EndUpdate();
  // Succeeds only when every one of the count additions shows in ImageCount.
  return library->ImageCount() == count;
}

bool MakeWis(const std::string& path, int count, int w, int h) {
  std::vector<TWisSample> samples;
  for (int i = 0; i < count; ++i)
    samples.push_back({0, w, h, i, -i, WisPixels(w, h, i * 5 + 1)});
  WriteAll(path, BuildWis(samples));
  return ReadAll(path).size() > 512;
}

bool WritePicture(const std::string& path, int w, int h, int seed) {
  // Always a 24-bit sprite; the file format is left to ifAuto.
  return SaveImageFile(path, Sprite(w, h, 24, seed), TImageFormat::ifAuto);
}

// Reopens an existing library with password and adds one sprite at offset, returning whether Add
// stored it.
bool AppendSprite(const std::string& path, int w, int h, int bitCount, int seed, int margin,
                  TPoint offset, const std::string& password) {
  std::unique_ptr<TGameImages> library = OpenLibrary(path, password);
  if (!library)
    return false;
  library->BeginUpdate(-1);
  TDIB dib = Sprite(w, h, bitCount, seed, margin);
  const bool added = library->Add(dib, offset.X, offset.Y, false, nullptr);
  library->EndUpdate();
  return added;
}

}  // namespace qv::test
