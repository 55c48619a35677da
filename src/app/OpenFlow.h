#pragma once

#include <QString>
#include <memory>

#include "ops/LibraryOpen.h"

class QFileDialog;

namespace qv {

struct TEditorSession;

class TfrmMain;
class TGameImages;
class TRecentFiles;

// Finding and opening a library: the recent-files list and its drop-down
// menu, the open dialog, kind detection, the Pak password prompt, the
// progress bar fed by the library's read events, and the start-up step that
// brings back the folder of the last library.
class TOpenFlow {
 public:
  explicit TOpenFlow(TfrmMain& main);
  ~TOpenFlow();

  // The open dialog's file filter in the language shown.
  void RetranslateUi();

  // Closes the open library and opens fileName in its place. Does nothing
  // while busy or when the file does not exist; a cancelled password prompt
  // leaves no library open, silently, and any other failure leaves none
  // open and says why (also in the error log).
  void OpenImageFile(const QString& fileName);
  // "打开": the open dialog, then OpenImageFile.
  void ToolButtonOpenFileClick();
  // Recent files and the password list; then selects the folder of the last
  // library (or, on a first start, the demo folder) and highlights the file.
  void StartUp();

  // The library's read events: the progress bar runs from 0 to total (the
  // library's ImageCount), the file list and the open button are disabled
  // meanwhile.
  void DoBeginRead(int total);
  void DoRead();
  void DoEndRead();
  // Hooks the three events above to a library.
  void HookReadEvents(TGameImages& library);

  TRecentFiles& RecentFiles() { return *m_recent; }
  void RebuildRecentMenu();
  QFileDialog* OpenDialog() const { return m_openDialog; }
  // The folder the tree shows on a first start (no Config.ini yet): the
  // demo libraries in the user's data folder, written there when missing.
  void SetDemoFolder(const QString& folder) { m_demoFolder = folder; }
  const QString& DemoFolder() const { return m_demoFolder; }

  // The "输入密码" prompt; returns false when the user cancels.
  bool AskPassword(QString& password);

 private:
  void AddRecentFile(const QString& fileName);
  // The Pak passwords of an open: the list's for the file's name, else the
  // prompt, and the prompt again (showing the password just refused) until
  // the user gives up.
  TPasswordSource PasswordPrompt(const QString& fileName);

  TfrmMain& m_main;
  TEditorSession& m_session;
  std::unique_ptr<TRecentFiles> m_recent;
  QFileDialog* m_openDialog;
  QString m_demoFolder;
};

}  // namespace qv
