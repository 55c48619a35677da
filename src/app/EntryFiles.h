#pragma once

#include <string>

#include "imagelib/DIB.h"

namespace qv {

class TGameImages;

// The formats of the single-entry export, by the save dialog's filter
// position: "PNG 文件", "BMP 文件", "TGA 文件".
enum class TSingleFormat { Png = 0, Bmp = 1, Tga = 2 };

// ".PNG", ".BMP" or ".TGA".
const char* SingleFormatExtension(TSingleFormat format);

// How a single-entry export ended.
enum class TSingleExport {
  Written,        // the file was written
  WrittenDibBmp,  // written as BMP from a plain bitmap sprite (its own message)
  Undecodable,    // the library could not decode the entry: nothing written
  Failed,         // the file could not be written
};

// Writes entry index of an open library as one image file (no placement
// file): a PNG sprite is saved as it is, any other sprite as PNG
// (compression level 9), as BMP at its own depth, or as TGA at 24 or 32 bits.
TSingleExport ExportSingleEntry(TGameImages& library, int index, const std::string& fileName,
                                TSingleFormat format, std::string& error);

}  // namespace qv
