#include "ops/RecentFiles.h"

#include <algorithm>
#include <exception>

#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

TRecentFiles::TRecentFiles(std::string folder) : m_sFolder(std::move(folder)) {}

std::string TRecentFiles::ConfigPath() const {
  return IncludeTrailingDelimiter(m_sFolder) + kRecentFilesName;
}

void TRecentFiles::Load() {
  const std::string path = ConfigPath();
  if (FileExists(path)) {
    try {
      const std::vector<uint8_t> bytes = ReadFileBytes(path, kListFileReadCap);
      std::string text(bytes.begin(), bytes.end());
      m_boBom = text.compare(0, 3, kUtf8Bom) == 0;
      if (m_boBom)
        text.erase(0, 3);
      m_Files = SplitLines(text);
    } catch (const EFileError&) {
      // An unreadable list is no reason to bother the user: keep what we have.
    }
  }
  for (size_t i = m_Files.size(); i-- > 0;) {
    if (!FileExists(m_Files[i]))
      m_Files.erase(m_Files.begin() + static_cast<ptrdiff_t>(i));
  }
  if (m_Files.size() > kMaxRecentFiles)
    m_Files.resize(kMaxRecentFiles);
}

bool TRecentFiles::Add(const std::string& fileName) {
  const auto it = std::find_if(m_Files.begin(), m_Files.end(), [&](const std::string& entry) {
    return SameTextAscii(entry, fileName);
  });
  if (it != m_Files.end()) {
    // Names are matched ignoring letter case; the entry takes the name as
    // just opened, since on this system the case may tell files apart.
    *it = fileName;
    std::rotate(m_Files.begin(), it, it + 1);
  } else {
    m_Files.insert(m_Files.begin(), fileName);
    if (m_Files.size() > kMaxRecentFiles)
      m_Files.resize(kMaxRecentFiles);
  }
  return Save();
}

bool TRecentFiles::Save() const {
  std::string text = m_boBom ? kUtf8Bom : "";
  for (const std::string& file : m_Files)
    text += file + "\n";
  try {
    ForceDirectories(m_sFolder);
    SaveFileBytes(ConfigPath(), text.data(), text.size());
    return true;
  } catch (const EFileError&) {
    // A folder we may not write: the list lives on for this run only.
    return false;
  }
}

}  // namespace qv
