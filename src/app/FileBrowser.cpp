#include "app/FileBrowser.h"

#include "util/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace qv {

void TFileBrowser::RetranslateUi() {
  m_list->setToolTip(tr("Ctrl + F 查找文件"));
}

void TFileBrowser::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QSplitter::changeEvent(event);
}

TFileBrowser::TFileBrowser(QWidget* parent)
    : QSplitter(Qt::Vertical, parent),
      m_model(new QFileSystemModel(this)),
      m_tree(new QTreeView(this)),
      m_list(new QListWidget(this)) {
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setRootPath(QString());
  m_tree->setModel(m_model);
  for (int column = 1; column < m_model->columnCount(); ++column)
    m_tree->hideColumn(column);
  m_tree->header()->hide();
  // Deep folders scroll sideways rather than being cut short.
  m_tree->header()->setStretchLastSection(false);
  m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_tree->setObjectName(QStringLiteral("RzShellTree1"));
  m_list->setObjectName(QStringLiteral("ListBoxFileName"));
  RetranslateUi();
  addWidget(m_tree);
  addWidget(m_list);
  setChildrenCollapsible(false);
  connect(m_tree, &QTreeView::clicked, this, &TFileBrowser::FolderClicked);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &TFileBrowser::FileDoubleClicked);
  connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] { RevealPendingFolder(); });
  connect(m_tree, &QTreeView::clicked, this, [this] { m_pendingFolder.clear(); });
}

QString TFileBrowser::SelectedFolder() const {
  const QModelIndex index = m_tree->currentIndex();
  if (!index.isValid())
    return {};
  const QString path = m_model->filePath(index);
  return QFileInfo(path).isDir() ? path : QString();
}

bool TFileBrowser::SelectFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (!QFileInfo(clean).isDir())
    return false;
  const QModelIndex index = m_model->index(clean);
  if (!index.isValid())
    return false;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
    m_tree->expand(up);
  m_tree->setCurrentIndex(index);
  ScrollTreeTo(index);
  // The folders above it are read in the background; scroll again once they
  // are, so the selected folder ends up in view.
  m_pendingFolder = clean;
  RevealPendingFolder();
  return true;
}

void TFileBrowser::RevealPendingFolder() {
  // After the tree has laid out the rows just read.
  QTimer::singleShot(50, this, [this] {
    if (m_pendingFolder.isEmpty())
      return;
    const QModelIndex index = m_model->index(m_pendingFolder);
    if (index.isValid() && index == m_tree->currentIndex()) {
      ScrollTreeTo(index);
    }
  });
}

void TFileBrowser::ScrollTreeTo(const QModelIndex& index) {
  m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Scrolling to a deep folder may slide the tree sideways past the start of
  // the names; show the folder's name from its first letter, with a little
  // of its parent's indentation.
  QScrollBar* bar = m_tree->horizontalScrollBar();
  const int nameStart = m_tree->visualRect(index).left() + bar->value();
  bar->setValue(qMax(0, nameStart - m_tree->indentation()));
}

bool TFileBrowser::IsListedExtension(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toUpper();
  return ext == QLatin1String("WIL") || ext == QLatin1String("WIS") ||
         ext == QLatin1String("WZL") || ext == QLatin1String("PAK");
}

void TFileBrowser::ListImageFiles(const QString& folder) {
  if (folder.isEmpty())
    return;
  m_list->clear();
  std::vector<QString> names;
  // The core lists folders with UTF-8 names on every system (a wide
  // listing on Windows), so Chinese names come through unchanged.
  std::vector<qv::platform::TFolderItem> items;
  qv::platform::ListFolder(folder.toStdString(), items);
  for (const qv::platform::TFolderItem& item : items) {
    QCoreApplication::processEvents();
    if (QCoreApplication::closingDown())
      return;
    if (item.IsFolder)
      continue;
    const QString name = QString::fromStdString(item.Name);
    if (IsListedExtension(name))
      names.push_back(name);
  }
  // The folder enumeration order of this platform is arbitrary; list by
  // name, as a desktop file browser does.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  for (const QString& name : names)
    m_list->addItem(name);
}

bool TFileBrowser::SelectFileName(const QString& name) {
  for (int row = 0; row < m_list->count(); ++row) {
    if (m_list->item(row)->text().compare(name, Qt::CaseInsensitive) == 0) {
      m_list->setCurrentRow(row);
      return true;
    }
  }
  return false;
}

QString TFileBrowser::SelectedFileName() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->text() : QString();
}

}  // namespace qv
