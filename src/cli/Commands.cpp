#include "cli/CliArgs.h"

namespace qv::cli {

int RunInfo(const TArgs& args);
int RunCreate(const TArgs& args);
int RunOffset(const TArgs& args);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"info", "info LIBRARY [--password P]",
       "prints the library and every entry as one JSON object", {}, RunInfo},
      {"create", "create LIBRARY --kind wil|wzl --bits 8|16|24|32",
       "creates an empty library", {}, RunCreate},
      {"offset", "offset LIBRARY INDEX X Y [--password P]",
       "changes one entry's drawing offset in the library file", {}, RunOffset},
  };
  return commands;
}

}  // namespace qv::cli
