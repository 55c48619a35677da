#include "app/MainToolBar.h"

#include <QEvent>
#include <QMenu>
#include <QShortcut>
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
  ToolButtonUndo = AddButton(QString::fromUtf8("撤销"), S::SP_ArrowBack, 50);
  ToolButtonRedo = AddButton(QString::fromUtf8("重做"), S::SP_ArrowForward, 50);
  AddTipsAndShortcuts();
  // Nothing to take back until an edit is made; the tooltips name the step
  // (TUndoActions). "重做" has a second key, which no button holds.
  ToolButtonUndo->setEnabled(false);
  ToolButtonRedo->setEnabled(false);
  auto* redoKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")), this);
  connect(redoKey, &QShortcut::activated, ToolButtonRedo, &QToolButton::click);
}

void TMainToolBar::KeepKeysInOverflow(QToolButton* button, const QKeySequence& keys) {
  // The stand-in holds the keys only while the button is hidden: a shortcut
  // merely disabled still takes its turn at a key it shares.
  auto* standIn = new QShortcut(button->isVisible() ? QKeySequence() : keys, this);
  // A disabled button ignores the key as it ignores a click.
  connect(standIn, &QShortcut::activated, button, &QToolButton::click);
  m_standIns.insert(button, {standIn, keys});
  button->installEventFilter(this);
}

bool TMainToolBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
    const auto found = m_standIns.constFind(watched);
    if (found != m_standIns.constEnd())
      found->first->setKey(event->type() == QEvent::Hide ? found->second : QKeySequence());
  }
  return QToolBar::eventFilter(watched, event);
}

void TMainToolBar::AddTipsAndShortcuts() {
  struct TTip {
    QToolButton* Button;
    const char* Tip;
    const char* Keys;  // "" for none; "删除" has Del in the grid (TfrmMain)
  };
  const TTip tips[] = {
      {ToolButtonOpenFile, "打开资源文件；箭头：最近打开的文件", "Ctrl+O"},
      {ToolButtonCreateFile, "新建空的资源文件", "Ctrl+N"},
      {ToolButtonPassWord, "管理 Pak 文件的密码列表", ""},
      {ToolButtonChangePassWord, "更改打开的 Pak 文件的密码", ""},
      {ToolButtonAdd, "导入一张图片：覆盖、插入或添加到尾部", "Ctrl+I"},
      {ToolButtonSaveBMP, "把当前图片导出为 PNG、BMP 或 TGA 文件", "Ctrl+E"},
      {ToolButtonAddMany, "从文件夹批量导入图片", "Ctrl+Shift+I"},
      {ToolButtonSaveManyBMP, "批量导出图片到文件夹；网格中选中的范围自动填入", "Ctrl+Shift+E"},
      {ToolButtonXY, "修改当前图片的偏移坐标", "Ctrl+P"},
      {ToolButtonDel, "删除或清空一段图片；网格中选中的范围自动填入 (网格中按 Del)", ""},
      {ToolButtonConvertData, "把资源文件转换为 Pak 或 Wzl 文件", ""},
      {RzToolButtonCloseFile, "关闭资源文件", "Ctrl+W"},
      {ToolButtonHomePage, "打开官方网站", ""},
      {RzToolButtonChangeImageSize, "去掉当前图片(或网格中选中的几张图片)的空白边", "Ctrl+M"},
      {RzToolButtonChangeImageSizeAll, "去掉所有图片的空白边", "Ctrl+Shift+M"},
      {ToolButtonClose, "退出程序", "Ctrl+Q"},
      {ToolButtonUndo, "撤销", "Ctrl+Z"},
      {ToolButtonRedo, "重做", "Ctrl+Y"},
  };
  for (const TTip& tip : tips) {
    QString text = QString::fromUtf8(tip.Tip);
    if (*tip.Keys != '\0') {
      // A disabled button ignores its shortcut, as it ignores a click.
      tip.Button->setShortcut(QKeySequence(QString::fromLatin1(tip.Keys)));
      KeepKeysInOverflow(tip.Button, tip.Button->shortcut());
      text += QStringLiteral(" (%1)").arg(QString::fromLatin1(tip.Keys));
    }
    tip.Button->setToolTip(text);
  }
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
