// Copies and moves into computer folders: files, whole folders, exported entries and new
// virtual handhelds made from a place.
#pragma once

#include <string>

#include "app/model/item_handle.h"

class ExchangeItem;
class LinkOperationDialog;

// Copies a file; an existing destination is replaced only when the copy is complete, and
// keeps its permission bits.
bool ExchangeCopyHostFile(const std::string& from, const std::string& to);
// Moves a file or directory with one rename; across file systems it copies (a directory
// recursively), flushes, and only then deletes the source.
bool ExchangeMoveHostFile(const std::string& from, const std::string& to);

// The file of source (a virtual handheld, exported data, an add-in file) into folder, after
// the conflict question when folder holds one of its name.
bool ExchangeCopyFileInto(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source);
// The file or directory of source moved into folder; the source item leaves its parent.
bool ExchangeMoveFileInto(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source);
// A folder of its name in destination, then each child of folder pasted into it, stopping at
// the first failure.
bool ExchangeFolderCopy(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& destination);
// The move of a handheld entry inside its place: offered, asked about, moved by its store.
bool ExchangeEntryMove(ExchangeItem& entry, LinkOperationDialog* dialog, const ItemHandle& destination);

// A new virtual handheld file holding a fresh memory at path; false when anything is there
// already (never replaces a file) or the file cannot be written.
bool ExchangeWriteEmptyImage(const std::string& path);
// A new virtual handheld file in folder named after source (made unique, never overwriting a
// file), source copied into it quietly and saved. 0 when no file item could be made.
int ExchangeCreateVirtualImage(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source);
// The entry written as an exported data file "<name>-(<type>).xtb" in folder (made unique).
bool ExchangeExportData(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source);
