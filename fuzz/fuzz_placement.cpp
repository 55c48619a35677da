// Placement text files.
#include <filesystem>

#include "FuzzSupport.h"
#include "imageio/Placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  const std::string picture = scratch.File("00001.PNG");
  std::filesystem::create_directories(scratch.File("Placements"));
  qv::fuzz::WriteFile(qv::PlacementFileName(picture), data, size);
  try {
    const qv::TPoint point = qv::ReadPlacement(picture);
    qv::WritePlacement(qv::PlacementFileName(picture), point);
    if (!(qv::ReadPlacement(picture) == point))
      __builtin_trap();  // must read back
  } catch (const qv::EFileError&) {
    // Refused with a file error: a clean failure.
  }
  return 0;
}
