#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// zlib refused to compress or decompress; the text is zlib's own message for
// the failure (or ours when zlib has none).
class EZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised while compressing.
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

// Raised while decompressing: a corrupt or truncated stream, or one that
// inflates to more bytes than the caller allowed.
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

}  // namespace qv
