#include "app/StartFile.h"

#include <QFileInfo>
#include <QTimer>

#include "app/MainWindow.h"

namespace qv {

void OpenWhenStarted(TfrmMain& window, const QString& fileName) {
  const QString path = QFileInfo(fileName).absoluteFilePath();
  // The start-up timer fires once; this slot runs after the window's own,
  // which was connected first.
  QObject::connect(window.TimerStart(), &QTimer::timeout, &window,
                   [&window, path] { window.OpenImageFile(path); });
}

}  // namespace qv
