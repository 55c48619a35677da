// quorvane: the desktop sprite library editor.

#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/EditorArgs.h"
#include "app/EditorSettings.h"
#include "app/MainWindow.h"
#include "app/StartFile.h"
#include "app/Translation.h"
#include "ops/PakPasswords.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/Version.h"

namespace {

QtMessageHandler g_qtHandler = nullptr;

// Qt's own words when it finds no usable display end in an abort; the
// line after them says what to do about it.
void ReportQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_qtHandler != nullptr)
    g_qtHandler(type, context, text);
  if (type == QtFatalMsg && text.contains(QStringLiteral("platform plugin"))) {
    std::fputs(
        "quorvane: the editor needs a display; on a machine without one start it under a "
        "virtual display: xvfb-run quorvane\n",
        stderr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using qv::TEditorArgs;
  const std::vector<std::string> words(argv + 1, argv + argc);
  // --help and --version are answered before Qt starts: they need no display.
  const TEditorArgs info = qv::ReadInfoRequest(words);
  if (info.Action == TEditorArgs::TAction::Help) {
    std::fputs(qv::EditorUsage().c_str(), stdout);
    return EXIT_SUCCESS;
  }
  if (info.Action == TEditorArgs::TAction::Version) {
    std::printf("quorvane %s\n", qv::VersionText().c_str());
    return EXIT_SUCCESS;
  }
  const std::string noDisplay =
      qv::platform::DisplayNamedByEnvironment()
          ? qv::MissingDisplayReason(words, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                     std::getenv("QT_QPA_PLATFORM"))
          : std::string();
  if (!noDisplay.empty()) {
    std::fputs(noDisplay.c_str(), stderr);
    return EXIT_FAILURE;
  }
  g_qtHandler = qInstallMessageHandler(ReportQtMessage);

  qv::TApplication app(argc, argv);
  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> rest;
  for (const QString& word : QCoreApplication::arguments().mid(1))
    rest.push_back(word.toStdString());
  const TEditorArgs args = qv::ReadEditorArgs(rest);
  if (args.Action == TEditorArgs::TAction::Refuse) {
    std::fprintf(stderr, "quorvane: %s\n\n%s", args.Error.c_str(), qv::EditorUsage().c_str());
    return 2;
  }
  QCoreApplication::setApplicationName(QStringLiteral("quorvane"));
  QCoreApplication::setApplicationVersion(QString::fromStdString(qv::VersionText()));
  // Ties the windows to the installed desktop entry (its name and icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("dev.quorvane.Quorvane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.png")));
  qv::TApplication::ApplyAppearance(app);

  // Config.ini, Pak.txt and the error log live in the program folder (or,
  // when it cannot be written or the program is installed, in the user's
  // configuration folder, made here so that the first error can be logged).
  const std::string appDir = qv::ResolveAppDir();
  if (!qv::DirectoryExists(appDir) && !qv::ForceDirectories(appDir)) {
    std::fprintf(stderr,
                 "quorvane: cannot create %s; recent files and the error log are not kept\n",
                 appDir.c_str());
  }
  // The language chosen in the editor before, else the system's.
  qv::ApplyLanguage(qv::TEditorSettings::Load(qv::TEditorSettings::FileIn(appDir))
                        .ShownLanguage(QLocale::system()));
  qv::TfrmMain window(appDir);
  if (!args.File.empty()) {
    const QFileInfo file(QString::fromStdString(args.File));
    if (file.isFile()) {
      qv::OpenWhenStarted(window, file.filePath());
    } else {
      std::fprintf(stderr, "quorvane: %s: no such file\n", args.File.c_str());
    }
  }
  window.show();
  return app.exec();
}
