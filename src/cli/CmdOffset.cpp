// quorvane-cli offset: changes one entry's drawing offset straight in the file.
#include <iostream>

#include "cli/CliArgs.h"
#include "imagelib/Wis.h"

namespace qv::cli {

namespace {

// Why entry index cannot take an offset, or "" when it can.
std::string Refusal(TGameImages& library, int index) {
  if (auto* wis = dynamic_cast<TWis*>(&library)) {
    if (index < 0 || index >= wis->ImageCount())
      return "index out of range";
    if (!wis->HeaderInFile(index))
      return "its index record points past the end of the file";
    if (!wis->HeaderWritable(index))
      return "its index record points into the header area or the index";
    return "";
  }
  if (index < 0 || static_cast<size_t>(index) >= library.m_Images.size()) {
    return "index out of range";
  }
  if (library.m_Images[static_cast<size_t>(index)]->Empty()) {
    return "the entry is empty and has no place in the file";
  }
  return "";
}

}  // namespace

int RunOffset(const TArgs& args) {
  args.ExpectPositional(4, 4);
  args.Allow({"password"});
  const int index = ParseInt(args.At(1), "INDEX");
  const int x = ParseOffset(args.At(2), "X");
  const int y = ParseOffset(args.At(3), "Y");
  auto library = OpenLibraryForWriting(args.At(0), args);
  if (!library)
    return kExitFailed;
  if (RefuseReadOnly(*library))
    return kExitFailed;
  const int count = library->ImageType() == TImageType::t_Wis
                        ? library->ImageCount()
                        : static_cast<int>(library->m_Images.size());
  const std::string refusal = Refusal(*library, index);
  if (!refusal.empty()) {
    std::cerr << "cannot set the offset of entry " << index << " (" << count
              << " entries): " << refusal << "\n";
    return kExitFailed;
  }
  library->SetPoint(index, {x, y});
  // SetPoint leaves an entry that has no place in the file as it was.
  if (library->GetPoint(index) != TPoint{x, y}) {
    std::cerr << "cannot set the offset of entry " << index
              << ": the entry has no place in the file yet\n";
    return kExitFailed;
  }
  std::cout << "{\"file\":" << JsonString(library->FileName()) << ",\"index\":" << index
            << ",\"x\":" << x << ",\"y\":" << y << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
