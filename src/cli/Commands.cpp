/*
 * Builds the table of subcommands the command-line tool dispatches on. Each entry holds a name, a
 * usage line, a one-line summary, the options that take no value, the function that runs the
 * command and a longer help text. main finds an entry by name, hands its flag list to TArgs as
 * command->Flags and calls its runner with the parsed arguments. The table is built once, on the
 * first call to Commands(), and every later caller shares that same vector in the same order.
 */
#include "cli/CliArgs.h"

namespace qv::cli {

// Only declared here; the table below stores their addresses, and RunRepair, for one, is defined
// in CmdRepair.cpp.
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

// A function-local static is initialised once, on first use, and C++11 makes that initialisation
// thread-safe; returning a const reference spares a copy of the table for each lookup.
const std::vector<TCommand>& Commands() {
  // Fields in order: name, usage, summary, valueless switches, runner, detailed help. The switch
  // list holds only options given without a value (force, backup, compress, blank, all); options
  // such as --password or --bits are absent from it. Adjacent string literals join into one help
  // text whose lines indent two spaces with options in a fixed column. The default Pak password
  // "kestrovel" is repeated in the create, passwd, convert and demo texts, so all of them have to
  // change together.
  static const std::vector<TCommand> commands = {
      {"info",
       "info LIBRARY [--password P]",
       "prints the library and every entry as one JSON object",
       {},
       RunInfo,
       "  LIBRARY          a .wil, .wzl, .wis or .pak library (a .wil or .wzl with its index "
       "file)\n"
       "  --password P     the password of a Pak library\n"
       "Prints kind, bit count, entry count and, for every entry, its size, drawing\n"
       "offset and pixel format; a damaged library is named so in \"damaged\"."},
      {"create",
       "create LIBRARY [--kind wil|wzl|pak] [--bits 8|16|24|32] [--password P] [--force]",
       "creates an empty library (the kind from the name's extension; a Pak file with the "
       "password, default \"kestrovel\"); --force replaces an existing one",
       {"force"},
       RunCreate,
       "  LIBRARY          the new library file; .wil, .wzl or .pak tells its kind\n"
       "  --kind K         wil, wzl or pak; must agree with the name's extension\n"
       "  --bits N         8 (the default), 16, 24 or 32; a Wzl library keeps one per entry\n"
       "  --password P     the password of a new Pak library (default \"kestrovel\")\n"
       "  --force          replaces a library of that name; without it one is refused"},
      {"offset",
       "offset LIBRARY INDEX X Y [--password P]",
       "changes one entry's drawing offset in the library file",
       {},
       RunOffset,
       "  INDEX            the entry, counted from 0\n"
       "  X Y              the new drawing offset, each from -32768 to 32767\n"
       "  --password P     the password of a Pak library\n"
       "Only the entry's offset is written; Wis libraries take offsets too."},
      {"passwd",
       "passwd LIBRARY --new P [--backup] [--password OLD]",
       "re-keys a Pak file to a new password (empty: the default); --backup keeps LIBRARY.bak",
       {"backup"},
       RunPasswd,
       "  --new P          the new password; an empty one means \"kestrovel\"\n"
       "  --backup         keeps the file as it was in LIBRARY.bak\n"
       "  --password OLD   the current password (else from Pak.txt, else the default)\n"
       "The password list (Pak.txt) follows the change when it names the file."},
      {"export",
       "export LIBRARY DIR [--from N] [--to M] [--format png|bmp|tga|auto] [--threads N] "
       "[--password P]",
       "writes entries as image files named %.5d plus DIR/Placements/%.5d.txt offsets",
       {},
       RunExport,
       "  DIR              the folder for the pictures (made when missing)\n"
       "  --from N --to M  the entries to write, counted from 0 (default: all)\n"
       "  --format F       png (the default), bmp, tga, or auto (PNG for entries stored as\n"
       "                   PNG pictures, BMP for the others)\n"
       "  --threads N      worker threads, 1 to 256 (default: one per core, automatic)\n"
       "  --password P     the password of a Pak library\n"
       "Each entry becomes DIR/00000.PNG and so on; its offset goes to\n"
       "DIR/Placements/00000.txt (X, then Y)."},
      {"import",
       "import LIBRARY DIR [--content images+offsets|images|blank] "
       "[--mode append|insert|overwrite] [--start N] [--end M] [--count N] "
       "[--offsets placement|X,Y] [--compress] [--password P]",
       "brings the pictures of DIR (sorted by name) or blank entries into the library",
       {"compress"},
       RunImport,
       "  DIR              the folder of .bmp, .png or .tga pictures (not with --content blank)\n"
       "  --content C      images+offsets (the default: offsets from DIR/Placements),\n"
       "                   images (offsets from --offsets), or blank (empty entries)\n"
       "  --mode M         append (the default), insert before entry --start, or\n"
       "                   overwrite entries --start..--end\n"
       "  --start N --end M  the entries an insert or overwrite works on\n"
       "  --count N        how many blank entries to append or insert (default 1)\n"
       "  --offsets O      placement (each picture's placement file) or X,Y for every entry\n"
       "  --compress       compresses the new entries (Wzl and Pak libraries)\n"
       "  --password P     the password of a Pak library\n"
       "The library is written once, at the end; a failure leaves it as it was."},
      {"delete",
       "delete LIBRARY FROM TO [--blank] [--password P]",
       "removes entries FROM..TO, or blanks them in place",
       {"blank"},
       RunDelete,
       "  FROM TO          the first and last entry, counted from 0\n"
       "  --blank          keeps the entries as blank ones, so later numbers stay\n"
       "  --password P     the password of a Pak library"},
      {"crop",
       "crop LIBRARY (INDEX|--all) [--password P]",
       "removes the blank margins of entries",
       {"all"},
       RunCrop,
       "  INDEX            the entry to crop, counted from 0\n"
       "  --all            crops every entry instead\n"
       "  --password P     the password of a Pak library\n"
       "Cropping moves the drawing offset, so the sprite stays where it was drawn."},
      {"convert",
       "convert SOURCE TARGET [--compress] [--password P]",
       "copies a wil, wis or wzl library into a new .pak, or a wil library into a new .wzl",
       {"compress"},
       RunConvert,
       "  SOURCE           a .wil, .wis or .wzl library (.wil only for a .wzl target)\n"
       "  TARGET           the new library, ending in .pak or .wzl\n"
       "  --compress       compresses the entries of the new library\n"
       "  --password P     the password of a new Pak library (default \"kestrovel\")"},
      {"repair",
       "repair LIBRARY",
       "rebuilds the index of a damaged wil or wzl library from its data file; the old index "
       "is kept as INDEX.bak",
       {},
       RunRepair,
       "  LIBRARY          a .wil or .wzl library whose index file is damaged or missing\n"
       "The entries are found again by walking the data file; the old index is kept\n"
       "beside it with .bak appended. The result says how many entries were found."},
      {"demo",
       "demo DIR",
       "writes a small set of demo libraries, one of each kind",
       {},
       RunDemo,
       "  DIR              the folder (made when missing); demo files in it are replaced\n"
       "The demo Pak library's password is \"kestrovel\"."},
  };
  // The vector is static, so the returned reference stays valid for the rest of the program.
  return commands;
}

}  // namespace qv::cli
