#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "imagelib/IndexRepair.h"
#include "ops/ResultTexts.h"

namespace qv {

struct TRepairResult {
  bool Ok = false;   // the library is sound afterwards
  bool Ran = false;  // files were rewritten
  TRepairReport Report;
  std::string Error;  // why it failed
  // "索引修复成功 ！！！", "文件完好，无需修复 ！！！" or "索引修复失败 ！！！".
  const char* Message() const;
  // What was found and done, in one paragraph for the user.
  std::string Summary() const;
};

// Rebuilds the index of an open Wil or Wzl library whose index is damaged
// (TGameImages::RepairIndex): the walk, the backup of the old index and the
// new files, written under the library's lock through the commit of every
// save. The library is read again afterwards.
TRepairResult RepairLibrary(TGameImages& library);

}  // namespace qv
