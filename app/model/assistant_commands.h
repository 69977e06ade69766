// The Handheld Assistant's commands that need no window: the two offer flags, the saving
// away of the Assistant folder's contents around Restore to Tallyboxes, and the installation
// of an add-in file.
#pragma once

#include <string>
#include <vector>

#include "app/model/item_handle.h"

class BackupCommands;
class TLExchangeDocument;

// The Assistant folder's offer after a first transfer into it (ExchangeSetAssistantOffers)
// off for a command that starts the Assistant itself; on again when the command ends, also by
// an exception.
class NoOfferScope {
 public:
  NoOfferScope();
  ~NoOfferScope();
  NoOfferScope(const NoOfferScope&) = delete;
  NoOfferScope& operator=(const NoOfferScope&) = delete;
};

// The offer after every transfer inverted for a transfer (Install To and Import To
// Tallyboxes), and back when it ends.
class AlwaysOfferScope {
 public:
  AlwaysOfferScope();
  ~AlwaysOfferScope();
  AlwaysOfferScope(const AlwaysOfferScope&) = delete;
  AlwaysOfferScope& operator=(const AlwaysOfferScope&) = delete;
};

// "Saved Handheld Assistant" below the base folder; empty without one.
std::string ExchangeSavedAssistantFolder();

// Keeps the Assistant folder's contents aside while the folder is used for something else.
// Every move is checked: when the contents cannot be put aside, nothing is deleted and the
// user is told; when they cannot be brought back, the saved folder stays and the user is told
// where it is.
class AssistantFolderSaver {
 public:
  AssistantFolderSaver(ItemHandle folder, std::string savedPath);
  // Brings the contents back when Begin moved them and End was not called.
  ~AssistantFolderSaver();
  AssistantFolderSaver(const AssistantFolderSaver&) = delete;
  AssistantFolderSaver& operator=(const AssistantFolderSaver&) = delete;

  // Moves the folder's contents away (nothing to do for an empty folder) and leaves an empty
  // folder in its place. False when they could not be put aside; then nothing changed.
  bool Begin();
  // Deletes what the folder holds now and moves the saved contents back. False when the
  // saved contents had to stay where they are.
  bool End();

 private:
  void Reread();

  ItemHandle folder_;
  std::string savedPath_;
  bool moved_ = false;
};

// Restore to Tallyboxes: the Assistant folder's contents put aside in savedPath, a backup
// restored into it (no erase question) and, only when the restore succeeded, the document's
// Assistant started; then the earlier contents back. The restore's result.
bool ExchangeRestoreToTallyboxes(TLExchangeDocument& document, BackupCommands& backups, const std::string& savedPath);

// Install To Tallyboxes (addIns) and Import To Tallyboxes: a new pending set of the designated
// items that can be copied and are add-in files (or exported data), copied into the Assistant
// folder, which is shown first and offers the Assistant afterwards even when it held items.
// The set stays pending. False when nothing was copied.
bool ExchangeSendToTallyboxes(TLExchangeDocument& document, const std::vector<ItemHandle>& designated, bool addIns);
// Paste to Tallyboxes: the pending set pasted into the Assistant folder, then the Assistant
// started, without the folder's offer.
bool ExchangePasteToTallyboxes(TLExchangeDocument& document);

// True for the names of add-in files: "*.tba", "*.lng" (without regard to case).
bool ExchangeIsAddinFile(const std::string& name);
// Installs the add-in file at path into target (a handheld, or the Assistant folder): a name
// of another kind shows "<name> is not a valid Tallybox Add-in file" and installs nothing
// (false); a file that does not read says why and is not sent (false); otherwise the file's
// item is copied into target: true when it was, else "<name> was not installed on "<target>""
// is shown and the answer is false.
bool ExchangeInstallAddinFile(TLExchangeDocument& document, const ItemHandle& target, const std::string& path);
