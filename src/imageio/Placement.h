#pragma once

#include <optional>
#include <string>

#include "imagelib/GameImages.h"

namespace qv {

// The sub-folder beside exported images that holds their placement files.
inline constexpr char kPlacementFolder[] = "Placements";

// The placement file of an image file: its folder + "Placements/" + its
// stem + ".txt" ("/out/00042.PNG" → "/out/Placements/00042.txt").
std::string PlacementFileName(const std::string& imageFileName);

// Writes a placement file: X and Y as signed decimal lines, each ended by
// CR LF. False, with the reason, when it cannot be written (the Placements
// folder is missing, the disk is full); a partly written file is removed.
[[nodiscard]] bool WritePlacement(const std::string& fileName, TPoint offset,
                                  std::string* error = nullptr);

// The offset stored for an image file, (0, 0) when it has no placement
// file. A missing or malformed line reads as 0; line breaks may be CR LF,
// LF or CR, and a byte-order mark is skipped. Nothing, with the reason, for
// a placement file that exists but cannot be read.
[[nodiscard]] std::optional<TPoint> ReadPlacement(const std::string& imageFileName,
                                                  std::string* error = nullptr);

}  // namespace qv
