// Short questions about one variable, as thin wrappers of the store's find.
#include "storage/mcs_var_query.h"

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
  if ((type & kTypeNotOverwritable) == 0 && (entry->flags & kMcsLocked) == 0) return 0;
  SysShowError(kErrorLockedOrProtected, 0);
  return 1;
}

uint8_t McsGetVarType(const char* folder, const char* name) {
  uint8_t type = 0;
  return McsFindVariable(folder, name, &type) == kMcsOk ? type : 0;
}

uint8_t* McsGetVarData(const char* folder, const char* name) {
  uint8_t* data = nullptr;
  return McsFindVariable(folder, name, nullptr, nullptr, &data) == kMcsOk ? data : nullptr;
}
