/*
 * Reads one picture and places it as a single entry in an update of its own. LoadSinglePicture
 * sets options so that an unreadable file yields no image rather than a blank one.
 * ImportSinglePicture checks the picture and the library, opens an update, places the entry, then
 * closes the update; a failure to save there overrides an earlier success.
 */
#include "ops/SingleImport.h"

#include <exception>

#include "util/FileUtils.h"

namespace qv {

TImportImage LoadSinglePicture(TGameImages& library, const std::string& fileName) {
  TImportOptions options;
  options.TgaWhiteTransparent = false;
  options.BlankWhenUnreadable = false;
  return LoadImportImage(library, fileName, options);
}

TSingleImportResult ImportSinglePicture(TGameImages& library, TImportImage& picture,
                                        const TSingleImportParams& params) {
  TSingleImportResult result;
  if (!picture.Image) {
    result.Error = picture.Error.empty() ? "the picture cannot be read" : picture.Error;
    return result;
  }
  if (!library.Initialized() || library.Updating()) {
    result.Error = "the library is not open";
    return result;
  }
  // Append passes -1 instead of Target; insert and overwrite pass the entry they work on.
  library.BeginUpdate(params.Mode == TImportMode::Append ? -1 : params.Target);
  result.Ok = PlaceEntry(library, params.Mode,
                         library.MakeEntry(*picture.Image, params.Offset.X, params.Offset.Y,
                                           params.Compress, picture.Alpha.get()));
  if (!result.Ok) {
    result.Error = library.ReadOnlyReason().empty()
                       ? "the library did not take the picture"
                       : "cannot change " + library.FileName() + ": " + library.ReadOnlyReason();
  }
  // EndUpdate runs even after a refused entry, so the update opened above is always closed.
  try {
    library.EndUpdate();
  } catch (const EFileError& e) {
    // The library's files are as they were, and the library shows them again.
    result.Ok = false;
    result.Error = e.what();
  }
  return result;
}

}  // namespace qv
