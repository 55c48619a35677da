#include "app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <cstring>

#include "ops/ResultTexts.h"
#include "ops/TextMark.h"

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

QString ResultText(const std::string& text) {
  // A counted sentence: the shown text is the source with a number where
  // "%d" stands.
  for (const char* counted : kCountedTexts) {
    const char* hole = std::strstr(counted, "%d");
    if (hole == nullptr)
      continue;
    const std::string head(counted, hole);
    const std::string tail(hole + 2);
    if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
      continue;
    }
    const std::string number = text.substr(head.size(), text.size() - head.size() - tail.size());
    if (number.find_first_not_of("-0123456789") != std::string::npos)
      continue;
    QString shown = QCoreApplication::translate(kResultContext, counted);
    shown.replace(QLatin1String("%d"), QString::fromStdString(number));
    return shown;
  }
  return QCoreApplication::translate(kResultContext, text.c_str());
}

}  // namespace qv
