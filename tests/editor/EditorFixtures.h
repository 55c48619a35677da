#pragma once

// Libraries and pictures the editor tests open, built from a few lines each.

#include <QString>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "imagelib/DIB.h"
#include "imagelib/GameImages.h"

namespace qv::test {

// A pattern sprite (opaque at 32 bits) of (w - 2 margin) × (h - 2 margin)
// inside a blank (0) border of margin pixels on every side, w × h in all.
TDIB Sprite(int w, int h, int bitCount, int seed, int margin = 0);

// Writes a library of a kind with count sprites of w × h (entry i has the
// offset (i, -i)); Pak libraries are written under password. Returns false
// when the library could not be made.
bool MakeLibrary(const std::string& path, TImageType type, int bitCount, int count, int w = 12,
                 int h = 9, int margin = 0, const std::string& password = "kestrovel");

// Writes a Wis library of count 8-bit sprites (the editor cannot create one).
bool MakeWis(const std::string& path, int count, int w = 8, int h = 6);

// Opens a library file by itself (Pak under password) for checking results;
// null when it does not open.
std::unique_ptr<TGameImages> OpenLibrary(const std::string& path,
                                         const std::string& password = "kestrovel");

// Writes a picture file (PNG, BMP or TGA by extension) of a 24-bit sprite.
bool WritePicture(const std::string& path, int w, int h, int seed);

// Appends one sprite (Sprite(w, h, bitCount, seed, margin)) with an offset
// to a library file; false when the library does not take it.
bool AppendSprite(const std::string& path, int w, int h, int bitCount, int seed, int margin,
                  TPoint offset, const std::string& password = "kestrovel");

}  // namespace qv::test
