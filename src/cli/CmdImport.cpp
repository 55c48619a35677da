// quorvane-cli import: brings a folder of pictures (or blank entries) into a library.
#include <iostream>

#include "cli/CliArgs.h"
#include "cli/Interrupt.h"
#include "cli/ProgressLine.h"
#include "ops/BatchImport.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv::cli {

namespace {

TImportContent ParseContent(const std::string& text) {
  if (text == "images+offsets")
    return TImportContent::ImagesAndOffsets;
  if (text == "images")
    return TImportContent::Images;
  if (text == "blank")
    return TImportContent::Blank;
  throw UsageError("--content must be images+offsets, images or blank");
}

TImportMode ParseMode(const std::string& text) {
  if (text == "append")
    return TImportMode::Append;
  if (text == "insert")
    return TImportMode::Insert;
  if (text == "overwrite")
    return TImportMode::Overwrite;
  throw UsageError("--mode must be append, insert or overwrite");
}

}  // namespace

int RunImport(const TArgs& args) {
  args.Allow({"content", "mode", "start", "end", "count", "offsets", "compress", "password"});
  TImportParams params;
  // Parsed before the positionals are counted, because blank content needs no folder.
  params.Content = ParseContent(args.Option("content").value_or("images+offsets"));
  params.Mode = ParseMode(args.Option("mode").value_or("append"));
  const bool blank = params.Content == TImportContent::Blank;
  // Blank content takes the library alone or with a folder; the other kinds need both.
  args.ExpectPositional(blank ? 1 : 2, 2);
  if (!blank) {
    params.Folder = args.At(1);
    if (!DirectoryExists(params.Folder)) {
      std::cerr << "cannot import from " << params.Folder << ": no such folder\n";
      return kExitFailed;
    }
  }
  const std::string offsets = args.Option("offsets").value_or("placement");
  if (offsets == "placement") {
    // Placement offsets are used only when the content includes offsets; "images" ignores them.
    params.OffsetsFromPlacement = params.Content == TImportContent::ImagesAndOffsets;
  } else {
    // Both values must be whole numbers that fit an entry header.
    std::string x, y;
    // Splits "X,Y" at the first comma. A missing Y is allowed, e.g. "5" checks only X.
    const std::string rest = SplitToken(offsets, x, ",");
    SplitToken(rest, y, ",");
    if (x.empty())
      throw UsageError("--offsets must be placement or X,Y");
    // Only checks the numbers; the text itself is what is passed on.
    ParseOffset(x, "--offsets X");
    if (!y.empty())
      ParseOffset(y, "--offsets Y");
    params.OffsetsFromPlacement = false;
    params.OffsetText = offsets;
  }
  params.Compress = args.Has("compress");
  auto library = OpenLibraryForWriting(args.At(0), args);
  if (!library || RefuseReadOnly(*library))
    return kExitFailed;
  params.Start = args.IntOption("start", 0);
  // The defaults cover every existing entry, 0..count-1.
  params.Stop = args.IntOption("end", library->ImageCount() - 1);
  // --count applies only to blank entries appended or inserted, and defaults to 1; any other use
  // is refused.
  if (blank && params.Mode != TImportMode::Overwrite) {
    params.Count = args.IntOption("count", 1);
  } else if (args.Has("count")) {
    throw UsageError("--count is for blank entries appended or inserted");
  }
  TProgressLine line("import");
  const TInterruptGuard interrupt;
  const TImportResult result = RunBatchImport(*library, params, line.Fn(), interrupt.Token());
  // Printed before the result is judged, so the counts and unreadable files are reported even on
  // failure.
  std::cout << "{\"file\":" << JsonString(library->FileName())
            << ",\"imported\":" << result.Imported << ",\"refused\":" << result.Refused
            << ",\"unreadable\":[";
  for (size_t i = 0; i < result.UnreadableFiles.size(); ++i) {
    std::cout << (i > 0 ? "," : "") << JsonString(result.UnreadableFiles[i]);
  }
  std::cout << "],\"count\":" << library->ImageCount() << "}\n";
  if (!result.Ok()) {
    std::cerr << "import into " << library->FileName() << " failed: " << result.Summary() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace qv::cli
