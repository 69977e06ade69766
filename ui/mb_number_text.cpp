// Number text for MbString: the one place where number formatting enters the
// string class.
#include "numtext/number_text.h"
#include "ui/mb_string.h"

// MbString's callers hand 64-byte buffers.
static_assert(64 >= kNumTextNormalSize);

void MbNumberToText(const DecimalNumber& number, int variant, char* out) { BcdToTextNormal(&number, out, variant); }
