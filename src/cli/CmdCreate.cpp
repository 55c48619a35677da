// quorvane-cli create: a new empty library of a kind and bit count.
#include <iostream>

#include "cli/CliArgs.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/PakRecords.h"
#include "util/FileUtils.h"

namespace qv::cli {

int RunCreate(const TArgs& args) {
  args.ExpectPositional(1, 1);
  args.Allow({"kind", "bits", "password"});
  const std::string path = args.At(0);
  const std::string kind = args.Option("kind").value_or("wil");
  const int bits = args.IntOption("bits", 8);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    throw UsageError("--bits must be 8, 16, 24 or 32");
  }
  TImageType type;
  if (kind == "wil") {
    type = TImageType::t_Wil;
  } else if (kind == "wzl") {
    type = TImageType::t_Wzl;
  } else if (kind == "pak") {
    type = TImageType::t_Kestrovel;
  } else {
    throw UsageError("--kind must be wil, wzl or pak");
  }
  std::string password = args.Option("password").value_or("");
  if (type == TImageType::t_Kestrovel && password.empty())
    password = kDefaultPakPassword;
  // A Wzl library stores no bit count: each entry carries its own format.
  const auto library = CreateLibraryObject(path, type);
  if (!library || !library->CreateFile(bits, password)) {
    std::cerr << "cannot create " << path << "\n";
    return kExitFailed;
  }
  std::cout << "{\"created\":" << JsonString(path) << ",\"kind\":" << JsonString(kind)
            << ",\"bitCount\":" << (type == TImageType::t_Wzl ? 8 : bits) << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
