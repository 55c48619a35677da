#pragma once

#include <QToolBar>

class QMenu;
class QToolButton;

namespace qv {

// The main window's tool bar: 16 buttons, each a glyph above its caption,
// with a tooltip that says what it does and its keyboard shortcut, and
// "修复", which rebuilds a damaged index (enabled only then). "打开" also
// drops down the recent-files menu from its arrow. After them "撤销" and
// "重做" (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z), whose states and tooltips
// follow the history of edits (TUndoActions).
class TMainToolBar : public QToolBar {
  Q_OBJECT
 public:
  explicit TMainToolBar(QWidget* parent = nullptr);

  QMenu* PopupMenuDown() const { return m_popupMenuDown; }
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

 private:
  QToolButton* AddButton(const QString& caption, int glyph, int width);
  void AddTipsAndShortcuts();
  QMenu* m_popupMenuDown;
};

}  // namespace qv
