#pragma once

#include <string>

#include "imagelib/GameImages.h"

namespace qv {

// The sub-folder beside exported images that holds their placement files.
inline constexpr char kPlacementFolder[] = "Placements";

// The placement file of an image file: its folder + "Placements/" + its
// stem + ".txt" ("/out/00042.PNG" → "/out/Placements/00042.txt").
std::string PlacementFileName(const std::string& imageFileName);

// Writes a placement file: X and Y as signed decimal lines, each ended by
// CR LF. Nothing is reported when it cannot be written (the Placements
// folder is missing, the disk is full); a partly written file is removed.
void WritePlacement(const std::string& fileName, TPoint offset);

// The offset stored for an image file, (0, 0) when it has no placement
// file. A missing or malformed line reads as 0; line breaks may be CR LF,
// LF or CR, and a byte-order mark is skipped. A placement file that exists
// but cannot be read throws EFileError.
TPoint ReadPlacement(const std::string& imageFileName);

}  // namespace qv
