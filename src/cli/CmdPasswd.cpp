// quorvane-cli passwd: moves a Pak file to a new password.
#include <iostream>
#include <optional>

#include "cli/CliArgs.h"
#include "ops/ChangePasswordFlow.h"

namespace qv::cli {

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
  if (library->ImageType() != TImageType::t_Kestrovel) {
    std::cerr << "cannot change the password of " << path << ": not a Pak library\n";
    return kExitFailed;
  }
  if (RefuseReadOnly(*library))
    return kExitFailed;
  // The password list follows the change as in the editor: the entry with
  // the file's name gets the new password; a file not in the list stays out
  // of it, and a list that cannot be read is left as it is.
  std::optional<TPakPasswordList> list(std::in_place);
  list->AppDir = ResolveAppDir();
  std::string listWarning;
  try {
    LoadPakPasswords(*list);
  } catch (const EFileError& e) {
    listWarning = std::string("the password list was not updated: ") + e.what();
    list.reset();
  }
  TChangePasswordParams params;
  params.NewPassword = *newPassword;
  params.Backup = args.Has("backup");
  params.SaveUnlistedList = false;
  const TChangePasswordResult result =
      ChangeLibraryPassword(library.get(), list ? &*list : nullptr, params, nullptr);
  if (!result.Ok) {
    std::cerr << "cannot change the password of " << path << ": " << result.Error << "\n";
    return kExitFailed;
  }
  if (!listWarning.empty())
    std::cerr << "warning: " << listWarning << "\n";
  if (!result.ListError.empty())
    std::cerr << "warning: " << result.ListError << "\n";
  const bool listed = result.Listed && result.ListSaved;
  std::cout << "{\"file\":" << JsonString(path)
            << ",\"backup\":" << (params.Backup ? JsonString(path + ".bak") : "null")
            << ",\"passwordListUpdated\":" << (listed ? "true" : "false") << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
