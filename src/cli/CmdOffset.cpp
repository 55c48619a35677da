// quorvane-cli offset: changes one entry's drawing offset straight in the file.
#include <iostream>

#include "cli/CliArgs.h"
#include "ops/EntryOffset.h"

namespace qv::cli {

int RunOffset(const TArgs& args) {
  args.ExpectPositional(4, 4);
  args.Allow({"password"});
  // All three numbers are checked before the library is opened and locked, so bad input exits with
  // 2 untouched.
  const int index = ParseInt(args.At(1), "INDEX");
  const int x = ParseOffset(args.At(2), "X");
  const int y = ParseOffset(args.At(3), "Y");
  auto library = OpenLibraryForWriting(args.At(0), args);
  if (!library)
    return kExitFailed;
  if (RefuseReadOnly(*library))
    return kExitFailed;
  // The index is checked there; on failure the message adds the entry count to help the caller.
  const TOffsetResult result = SetEntryOffset(*library, index, {x, y});
  if (!result.Ok) {
    std::cerr << "cannot set the offset of entry " << index << " (" << library->ImageCount()
              << " entries): " << result.Error << "\n";
    return kExitFailed;
  }
  std::cout << "{\"file\":" << JsonString(library->FileName()) << ",\"index\":" << index
            << ",\"x\":" << x << ",\"y\":" << y << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
