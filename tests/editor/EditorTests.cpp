#include "EditorTests.h"

namespace qv::testing {

std::vector<std::function<std::unique_ptr<QObject>()>>& EditorTestClasses() {
  static std::vector<std::function<std::unique_ptr<QObject>()>> classes;
  return classes;
}

}  // namespace qv::testing
