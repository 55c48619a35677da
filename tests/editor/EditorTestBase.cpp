/*
 * Prepares and tears down each editor test: a temporary folder with app and libs subfolders, a
 * shown main window on the app folder, and a cleared modal driver. Helpers open libraries and run
 * actions while the driver answers the modal windows they raise.
 */
#include "EditorTestBase.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

#include "app/MainWindow.h"

namespace qv::test {

void TEditorTestBase::BaseInit() {
  m_dir = std::make_unique<QTemporaryDir>();
  QDir(m_dir->path()).mkpath(QStringLiteral("app"));
  QDir(m_dir->path()).mkpath(QStringLiteral("libs"));
  // Cleared before the window is made, so expectations left over from an earlier test cannot
  // answer this window's boxes.
  m_driver.Clear();
  MakeWindow();
}

void TEditorTestBase::BaseCleanup() {
  // The window is deleted before the temporary folder is removed.
  DestroyWindow();
  m_driver.Clear();
  m_dir.reset();
}

void TEditorTestBase::MakeWindow() {
  m_window = new qv::TfrmMain(AppDir());
  m_window->show();
  QTest::qWait(150);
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
  // An empty password means no prompt is expected, so no input is queued for the driver.
  if (!password.isEmpty())
    m_driver.ExpectInput(password);
  m_window->OpenImageFile(QString::fromStdString(path));
}

bool TEditorTestBase::RunAndDrive(const std::function<void()>& action) {
  action();
  // Handlers that reply to a box shown after the action returned (none
  // normally) get a moment to run.
  for (int i = 0; i < 50 && !m_driver.Done(); ++i)
    QTest::qWait(20);
  return m_driver.Done();
}

bool TEditorTestBase::ClickAndDrive(QAbstractButton* button) {
  return RunAndDrive([button] { button->click(); });
}

}  // namespace qv::test
