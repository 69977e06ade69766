// Number text for MbString: the one place where number formatting enters the
// string class.
#include "ui/mb_string.h"

// Stand-in until the number formatter exists: it writes an empty text, so
// %e, %f and FromNumber insert nothing. Replace the body by the formatter's
// normal display text (variant 1 for %e, 2 for the others).
void MbNumberToText(const DecimalNumber& /*number*/, int /*variant*/, char* out) { out[0] = '\0'; }
