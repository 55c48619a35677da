/*
 * Returns the registry of test factories, a local static created on first call.
 */
#include "EditorTests.h"

namespace qv::test {

std::vector<std::function<std::unique_ptr<QObject>()>>& EditorTestClasses() {
  static std::vector<std::function<std::unique_ptr<QObject>()>> classes;
  return classes;
}

}  // namespace qv::test
