#pragma once

#include <QString>

#include "app/EditorSettings.h"

class QAction;
class QMenu;
class QShortcut;

namespace qv {

struct TEditorSession;

class TfrmMain;

// What the editor adds around the main window's browsing: the preview's
// zoom, background and anchor view, the animation strip, the grid's
// thumbnail size, "跳转到" and context menu, the keyboard shortcuts that go
// with them, and the remembered layout (Quorvane.ini).
class TViewActions {
 public:
  explicit TViewActions(TfrmMain& main);
  ~TViewActions();

  // Wires the preview, the strip and the grid, and applies the remembered
  // layout and options.
  void Connect();

  // Ctrl+G: asks for an entry number and moves the grid's cursor there.
  void GoToEntry();
  // Moves the grid's cursor to an entry (clamped into the library) and
  // shows it.
  void SelectEntry(int entry);
  // Shows one frame of the animation in the preview.
  void ShowFrame(int entry);
  // The library changed (opened, closed, entries added or removed).
  void LibraryChanged();

  QMenu* GridMenu() const { return m_gridMenu; }
  const TEditorSettings& Settings() const { return m_settings; }
  // Writes the view options now (and, with layout, the window's geometry
  // and splitters).
  void SaveSettings(bool layout);
  // Keeps the language chosen in the editor for the next start.
  void SaveLanguage(TLanguage language);
  // The grid's menu in the language shown.
  void RetranslateUi();

 private:
  void ApplySettings();
  void BuildShortcuts();
  void BuildGridMenu();
  void SetThumbnailSize(int size);
  void UpdateNudgeShortcuts();
  void AnimationStarted();
  void AnimationStopped(int entry);

  TfrmMain& m_main;
  TEditorSession& m_session;
  TEditorSettings m_settings;
  QString m_settingsFile;
  QMenu* m_gridMenu = nullptr;
  QMenu* m_sizesMenu = nullptr;      // "缩略图大小"
  QAction* m_goAction = nullptr;     // "跳转到…"
  std::vector<QShortcut*> m_nudges;  // Ctrl(+Shift)+arrows: anchor view only
};

}  // namespace qv
