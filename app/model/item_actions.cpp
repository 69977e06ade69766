// Rename, new-folder check, version warning and the file manager's views of a file.
#include "app/model/item_actions.h"

#include "app/model/conflicts.h"
#include "app/model/exchange_item.h"
#include "app/model/exchange_prompts.h"
#include "app/model/item_rename.h"
#include "numtext/mbtext.h"

namespace {

// Carries out commands on a single tree item: renaming it, checking a new folder's name, warning
// of a version mismatch, showing its file and revealing it. User dialogs go through the installed
// prompts, and renaming, the warning and the file views do nothing without them. After a change
// the item and its surroundings are notified so that listeners can follow.
bool NameIs(ExchangeItem& item, const char* name) { return MbStrCompareNoCase(item.GetName().c_str(), name) == 0; }

// Ends the open "Rename" dialog as cancelled when its item leaves the tree.
class RenameWatch : public ItemListener {
 public:
  explicit RenameWatch(ExchangeItem* item) : ItemListener(item, ItemEvent::kRemoved), item_(item) {}
  void OnEvent(int, const ItemHandle& item) override {
    // Only the watched item counts, and only its first removal. The flag is set before the dialog
    // is cancelled, so the rename sees it as soon as AskName returns.
    if (item.get() != item_ || removed) return;
    removed = true;
    if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) prompts->CancelNameQuestion();
  }
  bool removed = false;

 private:
  ExchangeItem* item_;
};

}  // namespace

bool ExchangeRenameItem(const ItemHandle& item) {
  ExchangePrompts* prompts = ExchangeCurrentPrompts();
  if (!item || !prompts) return false;
  ItemHandle keep = item;
  RenameWatch watch(item.get());
  const std::optional<std::string> name = prompts->AskName(
      item->GetDisplayName(), item->GetMaxNameLength(),
      [&keep](const std::string& text) { return ExchangeCheckNewName(*keep, text); });
  // The removal is checked as well as the answer, so a name that still came back is not applied to
  // an item that left the tree.
  if (!name || watch.removed) return false;
  if (!ExchangeRenameByKind(*item, *name)) return false;
  item->Notify(ItemEvent::kChanged);
  if (ExchangeItem* parent = item->Parent()) parent->Notify(ItemEvent::kChildrenChanged);
  return true;
}

bool ExchangeCanRenameItem(ExchangeItem& item) {
  // "main" is fixed only as a folder in main memory, whereas "library" below is refused for every
  // kind of item.
  if (item.GetKind() == static_cast<int>(ExchangeItemKind::HandheldFolder) && item.GetStoreTag() == kTagMainMemory &&
      NameIs(item, "main")) {
    return false;
  }
  if (NameIs(item, "library")) return false;
  return item.CanRename();
}

bool ExchangeCheckNewFolderName(ExchangeItem& parent, const std::string& name) {
  if (parent.CheckNewFolderName(name)) return true;
  ExchangeShowError("", "Invalid folder name", false);
  return false;
}

bool ExchangeVersionWarning(ExchangeItem& item) {
  DataSource* source = item.GetSource();
  // No warning up to version 3.4: 2.9 and 3.4 pass, 3.5 and 4.0 go on to the message. An item
  // without a source, or with a system before version 3, goes on too.
  if (!item.IsSystemBeforeVersion3() && source && source->ReportedVersionMajor() <= 3 &&
      (source->ReportedVersionMajor() < 3 || source->ReportedVersionMinor() <= 4)) {
    return false;
  }
  ExchangePrompts* prompts = ExchangeCurrentPrompts();
  if (!prompts) return false;
  prompts->ShowInformation("Tallybox Manager and Tallybox \"" + item.GetDisplayName() +
                           "\" are different versions.  For full compatibility please upgrade each to the latest "
                           "version.");
  return true;
}

void ExchangeShowProperties(ExchangeItem& item) {
  if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) prompts->ShowProperties(item.GetPath());
}

void ExchangeLocateItem(ExchangeItem& item) {
  if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) prompts->LocateFile(item.GetPath());
}

void ExchangeRevealItem(const ItemHandle& item) {
  if (!item) return;
  ItemHandle keep = item;
  ItemHandle parent = item->GetParent();
  item->Notify(ItemEvent::kDiscarded);
  if (parent) {
    // keep holds the item while the parent has let go of it, until it is added again.
    parent->RemoveChild(keep);
    parent->AddExistingChild(keep, true, false);
  }
  if (ItemHandle root = item->GetRoot()) root->Notify(ItemEvent::kChildrenChanged);
  item->Notify(ItemEvent::kSelectNode);
}
