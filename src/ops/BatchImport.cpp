#include "ops/BatchImport.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "imageio/ImageFolder.h"
#include "imageio/ImportLoader.h"
#include "imageio/Placement.h"
#include "util/FileUtils.h"
#include "util/OrderedPipeline.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// Blank entries one run may add: far more than any library holds, and few
// enough that a mistyped count cannot exhaust the memory.
constexpr int kMaxBlankEntries = 1000000;

TImportPlan PlanOverwrite(const TImportParams& params, int imageCount, int fileCount) {
  TImportPlan plan{TImportMode::Overwrite, params.Start, params.Stop, 0};
  if (plan.Start > plan.Stop)
    std::swap(plan.Start, plan.Stop);
  plan.Start = std::min(plan.Start, imageCount - 1);
  plan.Stop = std::min(plan.Stop, imageCount - 1);
  if (plan.Start < 0 || plan.Stop < 0)
    return plan;
  switch (params.Content) {
    case TImportContent::ImagesAndOffsets:
    case TImportContent::Images: {
      const int64_t lastFile = static_cast<int64_t>(fileCount) + plan.Start - 1;
      plan.Stop = static_cast<int>(std::min<int64_t>(lastFile, plan.Stop));
      plan.Count = std::min(plan.Stop - plan.Start + 1, imageCount);
      break;
    }
    case TImportContent::Offsets:
      break;
    case TImportContent::Blank:
      plan.Count = plan.Stop - plan.Start + 1;
      break;
  }
  plan.Count = std::max(plan.Count, 0);
  return plan;
}

// One item of a run, loaded and built into the entry the library will
// take, on a worker thread.
struct TLoadedItem {
  bool HasImage = false;
  std::unique_ptr<TImageData> Entry;  // null: the library refused the picture
  // Pictures (or their placement files) that could not be read.
  std::vector<std::string> Unreadable;
};

// Loads the J-th item of a run: a picture (a file that cannot be read
// becomes the blank image and is named in the item) or a blank entry.
TImportImage LoadItem(TGameImages& library, const TImportParams& params, const std::string& file,
                      TPoint& offset, TLoadedItem& loaded) {
  TImportImage item;
  if (params.Content == TImportContent::Blank) {
    item.Image = library.FillDIB();
    return item;
  }
  TImportOptions options;
  options.BlankWhenUnreadable = false;
  item = LoadImportImage(library, file, options);
  if (!item.Image) {
    loaded.Unreadable.push_back(file);
    item.Image = library.FillDIB();
  }
  if (params.Content == TImportContent::ImagesAndOffsets && params.OffsetsFromPlacement) {
    const std::optional<TPoint> stored = ReadPlacement(file);
    // A placement file that exists but cannot be read: the picture comes in
    // at (0, 0) and the file is named in the result.
    offset = stored.value_or(TPoint{0, 0});
    if (!stored)
      loaded.Unreadable.push_back(PlacementFileName(file));
  }
  return item;
}

// Builds item j on a worker thread: reading and decoding the picture and
// compressing the entry change nothing in the library.
TLoadedItem LoadAndBuild(TGameImages& library, const TImportParams& params,
                         const std::vector<std::string>& files, TPoint common, int j) {
  TLoadedItem loaded;
  TPoint offset = common;
  const std::string file = static_cast<size_t>(j) < files.size() ? files[j] : std::string();
  TImportImage item = LoadItem(library, params, file, offset, loaded);
  if (item.Image) {
    loaded.HasImage = true;
    loaded.Entry =
        library.MakeEntry(*item.Image, offset.X, offset.Y, params.Compress, item.Alpha.get());
  }
  return loaded;
}

// Pictures are read, decoded and compressed on every core; the entries go
// into the library here, in file order, inside the run's one update.
void ImportEntries(TGameImages& library, const TImportParams& params, const TImportPlan& plan,
                   const std::vector<std::string>& files, TPoint common,
                   const TProgressFn& progress, const TCancelToken* cancel, TImportResult& result) {
  TOrderedPipeline<TLoadedItem> pipeline;
  pipeline.Run(
      plan.Count, [&](int j) { return LoadAndBuild(library, params, files, common, j); },
      [&](int j, TLoadedItem& loaded) {
        if (CancelRequested(cancel)) {
          result.Cancelled = true;
          return false;
        }
        if (progress)
          progress(j + 1, plan.Count);
        result.UnreadableFiles.insert(result.UnreadableFiles.end(), loaded.Unreadable.begin(),
                                      loaded.Unreadable.end());
        const bool taken =
            loaded.HasImage && PlaceEntry(library, plan.Mode, std::move(loaded.Entry));
        if (taken) {
          ++result.Imported;
        } else {
          ++result.Refused;
        }
        return true;
      });
}

}  // namespace

