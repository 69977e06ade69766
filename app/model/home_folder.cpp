// The home folder, the backups folder and the host file names the program makes.
#include "app/model/home_folder.h"

#include <sys/stat.h>

#include <QStandardPaths>
#include <QString>

#include "app/model/settings.h"
#include "numtext/mbunicode.h"
#include "platform/wildcard.h"

namespace {

std::string& CachedHome() {
  static std::string home;
  return home;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool EnsureDirectory(const std::string& path) { return IsDirectory(path) || mkdir(path.c_str(), 0777) == 0 || IsDirectory(path); }

}  // namespace

std::string ExchangeDefaultHomeFolder() {
  std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  if (documents.empty() || !EnsureDirectory(documents)) return {};
  const std::string norva = documents + "/NORVA";
  const std::string home = norva + "/RX-TL4";
  if (!EnsureDirectory(norva) || !EnsureDirectory(home)) return {};
  ProfileString setting("Settings", "App", kSettingHomeFolder, false);
  if (!setting.Value().empty()) return setting.Value();
  setting = home;
  return home;
}

std::string ExchangeGetHomeFolder() {
  std::string& cache = CachedHome();
  if (cache.empty()) cache = ExchangeDefaultHomeFolder();
  const std::string stored = ProfileString("Settings", "App", kSettingHomeFolder, true).Value();
  if (!stored.empty() && stored != cache) cache = stored;
  return cache;
}

std::string ExchangeBackupsFolder() { return ExchangeGetHomeFolder() + "/Backups"; }

bool ExchangeEnsureBackupsFolder() {
  const std::string home = ExchangeGetHomeFolder();
  return !home.empty() && EnsureDirectory(home + "/Backups");
}

std::string ExchangeLastImageFolder() {
  const std::string last = RegistryString(kSettingLastImagePath);
  return IsDirectory(last) ? last : ExchangeGetHomeFolder();
}

std::string ExchangeUniquePath(const std::string& path, const std::string& extension) {
  std::string base = path;
  const size_t slash = base.find_last_of('/');
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.resize(dot);
  std::string candidate = base + extension;
  for (int n = 1; Exists(candidate); ++n) candidate = base + "-" + std::to_string(n) + extension;
  return candidate;
}

bool ExchangeIsManagedFile(const std::string& name) { return WildcardMatchList(name, "*.vtb;*.xtb;*.tba;*.lng"); }

std::string ExchangeHostFileName(const std::string& handheldText, const std::string& fallback) {
  const std::string text = handheldText.substr(0, handheldText.find('\0'));
  const std::u16string wide = MbTextConverter::ToWide(text.c_str(), static_cast<int>(text.size()));
  std::string name = QString::fromStdU16String(wide).toStdString();
  std::erase_if(name, [](char c) { return c == '/' || c == '\0'; });
  if (name.empty() || name == "." || name == "..") return fallback;
  return name;
}

std::string ExchangeHostDisplayText(const std::string& hostName) {
  std::string text = hostName;
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
}

void ExchangeResetHomeFolderForTest() { CachedHome().clear(); }

std::string ExchangeFormatTime(time_t time, const char* pattern) {
  if (!pattern) return {};
  std::tm local {};
  if (!localtime_r(&time, &local)) return {};
  char text[128];
  const size_t length = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, length);
}
