#include "app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace qv {

namespace {

// The translators installed now; owned by the application object, so they
// go with it.
struct TInstalled {
  QPointer<QTranslator> Own;
  QPointer<QTranslator> Qt;
  TLanguage Language = TLanguage::Chinese;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

void Remove(QPointer<QTranslator>& translator) {
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator.data();
  }
  translator.clear();
}

// A new translator of a .qm file, installed; nullptr when it cannot be read.
QTranslator* Install(const QString& file, const QString& folder) {
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!translator->load(file, folder))
    return nullptr;
  QCoreApplication::installTranslator(translator.get());
  return translator.release();
}

}  // namespace

const char* LanguageName(TLanguage language) {
  return language == TLanguage::English ? "en" : "zh_CN";
}

std::optional<TLanguage> LanguageFromName(const QString& name) {
  for (TLanguage language : {TLanguage::Chinese, TLanguage::English}) {
    if (name.trimmed() == QLatin1String(LanguageName(language)))
      return language;
  }
  return std::nullopt;
}

TLanguage SystemLanguage(const QLocale& system) {
  return system.language() == QLocale::English ? TLanguage::English : TLanguage::Chinese;
}

bool ApplyLanguage(TLanguage language) {
  TInstalled& installed = Installed();
  Remove(installed.Own);
  Remove(installed.Qt);
  const bool english = language == TLanguage::English;
  QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                              : QLocale(QLocale::Chinese, QLocale::China));
  // Qt's standard buttons and dialogs ("确定", "取消" or "OK", "Cancel").
  installed.Qt = Install(english ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  bool loaded = true;
  if (english) {
    installed.Own = Install(QStringLiteral("quorvane_en"), QStringLiteral(":/i18n"));
    loaded = installed.Own != nullptr;
  }
  installed.Language = loaded ? language : TLanguage::Chinese;
  if (!installed.Qt && !installed.Own) {
    // Nothing was installed, so Qt sent no LanguageChange: send it, so the
    // windows still follow the locale's formats.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  }
  return loaded;
}

TLanguage CurrentLanguage() {
  return Installed().Language;
}

}  // namespace qv
