#include "cli/CliArgs.h"

namespace qv::cli {

int RunInfo(const TArgs& args);
int RunCreate(const TArgs& args);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"info",
       "info LIBRARY [--password P]",
       "prints the library and every entry as one JSON object",
       {},
       RunInfo},
      {"create",
       "create LIBRARY --kind wil --bits 8|16|24|32",
       "creates an empty library",
       {},
       RunCreate},
  };
  return commands;
}

}  // namespace qv::cli
