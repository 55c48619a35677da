// The recent-files list (Config.ini): any bytes.
#include "FuzzSupport.h"
#include "ops/RecentFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  qv::TRecentFiles recent(scratch.File(""));
  qv::fuzz::WriteFile(recent.ConfigPath(), data, size);
  try {
    recent.Load();
    if (recent.Files().size() > 20)
      __builtin_trap();  // the list never grows past 20
    recent.Add("/x/new.wil");
    recent.Save();
    recent.Load();
  } catch (const qv::EFileError&) {
    // Refused with a file error: a clean failure.
  }
  return 0;
}
