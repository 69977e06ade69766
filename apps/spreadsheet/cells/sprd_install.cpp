// The cell engine's installer.
#include "apps/spreadsheet/cells/sprd_install.h"

#include "apps/spreadsheet/cells/bcd_format_display.h"
#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_globals.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_value.h"

namespace {

// The number layer calls its formatter with (digit count, mode, option): the value layer's
// one call passes 8, 2 and 1, which are BcdFormatDisplay's width, mode and digits.
void DisplayFormatter(const DecimalNumber* x, int width, int mode, int digits, char* out) {
  BcdFormatDisplay(x, out, static_cast<int16_t>(width), static_cast<int16_t>(mode), static_cast<int16_t>(digits));
}

}  // namespace

void SprdInstallHooks() {
  DecSetDisplayFormatter(DisplayFormatter);
  CasSetStringLeafHook(SprdTextToStringLeaf);
  SprdState().hooksInstalled = true;
}

void SprdRemoveHooks() {
  if (DecGetDisplayFormatter() == DisplayFormatter) DecSetDisplayFormatter(nullptr);
  CasStringLeafHook current = CasSetStringLeafHook(nullptr);
  if (current != SprdTextToStringLeaf) CasSetStringLeafHook(current);
  SprdState().hooksInstalled = false;
}
