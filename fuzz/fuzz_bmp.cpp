// BMP pictures: decoding, import into the libraries, writing back.
#include "ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qv::fuzz::RunPictureInput(data, size, ".bmp");
}
