#include "imageio/ImportLoader.h"

#include <array>
#include <new>

#include "imageio/BitCount.h"
#include "imageio/Bmp.h"
#include "imageio/ImageFormat.h"
#include "imageio/Png.h"
#include "imageio/Tga.h"
#include "imagelib/Palette.h"
#include "util/FileUtils.h"

namespace qv {

namespace {

// White is the transparent colour of TGA imports.
void ClearWhite(TDIB& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.ColorAt(x, y) == 0xFFFFFF)
        image.SetRawAt(x, y, 0);
    }
  }
}

// An 8-bit picture redrawn with the built-in palette, each colour becoming
// the nearest entry.
TDIB OntoDefaultPalette(const TDIB& picture) {
  TDIB out(picture.Width(), picture.Height(), 8);
  out.SetColorTable(DefaultPalette());
  std::array<uint8_t, 256> mapped{};
  for (int i = 0; i < 256; ++i) {
    const TRGBQuad& c = picture.ColorTable[i];
    mapped[i] = NearestPaletteIndex((static_cast<uint32_t>(c.Red) << 16) |
                                    (static_cast<uint32_t>(c.Green) << 8) | c.Blue);
  }
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* src = picture.ScanLine(y);
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      dst[x] = mapped[src[x]];
  }
  return out;
}

std::unique_ptr<TDIB> LoadPngForImport(const std::string& fileName, std::unique_ptr<TDIB>& alpha,
                                       std::string& error) {
  TPngImage png;
  if (!LoadPngImage(fileName, png, &error))
    return nullptr;
  const int width = png.Colour.Width();
  const int height = png.Colour.Height();
  auto image = std::make_unique<TDIB>(png.Colour.BitCount() == 8 ? OntoDefaultPalette(png.Colour)
                                                                 : std::move(png.Colour));
  auto planeAt = [width](const std::vector<uint8_t>& plane, int x, int y) {
    return plane[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };
  if (png.HasTransparentColour()) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (planeAt(png.Transparent, x, y))
          image->SetRawAt(x, y, 0);
      }
    }
  }
  if (png.HasAlphaChannel()) {
    alpha = std::make_unique<TDIB>(width, height, 8);
    alpha->SetColorTable(DefaultPalette());
    for (int y = 0; y < height; ++y) {
      uint8_t* row = alpha->ScanLine(y);
      for (int x = 0; x < width; ++x) {
        row[x] = planeAt(png.Alpha, x, y);
        if (row[x] == 0)
          image->SetRawAt(x, y, 0);
      }
    }
  }
  return image;
}

// Loads the picture by its format; null, with the reason, when it cannot be
// read. An unreadable BMP gives a 1 × 1 picture of pixel 0 in a batch import.
std::unique_ptr<TDIB> LoadPicture(TGameImages& library, const std::string& fileName,
                                  const TImportOptions& options, std::unique_ptr<TDIB>& alpha,
                                  std::string& error) {
  switch (GetImageFormat(fileName)) {
    case TImageFormat::ifBMP: {
      auto image = std::make_unique<TDIB>();
      if (LoadBMP(fileName, *image, &error))
        return image;
      if (!options.BlankWhenUnreadable)
        return nullptr;
      image = library.FillDIB();
      return image ? std::move(image) : std::make_unique<TDIB>(1, 1, 8);
    }
    case TImageFormat::ifTGA: {
      auto image = std::make_unique<TDIB>();
      if (!LoadTGA(fileName, *image, &error))
        return nullptr;
      if (options.TgaWhiteTransparent)
        ClearWhite(*image);
      return image;
    }
    case TImageFormat::ifPNG:
      return LoadPngForImport(fileName, alpha, error);
    default:
      error = "\"" + fileName + "\" is no PNG, BMP or TGA picture";
      return nullptr;
  }
}

}  // namespace

TImportImage LoadImportImage(TGameImages& library, const std::string& fileName,
                             const TImportOptions& options) {
  TImportImage result;
  auto blank = [&]() {
    result.Alpha.reset();
    if (options.BlankWhenUnreadable)
      result.Image = library.FillDIB();
    return std::move(result);
  };
  if (!FileExists(fileName)) {
    result.Error = "\"" + fileName + "\" does not exist";
    return blank();
  }

  try {
    result.Image = LoadPicture(library, fileName, options, result.Alpha, result.Error);
  } catch (const std::bad_alloc&) {
    // A picture too large for the memory at hand imports like an unreadable one.
    result.Image.reset();
    result.Error = "not enough memory to load \"" + fileName + "\"";
  }
  if (!result.Image) {
    // The decoders' reasons speak of "the file": name it.
    if (result.Error.find(fileName) == std::string::npos)
      result.Error = "\"" + fileName + "\": " + result.Error;
    return blank();
  }

  TDIB& image = *result.Image;
  if (static_cast<int64_t>(image.Width()) * image.Height() <= 4) {
    // Too small to be a sprite: the libraries keep such entries blank.
    TDIB one = image.CopyWindow(0, 0, 1, 1);
    if (one.Empty())
      one.SetSize(1, 1, 8);
    one.SetRawAt(0, 0, 0);
    image = std::move(one);
    if (result.Alpha) {
      *result.Alpha = result.Alpha->CopyWindow(0, 0, 1, 1);
      result.Alpha->SetRawAt(0, 0, 0);
    }
  }

  if (library.NormalisesImports())
    ChangeBitCount(image, library.BitCount());

  // The alpha plane stays as the file gave it, but must cover the picture
  // exactly: columns added to reach a multiple of 4 are transparent.
  if (result.Alpha &&
      (result.Alpha->Width() != image.Width() || result.Alpha->Height() != image.Height())) {
    *result.Alpha = result.Alpha->CopyWindow(0, 0, image.Width(), image.Height());
  }
  return result;
}

}  // namespace qv
