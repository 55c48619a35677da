#include "app/MainToolBar.h"

#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace qv {

TMainToolBar::TMainToolBar(QWidget* parent) : QToolBar(parent), m_popupMenuDown(new QMenu(this)) {
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(24, 24));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_popupMenuDown->setObjectName(QStringLiteral("PopupMenuDown"));
  using S = QStyle;
  ToolButtonOpenFile = AddButton(QString::fromUtf8("打开"), S::SP_DialogOpenButton, 64);
  ToolButtonOpenFile->setMenu(m_popupMenuDown);
  ToolButtonOpenFile->setPopupMode(QToolButton::MenuButtonPopup);
  ToolButtonCreateFile = AddButton(QString::fromUtf8("新建"), S::SP_FileIcon, 50);
  ToolButtonPassWord = AddButton(QString::fromUtf8("密码管理"), S::SP_FileDialogDetailedView, 56);
  ToolButtonChangePassWord =
      AddButton(QString::fromUtf8("密码更改"), S::SP_FileDialogContentsView, 56);
  ToolButtonAdd = AddButton(QString::fromUtf8("导入"), S::SP_ArrowDown, 50);
  ToolButtonSaveBMP = AddButton(QString::fromUtf8("导出"), S::SP_ArrowUp, 50);
  ToolButtonAddMany = AddButton(QString::fromUtf8("批量导入"), S::SP_FileDialogNewFolder, 56);
  ToolButtonSaveManyBMP = AddButton(QString::fromUtf8("批量导出"), S::SP_DialogSaveButton, 56);
  ToolButtonXY = AddButton(QString::fromUtf8("坐标"), S::SP_FileDialogListView, 50);
  ToolButtonDel = AddButton(QString::fromUtf8("删除"), S::SP_TrashIcon, 50);
  ToolButtonConvertData = AddButton(QString::fromUtf8("数据转换"), S::SP_BrowserReload, 56);
  RzToolButtonCloseFile = AddButton(QString::fromUtf8("关闭文件"), S::SP_DialogCloseButton, 56);
  ToolButtonHomePage = AddButton(QString::fromUtf8("官方网站"), S::SP_DriveNetIcon, 56);
  RzToolButtonChangeImageSize = AddButton(QString::fromUtf8("优化"), S::SP_ArrowRight, 50);
  RzToolButtonChangeImageSizeAll =
      AddButton(QString::fromUtf8("优化所有"), S::SP_MediaSeekForward, 56);
  ToolButtonRepair = AddButton(QString::fromUtf8("修复"), S::SP_DialogResetButton, 50);
  ToolButtonRepair->setEnabled(false);
  ToolButtonClose = AddButton(QString::fromUtf8("退出"), S::SP_DialogCancelButton, 50);
}

QToolButton* TMainToolBar::AddButton(const QString& caption, int glyph, int width) {
  auto* button = new QToolButton(this);
  button->setText(caption);
  button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(glyph)));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumSize(width, 50);
  addWidget(button);
  return button;
}

QToolButton* TMainToolBar::ButtonByCaption(const QString& caption) const {
  for (QToolButton* b : findChildren<QToolButton*>()) {
    if (b->text() == caption)
      return b;
  }
  return nullptr;
}

}  // namespace qv
