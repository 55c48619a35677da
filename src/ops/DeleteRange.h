#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "ops/Progress.h"
#include "ops/ResultTexts.h"

namespace qv {

struct TDeleteParams {
  int Start = 0;
  int Stop = 0;
  bool Blank = false;  // "空图片代替": blank the entries in place instead of removing them
};

// The range the delete dialog works on, adjusted in this order: a negative
// start becomes 0, a stop beyond the last entry the last entry, a start
// beyond it the last entry, a start beyond the stop the stop (the range is
// not swapped). Valid tells whether anything is left to delete.
struct TClippedRange {
  int Start = 0;
  int Stop = 0;
  bool Valid = false;
  bool operator==(const TClippedRange&) const = default;
};
TClippedRange ClipDeleteRange(int start, int stop, int imageCount);

struct TDeleteResult {
  TClippedRange Range;
  bool Ran = false;  // false: the range was empty, nothing happened and nothing is shown
  bool Ok = false;
  std::string Error;  // the library could not be saved
  // "图片删除成功 ！！！" / "图片删除失败 ！！！", or nullptr when nothing ran.
  const char* Message() const {
    if (!Ran)
      return nullptr;
    return Ok ? kDeleteSucceeded : kDeleteFailed;
  }
};

// Deletes (or blanks) the clipped range of an open library. Removing the
// entry named by selectIndex resets it to -1; blanking leaves it. progress
// is called once per entry.
TDeleteResult DeleteRange(TGameImages& library, const TDeleteParams& params, int& selectIndex,
                          const TProgressFn& progress);

}  // namespace qv
