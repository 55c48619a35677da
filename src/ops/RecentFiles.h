#pragma once

#include <string>
#include <vector>

namespace qv {

inline constexpr char kRecentFilesName[] = "Config.ini";
inline constexpr size_t kMaxRecentFiles = 20;

// The recently opened libraries, newest first, at most 20, kept in
// Config.ini in the program folder: one full path a line, nothing else.
// A byte-order mark found when loading is written back on saving. Failures
// to read or write the file are not errors for the user: the list simply
// stays as it was.
class TRecentFiles {
 public:
  explicit TRecentFiles(std::string folder);  // the folder holding Config.ini

  // Reads Config.ini (a missing or unreadable file leaves the list as it
  // is), drops entries whose file no longer exists and keeps the first 20.
  void Load();
  // Puts a just opened library at the head: an entry naming it (letter case
  // ignored) moves to the front, otherwise it is inserted and the list cut
  // to 20; then Config.ini is rewritten. Returns false when that failed.
  bool Add(const std::string& fileName);
  bool Save() const;

  const std::vector<std::string>& Files() const { return m_Files; }
  std::string ConfigPath() const;

 private:
  std::string m_sFolder;
  std::vector<std::string> m_Files;
  bool m_boBom = false;
};

}  // namespace qv
