// Listing a main-memory image's folders and variables as rows of the exchange window.
#include "link/variable_rows.h"

#include <cstring>
#include <vector>

#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"

namespace {

// The folder entry of the walk under way, or none.
const McsFolderEntry* gFolderCursor = nullptr;

std::string Name8(const char* name) { return std::string(name, strnlen(name, kMcsNameSize)); }

void HandRow(StoreItem& item, const EntryRow& row) {
  EntryRecord record;
  record.name = row.name;
  record.size = static_cast<int32_t>(row.size);
  record.typeText = row.kind;
  record.attributes = static_cast<uint8_t>(row.lock);
  item.FindOrCreateChild(record);
}

// Clears the cursor however the walk ends.
struct CursorGuard {
  ~CursorGuard() { gFolderCursor = nullptr; }
};

}  // namespace

const char* ExchangeVariableTypeName(int type) {
  switch (type & 0xFF) {
    case 0: return "Folder";
    case 1: case 2: case 6: case 18: return "Expression";
    case 3: return "Integer";
    case 4: return "Float";
    case 5: return "String";
    case 9: return "File";
    case 10: return "List";
    case 11: return "Vector";
    case 12: return "Matrix";
    case 71: return "Program";
    case 72: return "Function";
    case 77: return "Picture";
    case 78: return "Mem";
    case 79: return "Exe";
    case 80: return "GMem";
    case 81: return "G3D";
    case 83: return "Container";
    case 84: return "Geometry";
    case 85: return "Registry";
    default: return "Unknown";
  }
}

void ExchangeVariableRow(const McsVarEntry& entry, EntryRow* row) {
  row->name = Name8(entry.name);
  row->size = entry.size;
  row->kind = ExchangeVariableTypeName(entry.type);
  row->lock = (entry.flags & kMcsLocked) ? 'L' : 'U';
}

int ExchangeListFolderRows(StoreItem& item) {
  if (gFolderCursor) return 1;
  if (!McsCurrentImage()) return 2;
  CursorGuard guard;
  for (int index = kMcsFolderCount; index >= 1; --index) {
    McsFolderEntry* folder = nullptr;
    McsGetFolderEntryByIndex(index, &folder);
    gFolderCursor = folder;
    if (folder->name[0] == 0) continue;
    EntryRow row{Name8(folder->name), folder->count, "Folder", (folder->flags & kMcsLocked) ? 'L' : 'U'};
    HandRow(item, row);
  }
  return 0;
}

int ExchangeListVariableRows(const std::string& folderName, StoreItem& item) {
  if (!McsCurrentImage()) return 2;
  const McsFolderEntry* folder = nullptr;
  if (folderName.empty()) {
    folder = gFolderCursor;
  } else {
    McsFolderEntry* found = nullptr;
    if (McsFindFolder(folderName.c_str(), &found) == kMcsOk) folder = found;
  }
  if (!folder) return 2;
  // The image has passed its checks, but a directory that would run past the image is not
  // read.
  const uint32_t start = static_cast<uint32_t>(folder->directory) - kMcsVirtualBase;
  const uint32_t count = folder->count;
  if (count == 0) return 0;
  if (start > kMcsImageSize || (kMcsImageSize - start) / sizeof(McsVarEntry) < count) return 2;
  // Rows may change the image (an item's handler may write): copy the entries first.
  std::vector<McsVarEntry> entries(count);
  std::memcpy(entries.data(), McsCurrentImage() + start, count * sizeof(McsVarEntry));
  for (const McsVarEntry& entry : entries) {
    if (entry.name[0] == 0) continue;
    EntryRow row;
    ExchangeVariableRow(entry, &row);
    HandRow(item, row);
  }
  return 0;
}
