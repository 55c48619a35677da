#pragma once

#include <QSplitter>

class QFileSystemModel;
class QListWidget;
class QTreeView;

namespace qv {

// The left side of the main window: the folder tree (file-system folders
// only) above the list of library files of the chosen folder.
class TFileBrowser : public QSplitter {
  Q_OBJECT
 public:
  explicit TFileBrowser(QWidget* parent = nullptr);

  QTreeView* FolderTree() const { return m_tree; }
  QListWidget* FileList() const { return m_list; }

  // The file-system path of the folder selected in the tree ("" for none).
  QString SelectedFolder() const;
  // Selects (and reveals) a folder in the tree; false when it does not exist.
  bool SelectFolder(const QString& folder);
  // Refills the file list with the bare names of the library files (.wil,
  // .wis, .wzl, .pak, any case) of folder; sub-folders are skipped.
  void ListImageFiles(const QString& folder);
  // Selects the first line equal to name, ignoring case; false when none is.
  bool SelectFileName(const QString& name);
  // The selected line ("" for none).
  QString SelectedFileName() const;

  // True for the extensions the file list shows.
  static bool IsListedExtension(const QString& fileName);

 signals:
  // The user clicked a folder in the tree.
  void FolderClicked();
  // The user double-clicked a line of the file list.
  void FileDoubleClicked();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void RetranslateUi();
  // Scrolls the folder last selected into view once the tree has its rows.
  void RevealPendingFolder();
  void ScrollTreeTo(const QModelIndex& index);

  QFileSystemModel* m_model;
  QTreeView* m_tree;
  QListWidget* m_list;
  QString m_pendingFolder;  // the folder to bring into view once the tree has it
};

}  // namespace qv
