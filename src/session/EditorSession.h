#pragma once

#include <memory>
#include <string>

#include "imagelib/GameImages.h"
#include "ops/EditHistory.h"
#include "ops/PakPasswords.h"

namespace qv {

// What the editor knows for the whole run: the open library and what is
// being done to it. The main window owns the one session and hands it to
// every window, dialog and action that needs it; nothing else keeps a copy
// of these fields. The members keep the names the editor has always used
// for them (GameImages, boBusy, nSelectIndex …) so they are found again.
struct TEditorSession {
  // appDir is the program folder; a trailing delimiter is added.
  explicit TEditorSession(const std::string& appDir);

  TEditorSession(const TEditorSession&) = delete;
  TEditorSession& operator=(const TEditorSession&) = delete;

  // The one open library; null when none is open.
  std::unique_ptr<TGameImages> GameImages;
  // An operation is running: every action that changes or reads the library
  // returns at once, and windows that run such an operation refuse to close.
  bool boBusy = false;

  // Grid cell and entry number of the last selected cell, and the sprite
  // last shown in the preview.
  int nSelectCol = 0;
  int nSelectRow = 0;
  int nSelectIndex = 0;
  int nImageWidth = 0;
  int nImageHeight = 0;
  int nImageX = 0;
  int nImageY = 0;

  // Program folder (with a trailing delimiter): Config.ini, Pak.txt and the
  // error log live here.
  std::string sAppDir;
  // Folder whose library files the file list shows; empty until one is
  // chosen.
  std::string sCurrentDir;

  // The Pak password list of the run (Pak.txt in the program folder).
  TPakPasswordList PakPasswords;
  // The edits made to the open library that can be taken back.
  TEditHistory History;
};

}  // namespace qv
