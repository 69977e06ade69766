// The engine benchmarks start from one formatted store with every hook of
// the handheld software installed, made once per program.
#pragma once

#include "app/startup/startup.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

inline void SetUpEngineOnce() {
  static const bool done = [] {
    McsResetStore();
    McsFormat();
    StupResetState();
    StupResetFlags();
    InstallHandheldSoftware();
    return true;
  }();
  (void)done;
}
