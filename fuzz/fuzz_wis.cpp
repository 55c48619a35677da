// A Wis library from one input.
#include "FuzzSupport.h"
#include "imagelib/Wis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  const std::string path = scratch.File("f.wis");
  // The whole input becomes the library file, with no index file beside it.
  qv::fuzz::WriteFile(path, data, size);
  qv::TWis library(path);
  try {
    library.Initialize();
  } catch (const qv::EFileError&) {
    return 0;  // refused cleanly
  }
  qv::fuzz::ExerciseLibrary(library);
  // Setting an offset also runs, but only once the library initialised and holds an entry.
  if (library.Initialized() && library.ImageCount() > 0) {
    library.SetPoint(0, {3, -3});
  }
  return 0;
}
