#pragma once

#include <QString>

namespace qv {

class TfrmMain;

// Opens the library named on the editor's command line right after the
// window's start-up step has run: that step reads the password list, so a
// listed Pak file opens without a prompt. The path is made absolute first,
// as the recent-files list keeps full paths.
void OpenWhenStarted(TfrmMain& window, const QString& fileName);

}  // namespace qv
