#include "app/Application.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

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
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
  // The window font: a Song face at 12 pixels, falling back to the CJK sans
  // serif face that the install brings.
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Noto Sans CJK")});
  font.setPixelSize(12);
  QApplication::setFont(font);
}

}  // namespace qv
