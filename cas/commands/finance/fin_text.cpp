/*
 * Lowers ASCII capitals byte by byte in place, keeping the length.
 */
#include "cas/commands/finance/fin_text.h"

void FinLowerCase(char* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}
