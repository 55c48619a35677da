#pragma once

#include <string>

#include "ops/PakPasswords.h"

namespace qv {

class TGameImages;

// The Pak password list of the run (Pak.txt in the program folder).
TPakPasswordList& PakPasswordList();

// Sets a Pak library's key material from password and tells whether the
// library's check code accepts it.
bool TryPakPassword(TGameImages& library, const std::string& password);

}  // namespace qv
