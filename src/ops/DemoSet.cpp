#include "ops/DemoSet.h"

namespace qv {

TDemoResult WriteDemoSet(const std::string& folder) {
  TDemoResult result;
  result.Error = "demo libraries are not written by this build yet (" + folder + ")";
  return result;
}

}  // namespace qv
