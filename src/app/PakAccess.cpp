#include "app/PakAccess.h"

#include "app/AppState.h"

namespace qv {

TPakPasswordList& PakPasswordList() {
  static TPakPasswordList list;
  list.g_sAppDir = g_sAppDir;
  return list;
}

}  // namespace qv
