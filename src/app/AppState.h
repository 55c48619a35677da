#pragma once

#include <memory>
#include <string>

#include "imagelib/GameImages.h"

namespace qv {

// State shared by the main window and every dialog for the whole run.

// The one open library, owned by the main window; null when none is open.
extern std::unique_ptr<TGameImages> g_GameImages;
// An operation is running: every action that changes or reads the library
// returns at once, and windows that run such an operation refuse to close.
extern bool g_boBusy;

// Grid cell and entry number of the last selected cell, and the sprite last
// shown in the preview.
extern int g_nSelectCol;
extern int g_nSelectRow;
extern int g_nSelectIndex;
extern int g_nImageWidth;
extern int g_nImageHeight;
extern int g_nImageX;
extern int g_nImageY;

// Program folder (with a trailing delimiter): Config.ini, Pak.txt and the
// error log live here.
extern std::string g_sAppDir;
// Folder whose library files the file list shows; empty until one is chosen.
extern std::string g_sCurrentDir;

// Sets g_boBusy for its lifetime, so every path out of an operation (an
// exception included) clears the flag again.
class TBusyGuard {
 public:
  TBusyGuard() { g_boBusy = true; }
  ~TBusyGuard() { g_boBusy = false; }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
};

}  // namespace qv
