/*
 * Matches a result sentence against each counted template in kCountedTexts by the text around its
 * "%d". On a match the template is translated and the original digits are put back in; any other
 * text is translated as a whole.
 */
#include "dialogs/ResultText.h"

#include <QCoreApplication>
#include <cstring>

#include "ops/ResultTexts.h"
#include "ops/TextMark.h"

namespace qv {

QString ResultText(const std::string& text) {
  // A counted sentence: the shown text is the source with a number where
  // "%d" stands.
  for (const char* counted : kCountedTexts) {
    const char* hole = std::strstr(counted, "%d");
    if (hole == nullptr)
      continue;
    const std::string head(counted, hole);
    const std::string tail(hole + 2);
    // The text must be longer than head and tail together, so at least one character is left for
    // the number.
    if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
      continue;
    }
    const std::string number = text.substr(head.size(), text.size() - head.size() - tail.size());
    // Only a sign and digits count as a number; otherwise the next template is tried.
    if (number.find_first_not_of("-0123456789") != std::string::npos)
      continue;
    QString shown = QCoreApplication::translate(kResultContext, counted);
    shown.replace(QLatin1String("%d"), QString::fromStdString(number));
    return shown;
  }
  // Qt returns the source text when no translation exists, so unknown text passes through.
  return QCoreApplication::translate(kResultContext, text.c_str());
}

}  // namespace qv
