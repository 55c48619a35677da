/*
 * Edits the session's list of Pak files and their passwords in a table. Row 0 is the heading, and
 * rows 1 onward hold one entry each. RefStringGrid rebuilds the rows from the list. Adding a file
 * touches only the table, while clearing and importing change the list at once. Saving rebuilds
 * the list from the table, fills empty passwords with kDefaultPakPassword, writes it with
 * SavePakPasswords and closes, saying so if the write failed.
 */
#include "dialogs/PassWordManageDlg.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/MessageBox.h"
#include "dialogs/ResultText.h"
#include "ops/ErrorLog.h"
#include "ops/ResultTexts.h"
#include "session/EditorSession.h"
#include "util/FileUtils.h"

namespace qv {

TFrmPassword::TFrmPassword(TEditorSession& session, QWidget* parent)
    : QDialog(parent),
      StringGridPak(new QTableWidget(1, 3, this)),
      ButtonPasswordAdd(new QPushButton(this)),
      ButtonPasswordClear(new QPushButton(this)),
      ButtonPasswordLoadFile(new QPushButton(this)),
      ButtonPasswordOK(new QPushButton(this)),
      LabelHint(new QLabel(this)),
      OpenDialog(new QFileDialog(this)),
      m_session(session) {
  // One file dialog serves both adding a Pak file and importing a text list. Only its name filter
  // changes, and it takes one existing file.
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  StringGridPak->horizontalHeader()->hide();
  StringGridPak->verticalHeader()->hide();
  StringGridPak->setColumnWidth(0, 58);
  StringGridPak->setColumnWidth(1, 572);
  StringGridPak->setColumnWidth(2, 198);
  StringGridPak->verticalHeader()->setDefaultSectionSize(20);
  LabelHint->setStyleSheet(QStringLiteral("color: red;"));

  auto* panel = new QHBoxLayout;
  panel->addWidget(ButtonPasswordAdd);
  panel->addWidget(ButtonPasswordClear);
  panel->addWidget(ButtonPasswordLoadFile);
  panel->addWidget(ButtonPasswordOK);
  panel->addSpacing(12);
  panel->addWidget(LabelHint, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(StringGridPak, 1);
  layout->addLayout(panel);
  resize(919, 440);

  connect(ButtonPasswordAdd, &QPushButton::clicked, this, &TFrmPassword::ButtonPasswordAddClick);
  connect(ButtonPasswordClear, &QPushButton::clicked, this,
          &TFrmPassword::ButtonPasswordClearClick);
  connect(ButtonPasswordLoadFile, &QPushButton::clicked, this,
          &TFrmPassword::ButtonPasswordLoadFileClick);
  connect(ButtonPasswordOK, &QPushButton::clicked, this, &TFrmPassword::ButtonPasswordOKClick);
  RetranslateUi();
}

void TFrmPassword::RetranslateUi() {
  setWindowTitle(tr("Pak补丁密码管理"));
  ButtonPasswordAdd->setText(tr("增加"));
  ButtonPasswordClear->setText(tr("清空"));
  ButtonPasswordLoadFile->setText(tr("导入"));
  ButtonPasswordOK->setText(tr("保存"));
  LabelHint->setText(
      tr("可以直接把登录器配置器目录下的“登录器参数\\账号\\我的登录器\\登录器补丁读取规则”"
         "里的“Pak.txt”\n放到WIL编辑器目录里就可以读取"));
  StringGridPak->setToolTip(
      tr("每一个Pak文件需要设置正确的读取密码，否则登录器无法正常读取该Pak文件\n"
         "修改密码后点击保存，自动获取密码状态"));
  // The heading row is rewritten on each language change; the entry rows keep what was typed.
  SetCell(0, 0, tr("序号"));
  SetCell(0, 1, tr("文件"));
  SetCell(0, 2, tr("密码"));
}

void TFrmPassword::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QDialog::changeEvent(event);
}

QString TFrmPassword::Cell(int row, int column) const {
  const QTableWidgetItem* item = StringGridPak->item(row, column);
  // A cell never created reads as empty.
  return item ? item->text() : QString();
}

void TFrmPassword::SetCell(int row, int column, const QString& text) {
  QTableWidgetItem* item = StringGridPak->item(row, column);
  // Items are created on first use, so SetCell works on rows just added by setRowCount.
  if (!item) {
    item = new QTableWidgetItem;
    StringGridPak->setItem(row, column, item);
  }
  item->setText(text);
  // The heading row is not for editing.
  if (row == 0)
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void TFrmPassword::Open() {
  RefStringGrid();
  exec();
}

void TFrmPassword::RefStringGrid() {
  const auto& items = m_session.PakPasswords.Items;
  // The table gets one row per entry plus the heading, and extra rows are dropped. Table edits not
  // yet saved are therefore lost on refresh.
  StringGridPak->setRowCount(static_cast<int>(items.size()) + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    // The number column counts from 0, so the first entry, in row 1, shows 0.
    SetCell(row, 0, QString::number(i));
    SetCell(row, 1, QString::fromStdString(items[i].sFileName));
    SetCell(row, 2, QString::fromStdString(items[i].sPassWord));
  }
}

void TFrmPassword::ButtonPasswordAddClick() {
  OpenDialog->setNameFilter(tr("Pak文件 (*.Pak *.pak)"));
  if (OpenDialog->exec() != QDialog::Accepted)
    return;
  const QStringList files = OpenDialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty())
    return;
  // The file goes into a new last row with an empty password. The list is not changed until Save.
  const int row = StringGridPak->rowCount();
  StringGridPak->setRowCount(row + 1);
  SetCell(row, 0, QString::number(row + 1));
  SetCell(row, 1, files.first());
  SetCell(row, 2, QString());
}

void TFrmPassword::ButtonPasswordClearClick() {
  // The session's list is emptied at once, not only the table. Nothing in this dialog writes the
  // file before Save.
  m_session.PakPasswords.Items.clear();
  StringGridPak->setRowCount(1);
}

void TFrmPassword::ButtonPasswordLoadFileClick() {
  OpenDialog->setNameFilter(tr("文本文件 (*.txt *.TXT)"));
  if (OpenDialog->exec() != QDialog::Accepted)
    return;
  const QStringList files = OpenDialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty())
    return;
  try {
    LoadPakPasswords(m_session.PakPasswords, files.first().toStdString());
  } catch (const EFileError& e) {
    // The list keeps its entries; the user learns why nothing was taken.
    WriteLog(m_session.sAppDir, e.what(), true);
    ShowMessage(this, ResultText(kOpenFailed), QString::fromStdString(e.what()));
    return;
  }
  // After a successful import, the table is rebuilt from the list, replacing any unsaved table
  // edits.
  RefStringGrid();
}

void TFrmPassword::ButtonPasswordOKClick() {
  TPakPasswordList& list = m_session.PakPasswords;
  // The list is rebuilt wholly from the table, so what the table shows replaces what the list
  // held.
  list.Items.clear();
  for (int row = 1; row < StringGridPak->rowCount(); ++row) {
    const QString file = Cell(row, 1);
    // Rows without a file name are dropped.
    if (file.isEmpty())
      continue;
    if (Cell(row, 2).isEmpty())
      SetCell(row, 2, QString::fromLatin1(kDefaultPakPassword));
    list.Items.push_back({file.toStdString(), Cell(row, 2).toStdString()});
  }
  // The refresh renumbers the rows and drops the skipped ones.
  RefStringGrid();
  if (!SavePakPasswords(list)) {
    // The list holds the edits for this run; that they did not reach the
    // file is said, as the next start would read the old one.
    const std::string reason = "cannot write the password list " + list.PasswordFile();
    WriteLog(m_session.sAppDir, reason, true);
    ShowMessage(this, ResultText(kPasswordListNotSaved), QString::fromStdString(reason));
  }
  // The dialog closes whether or not the file was written.
  accept();
}

}  // namespace qv
