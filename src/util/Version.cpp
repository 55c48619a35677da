/*
 * Reads the build's number and commit from the generated version header and joins them into one
 * line of text.
 */
#include "util/Version.h"

#include "QvVersionInfo.h"

namespace qv {

const char* VersionNumber() {
  return QV_VERSION_NUMBER;
}

const char* VersionCommit() {
  return QV_VERSION_COMMIT;
}

std::string VersionText() {
  std::string text = VersionNumber();
  const std::string commit = VersionCommit();
  // An unknown commit leaves the number alone, such as "0.1.0".
  if (!commit.empty())
    text += " (commit " + commit + ")";
  return text;
}

}  // namespace qv
