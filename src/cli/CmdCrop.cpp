// quorvane-cli crop: removes the blank margins of one entry or of all.
#include <iostream>

#include "cli/CliArgs.h"
#include "cli/Interrupt.h"
#include "cli/ProgressLine.h"
#include "ops/CropEntries.h"

namespace qv::cli {

int RunCrop(const TArgs& args) {
  // Allow runs first, so an unknown option is reported before a wrong argument count.
  args.Allow({"all", "password"});
  const bool all = args.Has("all");
  // With --all only the library is given; otherwise the library and one index.
  args.ExpectPositional(all ? 1 : 2, all ? 1 : 2);
  // Parsed before the file is opened, so a bad number exits with 2 and leaves the library
  // untouched.
  const int index = all ? -1 : ParseInt(args.At(1), "INDEX");
  auto library = OpenLibraryForWriting(args.At(0), args);
  if (!library || RefuseReadOnly(*library))
    return kExitFailed;
  if (library->ImageType() == TImageType::t_Wis) {
    std::cerr << "cannot crop " << library->FileName() << ": Wis libraries are read-only\n";
    return kExitFailed;
  }
  // With 5 entries only 0..4 pass. A negative index is refused here, before anything is written.
  if (!all && (index < 0 || index >= library->ImageCount())) {
    std::cerr << "cannot crop entry " << index << ": " << library->FileName()
              << " holds entries 0.." << library->ImageCount() - 1 << "\n";
    return kExitFailed;
  }
  TProgressLine line("crop");
  const TInterruptGuard interrupt;
  const TCropResult result =
      all ? CropAllEntries(*library, line.Fn(), interrupt.Token()) : CropEntry(*library, index);
  if (result.Cancelled) {
    std::cerr << "crop of " << library->FileName() << " stopped: the library is unchanged\n";
    return kExitFailed;
  }
  if (!result.Error.empty()) {
    std::cerr << "cannot save " << library->FileName() << ": " << result.Error << "\n";
    return kExitFailed;
  }
  // Nothing to crop is no failure for a script: the library is as cropped
  // as it gets.
  std::cout << "{\"file\":" << JsonString(library->FileName()) << ",\"cropped\":" << result.Cropped
            << ",\"count\":" << library->ImageCount() << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
