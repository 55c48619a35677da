#pragma once

#include "imagelib/DIB.h"

namespace qv {

// The one built-in 256-colour palette used for every 8-bit image shown,
// decoded or imported; palettes stored in files are kept but never shown.
const TRGBQuads& DefaultPalette();

}  // namespace qv
