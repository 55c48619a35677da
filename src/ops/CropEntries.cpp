#include "ops/CropEntries.h"

#include <algorithm>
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

TCropResult CropAllEntries(TGameImages& library, const TProgressFn& progress,
                           const TCancelToken* cancel) {
  return CropEntryRange(library, 0, library.ImageCount() - 1, progress, cancel);
}

TCropResult CropEntryRange(TGameImages& library, int first, int last, const TProgressFn& progress,
                           const TCancelToken* cancel) {
  TCropResult result;
  if (RefuseReadOnly(library, result))
    return result;
  if (library.Initialized() && !library.Updating()) {
    first = std::max(first, 0);
    last = std::min(last, library.ImageCount() - 1);
    const int count = std::max(last - first + 1, 0);
    library.BeginUpdate(-1);
    try {
      for (int j = 0; j < count; ++j) {
        if (CancelRequested(cancel)) {
          result.Cancelled = true;
          break;
        }
        if (progress)
          progress(j + 1, count);
        if (library.AutoChange(first + j))
          ++result.Cropped;
      }
    } catch (const std::exception& e) {
      result.Error = e.what();
    }
    if (result.Cancelled) {
      // Stopped: the crops made in memory are dropped unsaved and the
      // library reads its files, which this run never touched, again.
      try {
        library.Reload();
      } catch (const std::exception& e) {
        result.Error = e.what();
      }
    } else {
      CloseUpdate(library, result);
    }
  }
  if (result.Cancelled && result.Error.empty()) {
    result.Message = kCropCancelled;
  } else {
    result.Message = result.Ok() ? Format("优化成功(%d)！！！", result.Cropped) : kCropFailed;
  }
  return result;
}

}  // namespace qv
