#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace qv {

// The languages of the editor's texts. Chinese texts are the source texts
// written in the code; English comes from quorvane_en.qm, built into the
// program.
enum class TLanguage { Chinese, English };

// The name kept in the settings file: "zh_CN" or "en".
const char* LanguageName(TLanguage language);
// The language of a settings value; nullopt for an empty or unknown one.
std::optional<TLanguage> LanguageFromName(const QString& name);
// English for an English system locale (en, en_GB, en_US …), else Chinese.
TLanguage SystemLanguage(const QLocale& system);

// Installs the translators of a language, ours and Qt's own standard texts
// (qtbase), in place of those of the other, and makes its locale the
// default. Every window then gets QEvent::LanguageChange and sets its texts
// anew. False when our English translation could not be loaded (the texts
// then stay Chinese).
bool ApplyLanguage(TLanguage language);
// The language last applied (Chinese before any).
TLanguage CurrentLanguage();

}  // namespace qv
