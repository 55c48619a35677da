#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "imagelib/GameImages.h"
#include "imagelib/PakRecords.h"

namespace qv {

// The kind of a library file: ".Wis" is Wis, ".Wzl" Wzl, ".Pak" Pak when its
// first 13 bytes carry a container signature; everything else is Wil.
TImageType DetectImageType(const std::string& fileName);

// True when 13 signature bytes name a Pak container.
bool HasPakSignature(std::span<const uint8_t, kPakSignatureBytes> first);

// The extension a library of a kind carries to be written (".wil", ".wis",
// ".wzl", ".pak"); every other name is only ever viewed.
const char* KindExtension(TImageType type);
// The kind a name's extension gives, if it names one.
std::optional<TImageType> KindOfExtension(const std::string& fileName);
// The index file a library of a kind would use by the naming rule (an
// existing one in any letter case), "" for the kinds without one.
std::string IndexFileNameFor(const std::string& fileName, TImageType type);
// Another library of the same kind in the same folder whose index has the
// same name ("Hum.wil2.wil" and "Hum.wil" both use "Hum.WIX"), or "".
std::string OtherLibraryOfIndex(const std::string& fileName, TImageType type);

// The (closed) library object for a kind.
std::unique_ptr<TGameImages> CreateLibraryObject(const std::string& fileName, TImageType type);

}  // namespace qv
