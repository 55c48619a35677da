#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// Text encodings met in files copied over from the game's Windows tools: GBK
// (the Chinese ANSI code page) and UTF-16 with a byte-order mark. Our own
// strings are UTF-8.

bool IsValidUtf8(const std::string& bytes);
bool IsAscii(const std::string& bytes);

// GBK bytes to UTF-8; a byte that starts no valid GBK character becomes
// U+FFFD, so a damaged file still reads line by line.
std::string GbkToUtf8(const std::string& gbk);

// A whole text file's bytes to UTF-8: a byte-order mark (UTF-8, UTF-16 LE or
// BE) decides the encoding and is dropped; without one the bytes are taken
// as UTF-8 when they are valid UTF-8, else as GBK.
std::string DecodeTextFile(const std::string& bytes);

}  // namespace qv
