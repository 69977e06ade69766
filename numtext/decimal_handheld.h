// Backend 1, the handheld's own decimal routines: their code image, the 67
// wrappers that run them in the processor interpreter, and backend 2's table.
#pragma once

#include <cstdint>

#include "numtext/decimal_backend.h"

// The routines' code image (generated from numtext/bcd_routines.s), mapped at
// kShImageBase. Entry addresses follow the table of kBcdRoutineEntries.
extern const uint8_t kBcdCodeImage[];
extern const uint32_t kBcdCodeImageSize;

// Entry address of each slot's routine; 0 where the slot still runs the
// built-in code (the elementary functions not written yet).
extern const uint32_t kBcdRoutineEntries[kBcdOpsSlots];

// Error code of a routine that faulted in the interpreter (budget, unmapped
// access, stack) or got bytes that are no number (a digit or exponent nibble
// above 9, an exponent word out of range). Not listed among the system's
// messages, so it shows as "Exception Error Occurred.".
constexpr uint16_t kBcdRoutineFault = 254;

// Instructions one routine may execute before the interpreter stops it.
constexpr uint64_t kBcdRoutineBudget = 2'000'000;
// Sets that budget (at least 1); tests use small ones to make routines fault.
void BcdSetRoutineBudget(uint64_t budget);
// Whether the routines run as the image's translation to host code (the
// default) or in the interpreter; both give the same results, faults and
// instruction counts, which tests compare.
void BcdUseTranslatedRoutines(bool on);

// The 67 wrappers: slot i runs the routine at kBcdRoutineEntries[i], or the
// built-in code where that is 0.
extern const BcdOpsTable BcdHandheldOpsTable;

// The outside engine's table, filled by its "SetTOBCDAPI" entry.
extern BcdOpsTable BcdEngineOpsTable;

// Instructions the last routine run executed.
uint64_t BcdLastRoutineInstructions();
// The most instructions one run of slot's routine executed since the last
// BcdResetRoutinePeaks (for the budget tests and the benchmark).
uint64_t BcdRoutinePeakInstructions(int slot);
void BcdResetRoutinePeaks();
