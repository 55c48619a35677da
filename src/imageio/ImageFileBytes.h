#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The largest image file the codecs read into memory: a 32767 × 32767
// picture at 32 bits with every header and palette a format allows, and
// room for trailing data some writers append.
inline constexpr uint64_t kMaxImageFileBytes = 4'400'000'000ull;

// Every reader and writer of image files reports the same way: false, with
// the reason in *error when the caller asks for it; nothing is thrown for
// the file's sake.

// Reads a whole image file: false when it cannot be opened or read, is no
// regular file, or is larger than any image we accept.
[[nodiscard]] bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes,
                                 std::string* error = nullptr);

// Creates or overwrites path with the bytes. The encoded image is complete
// before the file is touched; a write that fails removes the partial file.
[[nodiscard]] bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes,
                                  std::string* error = nullptr);

// Stores a reason in *error when the caller asked for one; returns false so
// a reader can `return FailWith(error, "...")`.
bool FailWith(std::string* error, const std::string& reason);

}  // namespace qv
