// Commands on whole places that need no window: new virtual handheld files, the active image,
// and the Import command's choice of chooser and its copy.
#pragma once

#include <string>
#include <vector>

#include "app/model/item_handle.h"

class TLExchangeDocument;

// A new empty virtual handheld file "New Virtual Tallybox.vtb" in folder (else "-1", "-2" ...:
// the first free name, so a gap is filled again), its item made, shown and selected (codes
// 7, 18, 19). Never replaces a file; none when the file or its item cannot be made.
ItemHandle ExchangeNewVirtualTallybox(const ItemHandle& folder);

// Set as Active Image is offered for an item that is not the active image already.
bool ExchangeCanSetActiveImage(const ItemHandle& item);
// Activate Document with the chosen path: unless it is the active image already, its item
// becomes the active image. False when nothing changed.
bool ExchangeActivateDocument(TLExchangeDocument& document, const std::string& path);

// The file chooser Import offers on an item of a kind.
enum class ImportChooser { None, ExportedData, ImportData, ImageFile };
ImportChooser ExchangeImportChooserFor(int kind);
// The chosen path when its name fits the chooser ("*.xtb"; "*.xtb", "*.mcs", "*.fls";
// "*.mcs", "*.fls", "*.vtb"; without regard to case), else empty: a file of another kind
// typed by hand imports nothing.
std::string ExchangeAcceptImportPath(ImportChooser chooser, const std::string& path);
// Copies the file at path into target (its item found or made), asking about conflicts;
// false for an empty path, a file that makes no item, or one that does not read whole (its
// reason shown, nothing copied).
bool ExchangeImportInto(TLExchangeDocument& document, const ItemHandle& target, const std::string& path);

// Delete on the designated items: each one that may be deleted and whose deletion succeeds
// leaves its parent; then container saves its changes once (a virtual handheld writes its
// file once for all). The number deleted.
// With contentsToo, a computer folder loses everything in it first, shown or not (the user
// was told so in the question); otherwise a folder that is not empty stays.
int ExchangeDeleteItems(const std::vector<ItemHandle>& items, const ItemHandle& container, bool contentsToo = false);
// Whether one of items is a computer folder that holds anything, shown or not.
bool ExchangeSomeFolderHasContents(const std::vector<ItemHandle>& items);
// New Folder with the entered name: the stored name takes the parent's suffix; a child of
// that stored name already there (compared byte for byte) gives "Folder <name> already
// exists" and nothing is made; otherwise the store makes the folder, the parent re-sorts its
// children and saves its changes. The new folder's item, or none.
ItemHandle ExchangeNewFolder(const ItemHandle& parent, const std::string& enteredName);
// Disconnect on the designated items (the Tallyboxes root disconnects every handheld).
void ExchangeDisconnectItems(const std::vector<ItemHandle>& items);
// The command without a menu that deletes old data image files: each item of kind Image has
// its file deleted by its parent's store, without a question, and leaves the tree. The number
// deleted.
int ExchangeDeleteImageFiles(const std::vector<ItemHandle>& items);
