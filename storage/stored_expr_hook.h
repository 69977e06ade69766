// The hook through which the store converts expression data (variables of
// type 18, list elements tagged 0x10) between the handheld's byte order and
// the computer's; the algebra engine installs it at start-up.
#pragma once

// Converts the StoredExpr image at data in place; direction 1 when the data
// are in the handheld's byte order, 0 when in the computer's. Returns 0 or
// the engine's code. The image's size word must not claim more bytes than the
// data hold: check it before calling.
using McsStoredExprConverter = int (*)(void* data, int direction);

// Installs the converter (null removes it) and returns the one installed.
void McsSetStoredExprConverter(McsStoredExprConverter converter);
McsStoredExprConverter McsGetStoredExprConverter();
