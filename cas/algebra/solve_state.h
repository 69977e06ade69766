// The equation solver's engine flags: plain reads and writes of the globals
// that CasResetSession clears before every calculation.
#pragma once

// Set by the solve command while it runs; only then is the cubic formula used.
bool CasSolveRunning();
void CasSetSolveRunning(bool on);
// 0 normal, 1 while inequality results are collected or inverted, 2 for systems.
int CasIntervalMode();
void CasSetIntervalMode(int mode);
// Set while one call of CasSolveForVariable collects its results: constants
// are not renumbered inside, and an infinity passes the first step.
bool CasSolveCollecting();
void CasSetSolveCollecting(bool on);
// Set when a factor was solved through the tangent of the half angle.
bool CasWeierstrassFlag();
void CasSetWeierstrassFlag(bool on);
// 1 when the iterative numeric solver produced the solutions of the last
// calculation (Main's history then warns that more may exist).
int CasNumericNotice();
void CasSetNumericNotice(int on);
