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
TDemoResult WriteDemoSet(const std::string& folder);

}  // namespace qv
