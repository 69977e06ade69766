// The program's settings folders and its text settings: "Settings.ini" (section "App") in the
// settings folder, and "Registry.ini" (section "Settings") beside it for the values an earlier
// generation kept apart ("ShouldImport", "LastImagePath", and the old "HomeFolder" and
// "LastDocumentPath" read while importing). Values are host paths in UTF-8.
#pragma once

#include <string>

// Builds the base folder (start path + "/NORVA/" + model) and the settings folder (the base
// + "/Settings"), creating each level that is missing. The start path is the XDG data folder
// (~/.local/share unless XDG_DATA_HOME says otherwise), made with its parents when missing. A
// level that cannot be made (the data folder included) ends the building: the base folder
// stays empty, the settings folder keeps the path so far.
// Nothing happens for an empty model.
void BuildSettingsFolders(const std::string& model);
// Appends "/" + name to path (in every case) and makes the folder when missing; true when it
// exists as a folder afterwards.
bool AppendSubfolder(std::string& path, const std::string& name);
const std::string& GetBaseFolder();
const std::string& GetSettingsFolder();

// One text setting of the settings file, for one operation: read at construction (while
// importing, an empty value is taken from "Registry.ini"), changed by assignment, written back
// at destruction unless read-only. A missing, empty or malformed file reads as empty values.
class ProfileString {
 public:
  ProfileString(const std::string& baseName, const std::string& section, const std::string& key, bool readOnly);
  ~ProfileString();
  ProfileString(const ProfileString&) = delete;
  ProfileString& operator=(const ProfileString&) = delete;
  ProfileString& operator=(const std::string& value) {
    value_ = value;
    return *this;
  }
  const std::string& Value() const { return value_; }

 private:
  std::string section_;
  std::string key_;
  std::string value_;
  bool readOnly_;
  std::string file_;
};

// "ShouldImport" of "Registry.ini", read once (default 1).
int ShouldImportFromRegistry();
// At program end: records that the import has happened ("ShouldImport" = 0) when it was due.
void FinishSettings();

// A text of "Registry.ini" (section "Settings"); empty when missing.
std::string RegistryString(const std::string& key);

// Setting names.
inline constexpr const char* kSettingHomeFolder = "HomeFolder";
inline constexpr const char* kSettingLastDocumentPath = "LastDocumentPath";
inline constexpr const char* kSettingLastImagePath = "LastImagePath";

// The setting "LastDocumentPath" (section "App" of "Settings.ini").
std::string ReadLastDocumentPath();
void WriteLastDocumentPath(const std::string& path);

// Forgets the folders and the import flag, as at the start of a new run; for tests.
void ResetSettingsForTest();
