#include "ops/CropEntries.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "util/OrderedPipeline.h"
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
    // Entries are decoded, cropped and compressed again on every core; the
    // cropped entries go back into the list here, in order. A slot whose
    // cropped picture cannot be stored is removed only at the end, so the
    // entry numbers the workers read by stay put (and no entry is skipped).
    std::vector<int> removed;
    try {
      TOrderedPipeline<std::optional<std::unique_ptr<TImageData>>> pipeline;
      pipeline.Run(
          count, [&library, first](int j) { return library.CroppedEntry(first + j); },
          [&](int j, std::optional<std::unique_ptr<TImageData>>& cropped) {
            if (CancelRequested(cancel)) {
              result.Cancelled = true;
              return false;
            }
            if (progress)
              progress(j + 1, count);
            if (cropped) {
              ++result.Cropped;
              if (*cropped)
                library.PutCropped(first + j, std::move(*cropped));
              else
                removed.push_back(first + j);
            }
            return true;
          });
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
      for (auto j = removed.rbegin(); j != removed.rend(); ++j)
        library.PutCropped(*j, nullptr);
      CloseUpdate(library, result);
    }
  }
  if (result.Cancelled && result.Error.empty()) {
    result.Message = kCropCancelled;
  } else {
    result.Message = result.Ok() ? Format(kCropSucceededCount, result.Cropped) : kCropFailed;
  }
  return result;
}

}  // namespace qv
