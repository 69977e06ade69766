// Short questions about one variable, as thin wrappers of the store's find.
#include "storage/mcs_var_query.h"

#include <cstring>

#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {
constexpr uint8_t kTypeNotOverwritable = 0x40;
constexpr int kErrorLockedOrProtected = 47;
}  // namespace

int McsVarExists(const char* folder, const char* name) {
  return McsFindVariable(folder, name) == kMcsOk ? 1 : 0;
}

int McsVarRefuseLocked(const char* folder, const char* name) {
  uint8_t type = 0;
  McsVarEntry* entry = nullptr;
  if (McsFindVariable(folder, name, &type, &entry) != kMcsOk) return 0;
  // A bit test, not a comparison: 77 is 0x4D and carries the bit, so it is refused even when
  // unlocked, while a type of 0x80 would pass.
  if ((type & kTypeNotOverwritable) == 0 && (entry->flags & kMcsLocked) == 0) return 0;
  SysShowError(kErrorLockedOrProtected, 0);
  return 1;
}

uint8_t McsGetVarType(const char* folder, const char* name) {
  uint8_t type = 0;
  // A variable stored with type 0 gives the same answer as a missing one.
  return McsFindVariable(folder, name, &type) == kMcsOk ? type : 0;
}

uint8_t* McsGetVarData(const char* folder, const char* name) {
  uint8_t* data = nullptr;
  return McsFindVariable(folder, name, nullptr, nullptr, &data) == kMcsOk ? data : nullptr;
}

int McsReadMemoInfo(const char* folder, const char* name, char* application, char* dataType) {
  // Both outputs are emptied before the first check, so a failing return leaves empty strings in
  // them. Either pointer may be null.
  if (application) application[0] = 0;
  if (dataType) dataType[0] = 0;
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) != kMcsOk || !data) return kMcsMemoMissing;
  if (type != 78) return kMcsMemoOtherType;
  // Widths 12 and 8, format bytes 1 and 0, then the two fields.
  constexpr uint32_t kHeaderBytes = 26;
  // The size test stands first because the tests after it read the data. The two fields end at
  // byte 4 + 12 + 8 = 24, inside the 26 demanded here.
  if (size < kHeaderBytes || data[0] != 12 || data[1] != 8 || data[2] != 1 || data[3] != 0) return kMcsMemoNoHeader;
  if (application) {
    std::memcpy(application, data + 4, 12);
    application[12] = 0;
  }
  if (dataType) {
    std::memcpy(dataType, data + 16, 8);
    dataType[8] = 0;
  }
  return 0;
}
