#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "imagelib/GameImages.h"

namespace qv {

// One entry as a decode-all run hands it over: what Get returned (null when
// the entry cannot be decoded) and the offsets Get gave.
struct TDecodedEntry {
  std::unique_ptr<TGraphic> Graphic;
  int32_t X = 0;
  int32_t Y = 0;
};

// Takes decoded entry index on the calling thread; false stops the run.
using TTakeDecoded = std::function<bool(int index, TDecodedEntry& entry)>;

// Decodes the entries start..stop (inclusive) of an open library through
// Get on every core, and hands each to take on the calling thread, in
// order. Only a window of decoded entries is held at a time. Nothing else
// may change the library meanwhile (the libraries allow Get on several
// threads at once). Returns the number of entries taken; an out-of-range
// part of the range is not decoded.
int DecodeEntries(TGameImages& library, int start, int stop, const TTakeDecoded& take);

}  // namespace qv
