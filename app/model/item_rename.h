// The rename of an item as the Rename dialog asks for it: the check of the new name and the
// rename, each by the item's kind.
#pragma once

#include <string>

class ExchangeItem;

// Computer-side items (folders, files, virtual handhelds, images) take the computer-name
// rules; the others their own check (a handheld folder its store's, a connected handheld the
// handheld-name rule). A refusal has shown its message.
bool ExchangeCheckNewName(ExchangeItem& item, const std::string& name);
// Folders and entries through their stores, image and virtual handheld files on disk, any
// other kind through its own Rename. False when refused (the message has been shown).
bool ExchangeRenameByKind(ExchangeItem& item, const std::string& name);
