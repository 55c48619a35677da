#include "cli/CliArgs.h"

namespace qv::cli {

int RunInfo(const TArgs& args);
int RunCreate(const TArgs& args);
int RunOffset(const TArgs& args);
int RunPasswd(const TArgs& args);
int RunExport(const TArgs& args);
int RunImport(const TArgs& args);
int RunDelete(const TArgs& args);
int RunCrop(const TArgs& args);
int RunConvert(const TArgs& args);
int RunDemo(const TArgs& args);
int RunRepair(const TArgs& args);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"info",
       "info LIBRARY [--password P]",
       "prints the library and every entry as one JSON object",
       {},
       RunInfo},
      {"create",
       "create LIBRARY [--kind wil|wzl|pak] [--bits 8|16|24|32] [--password P] [--force]",
       "creates an empty library (the kind from the name's extension; a Pak file with the "
       "password, default \"kestrovel\"); --force replaces an existing one",
       {"force"},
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
      {"export",
       "export LIBRARY DIR [--from N] [--to M] [--format png|bmp|tga|auto] [--threads N] "
       "[--password P]",
       "writes entries as image files named %.5d plus DIR/Placements/%.5d.txt offsets",
       {},
       RunExport},
      {"import",
       "import LIBRARY DIR [--content images+offsets|images|blank] "
       "[--mode append|insert|overwrite] [--start N] [--end M] [--count N] "
       "[--offsets placement|X,Y] [--compress] [--password P]",
       "brings the pictures of DIR (sorted by name) or blank entries into the library",
       {"compress"},
       RunImport},
      {"delete",
       "delete LIBRARY FROM TO [--blank] [--password P]",
       "removes entries FROM..TO, or blanks them in place",
       {"blank"},
       RunDelete},
      {"crop",
       "crop LIBRARY (INDEX|--all) [--password P]",
       "removes the blank margins of entries",
       {"all"},
       RunCrop},
      {"convert",
       "convert SOURCE TARGET [--compress] [--password P]",
       "copies a wil, wis or wzl library into a new .pak, or a wil library into a new .wzl",
       {"compress"},
       RunConvert},
      {"repair",
       "repair LIBRARY",
       "rebuilds the index of a damaged wil or wzl library from its data file; the old index "
       "is kept as INDEX.bak",
       {},
       RunRepair},
      {"demo", "demo DIR", "writes a small set of demo libraries, one of each kind", {}, RunDemo},
  };
  return commands;
}

}  // namespace qv::cli
