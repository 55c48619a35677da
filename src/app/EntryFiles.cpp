/*
 * Writes one library entry to a PNG, BMP or TGA file. ExportSingleEntry decodes the entry through
 * the library, then picks an encoder by format and by whether the sprite is a PNG sprite. For BMP
 * and TGA, WithAlphaInFourthByte supplies a 32-bit copy that carries the sprite's alpha plane.
 * Results come back as a TSingleExport value, with text in error; exceptions thrown by the
 * encoders are caught and reported as Failed.
 */
#include "app/EntryFiles.h"

#include <exception>

#include "imageio/Bmp.h"
#include "imageio/Png.h"
#include "imageio/Tga.h"
#include "imagelib/GameImages.h"

namespace qv {

// Bmp breaks out of the switch, so any value outside the enum also gives ".BMP".
const char* SingleFormatExtension(TSingleFormat format) {
  switch (format) {
    case TSingleFormat::Png:
      return ".PNG";
    case TSingleFormat::Tga:
      return ".TGA";
    case TSingleFormat::Bmp:
      break;
  }
  return ".BMP";
}

namespace {

// The colour pixels of a sprite, with the opacity of a sprite that has an
// alpha plane carried in the fourth byte of a 32-bit copy.
TDIB WithAlphaInFourthByte(const TGraphic& graphic) {
  TDIB bitmap = graphic.Dib;
  // A sprite without an alpha plane is returned at its own depth.
  if (!graphic.HasAlphaChannel())
    return bitmap;
  bitmap.ChangeBitCount(32);
  const int w = bitmap.Width(), h = bitmap.Height();
  // When the alpha plane holds fewer than width × height values, the 32-bit copy is returned
  // without alpha written into it.
  if (graphic.Alpha.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
    return bitmap;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x)
      row[x * 4 + 3] = graphic.AlphaAt(x, y);
  }
  return bitmap;
}

}  // namespace

TSingleExport ExportSingleEntry(TGameImages& library, int index, const std::string& fileName,
                                TSingleFormat format, std::string& error) {
  TGraphic* graphic = library.GetBitmap(index);
  if (graphic == nullptr || graphic->Dib.Empty()) {
    error = "entry " + std::to_string(index) + " cannot be decoded";
    return TSingleExport::Undecodable;
  }
  try {
    switch (format) {
      case TSingleFormat::Png: {
        // A PNG sprite is saved through the TGraphic overload at the default level. Any other
        // sprite encodes its plain bitmap at kPngSaveLevel.
        const bool ok = graphic->IsPng ? SavePNG(fileName, *graphic, kPngDefaultLevel)
                                       : SavePNG(fileName, graphic->Dib, kPngSaveLevel);
        if (!ok)
          error = "cannot encode " + fileName;
        return ok ? TSingleExport::Written : TSingleExport::Failed;
      }
      case TSingleFormat::Bmp: {
        const bool ok = graphic->IsPng ? SaveBMP(fileName, WithAlphaInFourthByte(*graphic))
                                       : SaveBMP(fileName, graphic->Dib);
        if (!ok) {
          error = "cannot write " + fileName;
          return TSingleExport::Failed;
        }
        // Only a sprite that is not PNG gives WrittenDibBmp, so the caller can show its own
        // message.
        return graphic->IsPng ? TSingleExport::Written : TSingleExport::WrittenDibBmp;
      }
      case TSingleFormat::Tga: {
        TDIB bitmap = WithAlphaInFourthByte(*graphic);
        // TGA is written at 24 or 32 bits; any other depth is converted to 24 first.
        if (bitmap.BitCount() != 24 && bitmap.BitCount() != 32)
          bitmap.ChangeBitCount(24);
        if (!SaveTGA(fileName, bitmap)) {
          error = "cannot write " + fileName;
          return TSingleExport::Failed;
        }
        return TSingleExport::Written;
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Reached only after a caught exception, whose text is already in error.
  return TSingleExport::Failed;
}

}  // namespace qv
