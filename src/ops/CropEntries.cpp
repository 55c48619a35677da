#include "ops/CropEntries.h"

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

}  // namespace

TCropResult CropEntry(TGameImages& library, int index) {
  TCropResult result;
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
  if (library.Initialized() && !library.Updating()) {
    const int count = library.ImageCount();
    library.BeginUpdate(-1);
    // Entries are decoded, cropped and compressed again on every core; the
    // cropped entries go back into the list here, in order. A slot whose
    // cropped picture cannot be stored is removed only at the end, so the
    // entry numbers the workers read by stay put (and no entry is skipped).
    std::vector<int> removed;
    try {
      TOrderedPipeline<std::optional<std::unique_ptr<TImageData>>> pipeline;
      pipeline.Run(
          count, [&library](int j) { return library.CroppedEntry(j); },
          [&](int j, std::optional<std::unique_ptr<TImageData>>& cropped) {
            if (progress)
              progress(j + 1, count);
            if (cropped) {
              ++result.Cropped;
              if (*cropped)
                library.PutCropped(j, std::move(*cropped));
              else
                removed.push_back(j);
            }
            return true;
          });
    } catch (const std::exception& e) {
      result.Error = e.what();
    }
    for (auto j = removed.rbegin(); j != removed.rend(); ++j)
      library.PutCropped(*j, nullptr);
    CloseUpdate(library, result);
  }
  result.Message = result.Ok() ? Format("优化成功(%d)！！！", result.Cropped) : kCropFailed;
  return result;
}

}  // namespace qv
