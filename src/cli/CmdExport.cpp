// quorvane-cli export: writes a range of entries as image and placement files.
#include <iostream>

#include "cli/CliArgs.h"
#include "cli/Interrupt.h"
#include "cli/ProgressLine.h"
#include "ops/BatchExport.h"
#include "util/FileUtils.h"

namespace qv::cli {

namespace {

TExportFormat ParseFormat(const std::string& text) {
  if (text == "png")
    return TExportFormat::Png;
  if (text == "bmp")
    return TExportFormat::Bmp;
  if (text == "tga")
    return TExportFormat::Tga;
  if (text == "auto")
    return TExportFormat::Auto;
  throw UsageError("--format must be png, bmp, tga or auto");
}

}  // namespace

int RunExport(const TArgs& args) {
  args.ExpectPositional(2, 2);
  args.Allow({"from", "to", "format", "threads", "password"});
  // The text is kept so the JSON echoes exactly what was asked for.
  const std::string format = args.Option("format").value_or("png");
  TExportParams params;
  params.Format = ParseFormat(format);
  params.Threads = args.IntOption("threads", 0);
  params.Split = params.Threads == 0;  // a given thread count is kept to
  // Checked after Split is set; 0 means automatic, and anything above 256 is refused.
  if (params.Threads < 0 || params.Threads > 256) {
    throw UsageError("--threads must be between 1 and 256 (0: automatic)");
  }
  params.Folder = args.At(1);
  auto library = OpenLibrary(args.At(0), args);
  if (!library)
    return kExitFailed;
  const int count = library->ImageCount();
  params.Start = args.IntOption("from", 0);
  // Defaults to the last entry; with no entries that is -1.
  params.Stop = args.IntOption("to", count - 1);
  // An empty library with no range given is a success that writes nothing. Otherwise its default
  // range 0..-1 would fail the check below.
  if (count == 0 && !args.Has("from") && !args.Has("to")) {
    std::cout << "{\"file\":" << JsonString(library->FileName())
              << ",\"folder\":" << JsonString(params.Folder) << ",\"written\":0,\"failed\":0}\n";
    return kExitOk;
  }
  // With 10 entries, "--from 3 --to 12" is refused; the range must lie inside 0..count-1.
  if (params.Start < 0 || params.Stop < params.Start || params.Stop >= count) {
    std::cerr << "cannot export " << params.Start << ".." << params.Stop << ": "
              << library->FileName() << " holds entries 0.." << count - 1 << "\n";
    return kExitFailed;
  }
  // A missing folder is created, with its parents, before anything is written.
  if (!DirectoryExists(params.Folder) && !ForceDirectories(params.Folder)) {
    std::cerr << "cannot create the folder " << params.Folder << "\n";
    return kExitFailed;
  }
  TProgressLine line("export");
  const TInterruptGuard interrupt;
  const TExportResult result = RunBatchExport(*library, params, line.Fn(), 250, interrupt.Token());
  // The JSON result is printed even when some entries failed, so a script sees the counts; the
  // exit status follows.
  std::cout << "{\"file\":" << JsonString(library->FileName())
            << ",\"folder\":" << JsonString(params.Folder) << ",\"format\":" << JsonString(format)
            << ",\"from\":" << params.Start << ",\"to\":" << params.Stop
            << ",\"written\":" << result.Written << ",\"failed\":" << result.Failed
            << ",\"unreadable\":" << result.Unreadable << "}\n";
  if (!result.Ok()) {
    std::cerr << "export of " << library->FileName() << " failed: " << result.Summary() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace qv::cli
