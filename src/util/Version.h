#pragma once

#include <string>

namespace qv {

// The release number of this build, for example "0.1.0".
const char* VersionNumber();
// The git commit the build was made from ("ae6a9cd1f2", "-dirty" appended
// when the sources differed from it); empty when it is not known.
const char* VersionCommit();
// The number and, when known, the commit: "0.1.0 (commit ae6a9cd1f2)".
std::string VersionText();

}  // namespace qv
