#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"

namespace qv::cli {

// Exit codes: 0 done, 1 the work failed, 2 the call's words were off.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Thrown for bad arguments; main prints the reason and the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Positional arguments and --name value options of one command. "--help"
// and "-h" ask for the command's help wherever they stand (a value of an
// option is never taken for them); after "--" every word is positional.
class TArgs {
 public:
  // flags: options that take no value.
  TArgs(const std::vector<std::string>& words, const std::vector<std::string>& flags);

  // The command's help was asked for: the other words are not judged.
  bool HelpAsked() const { return m_help; }
  const std::vector<std::string>& Positional() const { return m_positional; }
  const std::string& At(size_t i) const;  // throws UsageError when missing
  void ExpectPositional(size_t min, size_t max) const;
  bool Has(const std::string& name) const { return m_options.count(name) != 0; }
  std::optional<std::string> Option(const std::string& name) const;
  int IntOption(const std::string& name, int fallback) const;
  // Every option given must be one of these.
  void Allow(const std::vector<std::string>& names) const;

 private:
  std::vector<std::string> m_positional;
  std::map<std::string, std::string> m_options;
  bool m_help = false;
};

int ParseInt(const std::string& text, const char* what);  // throws UsageError

// One command of the tool.
struct TCommand {
  const char* Name;
  const char* Usage;
  const char* Summary;
  std::vector<std::string> Flags;  // options without a value
  int (*Run)(const TArgs& args);
  // The arguments and options, one per line, for COMMAND --help.
  const char* Details = "";
};

const std::vector<TCommand>& Commands();
// The command of that name, or null.
const TCommand* FindCommand(const std::string& name);

// "quorvane-cli 0.1.0 (commit ...)": what --version prints.
std::string VersionLine();
// The tool's help: what it is, its version, every command.
void PrintHelp(std::ostream& out);
// One command's usage, summary and details.
void PrintCommandHelp(std::ostream& out, const TCommand& command);

// The password a command opens a Pak file with: --password when given, else
// the password list's entry for the file's name, else the default password.
std::string PakPasswordFor(const std::string& path, const TArgs& args);

// Opens a library of any kind for a command (a Pak file with
// PakPasswordFor; a refused password prints "wrong password"); on failure prints one clear
// line to stderr and returns null.
std::unique_ptr<TGameImages> OpenLibrary(const std::string& path, const TArgs& args);

// Opens a library for a command that changes it: the library's write lock
// is taken first and held until the library is destroyed, so the whole
// read-modify-write keeps other writers out (one that holds it longer than
// a writer waits gives "library in use"). An interrupted save is completed
// and leftovers are removed before the library is read. On failure prints
// one clear line to stderr and returns null. A library that may only be
// viewed (damaged, read-only, ...) is returned: the operations refuse with
// the reason.
std::unique_ptr<TGameImages> OpenLibraryForWriting(const std::string& path, const TArgs& args);

// For a command about to change a library: when the library may only be
// viewed, prints "cannot change LIBRARY: reason" and returns true.
bool RefuseReadOnly(const TGameImages& library);

// An offset given on the command line: a whole number that fits the signed
// 16 bits every entry header stores (UsageError otherwise).
int ParseOffset(const std::string& text, const char* what);

// Quotes a text as a JSON string.
std::string JsonString(const std::string& text);

}  // namespace qv::cli
