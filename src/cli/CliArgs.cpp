/*
 * Splits a command's words into positional arguments and options, and holds the helpers every
 * command shares: help text, number checks, Pak password lookup, library opening and JSON quoting.
 * A command builds TArgs from its words and its list of value-less flags. It then calls Allow and
 * ExpectPositional to reject what it does not take, and reads values through At, Option and
 * IntOption, which throw UsageError on bad input. Libraries are opened through OpenLibraryWith,
 * which gives OpenLibrary a password callback that looks up a Pak password just once. A failure to
 * open is printed to stderr and returned as null; bad arguments are thrown instead.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "ops/LibraryOpen.h"
#include "ops/PakPasswords.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"
#include "util/Version.h"

namespace qv::cli {

TArgs::TArgs(const std::vector<std::string>& words, const std::vector<std::string>& flags) {
  // A fault found before a later --help is only reported when no help was
  // asked for: "import LIB --help --start" shows the help.
  std::optional<std::string> fault;
  // Set by a bare "--"; from then on each word, even "--help", is kept as a positional argument.
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (optionsEnded) {
      m_positional.push_back(w);
    } else if (w == "--") {
      optionsEnded = true;
    } else if (w == "--help" || w == "-h") {
      m_help = true;
    } else if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
      const std::string name = w.substr(2);
      // A flag is stored with an empty value, so Has finds it and Option returns "".
      if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
        m_options[name] = "";
      } else if (i + 1 >= words.size()) {
        if (!fault)
          fault = "option --" + name + " needs a value";
      } else {
        // Takes the next word as the value and skips it. A repeated option keeps its last value.
        // An unknown name also takes a value here and is rejected later by Allow.
        m_options[name] = words[++i];
      }
    } else {
      m_positional.push_back(w);
    }
  }
  if (fault && !m_help)
    throw UsageError(*fault);
}

const std::string& TArgs::At(size_t i) const {
  // A missing positional is a usage error (exit 2), not a failed run.
  if (i >= m_positional.size())
    throw UsageError("missing argument");
  return m_positional[i];
}

void TArgs::ExpectPositional(size_t min, size_t max) const {
  if (m_positional.size() < min)
    throw UsageError("missing argument");
  if (m_positional.size() > max)
    throw UsageError("too many arguments");
}

std::optional<std::string> TArgs::Option(const std::string& name) const {
  const auto it = m_options.find(name);
  if (it == m_options.end())
    return std::nullopt;
  return it->second;
}

int TArgs::IntOption(const std::string& name, int fallback) const {
  const auto value = Option(name);
  // The fallback is used only when the option is absent. A given value goes through ParseInt under
  // the name "--NAME".
  return value ? ParseInt(*value, ("--" + name).c_str()) : fallback;
}

void TArgs::Allow(const std::vector<std::string>& names) const {
  // The map is sorted, so with several unknown options the alphabetically first one is reported.
  for (const auto& [name, value] : m_options) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      throw UsageError("unknown option --" + name);
    }
  }
}

const TCommand* FindCommand(const std::string& name) {
  // Linear search; the first command whose name matches exactly is returned.
  for (const TCommand& command : Commands()) {
    if (name == command.Name)
      return &command;
  }
  return nullptr;
}

std::string VersionLine() {
  return "quorvane-cli " + VersionText();
}

void PrintHelp(std::ostream& out) {
  out << VersionLine()
      << ": the command-line tool of the Quorvane sprite library editor\n"
         "Reads and edits Wil, Wzl, Wis and Pak libraries; every operation of the editor,\n"
         "scriptable. The desktop editor itself is \"quorvane\".\n\n"
         "usage: quorvane-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
         "       quorvane-cli COMMAND --help    the command's arguments and options\n"
         "       quorvane-cli --version\n\ncommands:\n";
  for (const TCommand& command : Commands()) {
    out << "  " << command.Usage << "\n      " << command.Summary << "\n";
  }
  out << "\nCommands that open a Pak file take --password P; without it the password\n"
         "comes from the password list (Pak.txt), then the default.\n"
         "Exit status: 0 done, 1 the work failed, 2 bad arguments.\n";
}

void PrintCommandHelp(std::ostream& out, const TCommand& command) {
  // The summary reads as a sentence here, not as a line of the command list.
  std::string summary = command.Summary;
  // Only an ASCII lowercase first letter is raised, e.g. "writes ..." becomes "Writes ...".
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z')
    summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
  out << "usage: quorvane-cli " << command.Usage << "\n\n" << summary << ".\n";
  const std::string details = command.Details;
  if (!details.empty())
    out << "\n" << details << (details.back() == '\n' ? "" : "\n");
  out << "\nExit status: 0 done, 1 the work failed, 2 bad arguments.\n";
}

int ParseInt(const std::string& text, const char* what) {
  // The same text is read with two different fallbacks. A number gives the same result both times
  // ("12" gives 12 and 12), while a text that does not parse gives back each fallback ("x" gives 0
  // and 1), so a mismatch means it is not a whole number.
  const int32_t sentinelA = TextToInt(text, 0);
  const int32_t sentinelB = TextToInt(text, 1);
  if (sentinelA != sentinelB)
    throw UsageError(std::string(what) + " must be a whole number");
  return sentinelA;
}

std::string PakPasswordFor(const std::string& path, const TArgs& args) {
  // An explicit --password wins, even an empty one.
  if (const auto given = args.Option("password"))
    return *given;
  TPakPasswordList list;
  list.AppDir = ResolveAppDir();
  LoadPakPasswords(list);
  const std::string listed = GetPakPassword(list, path);
  // An empty list entry means "not listed", so the default password is used.
  return listed.empty() ? std::string(kDefaultPakPassword) : listed;
}

namespace {

std::unique_ptr<TGameImages> OpenLibraryWith(const std::string& path, const TArgs& args,
                                             bool forWriting) {
  TOpenRequest request;
  request.Path = path;
  request.HoldWriteLock = forWriting;
  // The password is looked up only for a Pak file, and tried once.
  request.Password = [&](const std::optional<std::string>& refused) {
    return refused ? std::nullopt : std::optional<std::string>(PakPasswordFor(path, args));
  };
  TOpenResult opened = OpenLibrary(request);
  // The failure is printed here, so callers only need to test for null.
  if (!opened) {
    std::cerr << opened.Message() << "\n";
    return nullptr;
  }
  return std::move(opened.Library);
}

}  // namespace

std::unique_ptr<TGameImages> OpenLibrary(const std::string& path, const TArgs& args) {
  return OpenLibraryWith(path, args, false);
}

std::unique_ptr<TGameImages> OpenLibraryForWriting(const std::string& path, const TArgs& args) {
  return OpenLibraryWith(path, args, true);
}

bool RefuseReadOnly(const TGameImages& library) {
  const std::string reason = library.ReadOnlyReason();
  // An empty reason means the library may be changed.
  if (reason.empty())
    return false;
  std::cerr << "cannot change " << library.FileName() << ": " << reason << "\n";
  return true;
}

int ParseOffset(const std::string& text, const char* what) {
  const int value = ParseInt(text, what);
  // Bounds of a signed 16-bit value: 40000 or -40000 are rejected, while -32768 is accepted.
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    throw UsageError(std::string(what) + " must lie between -32768 and 32767");
  }
  return value;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, so bytes from 0x80 up are copied unchanged and UTF-8 text passes through as
  // it is.
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += Format("\\u%04x", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace qv::cli
