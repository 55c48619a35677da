#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ModalDriver.h"

class QAbstractButton;

namespace qv {
class TfrmMain;
struct TEditorSession;
}  // namespace qv

namespace qv::test {

// What every editor test starts from: a fresh program folder and library
// folder, a shown main window on them, and a driver for its modal windows.
class TEditorTestBase : public QObject {
  Q_OBJECT
 protected:
  // Creates the main window (the start-up timer has run when it returns).
  void MakeWindow();
  void DestroyWindow();
  // A path in the test's library folder.
  std::string Lib(const std::string& name) const;
  QString QLib(const std::string& name) const { return QString::fromStdString(Lib(name)); }
  std::string AppDir() const;
  // The window's session: its open library, busy flag and selection.
  qv::TEditorSession& Session() const;
  // Opens a library in the window (a Pak with its password answered).
  void Open(const std::string& path, const QString& password = QString());
  // Clicks a button and waits until every expected modal window was handled.
  bool ClickAndDrive(QAbstractButton* button);
  // Runs an action and waits until every expected modal window was handled.
  bool RunAndDrive(const std::function<void()>& action);

  std::unique_ptr<QTemporaryDir> m_dir;
  qv::TfrmMain* m_window = nullptr;
  TModalDriver m_driver;

 protected slots:
  void BaseInit();
  void BaseCleanup();
};

}  // namespace qv::test
