// quorvane-cli convert: copies a library into a new library of another kind.
#include <iostream>

#include "cli/CliArgs.h"
#include "cli/Interrupt.h"
#include "cli/ProgressLine.h"
#include "imagelib/LibraryKind.h"
#include "ops/ConvertLibrary.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv::cli {

int RunConvert(const TArgs& args) {
  args.ExpectPositional(2, 2);
  args.Allow({"compress", "password"});
  const std::string source = args.At(0), target = args.At(1);
  // The target's kind comes only from its extension; the source's kind is read from the file
  // itself.
  const std::string targetExt = ExtractFileExt(target);
  TImageType targetType;
  if (SameTextAscii(targetExt, ".pak")) {
    targetType = TImageType::t_Kestrovel;
  } else if (SameTextAscii(targetExt, ".wzl")) {
    targetType = TImageType::t_Wzl;
  } else {
    throw UsageError("TARGET must end in .pak or .wzl");
  }
  // A missing source is a failed run (exit 1), while an unsupported pair of kinds below is a usage
  // error (exit 2).
  if (!FileExists(source)) {
    std::cerr << "cannot convert " << source << ": no such file\n";
    return kExitFailed;
  }
  const TImageType sourceType = DetectImageType(source);
  // Null when this pair of kinds cannot be converted, e.g. Pak to Wzl.
  const auto kind = ConvertKindFor(sourceType, targetType);
  if (!kind) {
    throw UsageError(std::string("cannot convert ") + ImageTypeName(sourceType) + " into " +
                     ImageTypeName(targetType) + " (wil, wis and wzl go to pak, wil to wzl)");
  }
  TConvertParams params;
  params.Kind = *kind;
  params.SourceName = source;
  params.TargetName = target;
  // Without --password an empty text is passed on.
  params.Password = args.Option("password").value_or("");
  params.Compress = args.Has("compress");
  TProgressLine line("convert");
  // The guard stays alive until the function returns, so an interrupt during ConvertLibrary
  // reaches it through the token.
  const TInterruptGuard interrupt;
  const TConvertResult result = ConvertLibrary(params, line.Fn(), interrupt.Token());
  if (result.Cancelled) {
    std::cerr << "conversion of " << source << " stopped: no target was left behind\n";
    return kExitFailed;
  }
  if (!result.Ok) {
    std::cerr << "cannot convert " << source << ": " << result.Error << "\n";
    return kExitFailed;
  }
  // The one-line JSON result goes to stdout, while every message above goes to stderr.
  std::cout << "{\"source\":" << JsonString(source) << ",\"target\":" << JsonString(target)
            << ",\"kind\":" << JsonString(ImageTypeName(targetType))
            << ",\"compressed\":" << (params.Compress ? "true" : "false")
            << ",\"count\":" << result.Count << "}\n";
  return kExitOk;
}

}  // namespace qv::cli
