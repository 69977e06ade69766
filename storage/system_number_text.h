// Decimal numbers of the fixed default texts that the store writes (view-window bounds, versions).
#pragma once

#include "numtext/decimal.h"

// The DecimalNumber of a plain decimal text: an optional "-", digits and at
// most one ".", no exponent; digits past the fifteenth are dropped. Meant for
// the constant texts of this folder, whose parsing is exact: malformed text
// gives zero.
DecimalNumber SysNumberFromText(const char* text);
