#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/ZlibError.h"

namespace qv {

// The number of bytes one complete zlib stream inflates to, learnt by
// streaming it through a small buffer: nothing of the output is kept, so a
// stream that inflates to hundreds of megabytes costs a few kilobytes.
// Fails exactly where DecompressBuffer would: throws EDecompressionError for
// a corrupt or truncated stream and for one that inflates past maxOutput.
size_t InflatedSize(std::span<const uint8_t> source, size_t maxOutput);

}  // namespace qv
