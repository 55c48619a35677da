#include "ops/CreateLibrary.h"

#include <exception>
#include <memory>

#include "imagelib/LibraryKind.h"
#include "imagelib/PakRecords.h"
#include "util/TextUtils.h"

namespace qv {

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
  return "";
}

std::string ProposedCreateName(const std::string& lastFileName, TCreateKind kind) {
  return ExtractFilePath(lastFileName) + ExtractFileStem(lastFileName) + CreateExtension(kind);
}

TCreateResult CreateLibrary(const TCreateParams& params) {
  TCreateResult result;
  if (params.FileName.empty()) {
    result.Error = "no file name was given";
    return result;
  }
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
      library = std::make_unique<TGameImages>(params.FileName, TImageType::t_Wil);
      break;
    case TCreateKind::Wzl:
      library = std::make_unique<TGameImages>(params.FileName, TImageType::t_Wzl);
      break;
    case TCreateKind::Pak:
      password = params.Password.empty() ? kDefaultPakPassword : params.Password;
      library = CreateLibraryObject(params.FileName, TImageType::t_Kestrovel);
      if (!library) {
        result.Error = "Pak libraries are not supported by this build";
        return result;
      }
      break;
  }
  try {
    result.Ok = library->CreateFile(bitCount, password);
    if (!result.Ok)
      result.Error = "cannot create " + params.FileName;
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  return result;
}

}  // namespace qv
