// Settings folders and text settings in INI files through QSettings.
#include "app/model/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

struct SettingsState {
  std::string baseFolder;
  std::string settingsFolder;
  std::optional<int> shouldImport;
};
SettingsState gSettings;

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

std::string IniPath(const char* baseName) { return gSettings.settingsFolder + "/" + baseName + ".ini"; }

// Reads one value; a malformed file reads as empty.
std::string ReadIni(const std::string& file, const std::string& section, const std::string& key) {
  if (gSettings.settingsFolder.empty() || !QFileInfo(Q(file)).isFile()) return {};
  QSettings ini(Q(file), QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) return {};
  return U(ini.value(Q(section + "/" + key)).toString());
}

// Writes through QSettings' atomic save (a temporary file renamed into place); failures are
// not reported, as a setting lost is no reason to stop the user's work.
void WriteIni(const std::string& file, const std::string& section, const std::string& key, const QVariant& value) {
  if (gSettings.settingsFolder.empty()) return;
  QSettings ini(Q(file), QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) return;  // never replace a file we could not read
  ini.setValue(Q(section + "/" + key), value);
  ini.sync();
}

}  // namespace

bool AppendSubfolder(std::string& path, const std::string& name) {
  path += "/" + name;
  const QFileInfo info(Q(path));
  if (info.isDir()) return true;
  return QDir().mkdir(Q(path)) || QFileInfo(Q(path)).isDir();
}

void BuildSettingsFolders(const std::string& model) {
  if (model.empty()) return;
  gSettings.baseFolder.clear();
  // The user's data folder, made when missing (a fresh account has no ~/.local/share yet).
  // Never the program's folder: that is shared by every user of the program, often not
  // writable, and a lock there would keep a copy under another account from starting.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  std::string path = U(data);
  if (data.isEmpty() || !QDir().mkpath(data)) {
    gSettings.settingsFolder = path;
    return;
  }
  const bool made = AppendSubfolder(path, "NORVA") && AppendSubfolder(path, model);
  if (!made) {
    gSettings.settingsFolder = path;
    return;
  }
  gSettings.baseFolder = path;
  AppendSubfolder(path, "Settings");
  gSettings.settingsFolder = path;
}

const std::string& GetBaseFolder() { return gSettings.baseFolder; }
const std::string& GetSettingsFolder() { return gSettings.settingsFolder; }

int ShouldImportFromRegistry() {
  if (!gSettings.shouldImport) {
    const std::string file = IniPath("Registry");
    int value = 1;
    if (!gSettings.settingsFolder.empty() && QFileInfo(Q(file)).isFile()) {
      QSettings ini(Q(file), QSettings::IniFormat);
      bool ok = false;
      const int stored = ini.value("Settings/ShouldImport").toInt(&ok);
      if (ini.status() == QSettings::NoError && ok) value = stored;
    }
    gSettings.shouldImport = value;
  }
  return *gSettings.shouldImport;
}

void FinishSettings() {
  if (gSettings.shouldImport && *gSettings.shouldImport != 0) {
    WriteIni(IniPath("Registry"), "Settings", "ShouldImport", 0);
  }
  gSettings.shouldImport.reset();
}

std::string RegistryString(const std::string& key) { return ReadIni(IniPath("Registry"), "Settings", key); }

ProfileString::ProfileString(const std::string& baseName, const std::string& section, const std::string& key,
                             bool readOnly)
    : section_(section), key_(key), readOnly_(readOnly), file_(IniPath(baseName.c_str())) {
  value_ = ReadIni(file_, section_, key_);
  if (ShouldImportFromRegistry() != 0) {
    const std::string old = RegistryString(key_);
    if (value_.empty()) value_ = old;
  }
}

ProfileString::~ProfileString() {
  if (!readOnly_) WriteIni(file_, section_, key_, Q(value_));
}

std::string ReadLastDocumentPath() { return ProfileString("Settings", "App", kSettingLastDocumentPath, true).Value(); }

void WriteLastDocumentPath(const std::string& path) {
  ProfileString setting("Settings", "App", kSettingLastDocumentPath, false);
  setting = path;
}

void ResetSettingsForTest() { gSettings = SettingsState{}; }
