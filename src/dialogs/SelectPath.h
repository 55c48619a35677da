#pragma once

#include <QString>

class QWidget;

namespace qv {

// Asks for a folder in a modal folder picker owned by owner and titled
// caption. The tree starts at root when it is not empty; an existing folder
// is pre-selected, otherwise folder is cleared first. On OK folder receives
// the chosen path and the result is true; on cancel folder is unchanged.
bool BrowseForFolder(const QString& caption, const QString& root, QString& folder, QWidget* owner);

}  // namespace qv
