#pragma once

#include <QHash>
#include <QKeySequence>
#include <QPair>
#include <QToolBar>

#include "app/Translation.h"

class QMenu;
class QShortcut;
class QToolButton;

namespace qv {

// The main window's tool bar: 16 buttons, each a glyph above its caption,
// with a tooltip that says what it does and its keyboard shortcut, and
// "修复", which rebuilds a damaged index (enabled only then). "打开" also
// drops down the recent-files menu from its arrow. After them "撤销" and
// "重做" (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z), whose states and tooltips
// follow the history of edits (TUndoActions). A button's keys work also
// while a narrow window keeps it in the tool bar's overflow menu.
class TMainToolBar : public QToolBar {
  Q_OBJECT
 public:
  explicit TMainToolBar(QWidget* parent = nullptr);

  QMenu* PopupMenuDown() const { return m_popupMenuDown; }
  // "语言": "中文" and "English", at the end of PopupMenuDown.
  QMenu* LanguageMenu() const { return m_languageMenu; }
  // Puts the language menu back at the end of PopupMenuDown (after the
  // recent files were listed anew).
  void AppendLanguageMenu();
  // Sets every caption and tooltip in the language shown.
  void RetranslateUi();
  // The button with a caption (nullptr when there is none).
  QToolButton* ButtonByCaption(const QString& caption) const;

  QToolButton* ToolButtonOpenFile;
  QToolButton* ToolButtonCreateFile;
  QToolButton* ToolButtonPassWord;
  QToolButton* ToolButtonChangePassWord;
  QToolButton* ToolButtonAdd;
  QToolButton* ToolButtonSaveBMP;
  QToolButton* ToolButtonAddMany;
  QToolButton* ToolButtonSaveManyBMP;
  QToolButton* ToolButtonXY;
  QToolButton* ToolButtonDel;
  QToolButton* ToolButtonConvertData;
  QToolButton* RzToolButtonCloseFile;
  QToolButton* ToolButtonHomePage;
  QToolButton* RzToolButtonChangeImageSize;
  QToolButton* RzToolButtonChangeImageSizeAll;
  QToolButton* ToolButtonRepair;
  QToolButton* ToolButtonClose;
  QToolButton* ToolButtonUndo;
  QToolButton* ToolButtonRedo;

 signals:
  // A language was chosen in the language menu.
  void LanguageChosen(qv::TLanguage language);
  // The captions and tooltips were set anew (the undo tooltips follow).
  void Retranslated();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* AddButton(int glyph, int width);
  void AddShortcuts();
  // A tooltip, with the button's keys after it.
  void SetTip(QToolButton* button, const QString& tip);
  // A button's own shortcut works only while the button shows. For the time
  // it sits in the overflow menu a window shortcut clicks it instead (never
  // both at once, which would make the key ambiguous).
  void KeepKeysInOverflow(QToolButton* button, const QKeySequence& keys);
  QMenu* m_popupMenuDown;
  QMenu* m_languageMenu;
  QHash<QToolButton*, int> m_widths;  // each button's usual width
  QHash<QObject*, QPair<QShortcut*, QKeySequence>> m_standIns;
};

}  // namespace qv
