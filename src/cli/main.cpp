// quorvane-cli: every library operation of the editor, scriptable.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "util/FileUtils.h"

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
  // A file-size limit makes a write fail with an error we report (naming
  // the library) instead of killing the process halfway through a save.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> words(argv + 1, argv + argc);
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
