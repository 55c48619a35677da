#pragma once

#include <string>

namespace qv {

// Where the programs run from and what an installed copy brings with it.
//
// An installed copy keeps its read-only data in share/quorvane beside the
// folder of its executables (/usr/bin/quorvane → /usr/share/quorvane/). A
// copy run from its build folder or from an unpacked archive has no such
// folder and keeps its files beside the executable instead.

// The folder of the running executable with a trailing delimiter, or empty
// when the system does not tell.
std::string ExecutableFolder();

// The installed data folder for executables in exeDir (with a trailing
// delimiter), or empty when exeDir is not part of an installed layout.
std::string InstalledDataDir(const std::string& exeDir);

// The demo libraries a first start shows: "demo" beside the executables
// when it is there (written by the run script), else the installed demo
// folder when there is one, else "demo" beside the executables.
std::string DemoFolder(const std::string& exeDir);

}  // namespace qv
