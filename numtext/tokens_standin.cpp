// Token lookups over an empty command table, until the table lands.
#include "numtext/tokens.h"

#include <cstring>

uint16_t TokenFromName(const char*, int, int*) { return 0; }

bool NameToTokenText(const char* name, char* out) {
  std::memset(out, 0, 9);
  if (name) std::strncpy(out, name, 8);
  return false;
}
