/*
 * Small string helpers: ASCII-only case changes and comparisons, splitting file names at the
 * platform's path delimiters, strict integer parsing, token splitting and printf-style formatting.
 * The case helpers touch only A to Z and a to z, so the bytes of multibyte UTF-8 or GBK text pass
 * through unchanged.
 */
#include "util/TextUtils.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {
char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

int32_t TextToInt(const std::string& text, int32_t defaultValue) {
  if (text.empty())
    return defaultValue;
  const char first = text[0];
  if (!((first >= '0' && first <= '9') || first == '+' || first == '-'))
    return defaultValue;
  // Accept an optional sign and decimal digits only; the whole text must be used.
  size_t pos = 0;
  if (first == '+' || first == '-')
    pos = 1;
  if (pos >= text.size())
    return defaultValue;
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return defaultValue;
  }
  // The digit check above already rejects spaces and trailing text, which strtoll alone would skip
  // or stop at. ERANGE catches values beyond long long.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size())
    return defaultValue;
  // Values outside the int32 range keep their low 32 bits, so "4294967295" gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

std::string ExtractFileName(const std::string& fileName) {
  const auto slash = fileName.find_last_of(platform::kPathDelimiters);
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& fileName) {
  const auto slash = fileName.find_last_of(platform::kPathDelimiters);
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  const std::string name = ExtractFileName(fileName);
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingDelimiter(const std::string& folder) {
  if (!folder.empty() && IsPathDelimiter(folder.back()))
    return folder;
  return folder + DelimiterOf(folder);
}

bool IsPathDelimiter(char c) {
  return platform::kPathDelimiters.find(c) != std::string_view::npos;
}

char DelimiterOf(const std::string& path) {
  // Where both slashes are delimiters, a path goes on with the one it uses.
  for (auto c = path.rbegin(); c != path.rend(); ++c) {
    // Scans from the end, so the separator nearest the end decides. A slash the platform does not
    // treat as a delimiter is passed over, and with none found the result is PathDelim.
    if (*c == '/' || *c == '\\') {
      if (IsPathDelimiter(*c))
        return *c;
    }
  }
  return PathDelim;
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    c = UpperChar(c);
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    c = LowerChar(c);
  return text;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
  // Comparing sizes first skips making the two upper-case copies when the lengths differ.
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

std::string ExtractFileStem(const std::string& fileName) {
  const std::string name = ExtractFileName(fileName);
  const std::string ext = ExtractFileExt(fileName);
  if (ext.empty())
    return name;
  // The extension is matched without regard to case, and the stem is the part of the name before
  // it.
  const auto at = LowerAscii(name).find(LowerAscii(ext));
  return name.substr(0, at);
}

std::string SplitToken(const std::string& text, std::string& token, const std::string& dividers) {
  token.clear();
  // Text of 204799 bytes or more yields an empty token and an empty rest.
  if (text.size() >= 204799)
    return std::string();
  if (text.empty())
    return text;
  std::string collected;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool isDivider = dividers.find(text[i]) != std::string::npos;
    if (isDivider) {
      // Dividers before the first token are skipped. For text ",,ab,cd" with divider ",", the
      // token is "ab" and the rest is "cd".
      if (collected.empty())
        continue;
      token = collected;
      return text.substr(i + 1);
    }
    collected.push_back(text[i]);
  }
  // With no divider after the token, the token takes the rest of the text and nothing remains.
  token = collected;
  return std::string();
}

bool SameTextPrefix(const std::string& a, const std::string& b, int count) {
  if (count <= 0)
    return false;
  const auto n = static_cast<size_t>(count);
  if (a.size() < n || b.size() < n)
    return false;
  for (size_t i = 0; i < n; ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i]))
      return false;
  }
  return true;
}

const char* BoolToText(bool value) {
  return value ? "TRUE" : "FALSE";
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures, and it runs on a copy because vsnprintf consumes its arguments.
  // An empty result or a format error gives an empty string.
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    out.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  return out;
}

}  // namespace qv
