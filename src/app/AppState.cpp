/*
 * Defines the run-wide globals the header declares; each starts null, zero, false or empty.
 */
#include "app/AppState.h"

namespace qv {

std::unique_ptr<TGameImages> g_GameImages;
bool g_boBusy = false;
int g_nSelectCol = 0;
int g_nSelectRow = 0;
int g_nSelectIndex = 0;
int g_nImageWidth = 0;
int g_nImageHeight = 0;
int g_nImageX = 0;
int g_nImageY = 0;
std::string g_sAppDir;
std::string g_sCurrentDir;

}  // namespace qv
