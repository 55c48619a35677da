// quorvane-cli passwd: moves a Pak file to a new password.
#include <iostream>

#include "cli/CliArgs.h"
#include "imagelib/Kestrovel.h"
#include "ops/PakPasswords.h"

namespace qv::cli {

namespace {

// The password list follows the change as in the editor: the entry with the
// file's name gets the new password; a file not in the list stays out of it.
bool UpdatePasswordList(const std::string& path, const std::string& password) {
  TPakPasswordList list;
  list.g_sAppDir = ResolveAppDir();
  try {
    LoadPakPasswords(list);
  } catch (const EFileError& e) {
    std::cerr << "warning: the password list was not updated: " << e.what() << "\n";
    return false;
  }
  if (!SetPakPassword(list, path, password))
    return false;
  if (!SavePakPasswords(list)) {
    std::cerr << "warning: cannot write the password list " << list.PasswordFile() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int RunPasswd(const TArgs& args) {
  args.ExpectPositional(1, 1);
  args.Allow({"new", "backup", "password"});
  const auto newPassword = args.Option("new");
  if (!newPassword)
    throw UsageError("--new is required");
  const std::string path = args.At(0);
  auto library = OpenLibraryForWriting(path, args);
  if (!library)
    return kExitFailed;
  auto* pak = dynamic_cast<TKestrovel*>(library.get());
  if (pak == nullptr) {
    std::cerr << "cannot change the password of " << path << ": not a Pak library\n";
    return kExitFailed;
  }
  if (RefuseReadOnly(*library))
    return kExitFailed;
  const std::string password = newPassword->empty() ? kDefaultPakPassword : *newPassword;
  const bool backup = args.Has("backup");
  pak->ChangePassword(password, backup);
  const bool listed = UpdatePasswordList(path, password);
  std::cout << "{\"file\":" << JsonString(path)
            << ",\"backup\":" << (backup ? JsonString(path + ".bak") : "null")
            << ",\"passwordListUpdated\":" << (listed ? "true" : "false") << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
