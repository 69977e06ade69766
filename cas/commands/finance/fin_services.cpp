// The installed financial routines.
#include "cas/commands/finance/fin_services.h"

namespace {

CasFinServices g_services;

}  // namespace

void CasSetFinServices(const CasFinServices& services) { g_services = services; }

void CasClearFinServices() { g_services = CasFinServices(); }

const CasFinServices& CasGetFinServices() { return g_services; }

int CasCountEmptyFinServices() {
  // Every member is a function pointer of one size: walk them as such.
  static_assert(sizeof(CasFinServices) % sizeof(void (*)()) == 0);
  constexpr int kSlots = sizeof(CasFinServices) / sizeof(void (*)());
  void (*slots[kSlots])();
  static_assert(sizeof(slots) == sizeof(CasFinServices));
  __builtin_memcpy(slots, &g_services, sizeof(slots));
  int empty = 0;
  for (auto* slot : slots) empty += slot == nullptr ? 1 : 0;
  return empty;
}
