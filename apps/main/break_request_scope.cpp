// A scope that sets the store's break-request flag for a computation and puts the old value back.
#include "apps/main/break_request_scope.h"

#include "storage/sys_services.h"

BreakRequestScope::BreakRequestScope() : BreakRequestScope(1) {}

BreakRequestScope::BreakRequestScope(uint8_t value) : saved_(SysExchangeBreakRequest(value)) {}

BreakRequestScope::~BreakRequestScope() {
  if (!restored_) SysSetBreakRequest(saved_);
}

void BreakRequestScope::Restore() {
  SysSetBreakRequest(saved_);
  restored_ = true;
}
