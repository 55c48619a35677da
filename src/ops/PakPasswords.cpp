#include "ops/PakPasswords.h"

#include "ops/InstallLayout.h"
#include "util/FileUtils.h"
#include "util/Platform.h"
#include "util/TextCodec.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// Blanks as a text list trims them: every character up to the space.
std::string TrimBlanks(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
    --last;
  return text.substr(first, last - first);
}

// Lists copied from Windows name their files with backslashes.
std::string BareFileName(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

}  // namespace

std::string ChooseAppDir(const std::string& exeDir, bool exeDirWritable,
                         const std::string& xdgConfigHome, const std::string& home) {
  if (!exeDir.empty() && exeDirWritable)
    return IncludeTrailingDelimiter(exeDir);
  std::string config = xdgConfigHome;
  if (config.empty())
    config = IncludeTrailingDelimiter(home.empty() ? "." : home) + ".config";
  return IncludeTrailingDelimiter(IncludeTrailingDelimiter(config) + "quorvane");
}

std::string ResolveAppDir() {
  // Beside the program when its folder may be written, else in the user's
  // settings folder ($XDG_CONFIG_HOME or ~/.config; on Windows %APPDATA%).
  // An installed copy never writes beside its executables, even when it may
  // (root may write /usr/bin): its files go to the user's folder.
  const std::string exeDir = ExecutableFolder();
  const bool writable = platform::FolderWritable(exeDir) && !InstalledLayout(exeDir);
  return ChooseAppDir(exeDir, writable, platform::UserConfigFolder(), platform::HomeFolder());
}

std::vector<TPakPassword> ParsePakPasswords(const std::string& text) {
  std::vector<TPakPassword> items;
  for (const std::string& raw : SplitLines(text)) {
    const std::string line = TrimBlanks(raw);
    if (line.empty() || line[0] == '1')
      continue;
    TPakPassword item;
    if (line.find('|') == std::string::npos) {
      item.sFileName = line;
    } else {
      const std::string rest = SplitToken(line, item.sFileName, "|");
      SplitToken(rest, item.sPassWord, "|");
    }
    if (item.sPassWord.empty())
      item.sPassWord = kDefaultPakPassword;
    if (!item.sFileName.empty())
      items.push_back(std::move(item));
  }
  return items;
}

void LoadPakPasswords(TPakPasswordList& list, const std::string& fileName) {
  const std::string path = fileName.empty() ? list.PasswordFile() : fileName;
  std::string text;
  if (FileExists(path)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kListFileReadCap);
    text = DecodeTextFile(std::string(bytes.begin(), bytes.end()));
  } else {
    text = list.AppDir + "Data" + DelimiterOf(list.AppDir) + "Velquist.Pak|" + kDefaultPakPassword;
  }
  list.Items = ParsePakPasswords(text);
}

bool SavePakPasswords(const TPakPasswordList& list) {
  std::string text;
  for (const TPakPassword& item : list.Items) {
    text += item.sFileName + "|" + item.sPassWord + "\n";
  }
  try {
    if (!list.AppDir.empty() && !DirectoryExists(list.AppDir)) {
      ForceDirectories(list.AppDir.substr(0, list.AppDir.size() - 1));
    }
    SaveFileBytes(list.PasswordFile(), text.data(), text.size());
  } catch (const EFileError&) {
    // The list stays as it is in memory; the caller tells the user, if anyone.
    return false;
  }
  return true;
}

std::string GetPakPassword(const TPakPasswordList& list, const std::string& fileName) {
  const std::string name = BareFileName(fileName);
  for (const TPakPassword& item : list.Items) {
    if (SameTextAscii(BareFileName(item.sFileName), name))
      return item.sPassWord;
  }
  return std::string();
}

bool SetPakPassword(TPakPasswordList& list, const std::string& fileName,
                    const std::string& password) {
  const std::string name = BareFileName(fileName);
  for (TPakPassword& item : list.Items) {
    if (SameTextAscii(BareFileName(item.sFileName), name)) {
      item.sPassWord = password;
      return true;
    }
  }
  return false;
}

}  // namespace qv
