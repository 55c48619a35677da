#pragma once

#include <string>
#include <vector>

namespace qv {

// What the editor's command line asks for. The editor takes one optional
// library to open (as a file manager passes it), --help and --version;
// Qt's own options (-platform, -style, ...) are taken by Qt before this.
struct TEditorArgs {
  enum class TAction { Run, Help, Version, Refuse };
  TAction Action = TAction::Run;
  std::string File;   // the library to open once the window is up, or empty
  std::string Error;  // why the words were refused
};

// Reads the words after the program name. "--" ends the options.
TEditorArgs ReadEditorArgs(const std::vector<std::string>& words);

// Only --help or --version, which are answered before Qt starts, so that
// they work without a display; Action stays Run otherwise.
TEditorArgs ReadInfoRequest(const std::vector<std::string>& words);

// The usage text of --help.
std::string EditorUsage();

// Why the editor cannot show its window, or empty when it can try: no
// display is named (neither DISPLAY nor WAYLAND_DISPLAY) and no platform was
// chosen with QT_QPA_PLATFORM or -platform.
std::string MissingDisplayReason(const std::vector<std::string>& words, const char* display,
                                 const char* waylandDisplay, const char* qpaPlatform);

}  // namespace qv
