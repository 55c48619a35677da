/*
 * Turns the bytes of text files into UTF-8. DecodeTextFile first lets a byte-order mark decide the
 * encoding and drops the mark. UTF-16 goes through Utf16ToUtf8, which builds each character with
 * AppendUtf8. Without a mark, bytes that pass IsValidUtf8 are kept as they are, and anything else
 * is read as GBK. Pure ASCII input is returned untouched, and the rest goes to the platform
 * converter.
 */
#include "util/TextCodec.h"

#include "util/Platform.h"

namespace qv {

namespace {

// Encodes one code point in 1 to 4 bytes; for example, U+00E9 gives C3 A9. Callers here pass at
// most 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-16 (without its byte-order mark) to UTF-8. A surrogate without its
// partner, or an odd byte at the end, becomes one U+FFFD and the text goes
// on in step, so one damaged character costs one character.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> uint32_t {
    return bigEndian ? (p[2 * i] << 8) | p[2 * i + 1] : p[2 * i] | (p[2 * i + 1] << 8);
  };
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < units; ++i) {
    const uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (bytes.size() % 2 != 0)
    AppendUtf8(out, 0xFFFD);
  return out;
}

}  // namespace

bool IsAscii(const std::string& bytes) {
  for (const unsigned char c : bytes) {
    if (c >= 0x80)
      return false;
  }
  return true;
}

// Lead bytes C0, C1 and F5 to FF are rejected outright, and so is a sequence cut off by the end of
// the text. E0 80 80 decodes to 0 and fails the overlong test; ED A0 80 decodes to D800 and fails
// the surrogate test.
bool IsValidUtf8(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n)
      return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

std::string GbkToUtf8(const std::string& gbk) {
  if (IsAscii(gbk))
    return gbk;
  return platform::GbkToUtf8(gbk);
}

std::string DecodeTextFile(const std::string& bytes) {
  auto startsWith = [&](const char* bom, size_t n) {
    return bytes.size() >= n && bytes.compare(0, n, bom, n) == 0;
  };
  if (startsWith("\xEF\xBB\xBF", 3))
    return bytes.substr(3);
  if (startsWith("\xFF\xFE", 2))
    return Utf16ToUtf8(bytes.substr(2), false);
  if (startsWith("\xFE\xFF", 2))
    return Utf16ToUtf8(bytes.substr(2), true);
  // This test comes only after the marks, so a file without a mark that is valid UTF-8 is never
  // read as GBK.
  if (IsValidUtf8(bytes))
    return bytes;
  return GbkToUtf8(bytes);
}

}  // namespace qv
