#pragma once

// Helpers shared by the Windows files of the platform layer; nothing above
// the layer includes this.

#include <windows.h>

#include <string>
#include <string_view>

namespace qv::platform::win {

// UTF-8 to UTF-16 and back (invalid input becomes U+FFFD).
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
// A path for the wide file calls: UTF-16, and long absolute paths in the
// "\\?\" form so that they are not cut at MAX_PATH.
std::wstring WidePath(const std::string& path);
// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD code);
// Records GetLastError() (or code) as this thread's last error.
void RememberError(DWORD code = GetLastError());

}  // namespace qv::platform::win
