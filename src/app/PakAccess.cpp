#include "app/PakAccess.h"

#include "app/AppState.h"
#include "imagelib/Kestrovel.h"

namespace qv {

TPakPasswordList& PakPasswordList() {
  static TPakPasswordList list;
  list.g_sAppDir = g_sAppDir;
  return list;
}

bool TryPakPassword(TGameImages& library, const std::string& password) {
  auto* pak = dynamic_cast<TKestrovel*>(&library);
  if (pak == nullptr)
    return false;
  pak->InputPassWord(password);
  return pak->CheckPassword();
}

}  // namespace qv
