// quorvane-cli delete: removes (or blanks) a range of entries.
#include <iostream>

#include "cli/CliArgs.h"
#include "cli/ProgressLine.h"
#include "ops/DeleteRange.h"

namespace qv::cli {

int RunDelete(const TArgs& args) {
  args.ExpectPositional(3, 3);
  args.Allow({"blank", "password"});
  const int from = ParseInt(args.At(1), "FROM");
  const int to = ParseInt(args.At(2), "TO");
  if (from > to)
    throw UsageError("FROM must not be greater than TO");
  auto library = OpenLibraryForWriting(args.At(0), args);
  if (!library || RefuseReadOnly(*library))
    return kExitFailed;
  const int count = library->ImageCount();
  // The dialog clips a range to the library; a script asking for entries
  // that do not exist more likely has a mistake, so it is told instead.
  if (from < 0 || to >= count) {
    std::cerr << "cannot delete " << from << ".." << to << ": " << library->FileName()
              << " holds entries 0.." << count - 1 << "\n";
    return kExitFailed;
  }
  const bool blank = args.Has("blank");
  int select = -1;
  TProgressLine line(blank ? "blank" : "delete");
  const TDeleteResult result = DeleteRange(*library, {from, to, blank}, select, line.Fn());
  if (!result.Ok) {
    std::cerr << "cannot " << (blank ? "blank" : "delete") << " entries " << from << ".." << to
              << " of " << library->FileName() << ": "
              << (result.Error.empty() ? "the library refused the change" : result.Error) << "\n";
    return kExitFailed;
  }
  std::cout << "{\"file\":" << JsonString(library->FileName()) << ",\""
            << (blank ? "blanked" : "deleted") << "\":" << (to - from + 1) << ",\"from\":" << from
            << ",\"to\":" << to << ",\"count\":" << library->ImageCount() << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
