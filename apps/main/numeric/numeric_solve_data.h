// Numeric Solve's data in main memory: the search bounds and the application-data reset.
#pragma once

#include <cstdint>

inline constexpr char kNumSolveLowerName[] = "SolveLwr";
inline constexpr char kNumSolveUpperName[] = "SolveUpr";

// Writes 9E999 into "SolveUpr", then -9E999 into "SolveLwr" (numbers of "system"). On a
// failed write shows the box of code 4 ("Insufficient Memory") and answers the store's code;
// 0 on success.
int NumSolveResetData();

// Adds Numeric Solve's application-data resets to the store's registry; once is enough.
void NumericInstallAppDataHooks();
