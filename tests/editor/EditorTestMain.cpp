// Runs every editor test class on one application object of the editor's
// own kind (so unhandled errors reach its log handler).
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "EditorTests.h"
#include "app/Application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  // The demo libraries of a first start go to the user's data folder: here
  // a folder of the run's own, never the real one.
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  qv::TApplication app(argc, argv);
  qv::TApplication::ApplyAppearance(app);
  int failed = 0;
  int ran = 0;
  for (const auto& make : qv::test::EditorTestClasses()) {
    std::unique_ptr<QObject> test = make();
    // QV_TEST_CLASS=Name runs only the classes whose name holds it.
    const QByteArray only = qgetenv("QV_TEST_CLASS");
    if (!only.isEmpty() && !QByteArray(test->metaObject()->className()).contains(only))
      continue;
    failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    ++ran;
  }
  std::printf("%d passed, %d failed\n", ran - failed, failed);
  return failed == 0 ? 0 : 1;
}
