// The Assistant's offer flags, the saving of its folder around a restore, add-in installation.
#include "app/model/assistant_commands.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "app/model/backups.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/exchange_prompts.h"
#include "app/model/item_actions.h"
#include "app/model/item_kinds.h"
#include "app/model/item_set.h"
#include "app/model/settings.h"
#include "platform/file_rename.h"
#include "platform/wildcard.h"

namespace {

// Runs the commands that fill the Assistant folder by a restore, a transfer or a paste, and copies
// single add-in files to a target. The scope objects change the document-wide offer flags for the
// length of one command and set them again in their destructors. AssistantFolderSaver renames the
// folder on the disk, lets a restore use an empty one in its place and then renames it back,
// rereading the item tree after each change. Its Begin must succeed before the folder is filled,
// and its End comes after the Assistant has run.
void Tell(const std::string& text) {
  if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) prompts->ShowErrorText("Error", text, false);
}

// Whether the folder holds anything on the disk (the item may not have listed it yet).
bool HoldsAnything(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // These two entries are in every directory, so they do not count as contents.
    if (name != "." && name != "..") {
      any = true;
      break;
    }
  }
  closedir(dir);
  return any;
}

}  // namespace

// Only the first flag changes; the second is passed through as it stands. The destructor sets the
// first to true instead of its earlier value, so these scopes must not be nested: the inner one's
// end would switch the offer on for the rest of the outer one.
NoOfferScope::NoOfferScope() { ExchangeSetAssistantOffers(false, ExchangeAssistantOffersAlways()); }
NoOfferScope::~NoOfferScope() { ExchangeSetAssistantOffers(true, ExchangeAssistantOffersAlways()); }

AlwaysOfferScope::AlwaysOfferScope() {
  ExchangeSetAssistantOffers(ExchangeAssistantOffersWhenEmpty(), !ExchangeAssistantOffersAlways());
}
// A second inversion restores the flag, false to true to false, as long as nothing else changes it
// in between.
AlwaysOfferScope::~AlwaysOfferScope() {
  ExchangeSetAssistantOffers(ExchangeAssistantOffersWhenEmpty(), !ExchangeAssistantOffersAlways());
}

std::string ExchangeSavedAssistantFolder() {
  const std::string& base = GetBaseFolder();
  // The empty result makes AssistantFolderSaver::Begin refuse a folder that holds something, as
  // there is nowhere to put it.
  return base.empty() ? std::string() : base + "/Saved Handheld Assistant";
}

AssistantFolderSaver::AssistantFolderSaver(ItemHandle folder, std::string savedPath)
    : folder_(std::move(folder)), savedPath_(std::move(savedPath)) {}

// Covers early returns and exceptions; after an explicit End moved_ is false and nothing happens
// twice.
AssistantFolderSaver::~AssistantFolderSaver() {
  if (moved_) End();
}

void AssistantFolderSaver::Reread() {
  // A copy of the list, so that removing children does not disturb the loop. The placeholder item
  // stays in the tree.
  const std::vector<ItemHandle> children = folder_->Children();
  for (const ItemHandle& child : children) {
    if (child != folder_->Placeholder()) ExchangeItem::RemoveFromParent(child);
  }
  // Populate must follow the reset, so that the children are read anew from the changed disk
  // folder.
  folder_->ResetChildrenRead();
  folder_->Populate();
  ExchangeRevealItem(folder_);
}

bool AssistantFolderSaver::Begin() {
  if (!folder_) return false;
  const std::string path = folder_->GetPath();
  // With nothing to move, moved_ stays false, so End later deletes nothing and whatever was put in
  // meanwhile remains.
  if (!HoldsAnything(path)) return true;
  // Never over an earlier saved folder: it may hold contents a failed run could not bring back.
  if (savedPath_.empty() || RenameNoReplace(path, savedPath_) != 0) {
    Tell("The contents of the Handheld Assistant could not be put aside; nothing was restored.");
    return false;
  }
  // The rename took the folder itself away, so an empty one is made at the same path. If that
  // fails, the rename is reversed.
  if (mkdir(path.c_str(), 0777) != 0) {
    RenameNoReplace(savedPath_, path);
    Tell("The contents of the Handheld Assistant could not be put aside; nothing was restored.");
    return false;
  }
  // Set only once both disk steps have succeeded, because End deletes the folder's contents on the
  // strength of it.
  moved_ = true;
  Reread();
  return true;
}

