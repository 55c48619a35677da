#pragma once

#include <string>

#include "imageio/ImportLoader.h"
#include "imagelib/GameImages.h"
#include "ops/BatchImport.h"
#include "ops/ResultTexts.h"

namespace qv {

// The import of one picture ("导入"): the picture becomes a new last entry,
// is inserted before an entry, or replaces it, in an update of its own that
// is saved at once.

struct TSingleImportParams {
  // "尾部添加" (append), "插入图片" (insert before Target), "覆盖图片"
  // (overwrite Target).
  TImportMode Mode = TImportMode::Append;
  int Target = 0;
  TPoint Offset;
  bool Compress = false;  // "是否压缩" (used by the kinds that compress)
};

struct TSingleImportResult {
  bool Ok = false;
  std::string Error;  // why it failed (the picture, the library's refusal, the save)
  // "图片导入成功 ！！！" or "图片导入失败 ！！！".
  const char* Message() const { return Ok ? kImportSucceeded : kImportFailed; }
};

// The picture as the single import reads it: a TGA as it is, and no image
// (with the reason) for a file that cannot be read, never a blank stand-in.
// Brought to the library's bit count where the library keeps one.
TImportImage LoadSinglePicture(TGameImages& library, const std::string& fileName);

// Places a loaded picture into an open library. A picture that could not be
// read, an entry the library refuses and a failed save are failures; after
// a failed save the library shows what its files hold.
TSingleImportResult ImportSinglePicture(TGameImages& library, TImportImage& picture,
                                        const TSingleImportParams& params);

}  // namespace qv
