// quorvane-cli demo: writes the demo libraries.
#include <iostream>

#include "cli/CliArgs.h"
#include "ops/DemoSet.h"

namespace qv::cli {

int RunDemo(const TArgs& args) {
  args.ExpectPositional(1, 1);
  // An empty list rejects any option at all.
  args.Allow({});
  const TDemoResult result = WriteDemoSet(args.At(0));
  if (!result.Ok) {
    std::cerr << "cannot write the demo libraries: " << result.Error << "\n";
    return kExitFailed;
  }
  std::cout << "{\"folder\":" << JsonString(args.At(0)) << ",\"files\":[";
  for (size_t i = 0; i < result.Files.size(); ++i) {
    std::cout << (i > 0 ? "," : "") << JsonString(result.Files[i]);
  }
  // The demo password is printed so a script can open the Pak files it just wrote.
  std::cout << "],\"password\":" << JsonString(kDemoPassword) << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
