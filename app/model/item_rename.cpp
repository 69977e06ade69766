// Renames by kind.
#include "app/model/item_rename.h"

#include "app/model/exchange_item.h"
#include "app/model/item_names.h"

namespace {

// Chooses the name check and the rename by an item's kind. ExchangeRenameByKind does not call
// ExchangeCheckNewName, so the check has to come first: folder and entry renames test only length
// and duplicates themselves. Kinds that IsComputerSide does not list are checked by their own
// CheckRename.
bool IsComputerSide(int kind) {
  switch (static_cast<ExchangeItemKind>(kind)) {
    case ExchangeItemKind::VirtualTallybox:
    case ExchangeItemKind::Image:
    case ExchangeItemKind::ExportedData:
    case ExchangeItemKind::AddinApplicationFile:
    case ExchangeItemKind::AddinLanguageFile:
    case ExchangeItemKind::ComputerFolder:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ExchangeCheckNewName(ExchangeItem& item, const std::string& name) {
  // The && stops at the first refusal, so the length is not tested for a name that already broke a
  // rule.
  if (IsComputerSide(item.GetKind())) return ExchangeCheckItemName(name) && ExchangeCheckNameLength(item, name);
  return item.CheckRename(name);
}

bool ExchangeRenameByKind(ExchangeItem& item, const std::string& name) {
  switch (static_cast<ExchangeItemKind>(item.GetKind())) {
    // A handheld folder is checked by its own CheckRename, yet shares this rename with computer
    // folders.
    case ExchangeItemKind::HandheldFolder:
    case ExchangeItemKind::ComputerFolder:
      return ExchangeRenameFolder(item, name);
    case ExchangeItemKind::HandheldEntry:
    case ExchangeItemKind::HandheldAddinApplication:
    case ExchangeItemKind::HandheldAddinLanguage:
    case ExchangeItemKind::AddinApplicationFile:
    case ExchangeItemKind::AddinLanguageFile:
    case ExchangeItemKind::ExportedData:
      return ExchangeRenameEntry(item, name);
    case ExchangeItemKind::Image:
      return ExchangeRenameImageFile(item, name);
    case ExchangeItemKind::VirtualTallybox:
      return ExchangeRenameVirtualHandheld(item, name);
    default:
      return item.Rename(name);
  }
}