bool AssistantFolderSaver::End() {
  if (!moved_) return true;
  // Cleared before the work, so the destructor does not try again if something below throws.
  moved_ = false;
  const std::string path = folder_->GetPath();
  folder_->Delete();
  // Only an empty folder makes way: whatever is left there keeps the saved contents apart.
  const bool back = rmdir(path.c_str()) == 0 && RenameNoReplace(savedPath_, path) == 0;
  if (!back) {
    // rmdir may have succeeded before the rename failed, so the folder is made again; if it is
    // still there, this call changes nothing.
    mkdir(path.c_str(), 0777);
    Tell("The earlier contents of the Handheld Assistant could not be put back; they are kept in \"" + savedPath_ +
         "\".");
  }
  Reread();
  return back;
}

bool ExchangeRestoreToTallyboxes(TLExchangeDocument& document, BackupCommands& backups, const std::string& savedPath) {
  const ItemHandle assistantFolder = document.AssistantFolder();
  if (!assistantFolder) return false;
  // Declared before the saver and so destroyed after it: the offer stays off until the earlier
  // contents are back.
  NoOfferScope noOffer;
  assistantFolder->Notify(ItemEvent::kShowHandheldSide);
  AssistantFolderSaver saver(assistantFolder, savedPath);
  if (!saver.Begin()) return false;
  // A restore that failed leaves a partial folder: the Assistant must not copy it anywhere.
  const bool restored = backups.RestoreInto(assistantFolder, false);
  // Must come before End, which deletes the restored data when earlier contents are waiting to
  // return.
  if (restored) document.RunAssistant();
  saver.End();
  return restored;
}

bool ExchangeIsAddinFile(const std::string& name) { return WildcardMatchList(name, "*.tba;*.lng"); }

bool ExchangeInstallAddinFile(TLExchangeDocument& document, const ItemHandle& target, const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path is the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (!ExchangeIsAddinFile(name)) {
    if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) {
      prompts->ShowErrorText("Error", name + " is not a valid Tallybox Add-in file", true);
    }
    return false;
  }
  const ItemHandle item = document.FindItemForPath(path);
  // A file that does not read says why before anything is sent.
  if (!item || !target || !item->CheckReadable()) return false;
  if (document.CopyItemTo(item, target, false)) return true;
  // The handheld refused it, the link failed or the user stopped it: the add-in is not there.
  if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) {
    prompts->ShowErrorText("Error", name + " was not installed on \"" + target->GetDisplayName() + "\".", true);
  }
  return false;
}

bool ExchangeSendToTallyboxes(TLExchangeDocument& document, const std::vector<ItemHandle>& designated, bool addIns) {
  const ItemHandle folder = document.AssistantFolder();
  if (!folder) return false;
  // The new set is made before any item is examined, so it replaces the pending one even when
  // nothing qualifies and the answer is false.
  ItemSet* set = document.NewTransferSet();
  folder->Notify(ItemEvent::kShowHandheldSide);
  folder->Open();
  AlwaysOfferScope offerEveryTime;
  for (const ItemHandle& item : designated) {
    if (!item || !item->CanCopy()) continue;
    const auto kind = static_cast<ExchangeItemKind>(item->GetKind());
    const bool wanted = addIns ? kind == ExchangeItemKind::AddinApplicationFile || kind == ExchangeItemKind::AddinLanguageFile
                               : kind == ExchangeItemKind::ExportedData;
    if (wanted) set->Add(item);
  }
  if (set->IsEmpty()) return false;
  set->SetMode(TransferMode::Copy);
  return document.RunTransfer(*set, folder);
}

bool ExchangePasteToTallyboxes(TLExchangeDocument& document) {
  const ItemHandle folder = document.AssistantFolder();
  if (!folder) return false;
  NoOfferScope noOffer;
  bool pasted = false;
  if (ItemSet* pending = document.PendingSet()) pasted = document.RunTransfer(*pending, folder);
  // Runs whether or not there was a pending set or its transfer succeeded; the result tells only
  // about the paste.
  document.RunAssistant();
  return pasted;
}
