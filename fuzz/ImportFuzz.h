#pragma once

// Shared by the picture targets: the input becomes a picture file, which is
// decoded by its codec, imported into a 16-bit Wil library (depth brought to
// the library's) and into a Wzl library (own depth kept), added, cropped and
// saved, and written back in every format.
#include "FuzzSupport.h"
#include "imageio/ImageFormat.h"
#include "imageio/ImportLoader.h"
#include "imageio/Png.h"
#include "imagelib/Wil.h"
#include "imagelib/Wzl.h"

namespace qv::fuzz {

// Libraries that live for the whole run, in their own folder.
struct ImportTargets {
  Scratch folder;
  std::unique_ptr<TWil> wil;
  std::unique_ptr<TWzl> wzl;
  ImportTargets() {
    TWil::CreateEmptyFiles(folder.File("t.wil"), 16);
    wil = std::make_unique<TWil>(folder.File("t.wil"));
    wil->Initialize();
    TGameImages(folder.File("t.wzl"), TImageType::t_Wzl).CreateFile(8, "");
    wzl = std::make_unique<TWzl>(folder.File("t.wzl"));
    wzl->Initialize();
  }
};

inline void ImportInto(TGameImages& library, const std::string& picture) {
  TImportImage loaded = LoadImportImage(library, picture);
  if (!loaded.Image)
    return;
  library.BeginUpdate(-1);
  library.Add(*loaded.Image, 1, 2, true, loaded.Alpha.get());
  if (library.m_Images.size() > 0)
    library.AutoChange(static_cast<int>(library.m_Images.size()) - 1);
  // Keep the libraries small: drop what this input added.
  library.m_Images.clear();
  library.EndUpdate();
}

inline int RunPictureInput(const uint8_t* data, size_t size, const char* extension) {
  static ImportTargets targets;
  const auto& scratch = TheScratch();
  scratch.Clear();
  const std::string picture = scratch.File(std::string("in") + extension);
  WriteFile(picture, data, size);
  try {
    ImportInto(*targets.wil, picture);
    ImportInto(*targets.wzl, picture);
    TDIB bitmap;
    if (LoadImageFile(picture, bitmap, TImageFormat::ifAuto) && !bitmap.Empty()) {
      // Whatever was read can be written again in every format TGA aside,
      // which holds 24 and 32 bits only.
      if (!SaveImageFile(scratch.File("out.bmp"), bitmap, TImageFormat::ifBMP) ||
          !SavePNG(scratch.File("out.png"), bitmap, 1)) {
        __builtin_trap();
      }
      const bool tga = SaveImageFile(scratch.File("out.tga"), bitmap, TImageFormat::ifTGA);
      if (tga != (bitmap.BitCount() == 24 || bitmap.BitCount() == 32))
        __builtin_trap();
    }
  } catch (const EFileError&) {
    // Refused with a file error: a clean failure.
  }
  return 0;
}

}  // namespace qv::fuzz
