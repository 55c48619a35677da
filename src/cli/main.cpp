// quorvane-cli: every library operation of the editor, scriptable.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "util/FileUtils.h"
#include "util/Platform.h"

namespace {

bool IsHelpWord(const std::string& word) {
  return word == "--help" || word == "-h" || word == "help";
}

// "quorvane-cli help [COMMAND]" and "quorvane-cli --help [COMMAND]".
int RunHelp(const std::vector<std::string>& words) {
  using namespace qv::cli;
  if (words.size() < 2) {
    PrintHelp(std::cout);
    return kExitOk;
  }
  if (const TCommand* command = FindCommand(words[1])) {
    PrintCommandHelp(std::cout, *command);
    return kExitOk;
  }
  std::cerr << "quorvane-cli: unknown command \"" << words[1] << "\"\n\n";
  PrintHelp(std::cerr);
  return kExitUsage;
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
  if (IsHelpWord(words[0]))
    return RunHelp(words);
  if (words[0] == "--version") {
    std::cout << VersionLine() << "\n";
    return kExitOk;
  }
  const TCommand* command = FindCommand(words[0]);
  if (command == nullptr) {
    std::cerr << "quorvane-cli: unknown command \"" << words[0] << "\"\n\n";
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  try {
    const TArgs args(std::vector<std::string>(words.begin() + 1, words.end()), command->Flags);
    if (args.HelpAsked()) {
      PrintCommandHelp(std::cout, *command);
      return kExitOk;
    }
    return command->Run(args);
  } catch (const UsageError& e) {
    std::cerr << "quorvane-cli " << command->Name << ": " << e.what() << "\nusage: quorvane-cli "
              << command->Usage << "\n"
              << "(quorvane-cli " << command->Name << " --help tells more)\n";
    return kExitUsage;
  } catch (const qv::EFileError& e) {
    std::cerr << "quorvane-cli " << command->Name << ": " << e.what() << "\n";
    return kExitFailed;
  } catch (const std::exception& e) {
    std::cerr << "quorvane-cli " << command->Name << ": " << e.what() << "\n";
    return kExitFailed;
  }
}
