#include "ops/BatchImport.h"

#include <algorithm>
#include <utility>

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

}  // namespace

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
    plan.Count = pictures ? fileCount : params.Stop;
  } else {
    plan.Count = pictures ? fileCount : params.Start;
  }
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
  (void)folder;
  return {};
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
  if (!Error.empty())
    text += " (" + Error + ")";
  return text;
}

TImportResult RunBatchImport(TGameImages& library, const TImportParams& params,
                             const TProgressFn& progress) {
  (void)library;
  (void)progress;
  TImportResult result;
  result.Plan = PlanImport(params, library.ImageCount(), 0);
  if (params.Content == TImportContent::Blank && result.Plan.Count > kMaxBlankEntries) {
    result.Error = Format("at most %d blank entries can be added in one run", kMaxBlankEntries);
  }
  result.Error = "pictures cannot be imported by this build";
  return result;
}

}  // namespace qv
