#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "ops/Progress.h"
#include "ops/ResultTexts.h"

namespace qv {

struct TCropResult {
  int Cropped = 0;    // entries whose blank margins were removed
  std::string Error;  // the library could not be saved
  // Stopped on request: nothing was saved and the library holds what its
  // files hold, as before the run.
  bool Cancelled = false;
  bool Ok() const { return Cropped > 0 && Error.empty() && !Cancelled; }
  // "优化成功 ！！！" for one entry, "优化成功(N)！！！" for several, "优化失败 ！！！",
  // or the text saying a stopped run left the library unchanged.
  std::string Message;
};

// Removes the blank margins of one entry ("优化") in its own update.
TCropResult CropEntry(TGameImages& library, int index);
// Removes the blank margins of every entry ("优化所有") in one update.
TCropResult CropAllEntries(TGameImages& library, const TProgressFn& progress,
                           const TCancelToken* cancel = nullptr);
// Removes the blank margins of the entries first to last (clipped to the
// library) in one update, as "优化所有" does for all of them. When cancel
// is set the update is abandoned unsaved and the library reads its
// untouched files again.
TCropResult CropEntryRange(TGameImages& library, int first, int last, const TProgressFn& progress,
                           const TCancelToken* cancel = nullptr);

}  // namespace qv
