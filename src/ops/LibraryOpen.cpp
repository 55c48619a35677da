#include "ops/LibraryOpen.h"

#include <utility>

#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"
#include "util/FileUtils.h"

namespace qv {

namespace {

TOpenResult Failed(TOpenResult result, TOpenFailure failure, std::string reason) {
  result.Library.reset();
  result.Failure = failure;
  result.Reason = std::move(reason);
  return result;
}

// Unlocks a Pak library with the passwords its source gives. A source that
// gives up after a refused password leaves the file refused; one that gives
// none at all was cancelled (the user closed the first prompt).
TOpenFailure UnlockPak(TKestrovel& pak, const TPasswordSource& source) {
  std::optional<std::string> tried;
  for (;;) {
    const std::optional<std::string> password = source(tried);
    if (!password)
      return tried ? TOpenFailure::Refused : TOpenFailure::Cancelled;
    pak.InputPassWord(*password);
    if (pak.CheckPassword())
      return TOpenFailure::None;
    tried = password;
  }
}

}  // namespace

TPasswordSource OnePassword(std::string password) {
  return [password = std::move(password)](const std::optional<std::string>& refused) {
    return refused ? std::nullopt : std::optional<std::string>(password);
  };
}

std::string TOpenResult::Message() const {
  if (Failure == TOpenFailure::None || Failure == TOpenFailure::Cancelled)
    return "";
  return "cannot open " + Path + ": " + Reason;
}

TOpenResult OpenLibrary(const TOpenRequest& request) {
  TOpenResult result;
  result.Path = request.Path;
  if (DirectoryExists(request.Path))
    return Failed(std::move(result), TOpenFailure::Folder, "is a folder");
  if (!FileExists(request.Path))
    return Failed(std::move(result), TOpenFailure::Missing, "no such file");
  try {
    const TImageType kind = request.Kind ? *request.Kind : DetectImageType(request.Path);
    result.Library = CreateLibraryObject(request.Path, kind);
    if (!result.Library) {
      return Failed(
          std::move(result), TOpenFailure::Unsupported,
          std::string(ImageTypeName(kind)) + " libraries are not supported by this build");
    }
    if (request.BeforeRead)
      request.BeforeRead(*result.Library);
    if (request.HoldWriteLock)
      result.Library->HoldWriteLock();
    if (auto* pak = dynamic_cast<TKestrovel*>(result.Library.get())) {
      const TOpenFailure unlocked =
          UnlockPak(*pak, request.Password ? request.Password : OnePassword(kDefaultPakPassword));
      if (unlocked != TOpenFailure::None) {
        return Failed(std::move(result), unlocked,
                      unlocked == TOpenFailure::Refused ? "wrong password" : "");
      }
    }
    result.Library->Initialize();
    if (!result.Library->Initialized()) {
      return Failed(
          std::move(result), TOpenFailure::NotALibrary,
          std::string("not a valid ") + ImageTypeName(kind) + " library (unknown header)");
    }
  } catch (const std::exception& e) {
    // A file that cannot be opened or read, a lock another program holds, a
    // reader that gives up: said as the open's reason; the object made so
    // far goes.
    return Failed(std::move(result), TOpenFailure::FileError, e.what());
  }
  return result;
}

TOpenResult OpenLibraryFile(const std::string& path, TImageType kind, const std::string& password) {
  TOpenRequest request;
  request.Path = path;
  request.Kind = kind;
  request.Password = OnePassword(password);
  return OpenLibrary(request);
}

}  // namespace qv
