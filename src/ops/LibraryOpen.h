#pragma once

#include <memory>
#include <string>

#include "imagelib/GameImages.h"
#include "imagelib/PakRecords.h"  // kDefaultPakPassword

namespace qv {

// Gives a closed library the password it is to be opened with: a Pak
// library derives its key material and checks it against the file (false
// when the file refuses it); other kinds need none and always pass.
bool UnlockLibrary(TGameImages& library, const std::string& password);

// Opens a library file of a kind (Pak with the password). Null, with the
// reason in error, when the kind is not built in, the password is refused or
// the file is not a library of that kind. File errors propagate as EFileError.
std::unique_ptr<TGameImages> OpenLibraryFile(const std::string& path, TImageType type,
                                             const std::string& password, std::string& error);

}  // namespace qv
