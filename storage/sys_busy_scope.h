// The busy state for the length of a scope: begun on entry and ended on every way out,
// the raising ones included.
#pragma once

#include "storage/sys_services.h"

class SysBusyScope {
 public:
  SysBusyScope() { SysBeginBusy(); }
  ~SysBusyScope() { SysEndBusy(); }
  SysBusyScope(const SysBusyScope&) = delete;
  SysBusyScope& operator=(const SysBusyScope&) = delete;
};
