#pragma once

#include <string>

#include "imagelib/GameImages.h"
#include "ops/ResultTexts.h"

namespace qv {

// The kinds of the "类型" group, by item position: "Wil", "Wis", "Wzl",
// "Pak". A Wis library cannot be created.
enum class TCreateKind { Wil = 0, Wis = 1, Wzl = 2, Pak = 3 };

struct TCreateParams {
  TCreateKind Kind = TCreateKind::Wil;
  int BitCount = 8;      // Wil and Pak: 8, 16, 24 or 32; a Wzl library keeps none
  std::string FileName;  // created; named with the kind's extension
  std::string Password;  // Pak only; empty means "kestrovel"
  // An existing library (or a leftover index) of that name is replaced: the
  // user was asked, or a script said so.
  bool Overwrite = false;
};

struct TCreateResult {
  bool Ok = false;
  std::string Error;  // why it failed, when there is more to say than the message
  const char* Message() const { return Ok ? kCreateSucceeded : kCreateFailed; }
};

// The bit count of the "8Bit", "16Bit", "24Bit", "32Bit" items.
int CreateBitCountFromItem(int item);
// ".Wil", ".Wis", ".Wzl" or ".Pak".
const char* CreateExtension(TCreateKind kind);
// The name the save dialog proposes: the folder and stem of the last file
// name with the kind's extension (the bare extension the first time).
std::string ProposedCreateName(const std::string& lastFileName, TCreateKind kind);

// Why a library could not be created as asked, or "" (see CreateLibrary).
std::string CreateRefusal(const TCreateParams& params, TImageType type);

// Creates a new, empty library file (not opened afterwards). Refused, with
// the reason, without writing anything: a name without the kind's
// extension (such a library would never be written again), an existing
// file unless Overwrite, an index name that another library of the folder
// already uses, a folder or a file that may not be written in the way, a
// library another program is writing.
TCreateResult CreateLibrary(const TCreateParams& params);

}  // namespace qv
