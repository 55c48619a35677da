#pragma once

#include <QApplication>
#include <string>

namespace qv {

// The editor's application object. An exception that escapes an event
// handler ends up here: it is written to the error log and shown to no one,
// and the event loop goes on.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Starts in Chinese (Qt's standard buttons read "确定", "取消"; the
  // program's language is chosen later, ApplyLanguage) and sets the window
  // font. Tests call it on their own application object.
  static void ApplyAppearance(QApplication& app);
  // The folder of the error log (the program folder, with a trailing
  // delimiter); until it is set the log goes to the program folder that
  // ResolveAppDir gives.
  void SetLogFolder(const std::string& folder);
  // Writes one unhandled error to the log.
  void LogUnhandled(const char* message);

 private:
  std::string m_logFolder;
};

}  // namespace qv
