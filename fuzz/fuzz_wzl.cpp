// Wzl data file and .WZX index from one input.
#include "FuzzSupport.h"
#include "imagelib/Wzl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  const std::string path = scratch.File("f.wzl");
  qv::fuzz::WritePair(data, size, path, scratch.File("f.WZX"));
  qv::TWzl library(path);
  try {
    library.Initialize();
  } catch (const qv::EFileError&) {
    return 0;  // refused cleanly
  }
  qv::fuzz::ExerciseLibrary(library);
  return 0;
}
