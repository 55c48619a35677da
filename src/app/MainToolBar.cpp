#include "app/MainToolBar.h"

#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "app/Translation.h"

namespace qv {

namespace {

// The buttons' keys, which their tooltips name too. "删除" has Del in the
// grid (TfrmMain); "重做" also Ctrl+Shift+Z, which no button holds.
struct TButtonKeys {
  QToolButton* TMainToolBar::*Button;
  const char* Keys;
};
const TButtonKeys kButtonKeys[] = {
    {&TMainToolBar::ToolButtonOpenFile, "Ctrl+O"},
    {&TMainToolBar::ToolButtonCreateFile, "Ctrl+N"},
    {&TMainToolBar::ToolButtonAdd, "Ctrl+I"},
    {&TMainToolBar::ToolButtonSaveBMP, "Ctrl+E"},
    {&TMainToolBar::ToolButtonAddMany, "Ctrl+Shift+I"},
    {&TMainToolBar::ToolButtonSaveManyBMP, "Ctrl+Shift+E"},
    {&TMainToolBar::ToolButtonXY, "Ctrl+P"},
    {&TMainToolBar::RzToolButtonCloseFile, "Ctrl+W"},
    {&TMainToolBar::RzToolButtonChangeImageSize, "Ctrl+M"},
    {&TMainToolBar::RzToolButtonChangeImageSizeAll, "Ctrl+Shift+M"},
    {&TMainToolBar::ToolButtonClose, "Ctrl+Q"},
    {&TMainToolBar::ToolButtonUndo, "Ctrl+Z"},
    {&TMainToolBar::ToolButtonRedo, "Ctrl+Y"},
};

}  // namespace

TMainToolBar::TMainToolBar(QWidget* parent)
    : QToolBar(parent), m_popupMenuDown(new QMenu(this)), m_languageMenu(new QMenu(this)) {
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(24, 24));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_popupMenuDown->setObjectName(QStringLiteral("PopupMenuDown"));
  using S = QStyle;
  ToolButtonOpenFile = AddButton(S::SP_DialogOpenButton, 64);
  ToolButtonOpenFile->setMenu(m_popupMenuDown);
  ToolButtonOpenFile->setPopupMode(QToolButton::MenuButtonPopup);
  ToolButtonCreateFile = AddButton(S::SP_FileIcon, 50);
  ToolButtonPassWord = AddButton(S::SP_FileDialogDetailedView, 56);
  ToolButtonChangePassWord = AddButton(S::SP_FileDialogContentsView, 56);
  ToolButtonAdd = AddButton(S::SP_ArrowDown, 50);
  ToolButtonSaveBMP = AddButton(S::SP_ArrowUp, 50);
  ToolButtonAddMany = AddButton(S::SP_FileDialogNewFolder, 56);
  ToolButtonSaveManyBMP = AddButton(S::SP_DialogSaveButton, 56);
  ToolButtonXY = AddButton(S::SP_FileDialogListView, 50);
  ToolButtonDel = AddButton(S::SP_TrashIcon, 50);
  ToolButtonConvertData = AddButton(S::SP_BrowserReload, 56);
  RzToolButtonCloseFile = AddButton(S::SP_DialogCloseButton, 56);
  ToolButtonHomePage = AddButton(S::SP_DriveNetIcon, 56);
  RzToolButtonChangeImageSize = AddButton(S::SP_ArrowRight, 50);
  RzToolButtonChangeImageSizeAll = AddButton(S::SP_MediaSeekForward, 56);
  ToolButtonRepair = AddButton(S::SP_DialogResetButton, 50);
  ToolButtonRepair->setEnabled(false);
  ToolButtonClose = AddButton(S::SP_DialogCancelButton, 50);
  ToolButtonUndo = AddButton(S::SP_ArrowBack, 50);
  ToolButtonRedo = AddButton(S::SP_ArrowForward, 50);
  AddShortcuts();
  m_languageMenu->setObjectName(QStringLiteral("LanguageMenu"));
  // Each language is named in its own words, so that someone who cannot
  // read the one shown finds theirs.
  auto* languages = new QActionGroup(this);
  for (TLanguage language : {TLanguage::Chinese, TLanguage::English}) {
    QAction* item = m_languageMenu->addAction(
        language == TLanguage::Chinese ? QString::fromUtf8("中文") : QStringLiteral("English"));
    item->setCheckable(true);
    item->setData(QLatin1String(LanguageName(language)));
    languages->addAction(item);
    connect(item, &QAction::triggered, this, [this, language] { emit LanguageChosen(language); });
  }
  AppendLanguageMenu();
  RetranslateUi();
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

void TMainToolBar::AddShortcuts() {
  for (const TButtonKeys& key : kButtonKeys) {
    QToolButton* button = this->*key.Button;
    // A disabled button ignores its shortcut, as it ignores a click.
    button->setShortcut(QKeySequence(QString::fromLatin1(key.Keys)));
    KeepKeysInOverflow(button, button->shortcut());
  }
}

void TMainToolBar::SetTip(QToolButton* button, const QString& tip) {
  QString text = tip;
  for (const TButtonKeys& key : kButtonKeys) {
    if (this->*key.Button == button)
      text += QStringLiteral(" (%1)").arg(QString::fromLatin1(key.Keys));
  }
  button->setToolTip(text);
}

void TMainToolBar::RetranslateUi() {
  ToolButtonOpenFile->setText(tr("打开"));
  ToolButtonCreateFile->setText(tr("新建"));
  ToolButtonPassWord->setText(tr("密码管理"));
  ToolButtonChangePassWord->setText(tr("密码更改"));
  ToolButtonAdd->setText(tr("导入"));
  ToolButtonSaveBMP->setText(tr("导出"));
  ToolButtonAddMany->setText(tr("批量导入"));
  ToolButtonSaveManyBMP->setText(tr("批量导出"));
  ToolButtonXY->setText(tr("坐标"));
  ToolButtonDel->setText(tr("删除"));
  ToolButtonConvertData->setText(tr("数据转换"));
  RzToolButtonCloseFile->setText(tr("关闭文件"));
  ToolButtonHomePage->setText(tr("官方网站"));
  RzToolButtonChangeImageSize->setText(tr("优化"));
  RzToolButtonChangeImageSizeAll->setText(tr("优化所有"));
  ToolButtonRepair->setText(tr("修复"));
  ToolButtonClose->setText(tr("退出"));
  ToolButtonUndo->setText(tr("撤销"));
  ToolButtonRedo->setText(tr("重做"));
  // A button keeps its usual width unless its caption needs more: the tool
  // bar then moves buttons into its overflow menu rather than cut captions.
  for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
    QToolButton* button = it.key();
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
    button->setMinimumWidth(std::max(it.value(), needed));
  }
  // A new caption takes a button's shortcut away (it would be the caption's
  // mnemonic): the keys come back.
  for (const TButtonKeys& key : kButtonKeys)
    (this->*key.Button)->setShortcut(QKeySequence(QString::fromLatin1(key.Keys)));

