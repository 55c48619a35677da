#include "ops/CropEntries.h"

#include <exception>

#include "util/TextUtils.h"

namespace qv {

namespace {

// Closes the update opened for a crop; a failed save becomes the result's error.
void CloseUpdate(TGameImages& library, TCropResult& result) {
  try {
    library.EndUpdate();
  } catch (const std::exception& e) {
    if (result.Error.empty())
      result.Error = e.what();
  }
}

// Nothing is written into a library that may only be viewed.
bool RefuseReadOnly(TGameImages& library, TCropResult& result) {
  if (library.ReadOnlyReason().empty())
    return false;
  result.Error = "cannot change " + library.FileName() + ": " + library.ReadOnlyReason();
  result.Message = kCropFailed;
  return true;
}

}  // namespace

TCropResult CropEntry(TGameImages& library, int index) {
  TCropResult result;
  if (RefuseReadOnly(library, result))
    return result;
  if (library.Initialized() && !library.Updating()) {
    library.BeginUpdate(index);
    try {
      if (library.AutoChange(index))
        result.Cropped = 1;
    } catch (const std::exception& e) {
      result.Error = e.what();
    }
    CloseUpdate(library, result);
  }
  result.Message = result.Ok() ? kCropSucceeded : kCropFailed;
  return result;
}

TCropResult CropAllEntries(TGameImages& library, const TProgressFn& progress) {
  TCropResult result;
  if (RefuseReadOnly(library, result))
    return result;
  if (library.Initialized() && !library.Updating()) {
    const int count = library.ImageCount();
    library.BeginUpdate(-1);
    try {
      for (int j = 0; j < count; ++j) {
        if (progress)
          progress(j + 1, count);
        if (library.AutoChange(j))
          ++result.Cropped;
      }
    } catch (const std::exception& e) {
      result.Error = e.what();
    }
    CloseUpdate(library, result);
  }
  result.Message = result.Ok() ? Format("优化成功(%d)！！！", result.Cropped) : kCropFailed;
  return result;
}

}  // namespace qv
