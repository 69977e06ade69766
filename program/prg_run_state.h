// The interpreter-wide state: the running program and the bounds of its run
// form, the entry kind, and the one For state shared by every loop.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Entry kinds: they choose the result-size limit of expression evaluation.
enum PrgEntryKindValue : uint8_t { kPrgEntryDirect = 0, kPrgEntryProgram = 2 };
constexpr int kPrgDirectResultLimit = 15360;
constexpr int kPrgProgramResultLimit = 35840;

// A parsed control variable reference (the For state's copy).
struct PrgForVariable {
  char folder[9];
  char name[9];
};

struct PrgForState {
  PrgForVariable variable;
  DecimalNumber value;
  DecimalNumber limit;
  DecimalNumber step;
  bool stepNotNegative = true;
  // The program position just after the limit, as an offset from the data
  // start: the program's bytes move when a statement stores a new variable.
  uint32_t afterLimit = 0;
};

struct PrgInterpreterState {
  char programFolder[9] = {};
  char programName[9] = {};
  // The running program's data: its start (where the 32-bit base stands) and
  // its end. Jumps land inside it and scans stop at its end. Null while no
  // program runs (direct text ends at its 0x00).
  const char* dataStart = nullptr;
  const char* dataEnd = nullptr;
  uint8_t entryKind = kPrgEntryDirect;
  PrgForState forState;
};

PrgInterpreterState& PrgRunState();
// Set (1) when a program command deleted a system variable, so that what
// hangs on them is read again; it outlives the run that set it, unlike the
// state above, which a nested run puts back.
uint16_t& PrgSysVarsChanged();
// Back to the state of a fresh start (tests).
void PrgResetRunState();

void PrgSetRunningProgram(const char* folder, const char* name);
void PrgGetRunningProgram(char* folder, char* name);
// The result-size limit of expression evaluation for the current entry kind.
int PrgResultLimit();
