// Wil data file and .WIX index from one input.
#include "FuzzSupport.h"
#include "imagelib/Wil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  const std::string path = scratch.File("f.wil");
  qv::fuzz::WritePair(data, size, path, scratch.File("f.WIX"));
  qv::TWil library(path);
  try {
    library.Initialize();
  } catch (const qv::EFileError&) {
    return 0;  // refused cleanly
  }
  qv::fuzz::ExerciseLibrary(library);
  return 0;
}
