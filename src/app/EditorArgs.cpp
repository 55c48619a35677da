/*
 * Turns the editor's command-line words into an action and an optional library path, and builds
 * the help text and the explanation shown when there is no display. ReadInfoRequest is a first
 * pass that looks only for --help or --version, so the caller can answer them before Qt starts.
 * ReadEditorArgs repeats that pass and, only when it leaves Action at Run, walks the words again
 * to collect one file or refuse. MissingDisplayReason stands apart: the caller passes in the
 * environment values as plain pointers.
 */
#include "app/EditorArgs.h"

#include "util/Version.h"

namespace qv {

namespace {

bool IsHelp(const std::string& word) {
  return word == "--help" || word == "-h";
}

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

// The first help or version word wins, so "--version --help" gives Version. Words after "--" are
// never looked at, so "-- --help" stays Run.
TEditorArgs ReadInfoRequest(const std::vector<std::string>& words) {
  TEditorArgs args;
  for (const std::string& word : words) {
    if (word == "--")
      break;
    if (IsHelp(word)) {
      args.Action = TEditorArgs::TAction::Help;
      return args;
    }
    if (word == "--version") {
      args.Action = TEditorArgs::TAction::Version;
      return args;
    }
  }
  return args;
}

TEditorArgs ReadEditorArgs(const std::vector<std::string>& words) {
  TEditorArgs args = ReadInfoRequest(words);
  if (args.Action != TEditorArgs::TAction::Run)
    return args;
  bool optionsEnded = false;
  for (const std::string& word : words) {
    // Only the first "--" ends the options; a later "--" is taken as a file name.
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is too short to count as an option, so it becomes the file name. File is cleared
    // on every refusal, so a refused run never carries a library to open.
    if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      args.File.clear();
      args.Action = TEditorArgs::TAction::Refuse;
      args.Error = "unknown option " + word;
      return args;
    }
    // A second plain word refuses: "a.wil b.wil" gives Refuse with File empty.
    if (!args.File.empty()) {
      args.File.clear();
      args.Action = TEditorArgs::TAction::Refuse;
      args.Error = "one library at a time: " + word + " is one too many";
      return args;
    }
    args.File = word;
  }
  return args;
}

std::string EditorUsage() {
  return "quorvane " + VersionText() +
         ": the desktop editor of sprite libraries (Wil, Wzl, Wis, Pak)\n\n"
         "usage: quorvane [LIBRARY]     starts the editor, opening LIBRARY when given\n"
         "       quorvane --help | --version\n\n"
         "The editor needs a display; on a machine without one, run it under\n"
         "xvfb-run, or use quorvane-cli, which runs every operation without one.\n";
}

std::string MissingDisplayReason(const std::vector<std::string>& words, const char* display,
                                 const char* waylandDisplay, const char* qpaPlatform) {
  // A null pointer and an empty string both count as unset.
  if (IsSet(display) || IsSet(waylandDisplay) || IsSet(qpaPlatform))
    return std::string();
  for (const std::string& word : words) {
    // rfind(..., 0) == 0 is a prefix test, matching "-platform=offscreen" and the like.
    if (word == "-platform" || word == "--platform" || word.rfind("-platform=", 0) == 0)
      return std::string();
  }
  return "quorvane: there is no display to show the editor on (neither DISPLAY nor\n"
         "WAYLAND_DISPLAY is set). Start it from a desktop session, or on a machine\n"
         "without one under a virtual display: xvfb-run quorvane\n"
         "(quorvane-cli runs every operation of the editor without a display.)\n";
}

}  // namespace qv
