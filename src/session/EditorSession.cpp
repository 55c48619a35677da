/*
 * Sets the session's program folder, with a trailing delimiter, and passes it to the Pak password
 * list.
 */
#include "session/EditorSession.h"

#include "util/TextUtils.h"

namespace qv {

TEditorSession::TEditorSession(const std::string& appDir)
    : sAppDir(IncludeTrailingDelimiter(appDir)) {
  PakPasswords.AppDir = sAppDir;
}

}  // namespace qv
