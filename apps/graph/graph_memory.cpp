// Graph memories: store and recall of all graph functions, sheet names and view window.
#include "apps/graph/graph_memory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_settings.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"

namespace {

constexpr char kSystem[] = "system";
constexpr char kSheetList[] = "Sheet";
constexpr int kSheetCount = 5;
constexpr int kSheetWordIndex = 5;
constexpr uint8_t kStringElementType = 5;

constexpr int kErrorBreak = 1;
constexpr int kErrorInsufficientMemory = 4;
constexpr int kErrorInvalidDataType = 32;

// The system numbers saved at 212 to 260.
constexpr const char* kSavedNumbers[] = {"\xE4\x2C", "\xE4\x2D", "\xE4\x2E", "\xE4\x24", "\xE4\x25"};

// The four settings at 272 to 284: "Graph2D" 0, "ViewWindow" 1, 2 and 0.
struct SavedSetting {
  const char* list;
  int index;
};
constexpr SavedSetting kSavedSettings[] = {
    {kGraph2DList, 0}, {kViewWindowList, 1}, {kViewWindowList, 2}, {kViewWindowList, 0}};

// Main names of a slot in the order the record saves them, with their kinds.
struct KindName {
  GraphMemKind kind;
  int type;
};
constexpr KindName kSavedKinds[] = {
    {kGraphMemY, kGraphTypeY}, {kGraphMemX, kGraphTypeX}, {kGraphMemR, kGraphTypePolar},
    {kGraphMemXt, kGraphTypeParametric}};

std::string SlotName(GraphMemKind kind, int slot) {
  char name[kGraphFuncNameSize] = {};
  for (const KindName& entry : kSavedKinds) {
    if (entry.kind == kind) GraphFuncName(name, entry.type, slot);
  }
  return name;
}

std::string YtName(int slot) { return "yt" + std::to_string(slot); }

uint32_t LoadU32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void StoreU32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, sizeof value); }

uint32_t SlotEntry(int slot) { return kGraphMemSlots + kGraphMemSlotEntry * (slot - 1); }

// Element of "Sheet" as text cut at 16 bytes; empty when unreadable.
std::string SheetElement(int index) {
  std::string text;
  GraphSheetElement(kSheetList, index, &text);
  return text;
}

std::string DefaultSheetName(int sheet) { return SheetElement(kSheetWordIndex) + std::to_string(sheet + 1); }

// Data size of a variable of "system", 0 when missing.
uint32_t DataSize(const std::string& name) {
  uint32_t size = 0;
  return McsFindVariable(kSystem, name.c_str(), nullptr, nullptr, nullptr, &size) == kMcsOk ? size : 0;
}

// A variable of "system" as bytes; false when missing.
bool SystemBytes(const std::string& name, const uint8_t** data, uint32_t* size) {
  uint8_t* found = nullptr;
  if (McsFindVariable(kSystem, name.c_str(), nullptr, nullptr, &found, size) != kMcsOk) return false;
  *data = found;
  return true;
}

// One saved function record of size bytes at position of a record of total bytes: true when it
// lies inside and can be written back as the function variable it was.
bool SavedRecordFits(const uint8_t* record, uint32_t total, uint32_t position, uint32_t size) {
  if (size > total - position || size % 4 != 0 || size < kFunctionRecordHeader) return false;
  return LoadU32(record + position + 4) <= size - kFunctionRecordHeader;
}

// Walks the slot entries as the recall does and checks every size against the record.
bool RecordIsIntact(const uint8_t* record, uint32_t total) {
  if (total < kGraphMemHeaderSize) return false;
  uint32_t position = kGraphMemHeaderSize;
  for (int slot = 1; slot <= kGraphSlotCount; ++slot) {
    const uint8_t* entry = record + SlotEntry(slot);
    const uint8_t kind = entry[0];
    const uint32_t mainSize = LoadU32(entry + 1);
    const uint32_t ytSize = LoadU32(entry + 5);
    if (mainSize != 0 && kind >= kGraphMemY && kind <= kGraphMemXt) {
      if (!SavedRecordFits(record, total, position, mainSize)) return false;
      position += mainSize;
    }
    if (ytSize != 0) {
      if (!SavedRecordFits(record, total, position, ytSize)) return false;
      position += ytSize;
    }
  }
  return true;
}

// Writes the function variable name of size bytes from position of the graph memory, found
// again because every write moves memory.
bool RestoreFunction(const char* folder, const char* name, const std::string& function, uint32_t position,
                     uint32_t size) {
  const uint8_t* record = McsGetVarData(folder, name);
  if (record == nullptr) return false;
  return McsWriteVariable(kSystem, function.c_str(), kFunctionType, size, record + position) == kMcsOk;
}

}  // namespace

