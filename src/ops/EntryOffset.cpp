#include "ops/EntryOffset.h"

#include "imagelib/Wis.h"
#include "util/FileUtils.h"

namespace qv {

std::string OffsetRefusal(TGameImages& library, int index) {
  if (auto* wis = dynamic_cast<TWis*>(&library)) {
    // Wis libraries read their entries from the file: the index records say
    // where the headers are.
    if (index < 0 || index >= wis->ImageCount())
      return "index out of range";
    if (!wis->HeaderInFile(index))
      return "its index record points past the end of the file";
    if (!wis->HeaderWritable(index))
      return "its index record points into the header area or the index";
    return "";
  }
  if (index < 0 || static_cast<size_t>(index) >= library.m_Images.size())
    return "index out of range";
  if (library.m_Images[static_cast<size_t>(index)]->Empty())
    return "the entry is empty and has no place in the file";
  return "";
}

TOffsetResult SetEntryOffset(TGameImages& library, int index, TPoint point) {
  TOffsetResult result;
  if (!library.ReadOnlyReason().empty()) {
    result.Error = "cannot change " + library.FileName() + ": " + library.ReadOnlyReason();
    return result;
  }
  result.Error = OffsetRefusal(library, index);
  if (!result.Error.empty())
    return result;
  try {
    library.SetPoint(index, point);
  } catch (const EFileError& e) {
    // The entry's header could not be written; the file keeps the old offset.
    result.Error = e.what();
    return result;
  }
  // SetPoint leaves an entry that has no place in the file as it was.
  if (library.GetPoint(index) != point) {
    result.Error = "the entry has no place in the file yet";
    return result;
  }
  result.Ok = true;
  return result;
}

}  // namespace qv
