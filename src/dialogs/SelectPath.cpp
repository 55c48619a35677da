#include "dialogs/SelectPath.h"

#include <QDir>
#include <QFileDialog>

namespace qv {

bool BrowseForFolder(const QString& caption, const QString& root, QString& folder, QWidget* owner) {
  if (!folder.isEmpty() && !QDir(folder).exists())
    folder.clear();
  // Qt's own dialog rather than the desktop's, so it looks the same
  // everywhere and its buttons follow the loaded translation.
  QFileDialog dialog(owner, caption);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!folder.isEmpty()) {
    dialog.setDirectory(folder);
  } else if (!root.isEmpty()) {
    dialog.setDirectory(root);
  }
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty())
    return false;
  folder = QDir::toNativeSeparators(chosen.first());
  return true;
}

}  // namespace qv
