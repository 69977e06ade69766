// Backups of handhelds: virtual handheld files in the home folder's "Backups" folder, made from
// a place and copied back onto one; the list of recent backups the restore offers.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/model/home_folder.h"  // ExchangeFormatTime
#include "app/model/item_handle.h"

class TLExchangeDocument;

// The names of the backups in folder: its ".vtb" files (matched without regard to case),
// without the extension, in descending byte order. Names that are not valid UTF-8 cannot be
// shown or chosen and are left out; a missing folder gives none.
std::vector<std::string> ExchangeListBackupNames(const std::string& folder);

inline constexpr const char* kNoBackupsFound = "no backups found";
inline constexpr const char* kShowAllBackups = "Show all backups...";
// The entries of the Recent Backups list for names (sorted as above): "no backups found"
// alone (and OK disabled) when there are none; else every name when showAll, or the first
// seven and, when there are more than six, "Show all backups...".
struct RecentBackupEntries {
  std::vector<std::string> entries;
  bool okEnabled = false;
};
RecentBackupEntries ExchangeRecentBackupEntries(const std::vector<std::string>& names, bool showAll);

// The questions of a restore, asked by the window (scripted in tests).
class BackupPrompts {
 public:
  virtual ~BackupPrompts() = default;
  // The Recent Backups dialog over folder: the chosen backup's name (without ".vtb"), or none
  // for Cancel.
  virtual std::optional<std::string> ChooseBackup(const std::string& folder) = 0;
  // The Handheld Assistant's options in their short form: 0 overwrite where necessary, 1 erase
  // all existing data first; none for Cancel.
  virtual std::optional<int> AskEraseChoice() = 0;
};

// The document's backup and restore operations.
class BackupCommands {
 public:
  BackupCommands(TLExchangeDocument& document, BackupPrompts& prompts) : document_(document), prompts_(prompts) {}

  // The home folder's item (under the Computer root) + "/Backups"; empty without a home item.
  std::string BackupsFolder();
  // The item of the backups folder, made as a child of the home folder's item when the tree
  // has none; none without a home item.
  ItemHandle BackupsFolderItem();
  // Backs item up into a new file "<display name> <%m-%d-%Y %H%M of when>.vtb" (made unique)
  // in the backups folder, which is made when missing.
  bool BackupItem(const ItemHandle& item, std::time_t when);
  bool BackupItem(const ItemHandle& item) { return BackupItem(item, std::time(nullptr)); }
  // The new backup file name in the backups folder, item copied into it quietly and saved. A
  // backup that could not be completed is removed again: no partial file passes for a backup.
  bool CreateBackup(const ItemHandle& item, const std::string& fileName);
  // Asks for a backup; a backup that does not read whole is refused (its reason shown) before
  // anything else. Then, with askErase, asks what to do with the target's data, and copies
  // the backup into target; the copy's result (false at Cancel and for a refused backup).
  bool RestoreInto(const ItemHandle& target, bool askErase);
  // True at once for a handheld of a system before 3 (it always overwrites); else the options
  // question: Cancel gives false, the erase choice erases target's data first.
  bool AskEraseBeforeRestore(const ItemHandle& target);
  // Copies the backup file fileName of the backups folder into target quietly; false when the
  // folder holds no such backup or it does not read whole.
  bool RestoreFromBackup(const ItemHandle& target, const std::string& fileName);
  // The item of the backup file fileName in the backups folder; none when it is not there.
  ItemHandle FindBackup(const std::string& fileName);

 private:
  TLExchangeDocument& document_;
  BackupPrompts& prompts_;
};