  SetTip(ToolButtonOpenFile, tr("打开资源文件；箭头：最近打开的文件"));
  SetTip(ToolButtonCreateFile, tr("新建空的资源文件"));
  SetTip(ToolButtonPassWord, tr("管理 Pak 文件的密码列表"));
  SetTip(ToolButtonChangePassWord, tr("更改打开的 Pak 文件的密码"));
  SetTip(ToolButtonAdd, tr("导入一张图片：覆盖、插入或添加到尾部"));
  SetTip(ToolButtonSaveBMP, tr("把当前图片导出为 PNG、BMP 或 TGA 文件"));
  SetTip(ToolButtonAddMany, tr("从文件夹批量导入图片"));
  SetTip(ToolButtonSaveManyBMP, tr("批量导出图片到文件夹；网格中选中的范围自动填入"));
  SetTip(ToolButtonXY, tr("修改当前图片的偏移坐标"));
  SetTip(ToolButtonDel, tr("删除或清空一段图片；网格中选中的范围自动填入 (网格中按 Del)"));
  SetTip(ToolButtonConvertData, tr("把资源文件转换为 Pak 或 Wzl 文件"));
  SetTip(RzToolButtonCloseFile, tr("关闭资源文件"));
  SetTip(ToolButtonHomePage, tr("打开官方网站"));
  SetTip(RzToolButtonChangeImageSize, tr("去掉当前图片(或网格中选中的几张图片)的空白边"));
  SetTip(RzToolButtonChangeImageSizeAll, tr("去掉所有图片的空白边"));
  SetTip(ToolButtonClose, tr("退出程序"));
  SetTip(ToolButtonUndo, tr("撤销"));
  SetTip(ToolButtonRedo, tr("重做"));
  m_languageMenu->setTitle(tr("语言"));
  // The language shown is the one checked.
  const QString shown = QLatin1String(LanguageName(CurrentLanguage()));
  for (QAction* item : m_languageMenu->actions())
    item->setChecked(item->data().toString() == shown);
  emit Retranslated();
}

void TMainToolBar::AppendLanguageMenu() {
  if (!m_popupMenuDown->actions().isEmpty())
    m_popupMenuDown->addSeparator();
  m_popupMenuDown->addMenu(m_languageMenu);
}

void TMainToolBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QToolBar::changeEvent(event);
}

QToolButton* TMainToolBar::AddButton(int glyph, int width) {
  auto* button = new QToolButton(this);
  m_widths.insert(button, width);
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
