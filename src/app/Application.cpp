#include "app/Application.h"

#include <QFont>
#include <exception>

#include "app/Translation.h"
#include "ops/ErrorLog.h"

namespace qv {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    LogUnhandled(error.what());
  } catch (...) {
    LogUnhandled("unknown error");
  }
  return false;
}

void TApplication::SetLogFolder(const std::string& folder) {
  m_logFolder = folder;
}

void TApplication::LogUnhandled(const char* message) {
  if (m_logFolder.empty()) {
    WriteLog(message, true);
  } else {
    WriteLog(m_logFolder, message, true);
  }
}

void TApplication::ApplyAppearance(QApplication& app) {
  ApplyLanguage(TLanguage::Chinese);
  // The window font: a Song face at 12 pixels, falling back to the CJK sans
  // serif face that the install brings.
  QFont font = app.font();
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Noto Sans CJK")});
  font.setPixelSize(12);
  app.setFont(font);
}

}  // namespace qv
