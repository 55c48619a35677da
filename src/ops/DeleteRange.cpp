/*
 * Clips a requested range to the library's entries, then blanks or removes those entries and
 * reports per-entry progress. DeleteRange returns with Ran false, doing nothing, when the library
 * is not open, is updating, or the clipped range is invalid.
 */
#include "ops/DeleteRange.h"

#include <exception>

namespace qv {

TClippedRange ClipDeleteRange(int start, int stop, int imageCount) {
  TClippedRange range{start, stop, false};
  if (range.Start < 0)
    range.Start = 0;
  const int last = imageCount - 1;
  if (range.Stop > last)
    range.Stop = last;
  if (range.Start > last)
    range.Start = last;
  if (range.Start > range.Stop)
    range.Start = range.Stop;
  // With imageCount 0, last is -1, so both ends become -1 and Valid is false. Start 5 and stop 2
  // in ten entries clip to 2..2, which is valid.
  range.Valid = range.Stop >= range.Start && range.Start >= 0 && range.Stop < imageCount;
  return range;
}

TDeleteResult DeleteRange(TGameImages& library, const TDeleteParams& params, int& selectIndex,
                          const TProgressFn& progress) {
  TDeleteResult result;
  result.Range = ClipDeleteRange(params.Start, params.Stop, library.ImageCount());
  if (!library.Initialized() || library.Updating() || !result.Range.Valid)
    return result;
  result.Ran = true;
  if (!library.ReadOnlyReason().empty()) {
    // Nothing is written into a library that may only be viewed.
    result.Error = "cannot change " + library.FileName() + ": " + library.ReadOnlyReason();
    return result;
  }
  const int total = result.Range.Stop - result.Range.Start + 1;
  int done = 0;
  // The library calls this once per entry; done counts up to total, for example 1..3 for the range
  // 4..6.
  const TNotifyEvent step = [&](TGameImages&) {
    if (progress)
      progress(++done, total);
  };
  try {
    if (params.Blank) {
      result.Ok = library.Fill(result.Range.Start, result.Range.Stop, step);
    } else {
      // The selected entry is removed, so the selection is cleared before the delete.
      if (selectIndex >= result.Range.Start && selectIndex <= result.Range.Stop)
        selectIndex = -1;
      result.Ok = library.Delete(result.Range.Start, result.Range.Stop, step);
    }
  } catch (const std::exception& e) {
    // The library's save failed; the files on disk are still the old ones.
    result.Ok = false;
    result.Error = e.what();
  }
  return result;
}

}  // namespace qv
