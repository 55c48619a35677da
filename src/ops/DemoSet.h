#pragma once

#include <string>
#include <vector>

namespace qv {

// The password of the demo Pak library.
inline constexpr char kDemoPassword[] = "kestrovel";

struct TDemoResult {
  bool Ok = false;
  std::vector<std::string> Files;  // the libraries written, full paths
  std::string Error;
};

// Writes a small set of demo libraries into folder (made when missing):
// one library of each kind this program writes, holding a few dozen
// colourful sprites with offsets, some with an alpha plane, and a blank
// entry. Existing demo files are replaced.
[[nodiscard]] TDemoResult WriteDemoSet(const std::string& folder);

// Whether folder already holds any of the demo libraries (the editor then
// leaves it as the user left it).
bool HasDemoSet(const std::string& folder);

// The demo folder inside a user's data folder: xdgDataHome/quorvane/demo
// when that is an absolute path, else home/.local/share/quorvane/demo; ""
// when neither is known.
std::string UserDemoFolder(const std::string& xdgDataHome, const std::string& home);
// The same for the user running the program ($XDG_DATA_HOME, $HOME).
std::string DefaultDemoFolder();

}  // namespace qv
