#pragma once

#include <string>

#include "ops/PakPasswords.h"

namespace qv {

class TGameImages;

// The Pak password list of the run (Pak.txt in the program folder).
TPakPasswordList& PakPasswordList();

}  // namespace qv
