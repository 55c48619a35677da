#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"
#include "ops/Progress.h"
#include "ops/ResultTexts.h"

namespace qv {

// What the batch import brings in, by the item position of "导入内容":
// "图片和坐标", "图片", "坐标", "空图片".
enum class TImportContent { ImagesAndOffsets = 0, Images = 1, Offsets = 2, Blank = 3 };
// Where the entries go, by the item position of "导入方式": "从尾部添加",
// "按编号插入", "按编号覆盖".
enum class TImportMode { Append = 0, Insert = 1, Overwrite = 2 };

struct TImportParams {
  TImportContent Content = TImportContent::ImagesAndOffsets;
  TImportMode Mode = TImportMode::Append;
  std::string Folder;  // the picture folder (content 0 and 1)
  int Start = 0;       // "起始编号": where an insert or an overwrite begins
  int Stop = 0;        // "结束编号": where an overwrite ends
  // Blank entries appended or inserted: how many ("添加张数"; the dialog
  // shows that field in place of the start when appending, of the end when
  // inserting).
  int Count = 0;
  // "同名坐标文件": each picture's placement file gives its offset; otherwise
  // ("相同坐标") the offset text serves every entry.
  bool OffsetsFromPlacement = true;
  std::string OffsetText = "0,0";  // "X,Y"
  bool Compress = false;           // "是否压缩" (used by the kinds that compress)
};

// The run a choice amounts to for a library of imageCount entries and a
// folder of fileCount pictures: the mode (an insert into an empty library
// becomes an append), the adjusted start and stop, and the entries to make.
struct TImportPlan {
  TImportMode Mode = TImportMode::Append;
  int Start = 0;
  int Stop = 0;
  int Count = 0;
  bool operator==(const TImportPlan&) const = default;
};
TImportPlan PlanImport(const TImportParams& params, int imageCount, int fileCount);

// Puts an entry MakeEntry built into the open update at the library's
// running position: appended, inserted before it, or replacing it. False
// when the library refuses it (no entry, a position outside the entries, a
// library that may only be viewed).
bool PlaceEntry(TGameImages& library, TImportMode mode, std::unique_ptr<TImageData> entry);

// The common offset "X,Y": the fields are cut at "," (empty fields are
// skipped) and each is read as a whole decimal number, 0 otherwise; so "12"
// gives (12, 0) and "5, 6" gives (5, 0).
TPoint ParseOffsetText(const std::string& text);

// Sorts full paths ascending by an ordinal, case-sensitive comparison
// ("B.png" before "a.png", "10.png" before "2.png").
void SortImportFiles(std::vector<std::string>& files);

// The importable pictures (.bmp, .png, .tga in any letter case) of a
// folder, as full paths in import order.
std::vector<std::string> ListImportFiles(const std::string& folder);

struct TImportResult {
  TImportPlan Plan;
  int Imported = 0;  // entries the library took
  int Refused = 0;   // Add/Insert/Replace calls the library refused
  // Pictures that could not be read; each still became a blank entry.
  std::vector<std::string> UnreadableFiles;
  std::string Error;  // a failure that stopped the run (the library could not be saved ...)
  // Stopped on request: nothing was saved and the library holds what its
  // files hold, as before the run.
  bool Cancelled = false;

  bool Ok() const { return Plan.Count > 0 && Refused == 0 && Error.empty() && !Cancelled; }
  // "图片导入成功 ！！！", "图片导入失败 ！！！" or, after a stop, the text saying
  // the library is unchanged.
  const char* Message() const {
    if (Cancelled && Error.empty())
      return kImportCancelled;
    return Ok() ? kImportSucceeded : kImportFailed;
  }
  // Counts, unreadable files and the error in one line of text.
  std::string Summary() const;
};

// Runs a batch import into an open library (not Wis) on the calling thread:
// every picture (or blank entry) goes through one update of the library,
// which rewrites its files once at the end. progress is called once per
// entry with (J + 1, Count). When cancel is set the update is abandoned
// unsaved and the library reads its untouched files again.
TImportResult RunBatchImport(TGameImages& library, const TImportParams& params,
                             const TProgressFn& progress, const TCancelToken* cancel = nullptr);

}  // namespace qv
