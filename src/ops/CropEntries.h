#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "ops/Progress.h"

namespace qv {

inline constexpr char kCropSucceeded[] = "优化成功 ！！！";
inline constexpr char kCropFailed[] = "优化失败 ！！！";

struct TCropResult {
  int Cropped = 0;    // entries whose blank margins were removed
  std::string Error;  // the library could not be saved
  bool Ok() const { return Cropped > 0 && Error.empty(); }
  // "优化成功 ！！！" for one entry, "优化成功(N)！！！" for all, "优化失败 ！！！".
  std::string Message;
};

// Removes the blank margins of one entry ("优化") in its own update.
TCropResult CropEntry(TGameImages& library, int index);
// Removes the blank margins of every entry ("优化所有") in one update.
TCropResult CropAllEntries(TGameImages& library, const TProgressFn& progress);

}  // namespace qv
