// quorvane-cli create: a new empty library of a kind and bit count.
#include <iostream>

#include "cli/CliArgs.h"
#include "imagelib/LibraryKind.h"
#include "ops/CreateLibrary.h"
#include "util/TextUtils.h"

namespace qv::cli {

namespace {

// Wil and any value not listed both yield Wil.
TCreateKind CreateKindOf(TImageType type) {
  switch (type) {
    case TImageType::t_Wzl:
      return TCreateKind::Wzl;
    case TImageType::t_Kestrovel:
      return TCreateKind::Pak;
    case TImageType::t_Wis:
      return TCreateKind::Wis;
    case TImageType::t_Wil:
      break;
  }
  return TCreateKind::Wil;
}

// The kind asked for: --kind, which must agree with the name's extension,
// or else the extension itself.
TImageType KindAskedFor(const std::string& path, const std::optional<std::string>& kind) {
  // Empty when the name has no known extension.
  const std::optional<TImageType> named = KindOfExtension(path);
  if (!kind) {
    // Wis is refused as well, since create only makes Wil, Wzl and Pak libraries.
    if (!named || *named == TImageType::t_Wis) {
      throw UsageError("cannot tell the kind of " + path +
                       " from its name: name it .wil, .wzl or .pak, or give --kind");
    }
    return *named;
  }
  TImageType type;
  if (*kind == "wil") {
    type = TImageType::t_Wil;
  } else if (*kind == "wzl") {
    type = TImageType::t_Wzl;
  } else if (*kind == "pak") {
    type = TImageType::t_Kestrovel;
  } else {
    throw UsageError("--kind must be wil, wzl or pak");
  }
  // Compares an optional with a value, so a name with no known extension also fails: "--kind pak"
  // on "out.dat" is rejected.
  if (named != type) {
    throw UsageError("--kind " + *kind + " does not match the name " + path + " (a " + *kind +
                     " library is named *" + KindExtension(type) + ")");
  }
  return type;
}

}  // namespace

int RunCreate(const TArgs& args) {
  args.ExpectPositional(1, 1);
  args.Allow({"kind", "bits", "password", "force"});
  const std::string path = args.At(0);
  // Defaults to 8 and is checked before the kind, so a bad --bits is reported first.
  const int bits = args.IntOption("bits", 8);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    throw UsageError("--bits must be 8, 16, 24 or 32");
  }
  const TImageType type = KindAskedFor(path, args.Option("kind"));
  TCreateParams params;
  params.Kind = CreateKindOf(type);
  params.BitCount = bits;
  params.FileName = path;
  params.Password = args.Option("password").value_or("");
  params.Overwrite = args.Has("force");
  const TCreateResult result = CreateLibrary(params);
  if (!result.Ok) {
    // The --force hint is added only when the error mentions an existing file and --force was not
    // given.
    std::cerr << "cannot create " << path << ": " << result.Error
              << (params.Overwrite || result.Error.find("already exists") == std::string::npos
                      ? ""
                      : " (--force replaces it)")
              << "\n";
    return kExitFailed;
  }
  // A Wzl library stores no bit count: each entry carries its own format.
  std::cout << "{\"created\":" << JsonString(path)
            << ",\"kind\":" << JsonString(ImageTypeName(type))
            << ",\"bitCount\":" << (type == TImageType::t_Wzl ? 8 : bits) << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
