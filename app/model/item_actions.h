// Small actions on one item that the document's commands and listeners call: the rename
// through the "Rename" dialog, the new-folder name check, the version warning, the file
// manager's properties and folder view of a file, and the reveal of an item in the trees.
#pragma once

#include <string>

#include "app/model/item_handle.h"

// The "Rename" dialog over item: on OK the item is renamed (it checks the name and shows its
// own message) and codes 3 about it and 7 about its parent follow. The dialog ends as
// cancelled when the item leaves the tree meanwhile. True when renamed.
bool ExchangeRenameItem(const ItemHandle& item);
// A main-memory folder "main" and anything named "library" (any case) keep their names;
// otherwise the item's CanRename.
bool ExchangeCanRenameItem(ExchangeItem& item);
// The name check of the "Create New Folder" dialog: parent's CheckNewFolderName, else the
// message "Invalid folder name".
bool ExchangeCheckNewFolderName(ExchangeItem& parent, const std::string& name);
// For a handheld that has just connected: the information message when its system is older
// than 3 or newer than 3.4 (the version it reported, not the one the session works with).
// True when the message was shown.
bool ExchangeVersionWarning(ExchangeItem& item);
// The properties of the item's file, and its file shown in its folder (file manager).
void ExchangeShowProperties(ExchangeItem& item);
void ExchangeLocateItem(ExchangeItem& item);
// Puts item back under its parent anew (code 24, out and in), then code 7 about its root and
// code 17 about the item: the trees show and select it.
void ExchangeRevealItem(const ItemHandle& item);
