/*
 * Maps file names to image formats and passes loads and saves to the matching codec, resolving
 * ifAuto from the extension first. Any value other than PNG, BMP or TGA reaches the default case
 * and fails with a reason.
 */
#include "imageio/ImageFormat.h"

#include "imageio/Bmp.h"
#include "imageio/ImageFileBytes.h"
#include "imageio/Png.h"
#include "imageio/Tga.h"
#include "util/TextUtils.h"

namespace qv {

TImageFormat GetImageFormat(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  if (SameTextAscii(ext, ".tga"))
    return TImageFormat::ifTGA;
  if (SameTextAscii(ext, ".png"))
    return TImageFormat::ifPNG;
  // Anything that is not TGA or PNG, including a name with no extension, falls back to BMP, so a
  // resolved format is never ifAuto.
  return TImageFormat::ifBMP;
}

bool LoadImageFile(const std::string& fileName, TDIB& bitmap, TImageFormat format,
                   std::string* error) {
  if (format == TImageFormat::ifAuto)
    format = GetImageFormat(fileName);
  switch (format) {
    case TImageFormat::ifPNG:
      return LoadPNG(fileName, bitmap, error);
    case TImageFormat::ifBMP:
      return LoadBMP(fileName, bitmap, error);
    case TImageFormat::ifTGA:
      return LoadTGA(fileName, bitmap, error);
    // Reached only for values cast from outside 0-3; ifAuto cannot arrive here because it was
    // resolved above.
    default:
      return FailWith(error, "Unknown image format");
  }
}

bool SaveImageFile(const std::string& fileName, const TDIB& bitmap, TImageFormat format,
                   int pngLevel, std::string* error) {
  if (format == TImageFormat::ifAuto)
    format = GetImageFormat(fileName);
  switch (format) {
    case TImageFormat::ifPNG:
      return SavePNG(fileName, bitmap, pngLevel, error);
    case TImageFormat::ifBMP:
      return SaveBMP(fileName, bitmap, error);
    case TImageFormat::ifTGA:
      return SaveTGA(fileName, bitmap, error);
    default:
      return FailWith(error, "Unknown image format");
  }
}

}  // namespace qv
