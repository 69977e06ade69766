// The services of lower layers that the engine core reaches through one place:
// decimal backend selection, message texts and the break polls.
#pragma once

#include <cstdint>

// Number of the current decimal backend, and selection of one (returning the
// previous). The decimal layer has no backend table yet: until it does, the
// engine keeps the number here so that save and restore around errors work.
int CasDecimalBackend();
int CasSelectDecimalBackend(int backend);

// Text of a message number in the current language. The store's message
// tables are not in yet; until then this answers the English texts of the
// messages the engine uses (341 to 457) and "" for any other number.
const char* CasMessageText(int message);

// Break polls asked by CasCheckBreak: a pending break code (0 none) and the
// second poll (non-zero requests a stop). Both answer 0 in this system; tests
// may install their own.
using CasBreakPoll = int (*)();
void CasSetBreakPolls(CasBreakPoll pending, CasBreakPoll second);
int CasPollPendingBreak();
int CasPollSecondBreak();
