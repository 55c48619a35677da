#include "util/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace qv {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One iconv conversion descriptor, closed on every path.
class TIconv {
 public:
  TIconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
  ~TIconv() {
    if (Valid())
      ::iconv_close(m_cd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input. A sequence the source encoding does not know
  // (or a truncated one at the end) is skipped one byte at a time: with
  // `replace` it becomes U+FFFD, otherwise the conversion fails.
  bool Convert(const std::string& in, std::string& out, bool replace) {
    out.clear();
    if (!Valid())
      return false;
    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buffer.data();
      size_t dstLeft = buffer.size();
      const size_t r = ::iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      const int err = errno;
      out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
      if (r != static_cast<size_t>(-1))
        break;
      if (err == E2BIG)
        continue;
      if (!replace)
        return false;
      // EILSEQ or EINVAL: drop one byte and go on.
      out += kReplacement;
      ++src;
      --srcLeft;
      ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    ::iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
    return true;
  }

 private:
  iconv_t m_cd;
};

}  // namespace

bool IsAscii(const std::string& bytes) {
  for (const unsigned char c : bytes) {
    if (c >= 0x80)
      return false;
  }
  return true;
}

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
  TIconv cd("UTF-8", "GBK");
  std::string out;
  cd.Convert(gbk, out, true);
  return out;
}

std::string DecodeTextFile(const std::string& bytes) {
  auto startsWith = [&](const char* bom, size_t n) {
    return bytes.size() >= n && bytes.compare(0, n, bom, n) == 0;
  };
  std::string out;
  if (startsWith("\xEF\xBB\xBF", 3))
    return bytes.substr(3);
  if (startsWith("\xFF\xFE", 2)) {
    TIconv cd("UTF-8", "UTF-16LE");
    cd.Convert(bytes.substr(2), out, true);
    return out;
  }
  if (startsWith("\xFE\xFF", 2)) {
    TIconv cd("UTF-8", "UTF-16BE");
    cd.Convert(bytes.substr(2), out, true);
    return out;
  }
  if (IsValidUtf8(bytes))
    return bytes;
  return GbkToUtf8(bytes);
}

}  // namespace qv
