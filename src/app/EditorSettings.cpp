/*
 * Loads and saves TEditorSettings in an INI file through QSettings, with every key grouped under a
 * section such as "window/" or "preview/". Enums are stored by name: the background through
 * BackgroundName and BackgroundFromName, the thumbnail size through ThumbnailSizeName and
 * ThumbnailSizeFromName. Numbers are clamped to their ranges, and booleans are read only from
 * exact words, so a hand-edited value either gives something usable or the default. Load starts
 * from a default-built struct and overwrites only what it can read, and Save writes every field
 * back.
 */
#include "app/EditorSettings.h"

#include <QSettings>
#include <algorithm>

#include "app/AnimationSequencer.h"

namespace qv {

namespace {

// Checker breaks out of the switch so that the final return also covers any value outside the
// enum.
const char* BackgroundName(TPreviewBackground background) {
  switch (background) {
    case TPreviewBackground::Black:
      return "black";
    case TPreviewBackground::White:
      return "white";
    case TPreviewBackground::Custom:
      return "custom";
    case TPreviewBackground::Checker:
      break;
  }
  return "checker";
}

// The match is exact and case-sensitive; any other name, including the empty string of a missing
// key, gives Checker.
TPreviewBackground BackgroundFromName(const QString& name) {
  for (TPreviewBackground background : {TPreviewBackground::Checker, TPreviewBackground::Black,
                                        TPreviewBackground::White, TPreviewBackground::Custom}) {
    if (name == QLatin1String(BackgroundName(background)))
      return background;
  }
  return TPreviewBackground::Checker;
}

// A number out of range is clamped rather than dropped, so a zoom far above the maximum becomes
// high. Text that is not a number, or a missing key, gives fallback.
int IntIn(const QSettings& settings, const char* key, int fallback, int low, int high) {
  bool ok = false;
  const int value = settings.value(QLatin1String(key)).toInt(&ok);
  return ok ? std::clamp(value, low, high) : fallback;
}

// Accepts true, 1, false and 0 in any case and with surrounding spaces, so " TRUE " reads as true.
// "yes", or a missing key, keeps fallback.
bool BoolIn(const QSettings& settings, const char* key, bool fallback) {
  const QVariant value = settings.value(QLatin1String(key));
  if (!value.isValid())
    return fallback;
  const QString text = value.toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1"))
    return true;
  if (text == QLatin1String("false") || text == QLatin1String("0"))
    return false;
  return fallback;
}

}  // namespace

QString TEditorSettings::FileIn(const std::string& appDir) {
  return QString::fromStdString(appDir) + QStringLiteral("Quorvane.ini");
}

TEditorSettings TEditorSettings::Load(const QString& file) {
  TEditorSettings s;
  const QSettings settings(file, QSettings::IniFormat);
  s.Geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  s.LeftRight = settings.value(QStringLiteral("window/leftRight")).toByteArray();
  s.PreviewGrid = settings.value(QStringLiteral("window/previewGrid")).toByteArray();
  s.TreeList = settings.value(QStringLiteral("window/treeList")).toByteArray();
  // Each reader gets the struct's current default as its fallback.
  s.Zoom = IntIn(settings, "preview/zoom", s.Zoom, TPreviewView::kFit, TPreviewView::kMaxZoom);
  s.Background =
      BackgroundFromName(settings.value(QStringLiteral("preview/background")).toString());
  // A missing or unparsable colour name gives an invalid QColor, which leaves the default colour
  // in place.
  const QColor colour(settings.value(QStringLiteral("preview/colour")).toString());
  if (colour.isValid())
    s.CustomColour = colour;
  s.Anchor = BoolIn(settings, "preview/anchor", s.Anchor);
  s.ThumbnailSize = ThumbnailSizeFromName(
      settings.value(QStringLiteral("grid/thumbnailSize")).toString().toUtf8().constData());
  s.Fps = IntIn(settings, "animation/fps", s.Fps, TAnimationSequencer::kMinFps,
                TAnimationSequencer::kMaxFps);
  s.Loop = BoolIn(settings, "animation/loop", s.Loop);
  // An unknown value is as good as none: the system's language.
  const QString language = settings.value(QStringLiteral("interface/language")).toString();
  if (LanguageFromName(language))
    s.Language = language.trimmed();
  return s;
}

// value_or takes its argument by value, so SystemLanguage is called even when a language was
// chosen.
TLanguage TEditorSettings::ShownLanguage(const QLocale& system) const {
  return LanguageFromName(Language).value_or(SystemLanguage(system));
}

// QSettings opens the existing file, so keys this method does not set are kept.
bool TEditorSettings::Save(const QString& file) const {
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(QStringLiteral("window/geometry"), Geometry);
  settings.setValue(QStringLiteral("window/leftRight"), LeftRight);
  settings.setValue(QStringLiteral("window/previewGrid"), PreviewGrid);
  settings.setValue(QStringLiteral("window/treeList"), TreeList);
  settings.setValue(QStringLiteral("preview/zoom"), Zoom);
  settings.setValue(QStringLiteral("preview/background"),
                    QLatin1String(BackgroundName(Background)));
  // name() writes the colour as "#rrggbb", a form the QColor string constructor in Load reads
  // back.
  settings.setValue(QStringLiteral("preview/colour"), CustomColour.name());
  settings.setValue(QStringLiteral("preview/anchor"), Anchor);
  settings.setValue(QStringLiteral("grid/thumbnailSize"),
                    QLatin1String(ThumbnailSizeName(ThumbnailSize)));
  settings.setValue(QStringLiteral("animation/fps"), Fps);
  settings.setValue(QStringLiteral("animation/loop"), Loop);
  // An empty Language removes the key instead of writing an empty value, so the next Load follows
  // the system's language again.
  if (Language.isEmpty())
    settings.remove(QStringLiteral("interface/language"));
  else
    settings.setValue(QStringLiteral("interface/language"), Language);
  // QSettings writes lazily; sync forces the write now, so status reports whether it failed.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace qv
