#pragma once

#include <memory>
#include <string>

#include "imagelib/DIB.h"
#include "imagelib/GameImages.h"

namespace qv {

// One picture loaded for import into an open library. Both bitmaps belong
// to the caller, who hands them to Add, Insert or Replace.
struct TImportImage {
  std::unique_ptr<TDIB> Image;
  // The opacity of a PNG with an alpha channel (colour type 4 or 6): an
  // 8-bit bitmap with the built-in palette whose pixel values are the
  // opacities, 0 transparent … 255 opaque, the same size as Image. Null
  // for every other file.
  std::unique_ptr<TDIB> Alpha;
  // Why the file could not be read (the image is then missing, or the blank
  // image stands for it); "" when it was read.
  std::string Error;
};

struct TImportOptions {
  // Batch imports make pure white TGA pixels transparent (0); the import of
  // a single picture takes a TGA as it is.
  bool TgaWhiteTransparent = true;
  // Batch imports put the library's blank image in place of a file that is
  // missing or cannot be read, so entry numbers stay aligned with the
  // files; the import of a single picture gets no image instead.
  bool BlankWhenUnreadable = true;
};

// Loads a PNG, BMP or TGA file for import into library:
// - pixels of the single fully transparent colour of a PNG, pixels of opacity
//   0 of a PNG with an alpha channel and (batch) pure white TGA pixels
//   become 0, the value the libraries treat as transparent;
// - 8-bit PNG pictures are mapped onto the built-in palette;
// - a picture of 4 pixels or fewer becomes a 1 × 1 picture of pixel 0;
// - the picture is brought to the library's bit count when the library
//   keeps one bit count for all its entries (NormalisesImports).
// Never throws for bad file content.
TImportImage LoadImportImage(TGameImages& library, const std::string& fileName,
                             const TImportOptions& options = {});

}  // namespace qv
