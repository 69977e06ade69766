// The services of lower layers that the engine core reaches through one place:
// message texts and the break polls.
#pragma once

#include <cstdint>

// Text of a message number in the current language; "" where the store has none.
const char* CasMessageText(int message);

// Break polls asked by CasCheckBreak: a pending break code (0 none) and the
// second poll (non-zero requests a stop). Without an installed pending poll
// the store's SysPendingInterrupt answers; tests may install their own.
using CasBreakPoll = int (*)();
void CasSetBreakPolls(CasBreakPoll pending, CasBreakPoll second);
int CasPollPendingBreak();
int CasPollSecondBreak();
