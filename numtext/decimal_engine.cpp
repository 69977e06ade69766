// Backend 2: loads the optional outside decimal engine, the shared object
// "libzav.so" found by the dynamic loader's usual search, whose entry
// "SetTOBCDAPI" fills a 67-slot table. No such library ships with the program.
#include <dlfcn.h>

#include "numtext/decimal_handheld.h"

BcdOpsTable BcdEngineOpsTable{};

namespace {

// Kept once loaded and never released; ready once the entry has filled the table.
void* g_engine_module = nullptr;
bool g_engine_ready = false;

}  // namespace

int BcdLoadEngineLibrary() {
  if (g_engine_ready) {
    BcdSetOpsTable(&BcdEngineOpsTable);
    return 1;
  }
  BcdEngineOpsTable = {};
  if (g_engine_module == nullptr) g_engine_module = dlopen("libzav.so", RTLD_NOW | RTLD_LOCAL);
  BcdEngineOpsTable = {};
  if (g_engine_module == nullptr) return 0;
  // A missing entry is looked up again at the next call; the module stays loaded.
  auto* entry = reinterpret_cast<void (*)(BcdOpsTable*)>(dlsym(g_engine_module, "SetTOBCDAPI"));
  if (entry == nullptr) return 0;
  g_engine_ready = true;
  entry(&BcdEngineOpsTable);
  BcdSetOpsTable(&BcdEngineOpsTable);
  return 1;
}
