// The store's operations behind numtext's store hooks.
#include "storage/numtext_services.h"

#include "numtext/store_services.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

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
  NumSetStoreServices(&s);
}
