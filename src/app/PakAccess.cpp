/*
 * Hands out the one Pak password list, resetting its folder each call.
 */
#include "app/PakAccess.h"

#include "app/AppState.h"

namespace qv {

TPakPasswordList& PakPasswordList() {
  static TPakPasswordList list;
  list.AppDir = g_sAppDir;
  return list;
}

}  // namespace qv
