#pragma once

#include <string>

#include "imagelib/GameImages.h"

namespace qv {

inline constexpr char kCreateSucceeded[] = "创建成功 ！！！";
inline constexpr char kCreateFailed[] = "创建失败 ！！！";

// The kinds of the "类型" group, by item position: "Wil", "Wis", "Wzl",
// "Pak". A Wis library cannot be created.
enum class TCreateKind { Wil = 0, Wis = 1, Wzl = 2, Pak = 3 };

struct TCreateParams {
  TCreateKind Kind = TCreateKind::Wil;
  int BitCount = 8;      // Wil only: 8, 16, 24 or 32; the other kinds are created at 8
  std::string FileName;  // created or overwritten
  std::string Password;  // Pak only; empty means "kestrovel"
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

// Creates a new, empty library file (not opened afterwards).
TCreateResult CreateLibrary(const TCreateParams& params);

}  // namespace qv