bool PlaceEntry(TGameImages& library, TImportMode mode, std::unique_ptr<TImageData> entry) {
  switch (mode) {
    case TImportMode::Append:
      return library.AddEntry(std::move(entry));
    case TImportMode::Insert:
      return library.InsertEntry(std::move(entry));
    case TImportMode::Overwrite:
      return library.ReplaceEntry(std::move(entry));
  }
  return false;
}

TImportPlan PlanImport(const TImportParams& params, int imageCount, int fileCount) {
  const bool pictures = params.Content == TImportContent::ImagesAndOffsets ||
                        params.Content == TImportContent::Images;
  // Offsets alone always overwrite (the dialog forces that mode) and import nothing.
  if (params.Content == TImportContent::Offsets || params.Mode == TImportMode::Overwrite) {
    return PlanOverwrite(params, imageCount, fileCount);
  }
  TImportPlan plan{params.Mode, params.Start, params.Stop, 0};
  if (params.Mode == TImportMode::Insert) {
    plan.Start = std::min(plan.Start, imageCount - 1);
    if (plan.Start < 0)
      plan.Mode = TImportMode::Append;
  }
  plan.Count = pictures ? fileCount : params.Count;
  plan.Count = std::max(plan.Count, 0);
  return plan;
}

TPoint ParseOffsetText(const std::string& text) {
  std::string first, second;
  const std::string rest = SplitToken(text, first, ",");
  SplitToken(rest, second, ",");
  return {TextToInt(first, 0), TextToInt(second, 0)};
}

void SortImportFiles(std::vector<std::string>& files) {
  // std::string compares its bytes as unsigned characters: an ordinal,
  // case-sensitive order.
  std::sort(files.begin(), files.end());
}

std::vector<std::string> ListImportFiles(const std::string& folder) {
  std::vector<std::string> files;
  CollectImageFiles(IncludeTrailingDelimiter(folder), files);
  SortImportFiles(files);
  return files;
}

std::string TImportResult::Summary() const {
  std::string text = Format("imported %d of %d", Imported, Plan.Count);
  if (Refused > 0)
    text += Format(", refused %d", Refused);
  if (!UnreadableFiles.empty()) {
    text += Format(", unreadable %d:", static_cast<int>(UnreadableFiles.size()));
    for (const auto& name : UnreadableFiles)
      text += " " + ExtractFileName(name);
  }
  if (Cancelled)
    text += ", stopped on request: nothing was saved";
  if (!Error.empty())
    text += " (" + Error + ")";
  return text;
}

TImportResult RunBatchImport(TGameImages& library, const TImportParams& params,
                             const TProgressFn& progress, const TCancelToken* cancel) {
  TImportResult result;
  if (!library.Initialized() || library.Updating()) {
    result.Error = "the library is not open";
    return result;
  }
  if (library.ImageType() == TImageType::t_Wis) {
    result.Error = "Wis libraries cannot take new entries";
    return result;
  }
  if (!library.ReadOnlyReason().empty()) {
    // Nothing is written into a library that may only be viewed.
    result.Error = "cannot change " + library.FileName() + ": " + library.ReadOnlyReason();
    return result;
  }
  const bool pictures = params.Content == TImportContent::ImagesAndOffsets ||
                        params.Content == TImportContent::Images;
  std::vector<std::string> files;
  if (pictures) {
    if (params.Folder.empty()) {
      result.Error = "no picture folder was given";
      return result;
    }
    files = ListImportFiles(params.Folder);
  }
  result.Plan = PlanImport(params, library.ImageCount(), static_cast<int>(files.size()));
  if (result.Plan.Count <= 0) {
    result.Error = pictures && files.empty() ? "the folder holds no BMP, PNG or TGA pictures"
                                             : "nothing to import";
    return result;
  }
  if (params.Content == TImportContent::Blank && result.Plan.Count > kMaxBlankEntries) {
    result.Error = Format("at most %d blank entries can be added in one run", kMaxBlankEntries);
    return result;
  }
  const TPoint common = ParseOffsetText(params.OffsetText);
  library.BeginUpdate(result.Plan.Mode == TImportMode::Append ? -1 : result.Plan.Start);
  try {
    ImportEntries(library, params, result.Plan, files, common, progress, cancel, result);
  } catch (const std::exception& e) {
    // What was imported so far is still saved below; the run reports the failure.
    result.Error = e.what();
  }
  if (result.Cancelled) {
    // Stopped: the entries changed in memory are dropped unsaved and the
    // library reads its files, which this run never touched, again.
    try {
      library.Reload();
    } catch (const std::exception& e) {
      result.Error = "cannot read " + library.FileName() + " again: " + e.what();
    }
    return result;
  }
  try {
    library.EndUpdate();
  } catch (const std::exception& e) {
    result.Error = "cannot save " + library.FileName() + ": " + e.what();
  }
  return result;
}

}  // namespace qv
