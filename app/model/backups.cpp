// Backups of handhelds into the backups folder and their restore.
#include "app/model/backups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <algorithm>

#include "app/model/computer_copies.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/home_folder.h"
#include "platform/wildcard.h"

namespace {

// Copies a handheld's item into a new ".vtb" file in the Backups folder, and copies a chosen
// backup onto a target. BackupItem builds a dated, unused file name and CreateBackup fills that
// file through the document's CopyItemTo. RestoreInto lets the user choose, checks the backup,
// asks about erasing if wanted and only then copies. Backup names are listed and chosen without
// their extension, which RestoreInto appends again. The folder is looked up from the document's
// computer root each time.
constexpr size_t kRecentBackups = 7;

bool IsUtf8(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The decoder converts only when its result becomes a QString, so the error state is read after
  // this line.
  const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts; a failed stat counts as no
  // file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> ExchangeListBackupNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The length test drops a file called just ".vtb", which would leave an empty name.
    if (name.size() <= 4 || !WildcardMatch(name, "*.vtb") || !IsUtf8(name)) continue;
    if (!IsRegularFile(folder + "/" + name)) continue;
    names.push_back(name.substr(0, name.size() - 4));
  }
  closedir(dir);
  // readdir promises no order; the names are compared as text, highest first.
  std::sort(names.begin(), names.end(), std::greater<>());
  return names;
}

RecentBackupEntries ExchangeRecentBackupEntries(const std::vector<std::string>& names, bool showAll) {
  RecentBackupEntries result;
  if (names.empty()) {
    result.entries.push_back(kNoBackupsFound);
    return result;
  }
  result.okEnabled = true;
  // With 9 names and showAll false, 7 are shown and the show-all entry follows; with 5 names, all
  // 5 are shown without it.
  const size_t shown = showAll ? names.size() : std::min(names.size(), kRecentBackups);
  result.entries.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shown));
  if (!showAll && names.size() > kRecentBackups - 1) result.entries.push_back(kShowAllBackups);
  return result;
}

std::string BackupCommands::BackupsFolder() {
  const ItemHandle& root = document_.ComputerRoot();
  if (!root) return {};
  // The search below sees only children already read.
  if (root->NeedsPopulate()) root->Populate();
  const ItemHandle home = root->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  return home ? home->GetPath() + "/Backups" : std::string();
}

ItemHandle BackupCommands::BackupsFolderItem() {
  const std::string path = BackupsFolder();
  if (path.empty()) return {};
  ItemPathFinder backups(path);
  backups.Run(*document_.ComputerRoot());
  if (backups.Found()) return backups.Item();
  // Cuts off the 8 characters of "/Backups" that BackupsFolder appended, which leaves the home
  // folder, where the missing item is created.
  ItemPathFinder home(path.substr(0, path.size() - 8));
  home.Run(*document_.ComputerRoot());
  return home.Found() ? home.Item()->CreateChild("Backups") : ItemHandle();
}

bool BackupCommands::BackupItem(const ItemHandle& item, std::time_t when) {
  const std::string folder = BackupsFolder();
  if (!item || folder.empty()) return false;
  // A folder that exists already is fine; any other failure ends the backup.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
  // The display name may come from the handheld: it never leaves the backups folder.
  const std::string name = ExchangeHostFileName(item->GetDisplayName(), "Tallybox") + " " +
                           ExchangeFormatTime(when, "%m-%d-%Y %H%M") + ".vtb";
  // The time goes down to the minute, so two backups within one minute would share a name. The
  // name passed on is therefore taken from the unique path.
  const std::string path = ExchangeUniquePath(folder + "/" + name, ".vtb");
  return CreateBackup(item, path.substr(path.find_last_of('/') + 1));
}

bool BackupCommands::CreateBackup(const ItemHandle& item, const std::string& fileName) {
  const ItemHandle folder = BackupsFolderItem();
  if (!folder || !item) return false;
  const std::string path = folder->GetPath() + "/" + fileName;
  // The file source writes only a file it could load: the backup starts as an empty handheld.
  if (!ExchangeWriteEmptyImage(path)) return false;
  ItemHandle backup = folder->FindChild(fileName);  // the home folder's watch may have made it
  if (!backup) backup = folder->CreateChild(fileName);
  bool ok = backup && document_.CopyItemTo(item, backup, true);
  if (backup) backup->SaveChanges();
  if (!ok) {
    // A backup cut short would later restore as if it were whole.
    ExchangeItem::RemoveFromParent(backup);
    unlink(path.c_str());
  }
  return ok;
}

bool BackupCommands::RestoreInto(const ItemHandle& target, bool askErase) {
  if (!target) return false;
  // No value means nothing was chosen, and the target is left untouched.
  const std::optional<std::string> chosen = prompts_.ChooseBackup(BackupsFolder());
  if (!chosen) return false;
  // The whole backup is read and checked first: a damaged one is refused with its reason
  // before the erase question, so the target keeps everything it holds.
  const ItemHandle backup = FindBackup(*chosen + ".vtb");
  if (!backup || !backup->CheckReadable()) return false;
  if (askErase && !AskEraseBeforeRestore(target)) return false;
  if (!RestoreFromBackup(target, *chosen + ".vtb")) return false;
  target->Populate();
  return true;
}

// True means that the restore may go on, not that anything was erased. Systems before version 3
// get no question and no erasing.
bool BackupCommands::AskEraseBeforeRestore(const ItemHandle& target) {
  if (!target) return false;
  if (target->IsSystemBeforeVersion3()) return true;
  const std::optional<int> choice = prompts_.AskEraseChoice();
  if (!choice) return false;
  // Any other answer restores without erasing first; only a missing answer cancels.
  if (*choice == 1) target->EraseAllData();
  return true;
}

ItemHandle BackupCommands::FindBackup(const std::string& fileName) {
  const ItemHandle folder = BackupsFolderItem();
  if (!folder) return {};
  if (folder->NeedsPopulate()) folder->Populate();
  const ItemHandle backup = folder->FindChild(fileName);
  // A backup deleted since the list was made restores nothing.
  if (!backup || !IsRegularFile(backup->GetPath())) return {};
  return backup;
}

// Looks up and checks the backup itself, so it does not depend on RestoreInto having done so; the
// first failing step prevents the copy.
bool BackupCommands::RestoreFromBackup(const ItemHandle& target, const std::string& fileName) {
  const ItemHandle backup = FindBackup(fileName);
  return backup && backup->CheckReadable() && document_.CopyItemTo(backup, target, true);
}
