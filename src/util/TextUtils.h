#pragma once

#include <cstdint>
#include <string>

#include "util/Platform.h"

namespace qv {

// The platform's path delimiter. Names are split at any delimiter the
// platform knows (on Windows also "/" and the drive's ":").
inline constexpr char PathDelim = platform::kPathDelim;

// Decimal text to a 32-bit integer (the low 32 bits of a 64-bit conversion);
// Default when the text is empty, does not start with a digit or sign, or is
// not a whole decimal number.
int32_t TextToInt(const std::string& text, int32_t defaultValue);

// File name without its folder, cut before the first occurrence of its own
// extension (compared ignoring case): "/x/Hum.wil2.wil" gives "Hum".
std::string ExtractFileStem(const std::string& fileName);

// Splits the next field off text: dividers before it are skipped, the one
// after it is removed. Returns the rest; token receives the field.
std::string SplitToken(const std::string& text, std::string& token, const std::string& dividers);

// The first count characters of a and b are equal with a-z folded to A-Z.
bool SameTextPrefix(const std::string& a, const std::string& b, int count);

const char* BoolToText(bool value);

inline int32_t MinInt(int32_t a, int32_t b) {
  return a < b ? a : b;
}

// Path pieces, with PathDelim.
std::string ExtractFilePath(const std::string& fileName);  // folder with trailing delimiter
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);  // ".ext" or ""
// Adds the delimiter the folder's path already uses (see DelimiterOf).
std::string IncludeTrailingDelimiter(const std::string& folder);
bool IsPathDelimiter(char c);
// The delimiter to go on a path with: PathDelim, or on Windows the slash the
// path already uses last, so that "C:/x" + "y" stays "C:/x/y".
char DelimiterOf(const std::string& path);

std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);
bool SameTextAscii(const std::string& a, const std::string& b);

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) QV_PRINTF_FORMAT(1, 2);

}  // namespace qv
