// quorvane: the desktop sprite library editor.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "ops/PakPasswords.h"

int main(int argc, char** argv) {
  qv::TApplication app(argc, argv);
  qv::TApplication::ApplyAppearance(app);
  // Config.ini, Pak.txt and the error log live in the program folder (or,
  // when it cannot be written, in the user's configuration folder).
  qv::TfrmMain window(qv::ResolveAppDir());
  window.show();
  return app.exec();
}
