#include "ops/LibraryOpen.h"

#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"

namespace qv {

bool UnlockLibrary(TGameImages& library, const std::string& password) {
  auto* pak = dynamic_cast<TKestrovel*>(&library);
  if (pak == nullptr)
    return true;
  pak->InputPassWord(password);
  return pak->CheckPassword();
}

std::unique_ptr<TGameImages> OpenLibraryFile(const std::string& path, TImageType type,
                                             const std::string& password, std::string& error) {
  auto library = CreateLibraryObject(path, type);
  if (!library) {
    error = std::string(ImageTypeName(type)) + " libraries are not supported by this build";
    return nullptr;
  }
  if (!UnlockLibrary(*library, password)) {
    error = "wrong password for " + path;
    return nullptr;
  }
  library->Initialize();
  if (!library->Initialized()) {
    error = path + " is not a valid " + ImageTypeName(type) + " library";
    return nullptr;
  }
  return library;
}

}  // namespace qv
