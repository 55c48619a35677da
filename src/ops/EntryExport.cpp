#include "ops/EntryExport.h"

#include <exception>
#include <memory>

#include "imageio/Bmp.h"
#include "imageio/ImageFormat.h"
#include "imageio/Placement.h"
#include "imageio/Png.h"
#include "imageio/Tga.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// A 32-bit sprite whose fourth bytes are all 0 carries no opacity: written
// as it stands it would make a PNG nobody can see (and that imports back as
// black), so such a sprite is written opaque.
bool NoOpacity(const TDIB& dib) {
  if (dib.BitCount() != 32)
    return false;
  for (int y = 0; y < dib.Height(); ++y) {
    const uint8_t* row = dib.ScanLine(y);
    for (int x = 0; x < dib.Width(); ++x) {
      if (row[4 * x + 3] != 0)
        return false;
    }
  }
  return true;
}

// The colour pixels of a PNG sprite as the PNG codec hands them out for a
// true-colour picture: 24 bits, the opacity left behind.
TDIB ColourPixels(const TGraphic& graphic) {
  TDIB colour = graphic.Dib;
  if (colour.BitCount() != 24)
    colour.ChangeBitCount(24);
  return colour;
}

// The colour pixels of a sprite, with the opacity of a sprite that has an
// alpha plane carried in the fourth byte of a 32-bit copy.
TDIB WithAlphaInFourthByte(const TGraphic& graphic) {
  TDIB bitmap = graphic.Dib;
  if (!graphic.HasAlphaChannel())
    return bitmap;
  bitmap.ChangeBitCount(32);
  const int w = bitmap.Width(), h = bitmap.Height();
  if (graphic.Alpha.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
    return bitmap;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x)
      row[x * 4 + 3] = graphic.AlphaAt(x, y);
  }
  return bitmap;
}

// Writes one sprite in a batch export's format; name receives the file
// written, error why it failed.
bool WriteSprite(TGraphic& graphic, const std::string& stem, TExportFormat format,
                 std::string& name, std::string& error) {
  switch (format) {
    case TExportFormat::Png:
      name = stem + ".PNG";
      if (graphic.IsPng)
        return SavePNG(name, graphic, kPngDefaultLevel, &error);
      if (NoOpacity(graphic.Dib))
        graphic.Dib.ChangeBitCount(24);
      return SaveImageFile(name, graphic.Dib, TImageFormat::ifPNG, kPngSaveLevel, &error);
    case TExportFormat::Bmp:
      name = stem + ".BMP";
      return SaveBMP(name, graphic.IsPng ? ColourPixels(graphic) : graphic.Dib, &error);
    case TExportFormat::Tga:
      // TGA files hold 24 or 32 bits; 8- and 16-bit sprites are widened
      // first instead of being skipped.
      name = stem + ".TGA";
      if (graphic.IsPng) {
        return SaveImageFile(name, ColourPixels(graphic), TImageFormat::ifTGA, kPngSaveLevel,
                             &error);
      }
      if (graphic.Dib.BitCount() < 24)
        graphic.Dib.ChangeBitCount(24);
      return SaveImageFile(name, graphic.Dib, TImageFormat::ifTGA, kPngSaveLevel, &error);
    case TExportFormat::Auto:
      if (graphic.IsPng) {
        name = stem + ".PNG";
        return SavePNG(name, graphic, kPngDefaultLevel, &error);
      }
      name = stem + ".BMP";
      return SaveBMP(name, graphic.Dib, &error);
  }
  name = stem;
  error = "unknown export format";
  return false;
}

}  // namespace

bool ExportEntry(TGameImages& library, int index, const std::string& folder, TExportFormat format,
                 bool& unreadable, std::string& error) {
  unreadable = false;
  // Fresh offsets for every entry: a blank or empty entry leaves them as
  // passed, and must get (0, 0), not the offsets of the entry before it.
  int32_t x = 0, y = 0;
  std::unique_ptr<TGraphic> graphic = library.Get(index, x, y);
  if (!graphic) {
    unreadable = true;
    error = Format("entry %d cannot be decoded", index);
    return false;
  }
  const std::string number = Format("%.5d", index);
  try {
    // An export that says it wrote an image must have written its offsets too.
    if (!WritePlacement(folder + kPlacementFolder + DelimiterOf(folder) + number + ".txt", {x, y},
                        &error))
      return false;
    std::string name;
    return WriteSprite(*graphic, folder + number, format, name, error);
  } catch (const std::exception& e) {
    // Out of memory while converting the sprite: this image fails, the run
    // goes on with the next one.
    error = e.what();
    return false;
  }
}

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

const char* TSingleExportResult::Message() const {
  if (!Ok())
    return kExportFailed;
  return Outcome == TSingleExport::WrittenDibBmp ? kExportSucceededBmp : kExportSucceeded;
}

TSingleExportResult ExportSingleEntry(TGameImages& library, int index, const std::string& fileName,
                                      TSingleFormat format) {
  TSingleExportResult result;
  TGraphic* graphic = library.GetBitmap(index);
  if (graphic == nullptr || graphic->Dib.Empty()) {
    result.Outcome = TSingleExport::Undecodable;
    result.Error = Format("entry %d cannot be decoded", index);
    return result;
  }
  bool written = false;
  try {
    switch (format) {
      case TSingleFormat::Png:
        written = graphic->IsPng ? SavePNG(fileName, *graphic, kPngDefaultLevel, &result.Error)
                                 : SavePNG(fileName, graphic->Dib, kPngSaveLevel, &result.Error);
        break;
      case TSingleFormat::Bmp:
        written = graphic->IsPng ? SaveBMP(fileName, WithAlphaInFourthByte(*graphic), &result.Error)
                                 : SaveBMP(fileName, graphic->Dib, &result.Error);
        if (written && !graphic->IsPng) {
          result.Outcome = TSingleExport::WrittenDibBmp;
          return result;
        }
        break;
      case TSingleFormat::Tga: {
        TDIB bitmap = WithAlphaInFourthByte(*graphic);
        if (bitmap.BitCount() != 24 && bitmap.BitCount() != 32)
          bitmap.ChangeBitCount(24);
        written = SaveTGA(fileName, bitmap, &result.Error);
        break;
      }
    }
  } catch (const std::exception& e) {
    // Out of memory while converting the sprite: the export fails with it.
    result.Error = e.what();
  }
  result.Outcome = written ? TSingleExport::Written : TSingleExport::Failed;
  return result;
}

}  // namespace qv
