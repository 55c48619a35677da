/*
 * Decides which library kind a file name stands for, maps kinds to and from their write
 * extensions, finds the index file of the kinds that keep one, and makes the unopened library
 * object for a kind. Only DetectImageType reads file contents, and only for a .Pak name.
 * Everything else comes from the name alone, so KindOfExtension and DetectImageType can disagree
 * about the same file.
 */
#include "imagelib/LibraryKind.h"

#include <array>
#include <string>
#include <vector>

#include "imagelib/Kestrovel.h"
#include "imagelib/PakRecords.h"
#include "imagelib/Wil.h"
#include "imagelib/Wis.h"
#include "imagelib/Wzl.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

bool HasPakSignature(std::span<const uint8_t, kPakSignatureBytes> first) {
  // The container's own reader decides, so detection and opening agree.
  return PakFlavourOf(first) >= 0;
}

TImageType DetectImageType(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  if (SameTextAscii(ext, ".Wis"))
    return TImageType::t_Wis;
  if (SameTextAscii(ext, ".Wzl"))
    return TImageType::t_Wzl;
  // Only .Pak needs the file's contents: with a signature it is a Kestrovel container, otherwise a
  // Wil library that carries that extension.
  if (SameTextAscii(ext, ".Pak")) {
    // Starts zeroed, so any byte the read leaves unfilled is zero.
    std::array<uint8_t, kPakSignatureBytes> first{};
    try {
      TFileStream stream(fileName, TFileStream::Mode::ReadOnly);
      stream.ReadAtZeroFill(0, first.data(), first.size());
    } catch (const EFileError&) {
      // A file that cannot be read has no signature; it is then taken as a
      // Wil library, whose own open reports the failure.
      return TImageType::t_Wil;
    }
    return HasPakSignature(first) ? TImageType::t_Kestrovel : TImageType::t_Wil;
  }
  return TImageType::t_Wil;
}

const char* KindExtension(TImageType type) {
  switch (type) {
    case TImageType::t_Wil:
      return ".wil";
    case TImageType::t_Wis:
      return ".wis";
    case TImageType::t_Wzl:
      return ".wzl";
    case TImageType::t_Kestrovel:
      return ".pak";
  }
  return "";
}

// Goes by the extension alone and ignores ASCII case: "A.PAK" gives t_Kestrovel even when the file
// has no signature, and "A.bmp" gives nothing.
std::optional<TImageType> KindOfExtension(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  for (const TImageType type :
       {TImageType::t_Wil, TImageType::t_Wis, TImageType::t_Wzl, TImageType::t_Kestrovel}) {
    if (SameTextAscii(ext, KindExtension(type)))
      return type;
  }
  return std::nullopt;
}

std::string IndexFileNameFor(const std::string& fileName, TImageType type) {
  std::string rule;
  if (type == TImageType::t_Wil)
    rule = TWil::IndexFileName(fileName);
  else if (type == TImageType::t_Wzl)
    rule = TWzl::IndexFileName(fileName);
  else
    return "";
  // A file already on disk under another letter case wins over the rule's spelling; when none
  // exists, the rule's name is returned as is.
  const std::string found = FindFileIgnoreCase(rule);
  return found.empty() ? rule : found;
}

std::string OtherLibraryOfIndex(const std::string& fileName, TImageType type) {
  const std::string index = IndexFileNameFor(fileName, type);
  if (index.empty())
    return "";
  const std::string folder = ExtractFilePath(fileName);
  const std::string own = ExtractFileName(fileName);
  std::vector<platform::TFolderItem> items;
  if (!platform::ListFolder(folder, items))
    return "";
  for (const platform::TFolderItem& item : items) {
    const std::string& name = item.Name;
    // Skips the library itself, folder items that are not files, and names whose extension is not
    // the kind's own; each remaining candidate's index name is worked out by the same rule and
    // compared ignoring case.
    if (name == own || !item.IsFile || !SameTextAscii(ExtractFileExt(name), KindExtension(type)))
      continue;
    if (SameTextAscii(ExtractFileName(IndexFileNameFor(folder + name, type)),
                      ExtractFileName(index))) {
      return folder + name;
    }
  }
  return "";
}

std::unique_ptr<TGameImages> CreateLibraryObject(const std::string& fileName, TImageType type) {
  switch (type) {
    case TImageType::t_Wil:
      return std::make_unique<TWil>(fileName);
    case TImageType::t_Wis:
      return std::make_unique<TWis>(fileName);
    case TImageType::t_Wzl:
      return std::make_unique<TWzl>(fileName);
    case TImageType::t_Kestrovel:
      return std::make_unique<TKestrovel>(fileName);
  }
  // Reached only for a value outside the four enumerators.
  return nullptr;
}

}  // namespace qv
