// quorvane-cli repair: rebuilds the index of a damaged Wil or Wzl library.
#include <iostream>

#include "cli/CliArgs.h"
#include "ops/RepairLibrary.h"

namespace qv::cli {

int RunRepair(const TArgs& args) {
  args.ExpectPositional(1, 1);
  args.Allow({});
  // A null library ends the command with kExitFailed before anything reaches stdout.
  auto library = OpenLibraryForWriting(args.At(0), args);
  if (!library)
    return kExitFailed;
  const TRepairResult result = RepairLibrary(*library);
  const TRepairReport& report = result.Report;
  // One JSON object goes to stdout whatever the outcome; the counting fields appear only when
  // result.Ran, and "damage" and "damaged" only when their strings are non-empty.
  std::cout << "{\"file\":" << JsonString(library->FileName())
            << ",\"repaired\":" << (result.Ran ? "true" : "false");
  if (!report.DamageBefore.empty())
    std::cout << ",\"damage\":" << JsonString(report.DamageBefore);
  if (result.Ran) {
    std::cout << ",\"entries\":" << report.Entries << ",\"keptFromIndex\":" << report.KeptFromIndex
              << ",\"foundByWalk\":" << report.FoundByWalk
              << ",\"headerCountBefore\":" << report.HeaderCountBefore
              << ",\"walkStoppedAt\":" << report.WalkStoppedAt
              << ",\"stopReason\":" << JsonString(report.StopReason)
              << ",\"backup\":" << (report.Backup.empty() ? "null" : JsonString(report.Backup))
              << ",\"notFound\":" << report.NotFound;
  }
  if (!library->DamageReason().empty())
    std::cout << ",\"damaged\":" << JsonString(library->DamageReason());
  std::cout << "}\n";
  // Written to stderr so stdout holds nothing but the JSON; it appears even when the repair goes
  // on to fail.
  if (result.Ran && report.NotFound > 0) {
    std::cerr << "warning: " << report.NotFound
              << " entries the data file counted were not found; empty entries have no bytes "
                 "to find, so the entries after them have moved up\n";
  }
  // The JSON line is already out by now, so only the exit code and the stderr message,
  // result.Error or a generic one naming the file, tell a failure.
  if (!result.Ok) {
    std::cerr << (result.Error.empty() ? "cannot repair " + library->FileName() : result.Error)
              << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace qv::cli
