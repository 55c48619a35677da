/*
 * Runs a library's index repair and turns the outcome into a result for the user. RepairLibrary
 * records whether files were rewritten (Ran) and whether the library is sound afterwards (Ok).
 * Message picks one of three fixed sentences from those two flags. Summary builds one paragraph
 * from the error text or from the repair report's counts.
 */
#include "ops/RepairLibrary.h"

#include <exception>

#include "util/TextUtils.h"

namespace qv {

const char* TRepairResult::Message() const {
  if (!Ok)
    return kRepairFailed;
  // Ok without Ran means the library was already sound, so the "not needed" sentence is given.
  return Ran ? kRepairSucceeded : kRepairNotNeeded;
}

std::string TRepairResult::Summary() const {
  // An error with nothing rewritten (a thrown repair or a refusal) outranks the report, whose
  // counts would then say nothing.
  if (!Ran && !Error.empty())
    return Error;
  if (!Ran)
    return Report.Refusal.empty() ? "the library is sound; nothing was changed" : Report.Refusal;
  std::string text = Format(
      "%d entries: %d taken over from the old index, %d found by walking the "
      "data file (the data file counted %d); the walk ended at byte %lld: %s",
      Report.Entries, Report.KeptFromIndex, Report.FoundByWalk, Report.HeaderCountBefore,
      static_cast<long long>(Report.WalkStoppedAt), Report.StopReason.c_str());
  if (Report.NotFound > 0) {
    text += Format(
        "; %d entries the data file counted were not found (an empty entry has no "
        "bytes to find: entry numbers after it have moved up)",
        Report.NotFound);
  }
  text += Report.Backup.empty() ? "; there was no old index to keep"
                                : "; the old index is kept as " + Report.Backup;
  if (!Report.DamageAfter.empty())
    text += "; still damaged: " + Report.DamageAfter;
  return text;
}

TRepairResult RepairLibrary(TGameImages& library) {
  TRepairResult result;
  try {
    result.Report = library.RepairIndex();
  } catch (const std::exception& e) {
    // Nothing was put in place (or a save is recorded for the next open):
    // the library keeps its old index.
    result.Error = "cannot repair " + library.FileName() + ": " + e.what();
    return result;
  }
  // Ran is taken from the report before the refusal check, so Summary still reports a rewrite the
  // repair did make.
  result.Ran = result.Report.Repaired;
  if (!result.Report.Refusal.empty()) {
    result.Error = "cannot repair " + library.FileName() + ": " + result.Report.Refusal;
    return result;
  }
  // Soundness is judged from the library's own damage reason after the repair, not from the
  // report's counts.
  result.Ok = library.DamageReason().empty();
  if (!result.Ok && result.Ran)
    result.Error = library.FileName() + " is still damaged: " + library.DamageReason();
  return result;
}

}  // namespace qv
