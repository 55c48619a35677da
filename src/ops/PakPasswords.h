#pragma once

#include <string>
#include <vector>

#include "imagelib/PakRecords.h"

namespace qv {

// One line of the Pak password list: a Pak file (only its bare file name is
// ever compared) and its password.
struct TPakPassword {
  std::string sFileName;
  std::string sPassWord;
};

// The Pak password list the application holds, with the folder its Pak.txt
// lives in (the program folder, ending in a path delimiter).
struct TPakPasswordList {
  std::string AppDir;  // the program folder
  std::vector<TPakPassword> Items;

  std::string PasswordFile() const { return AppDir + "Pak.txt"; }
};

// The program folder: the folder of the running executable when it may be
// written and is not an installed copy's bin folder (InstalledLayout; a copy
// run where it was built keeps its files beside the program), else
// $XDG_CONFIG_HOME/quorvane/ (~/.config/quorvane/ when that is unset).
std::string ResolveAppDir();
// The choice above from its inputs; empty xdgConfigHome means unset.
std::string ChooseAppDir(const std::string& exeDir, bool exeDirWritable,
                         const std::string& xdgConfigHome, const std::string& home);

// Applies the reading rules to the lines of a list file's text: blanks around
// a line trimmed; empty lines and lines starting with "1" skipped; "path" or
// "path|password" (empty fields between dividers skipped, a third field
// ignored); an empty password becomes the default one; lines without a path
// are dropped.
std::vector<TPakPassword> ParsePakPasswords(const std::string& text);

// Replaces the list by the entries of fileName, or of the list's Pak.txt when
// fileName is empty. A missing file gives the single default entry
// AppDir + "Data/Velquist.Pak" with the default password. A file that
// exists but cannot be read throws EFileError and leaves the list as it was.
void LoadPakPasswords(TPakPasswordList& list, const std::string& fileName = std::string());

// Writes the list to its Pak.txt (UTF-8, no byte-order mark, one
// "path|password" line each), creating the folder when needed. Returns false
// when it cannot be written; the list itself is kept.
bool SavePakPasswords(const TPakPasswordList& list);

// The password of the first entry whose bare file name equals that of
// fileName ignoring letter case (folders, written with / or \, are never
// compared); empty when there is none.
std::string GetPakPassword(const TPakPasswordList& list, const std::string& fileName);

// Sets the password of the first entry with fileName's bare file name;
// returns false (adding nothing) when there is none.
bool SetPakPassword(TPakPasswordList& list, const std::string& fileName,
                    const std::string& password);

}  // namespace qv
