#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "ops/PakPasswords.h"
#include "ops/Progress.h"
#include "ops/ResultTexts.h"

namespace qv {

struct TChangePasswordParams {
  std::string NewPassword;  // empty means "kestrovel" (PasswordUsed tells the dialog)
  bool Backup = true;       // "备份原文件": keep a ".bak" copy of the file as it was
  // Pak.txt is written after every change, also when it does not name the
  // file (the editor's way); otherwise only when it does (the command-line
  // tool leaves a list that does not know the file alone).
  bool SaveUnlistedList = true;
};

struct TChangePasswordResult {
  // false: no Pak library was open (Message says which) or it is being changed
  bool Ran = false;
  bool Ok = false;
  bool Cancelled = false;    // stopped on request: the file keeps its old password
  std::string PasswordUsed;  // the password the file now has (put back into the edit)
  bool Listed = false;       // the list names the file and took the new password
  bool ListSaved = false;    // Pak.txt was written
  std::string Error;         // why the change failed
  std::string ListError;     // why Pak.txt could not be written after a change that worked
  std::string Message;       // the text the dialog shows
};

// Re-keys the open Pak library to a new password and records the password
// for its file name in the password list (the first entry with the same
// bare file name; none is added), then saves the list. When the re-keying
// fails the list keeps the old password, which still opens the file. The
// library's read events are routed to progress for the run and put back
// afterwards. When cancel is set before the file is written, the run stops
// with the file and the list untouched (a backup asked for is kept).
// library may be null (no library open); list may be null (no list to keep).
[[nodiscard]] TChangePasswordResult ChangeLibraryPassword(TGameImages* library,
                                                          TPakPasswordList* list,
                                                          const TChangePasswordParams& params,
                                                          const TProgressFn& progress,
                                                          const TCancelToken* cancel = nullptr);

}  // namespace qv
