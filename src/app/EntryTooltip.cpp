/*
 * Builds a grid cell's tooltip text from the open library, returning an empty string for anything
 * it cannot read.
 */
#include "app/EntryTooltip.h"

#include <exception>
#include <optional>

#include "app/KindLine.h"
#include "imagelib/GameImages.h"
#include "util/TextUtils.h"

namespace qv {

std::string EntryTooltip(TGameImages& library, int entry) {
  // Returns early without touching the library when it is not open, is being updated, or the entry
  // is out of range.
  if (!library.Initialized() || library.Updating() || entry < 0 || entry >= library.ImageCount()) {
    return {};
  }
  try {
    const TGraphic* graphic = library.GetBitmap(entry);
    if (graphic == nullptr)
      return {};
    const TPoint offset = library.GetPoint(entry);
    std::string text = SpriteLine(entry, graphic->Width(), graphic->Height(), offset.X, offset.Y);
    const std::optional<std::string> format = EntryKindLine(library, entry);
    text += '\n';
    // EntryKindLine gives nullopt for library kinds without a per-entry format, and the
    // library-wide kind line is used instead.
    text += format ? *format : OpenKindLine(library);
    return text;
  } catch (const std::exception&) {
    // An entry that cannot be read has nothing to tell.
    return {};
  }
}

}  // namespace qv
