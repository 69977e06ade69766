// The store's services as numtext sees them, with failing stand-ins while none are installed.
#include "numtext/store_services.h"

namespace {

int NoFind(const char*, const char*, uint8_t*, uint8_t**, uint32_t*) { return kNumStoreUnavailable; }
int NoRead(const char*, const char*, uint32_t, uint32_t, void*) { return kNumStoreUnavailable; }
int NoWrite(const char*, const char*, uint32_t, uint32_t, const void*) { return kNumStoreUnavailable; }
int NoRemove(const char*, const char*, uint32_t, uint32_t) { return kNumStoreUnavailable; }
int NoDelete(const char*, const char*) { return kNumStoreUnavailable; }
int NoResolve(char*, char*) { return kNumStoreUnavailable; }
int NoFolder(char*) { return kNumStoreUnavailable; }
int NoFetch(char*, char*, DecimalNumber*) { return kNumStoreUnavailable; }
int NoStore(char*, char*, const DecimalNumber*) { return kNumStoreUnavailable; }
// This hook has no result code, so an absent store looks the same as a flag whose value is 0.
uint8_t NoFlag(int) { return 0; }

// The struct's own initialisers are null, so a new hook needs a line both here and in
// NumSetStoreServices to keep every member callable.
NumStoreServices Defaults() {
  NumStoreServices s;
  s.findVariable = NoFind;
  s.readBytes = NoRead;
  s.writeBytes = NoWrite;
  s.insertBytes = NoWrite;
  s.removeBytes = NoRemove;
  s.deleteVariable = NoDelete;
  s.resolveFetchFolder = NoResolve;
  s.resolveStoreFolder = NoResolve;
  s.getCurrentFolder = NoFolder;
  s.fetchNumber = NoFetch;
  s.storeNumber = NoStore;
  s.getSetupFlag = NoFlag;
  return s;
}

NumStoreServices g_services = Defaults();

template <typename F>
void Take(F& slot, F given, F fallback) { slot = given ? given : fallback; }

}  // namespace

void NumSetStoreServices(const NumStoreServices* services) {
  const NumStoreServices d = Defaults();
  if (!services) {
    g_services = d;
    return;
  }
  Take(g_services.findVariable, services->findVariable, d.findVariable);
  Take(g_services.readBytes, services->readBytes, d.readBytes);
  Take(g_services.writeBytes, services->writeBytes, d.writeBytes);
  Take(g_services.insertBytes, services->insertBytes, d.insertBytes);
  Take(g_services.removeBytes, services->removeBytes, d.removeBytes);
  Take(g_services.deleteVariable, services->deleteVariable, d.deleteVariable);
  Take(g_services.resolveFetchFolder, services->resolveFetchFolder, d.resolveFetchFolder);
  Take(g_services.resolveStoreFolder, services->resolveStoreFolder, d.resolveStoreFolder);
  Take(g_services.getCurrentFolder, services->getCurrentFolder, d.getCurrentFolder);
  Take(g_services.fetchNumber, services->fetchNumber, d.fetchNumber);
  Take(g_services.storeNumber, services->storeNumber, d.storeNumber);
  Take(g_services.getSetupFlag, services->getSetupFlag, d.getSetupFlag);
}

// This refers to the live table, so a reference kept across a later NumSetStoreServices call sees
// the new hooks, while a copied pointer does not.
const NumStoreServices& NumStore() { return g_services; }
