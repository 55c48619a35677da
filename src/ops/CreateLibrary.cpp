/*
 * Creates a new, empty library file of a chosen kind and maps the dialog's item positions to bit
 * counts and extensions. CreateLibrary settles the bit count and password for the kind, builds the
 * library object, asks CreateRefusal for a reason to stop, and only then takes the library lock
 * and writes the file. A refusal returns before anything is written.
 */
#include "ops/CreateLibrary.h"

#include <exception>
#include <memory>

#include "imagelib/LibraryKind.h"
#include "imagelib/PakRecords.h"
#include "util/FileUtils.h"
#include "util/LibraryLock.h"
#include "util/TextUtils.h"

namespace qv {

// Item 0, and any position outside 1 to 3, gives 8 bits.
int CreateBitCountFromItem(int item) {
  switch (item) {
    case 1:
      return 16;
    case 2:
      return 24;
    case 3:
      return 32;
    default:
      return 8;
  }
}

const char* CreateExtension(TCreateKind kind) {
  switch (kind) {
    case TCreateKind::Wil:
      return ".Wil";
    case TCreateKind::Wis:
      return ".Wis";
    case TCreateKind::Wzl:
      return ".Wzl";
    case TCreateKind::Pak:
      return ".Pak";
  }
  // Reached only for a value outside the four enumerators, giving an empty extension.
  return "";
}

std::string ProposedCreateName(const std::string& lastFileName, TCreateKind kind) {
  return ExtractFilePath(lastFileName) + ExtractFileStem(lastFileName) + CreateExtension(kind);
}

std::string CreateRefusal(const TCreateParams& params, TImageType type) {
  const std::string& name = params.FileName;
  // The extension is checked first, so a Wil library named "x.bmp" is refused before any folder or
  // existence check runs.
  if (!SameTextAscii(ExtractFileExt(name), KindExtension(type))) {
    return Format("a %s library is named *%s; \"%s\" could never be changed", ImageTypeName(type),
                  KindExtension(type), name.c_str());
  }
  std::vector<std::string> files{name};
  // An empty index name means the kind keeps no index, and only the data file is checked.
  const std::string index = IndexFileNameFor(name, type);
  if (!index.empty())
    files.push_back(index);
  for (const std::string& file : files) {
    if (DirectoryExists(file))
      return "\"" + file + "\" is a folder";
  }
  // This runs even with Overwrite set, so replacing a library never takes over an index that
  // another library uses.
  const std::string owner = OtherLibraryOfIndex(name, type);
  if (!owner.empty()) {
    return "the index \"" + ExtractFileName(index) + "\" belongs to the library \"" + owner + "\"";
  }
  // With Overwrite set, existing files pass here and only their write permission is checked below.
  if (!params.Overwrite) {
    for (const std::string& file : files) {
      if (FileExists(file))
        return "\"" + file + "\" already exists";
    }
  }
  for (const std::string& file : files) {
    const std::string refusal = WriteRefusal(file);
    if (!refusal.empty())
      return refusal;
  }
  return "";
}

TCreateResult CreateLibrary(const TCreateParams& params) {
  TCreateResult result;
  if (params.FileName.empty()) {
    result.Error = "no file name was given";
    return result;
  }
  // A Wzl library ignores params.BitCount and passes this 8 to CreateFile.
  int bitCount = 8;
  std::string password;
  std::unique_ptr<TGameImages> library;
  switch (params.Kind) {
    case TCreateKind::Wis:
      result.Error = "Wis libraries cannot be created";
      return result;
    case TCreateKind::Wil:
      bitCount = params.BitCount;
      if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        result.Error = Format("a Wil library holds 8, 16, 24 or 32 bits, not %d", bitCount);
        return result;
      }
      library = CreateLibraryObject(params.FileName, TImageType::t_Wil);
      break;
    case TCreateKind::Wzl:
      library = CreateLibraryObject(params.FileName, TImageType::t_Wzl);
      break;
    case TCreateKind::Pak:
      // The header keeps a bit count; the editor always asks for 8.
      bitCount = params.BitCount;
      if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        result.Error = Format("a Pak library holds 8, 16, 24 or 32 bits, not %d", bitCount);
        return result;
      }
      password = params.Password.empty() ? kDefaultPakPassword : params.Password;
      library = CreateLibraryObject(params.FileName, TImageType::t_Kestrovel);
      if (!library) {
        result.Error = "Pak libraries are not supported by this build";
        return result;
      }
      break;
  }
  // The type comes from the created object, so the refusal checks that object's extension and
  // index rules.
  const TImageType type = library->ImageType();
  result.Error = CreateRefusal(params, type);
  if (!result.Error.empty())
    return result;
  try {
    // Nobody else writes the library while it is made.
    TLibraryLock lock;
    lock.Acquire(params.FileName, TLibraryLock::DefaultWait());
    // A false return becomes a plain "cannot create" message; a lock timeout or a file error
    // arrives as an exception carrying its own text.
    result.Ok = library->CreateFile(bitCount, password);
    if (!result.Ok)
      result.Error = "cannot create " + params.FileName;
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  return result;
}

}  // namespace qv
