#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace qv::test {

// Every test class of the editor, registered by its file.
std::vector<std::function<std::unique_ptr<QObject>()>>& EditorTestClasses();

template <typename T>
struct TRegisterTest {
  TRegisterTest() {
    EditorTestClasses().push_back([] { return std::unique_ptr<QObject>(new T); });
  }
};

}  // namespace qv::test
