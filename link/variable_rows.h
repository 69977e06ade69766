// The rows of a main-memory image as the exchange window lists them: kind texts of the
// variable types and the listers that hand one row per folder or variable to an item.
#pragma once

#include <cstdint>
#include <string>

#include "link/store_item.h"

struct McsVarEntry;

// One row: name, size (a folder's variable count), kind text, lock ('L' or 'U').
struct EntryRow {
  std::string name;
  uint32_t size = 0;
  std::string kind;
  char lock = 'U';
};

// The kind text of a variable type (its low 8 bits); "Unknown" for an unlisted type.
const char* ExchangeVariableTypeName(int type);

// The row of one variable entry of the current image.
void ExchangeVariableRow(const McsVarEntry& entry, EntryRow* row);

// Hands the item one row per used folder of the current image, in folder-table order (index
// 134 down to 1). 0 listed; 1 when a folder walk is already under way (nothing done); 2 when
// there is no current image.
int ExchangeListFolderRows(StoreItem& item);

// Hands the item one row per variable of the folder, in directory order. An empty name means
// the folder of the walk under way. 0 listed; 2 no such folder.
int ExchangeListVariableRows(const std::string& folderName, StoreItem& item);
