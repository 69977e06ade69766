// A small outside decimal engine for the tests of backend 2: its entry fills
// the add slot with a routine that writes 42 and counts its calls.
#include "numtext/decimal_backend.h"

extern "C" {

int g_zav_entry_calls = 0;

static void ZavAdd(WideDecimal* a, const WideDecimal*) {
  for (uint8_t& b : a->bytes) b = 0;
  a->bytes[0] = 0x04;
  a->bytes[1] = 0x20;
  a->bytes[12] = 0x01;  // exponent word 0x1001: 42
  a->bytes[13] = 0x10;
}

__attribute__((visibility("default"))) void SetTOBCDAPI(BcdOpsTable* table) {
  ++g_zav_entry_calls;
  table->wide_add = ZavAdd;
}
}
