#pragma once

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/Forms.h"
#include "app/Translation.h"
#include "session/EditorSession.h"

class QMimeData;
class QSplitter;
class QTimer;

namespace qv {

class TEditActions;
class TFileBrowser;
class TMainToolBar;
class TOpenFlow;
class TPreviewPane;
class TStatusPanes;
class TThumbnailGrid;
class TUndoActions;
class TViewActions;

// The main window: folder tree and file list on the left; tool bar, preview
// and thumbnail grid on the right; five status panes below. It owns the
// editor session (the open library among it), the open flow, the editing actions and every
// dialog.
class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  // appDir is the program folder (Config.ini, Pak.txt, the error log).
  explicit TfrmMain(const std::string& appDir, QWidget* parent = nullptr);
  ~TfrmMain() override;

  static QString Caption();

  // The state of the run: the open library, the busy flag, the selection.
  TEditorSession& Session() { return m_session; }
  const TEditorSession& Session() const { return m_session; }

  TMainToolBar* ToolBar() const { return m_toolBar; }
  TFileBrowser* Browser() const { return m_browser; }
  TThumbnailGrid* Grid() const { return m_grid; }
  TPreviewPane* Preview() const { return m_preview; }
  TStatusPanes* Status() const { return m_status; }
  QTimer* TimerStart() const { return m_timerStart; }
  const TForms& Forms() const { return m_forms; }
  TOpenFlow& OpenFlow() const { return *m_openFlow; }
  TEditActions& Actions() const { return *m_actions; }
  TUndoActions& Undo() const { return *m_undo; }
  TViewActions& View() const { return *m_view; }
  QSplitter* LeftRightSplitter() const { return m_splitter2; }
  QSplitter* PreviewGridSplitter() const { return m_splitter1; }

  // Opens a library file (closing the open one first); see TOpenFlow.
  void OpenImageFile(const QString& fileName);
  // A cell was selected: shows its sprite in the preview and the status line.
  void DrawGridSelectCell(int column, int row);
  // The grid, preview and panes 2 and 3 after an edit; n is the entry number
  // the sprite line shows. The preview and the sprite line show entry n as
  // the library now holds it (an insert may have put another sprite there);
  // with no cell chosen in this library nothing of an earlier one is shown.
  void StatusRefresh(int n);
  // Reads an entry, shows it in the preview and keeps its size and offset
  // as those last shown; false when it cannot be read.
  bool ShowEntry(int entry);
  // Sets the grid to ImageCount div 10 + 1 rows (1 with no library) and
  // repaints grid and preview.
  void RefreshGrid();
  // Closes the open library ("关闭文件").
  void CloseLibrary();
  // Ctrl+F: asks for a file name and opens the first matching library.
  void FindFile();
  // The entry under the grid's cursor.
  int CurrentEntry() const;
  // Runs once, shortly after the window appears: recent files, password
  // list, and the folder of the last library (or the demo folder).
  void TimerStartTimer();
  // Sets the tool-bar buttons that edit the entry list for the open kind.
  void EnableEditButtons(bool enabled);

  // Opens the web site (the stored address, decoded when asked for).
  void OpenHomePage();
  static QUrl HomePageUrl();
  // How a web address is handed to the desktop (false: nothing could open
  // it); tests replace it.
  static std::function<bool(const QUrl&)>& UrlOpener();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildLayout();
  // Sets the caption and the status panes' words in the language shown.
  void RetranslateUi();
  // Status pane 3 for an entry as last shown (its size and offset), kept so
  // that another language can say the same line again.
  void SetSpriteLine(int entry);
  void ShowSpriteLine();
  // The language menu: shows the editor in another language and keeps it.
  void ChooseLanguage(TLanguage language);
  void ConnectSignals();
  void CreateForms();
  void FolderTreeClick();
  void FileListDoubleClick();
  static QString DroppedLibrary(const QMimeData* data);

  // First, so that it outlives every action that refers to it.
  TEditorSession m_session;
  TMainToolBar* m_toolBar = nullptr;
  TFileBrowser* m_browser = nullptr;
  TThumbnailGrid* m_grid = nullptr;
  TPreviewPane* m_preview = nullptr;
  TStatusPanes* m_status = nullptr;
  QSplitter* m_splitter1 = nullptr;  // preview / grid
  QSplitter* m_splitter2 = nullptr;  // left / right
  QTimer* m_timerStart = nullptr;
  bool m_timerStarted = false;
  TForms m_forms;
  struct TSpriteLine {
    int Entry = 0, Width = 0, Height = 0, X = 0, Y = 0;
  } m_spriteLine;
  std::unique_ptr<TOpenFlow> m_openFlow;
  std::unique_ptr<TEditActions> m_actions;
  std::unique_ptr<TUndoActions> m_undo;
  std::unique_ptr<TViewActions> m_view;
};

}  // namespace qv
