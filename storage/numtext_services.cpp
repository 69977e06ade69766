// The store's operations behind numtext's store hooks.
#include "storage/numtext_services.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "numtext/catalog.h"
#include "numtext/store_services.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

int Find(const char* folder, const char* name, uint8_t* type, uint8_t** data, uint32_t* size) {
  return McsFindVariable(folder, name, type, nullptr, data, size);
}
int Read(const char* folder, const char* name, uint32_t offset, uint32_t count, void* destination) {
  return McsReadBytes(folder, name, offset, count, destination);
}
int Write(const char* folder, const char* name, uint32_t offset, uint32_t count, const void* source) {
  return McsWriteBytes(folder, name, offset, count, source);
}
int Insert(const char* folder, const char* name, uint32_t offset, uint32_t count, const void* source) {
  return McsInsertBytes(folder, name, offset, count, source);
}
int Remove(const char* folder, const char* name, uint32_t offset, uint32_t count) {
  return McsRemoveBytes(folder, name, offset, count);
}
int Delete(const char* folder, const char* name) { return McsDeleteVariable(folder, name); }
int ResolveFetch(char* folder, char* name) { return McsResolveFetchFolder(folder, name); }
int ResolveStore(char* folder, char* name) { return McsResolveStoreFolder(folder, name); }
int CurrentFolder(char* name) { return McsGetCurrentFolder(name); }
int FetchNumber(char* folder, char* name, DecimalNumber* value) { return McsFetchNumber(folder, name, value); }
int StoreNumber(char* folder, char* name, const DecimalNumber* value) {
  return McsStoreNumber(folder, name, value);
}

// The catalogue's User list: the function variables kept in "library".
int ListLibraryFunctions(CatalogName* names, int maxNames) {
  if (!names || maxNames <= 0) return 0;
  std::vector<char> slots(static_cast<size_t>(kMcsListLimit) * kMcsNameBufferSize, 0);
  const int count = std::min(McsListVariablesOfType("library", 72, slots.data()), maxNames);
  for (int i = 0; i < count; ++i) {
    std::memcpy(names[i].data(), slots.data() + static_cast<size_t>(i) * kMcsNameBufferSize, names[i].size());
    names[i].back() = 0;
  }
  return count;
}

// A sort of the catalogue is a computation: busy, with the break request raised until it ends.
void CatalogBusy(bool busy) {
  if (busy) {
    SysBeginBusy();
    SysSetBreakRequest(1);
  } else {
    SysEndBusy();
  }
}

}  // namespace

void McsInstallNumtextServices() {
  NumStoreServices s;
  s.findVariable = Find;
  s.readBytes = Read;
  s.writeBytes = Write;
  s.insertBytes = Insert;
  s.removeBytes = Remove;
  s.deleteVariable = Delete;
  s.resolveFetchFolder = ResolveFetch;
  s.resolveStoreFolder = ResolveStore;
  s.getCurrentFolder = CurrentFolder;
  s.fetchNumber = FetchNumber;
  s.storeNumber = StoreNumber;
  s.getSetupFlag = StupGetFlag;
  s.getBusyCount = SysGetBusyCount;
  NumSetStoreServices(&s);

  CatalogHooks catalog = CatalogGetHooks();
  catalog.listLibraryFunctions = ListLibraryFunctions;
  catalog.setBusy = CatalogBusy;
  CatalogSetHooks(&catalog);
}
