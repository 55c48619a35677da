/*
 * Translates between an entry head's pixel format code and a bit depth; an unknown value gives 0
 * in either direction.
 */
#include "imagelib/PixelFormat.h"

namespace qv {

int BitsOfPixelFormat(uint8_t pixelFormat) {
  switch (pixelFormat) {
    case 3:
      return 8;
    case 4:
    case 5:
      return 16;
    case 6:
      return 24;
    case 7:
      return 32;
    default:
      return 0;
  }
}

uint8_t PixelFormatOfBits(int bitCount) {
  switch (bitCount) {
    case 1:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    // Codes 4 and 5 both read as 16 bits, but writing 16 bits gives 5.
    case 16:
      return 5;
    case 24:
      return 6;
    case 32:
      return 7;
    default:
      return 0;
  }
}

}  // namespace qv