int GraphMemStore(const char* folder, const char* name) {
  uint32_t total = kGraphMemHeaderSize;
  for (int slot = 1; slot <= kGraphSlotCount; ++slot) {
    for (const KindName& entry : kSavedKinds) total += DataSize(SlotName(entry.kind, slot));
    total += DataSize(YtName(slot));
  }
  std::vector<uint8_t> record(total, 0);

  for (int sheet = 0; sheet < kSheetCount; ++sheet) {
    const std::string sheetName = SheetElement(sheet);
    if (sheetName != DefaultSheetName(sheet)) {
      std::memcpy(&record[kGraphMemSheets + kSheetNameSize * sheet], sheetName.data(), sheetName.size());
    }
  }
  ViewWindowRecord view;
  ViewWindowRead(&view);
  std::memcpy(&record[kGraphMemViewWindow], view.values, sizeof view.values);
  for (size_t k = 0; k < std::size(kSavedNumbers); ++k) {
    DecimalNumber number = {};
    McsGetSystemNumber(kSavedNumbers[k], &number);
    std::memcpy(&record[kGraphMemNumbers + sizeof number * k], &number, sizeof number);
  }
  for (size_t k = 0; k < std::size(kSavedSettings); ++k) {
    const int value = GraphSettingGet(kSavedSettings[k].list, kSavedSettings[k].index);
    StoreU32(&record[kGraphMemSettings + 4 * k], static_cast<uint32_t>(value));
  }

  uint32_t position = kGraphMemHeaderSize;
  auto append = [&](const uint8_t* data, uint32_t size) {
    std::memcpy(&record[position], data, size);
    position += size;
  };
  for (int slot = 1; slot <= kGraphSlotCount; ++slot) {
    uint8_t* entry = &record[SlotEntry(slot)];
    for (const KindName& saved : kSavedKinds) {
      const uint8_t* data = nullptr;
      uint32_t size = 0;
      if (!SystemBytes(SlotName(saved.kind, slot), &data, &size)) continue;
      entry[0] = saved.kind;
      StoreU32(entry + 1, size);
      append(data, size);
      break;
    }
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (SystemBytes(YtName(slot), &data, &size)) {
      StoreU32(entry + 5, size);
      append(data, size);
    }
  }
  // A graph memory cannot be rewritten in place: the old one goes only once the new record is
  // complete and the room it frees is enough for it, so that a store that fails keeps it.
  uint8_t type = 0;
  uint32_t oldSize = 0;
  if (McsFindVariable(folder, name, &type, nullptr, nullptr, &oldSize) == kMcsOk && type == kGraphMemType) {
    if (uint64_t{McsGetFreeSpace()} + oldSize < total) return GraphStoreErrorCode(kMcsErrMemoryFull);
    if (const McsError e = McsDeleteVariable(folder, name)) return GraphStoreErrorCode(e);
  }
  return GraphStoreErrorCode(McsWriteVariable(folder, name, kGraphMemType, total, record.data()));
}

int GraphMemRecall(const char* folder, const char* name) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t total = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &total) != kMcsOk || type != kGraphMemType ||
      !RecordIsIntact(data, total)) {
    return kErrorInvalidDataType;
  }
  // The fixed part is copied out first: the writes below move memory.
  const std::vector<uint8_t> header(data, data + kGraphMemHeaderSize);

  for (int sheet = 0; sheet < kSheetCount; ++sheet) {
    char element[kSheetNameSize + 1] = {};
    std::memcpy(element, &header[kGraphMemSheets + kSheetNameSize * sheet], kSheetNameSize);
    std::string sheetName = element;
    if (sheetName.empty()) sheetName = DefaultSheetName(sheet);
    char stored[kSheetNameSize] = {};
    std::memcpy(stored, sheetName.data(), std::min<size_t>(sheetName.size(), kSheetNameSize));
    McsSetListElement(kSystem, kSheetList, kSheetNameSize, sheet, kStringElementType, stored);
  }
  ViewWindowRecord view;
  std::memcpy(view.values, &header[kGraphMemViewWindow], sizeof view.values);
  ViewWindowWrite(view);
  for (size_t k = 0; k < std::size(kSavedNumbers); ++k) {
    DecimalNumber number;
    std::memcpy(&number, &header[kGraphMemNumbers + sizeof number * k], sizeof number);
    McsSetSystemNumber(kSavedNumbers[k], &number);
  }
  for (size_t k = 0; k < std::size(kSavedSettings); ++k) {
    const int32_t value = static_cast<int32_t>(LoadU32(&header[kGraphMemSettings + 4 * k]));
    GraphSettingSet(kSavedSettings[k].list, kSavedSettings[k].index, value);
  }

  SysBeginBusy();
  uint32_t position = kGraphMemHeaderSize;
  for (int slot = 1; slot <= kGraphSlotCount; ++slot) {
    if (SysPendingInterrupt() != 0) return kErrorBreak;
    GraphFuncDeleteSlot(slot);
    const uint8_t* entry = &header[SlotEntry(slot)];
    const auto kind = static_cast<GraphMemKind>(entry[0]);
    const uint32_t mainSize = LoadU32(entry + 1);
    if (mainSize != 0 && kind >= kGraphMemY && kind <= kGraphMemXt) {
      if (!RestoreFunction(folder, name, SlotName(kind, slot), position, mainSize)) {
        return kErrorInsufficientMemory;
      }
      position += mainSize;
    }
    const uint32_t ytSize = LoadU32(entry + 5);
    if (ytSize != 0) {
      if (!RestoreFunction(folder, name, YtName(slot), position, ytSize)) return kErrorInsufficientMemory;
      position += ytSize;
    }
  }
  return 0;
}
