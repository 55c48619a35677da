// quorvane-cli: every library operation of the editor, scriptable.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace {

void PrintHelp(std::ostream& out) {
  out << "quorvane-cli: sprite library tool (Wil, Wzl, Wis, Pak)\n\n"
         "usage: quorvane-cli COMMAND [ARGUMENTS] [OPTIONS]\n\ncommands:\n";
  for (const auto& command : qv::cli::Commands()) {
    out << "  " << command.Usage << "\n      " << command.Summary << "\n";
  }
  out << "\nExit status: 0 done, 1 the work failed, 2 bad arguments.\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv::cli;
  // A write beyond a file-size limit fails with an error we report (naming
  // the library) instead of killing the process halfway through a save;
  // arguments and messages are UTF-8 on every system.
  qv::platform::PrepareProcess();
  const std::vector<std::string> arguments = qv::platform::Arguments(argc, argv);
  std::vector<std::string> words(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
  if (words.empty()) {
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintHelp(std::cout);
    return kExitOk;
  }
  for (const auto& command : Commands()) {
    if (words[0] != command.Name)
      continue;
    try {
      const TArgs args(std::vector<std::string>(words.begin() + 1, words.end()), command.Flags);
      return command.Run(args);
    } catch (const UsageError& e) {
      std::cerr << "quorvane-cli " << command.Name << ": " << e.what() << "\nusage: quorvane-cli "
                << command.Usage << "\n";
      return kExitUsage;
    } catch (const qv::EFileError& e) {
      std::cerr << "quorvane-cli " << command.Name << ": " << e.what() << "\n";
      return kExitFailed;
    } catch (const std::exception& e) {
      std::cerr << "quorvane-cli " << command.Name << ": " << e.what() << "\n";
      return kExitFailed;
    }
  }
  std::cerr << "quorvane-cli: unknown command \"" << words[0] << "\"\n\n";
  PrintHelp(std::cerr);
  return kExitUsage;
}
