#pragma once

#include <memory>
#include <string>

#include "imagelib/GameImages.h"

namespace qv {

// The kind of a library file: ".Wis" is Wis, ".Wzl" Wzl, ".Pak" Pak when its
// first 13 bytes carry a container signature; everything else is Wil.
TImageType DetectImageType(const std::string& fileName);

// True when 13 signature bytes name a Pak container.
bool HasPakSignature(const uint8_t* first13);

// The (closed) library object for a kind.
std::unique_ptr<TGameImages> CreateLibraryObject(const std::string& fileName, TImageType type);

}  // namespace qv
