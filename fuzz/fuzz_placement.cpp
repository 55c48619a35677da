// Placement text files.
#include <filesystem>

#include "FuzzSupport.h"
#include "imageio/Placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  const std::string picture = scratch.File("00001.PNG");
  // fopen creates no folders, so the folder is made before the input is written.
  std::filesystem::create_directories(scratch.File("Placements"));
  qv::fuzz::WriteFile(qv::PlacementFileName(picture), data, size);
  const std::optional<qv::TPoint> point = qv::ReadPlacement(picture);
  if (!point)
    return 0;  // refused with a reason: a clean failure
  // A write that fails is not a fault here.
  if (!qv::WritePlacement(qv::PlacementFileName(picture), *point))
    return 0;
  // A point that was accepted must survive being written and read again unchanged.
  if (!(qv::ReadPlacement(picture) == point))
    __builtin_trap();  // must read back
  return 0;
}
