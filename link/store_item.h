// What a data source needs of the item it works for: the item kinds, the record of a listed
// entry, the item as a store reaches it, and the context of one store call.
#pragma once

#include <cstdint>
#include <string>

class LinkOperationDialog;

// What an item stands for; the views, the commands and the stores compare these codes, so
// they are fixed.
enum class ExchangeItemKind : int {
  Plain = 0,  // the placeholder, and roots that are no place of their own
  TallyboxesRoot = 1,
  ConnectedTallybox = 2,
  VirtualTallybox = 3,
  Image = 4,
  HandheldFolder = 5,  // a folder in a handheld area, and the two add-in lists
  HandheldEntry = 6,   // a main-memory variable or a storage-area file
  ExportedData = 7,
  // 8: no item reports it.
  AreaRoot = 9,
  ComputerRoot = 10,
  AssistantFolder = 11,
  HandheldAddinApplication = 12,
  AddinApplicationFile = 13,
  HandheldAddinLanguage = 14,
  AddinLanguageFile = 15,
  ComputerFolder = 16,
  ComputerPathFolder = 17,
};

// One listed entry as a store hands it to an item: the attribute character (such as 'L' for
// locked) sits in the low 8 bits of the attribute flags.
struct EntryRecord {
  std::string name;
  int32_t size = 0;
  std::string typeText;
  int32_t attributes = 0;
};

// The item of a store call, as the store sees it.
class StoreItem {
 public:
  // The item's path: a handheld folder's name, a computer file's full path, empty for roots,
  // areas and handheld entries.
  virtual std::string GetPath() = 0;
  // The key under which the parent and the store know the item (its stored name).
  virtual std::string GetStoredName() = 0;
  // The parent's path (for a main-memory variable: its folder's name); empty without parent.
  virtual std::string GetParentPath() = 0;
  // The pattern that lists the item's entries: "*" for a root, else its path followed by "\*".
  virtual std::string GetListingPath() = 0;
  virtual int GetKind() = 0;
  // Finds the child named as the entry or makes it, then updates it from the entry.
  virtual void FindOrCreateChild(const EntryRecord& entry) = 0;

 protected:
  ~StoreItem() = default;
};

// One call of a store: the operation dialog (or none) and the item concerned. The caller holds
// the item for the whole call.
struct StoreCallContext {
  LinkOperationDialog* dialog = nullptr;
  StoreItem* item = nullptr;
};
