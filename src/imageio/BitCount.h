#pragma once

#include "imagelib/DIB.h"

namespace qv {

// The width rounded up to a multiple of 4: the row size of an 8-bit row.
int WidthBytes8(int width);

// Brings an imported picture to a library's bit count in place:
// - 8 → 16 bits looks every palette entry up once: black (all four bytes 0)
//   stays 0, every other colour keeps at least 1 in its red and blue fields
//   and 2 in its green field, so it never becomes the transparent value 0;
// - to 8 bits: a picture already 8 bits wide a multiple of 4 is kept with
//   its own palette; otherwise every colour becomes the nearest entry of the
//   built-in palette on a picture widened to a multiple of 4 with black
//   (kept at its width where the widened one would exceed 32767);
// - to 16 bits otherwise: the top 5-6-5 bits (5-6-5 pictures are kept);
// - to 24 or 32 bits: narrow channels widened by repeating their top bits,
//   a fourth byte of 0 (32-bit pictures are kept, fourth bytes included).
// Any other bit count leaves the picture as it is.
void ChangeBitCount(TDIB& image, int bitCount);

}  // namespace qv
