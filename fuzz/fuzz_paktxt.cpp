// The Pak password list file (Pak.txt): any bytes, any text encoding.
#include "FuzzSupport.h"
#include "ops/PakPasswords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  qv::TPakPasswordList list;
  list.AppDir = scratch.File("");
  qv::fuzz::WriteFile(list.PasswordFile(), data, size);
  try {
    qv::LoadPakPasswords(list);
    qv::GetPakPassword(list, "/x/Velquist.Pak");
    if (!list.Items.empty())
      qv::GetPakPassword(list, list.Items.front().sFileName);
    if (qv::SavePakPasswords(list))
      qv::LoadPakPasswords(list);
  } catch (const qv::EFileError&) {
    // Refused with a file error: a clean failure.
  }
  return 0;
}
