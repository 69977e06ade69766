// Stand-ins for the handheld-routine and outside-engine installers until those backends land:
// the handheld table is the built-in code, and no outside engine is ever found.
#include "numtext/decimal_backend.h"

int BcdUseHandheldRoutines() {
  BcdSetOpsTable(&kBcdBuiltinOpsTable);
  return 1;
}

int BcdLoadEngineLibrary() { return 0; }
