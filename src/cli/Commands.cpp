#include "cli/CliArgs.h"

namespace qv::cli {

int RunInfo(const TArgs& args);
int RunCreate(const TArgs& args);
int RunOffset(const TArgs& args);
int RunPasswd(const TArgs& args);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"info",
       "info LIBRARY [--password P]",
       "prints the library and every entry as one JSON object",
       {},
       RunInfo},
      {"create",
       "create LIBRARY --kind wil|wzl|pak --bits 8|16|24|32 [--password P]",
       "creates an empty library (a Pak file with the password, default \"kestrovel\")",
       {},
       RunCreate},
      {"offset",
       "offset LIBRARY INDEX X Y [--password P]",
       "changes one entry's drawing offset in the library file",
       {},
       RunOffset},
      {"passwd",
       "passwd LIBRARY --new P [--backup] [--password OLD]",
       "re-keys a Pak file to a new password (empty: the default); --backup keeps LIBRARY.bak",
       {"backup"},
       RunPasswd},
  };
  return commands;
}

}  // namespace qv::cli
