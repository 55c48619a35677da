#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "ops/ResultTexts.h"

namespace qv {

// Changing one entry's drawing offset ("坐标", a drag in the anchor view, the
// command-line offset): written straight into the library file.

struct TOffsetResult {
  bool Ok = false;
  std::string Error;  // why the offset was not stored
  // "图片坐标修改成功 ！！！" or "图片坐标修改失败 ！！！".
  const char* Message() const { return Ok ? kOffsetChanged : kOffsetFailed; }
};

// Why entry index has no header in the file to take an offset, or "".
std::string OffsetRefusal(TGameImages& library, int index);

// Stores the offset of entry index. Refused, with the reason, for an index
// outside the entries, an entry without a header in the file (empty, added
// in an open update, a Wis record pointing past the file or into its
// index), a library that may only be viewed, or a write that fails (a
// library changed by another program is then read again).
[[nodiscard]] TOffsetResult SetEntryOffset(TGameImages& library, int index, TPoint point);

}  // namespace qv
