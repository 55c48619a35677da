#pragma once

// Libraries and pictures the editor tests open, built from a few lines each.

#include <QString>
#include <string>
#include <vector>

#include "imagelib/DIB.h"
#include "imagelib/GameImages.h"

namespace qv::testing {

// A colourful w × h sprite at a bit count whose pixels are never 0, inside a
// blank (0) border of margin pixels on every side.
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

// The bytes of a file (empty when it cannot be read).
std::vector<uint8_t> FileBytes(const std::string& path);

}  // namespace qv::testing
