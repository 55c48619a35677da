#pragma once

#include <string>

namespace qv {

// Where the programs run from.
//
// An installed copy runs from the bin folder of a prefix that also holds a
// share folder (/usr/bin beside /usr/share, ~/.local/bin beside
// ~/.local/share). A copy run from its build folder or from a folder of its
// own is not installed and keeps its files beside the executable.

// The folder of the running executable with a trailing delimiter, or empty
// when the system does not tell.
std::string ExecutableFolder();

// Whether executables in exeDir belong to an installed copy.
bool InstalledLayout(const std::string& exeDir);

}  // namespace qv
