#include "EditorTestBase.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <QTimer>

#include "app/MainWindow.h"

namespace qv::test {

void TEditorTestBase::BaseInit() {
  m_dir = std::make_unique<QTemporaryDir>();
  QDir(m_dir->path()).mkpath(QStringLiteral("app"));
  QDir(m_dir->path()).mkpath(QStringLiteral("libs"));
  m_driver.Clear();
  MakeWindow();
}

void TEditorTestBase::BaseCleanup() {
  DestroyWindow();
  m_driver.Clear();
  m_dir.reset();
}

void TEditorTestBase::MakeWindow() {
  m_window = new qv::TfrmMain(AppDir());
  m_window->show();
  // The start-up step (recent files, the password list, the folder) has run.
  QTRY_VERIFY_WITH_TIMEOUT(!m_window->TimerStart()->isActive(), 5000);
}

void TEditorTestBase::DestroyWindow() {
  delete m_window;
  m_window = nullptr;
}

qv::TEditorSession& TEditorTestBase::Session() const {
  return m_window->Session();
}

std::string TEditorTestBase::AppDir() const {
  return m_dir->path().toStdString() + "/app";
}

std::string TEditorTestBase::Lib(const std::string& name) const {
  return m_dir->path().toStdString() + "/libs/" + name;
}

void TEditorTestBase::Open(const std::string& path, const QString& password) {
  if (!password.isEmpty())
    m_driver.ExpectInput(password);
  m_window->OpenImageFile(QString::fromStdString(path));
}

bool TEditorTestBase::RunAndDrive(const std::function<void()>& action) {
  action();
  // Handlers that reply to a box shown after the action returned (none
  // normally) get a moment to run.
  return QTest::qWaitFor([this] { return m_driver.Done(); }, 1000);
}

bool TEditorTestBase::ClickAndDrive(QAbstractButton* button) {
  return RunAndDrive([button] { button->click(); });
}

}  // namespace qv::test
