// What every kernel of the statistics engine shares: its error codes, the command-kernel
// convention, the argument checks, the finishing of a result and the substitutes for
// infinite bounds.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Error codes of the engine (the error box shows the message of each, SysErrorMessageId).
inline constexpr uint16_t kStaBreak = 1;
inline constexpr uint16_t kStaInsufficientMemory = 4;
inline constexpr uint16_t kStaIncorrectArgument = 8;
inline constexpr uint16_t kStaInvalidDimension = 9;
inline constexpr uint16_t kStaOverflow = 15;
inline constexpr uint16_t kStaDomain = 16;
inline constexpr uint16_t kStaNonReal = 17;
inline constexpr uint16_t kStaWrongArgumentType = 43;
inline constexpr uint16_t kStaLockedOrProtected = 47;
inline constexpr uint16_t kStaCalculation = 53;
inline constexpr uint16_t kStaUndefinedVariable = 65;

// A command kernel: an ignored 32-bit value (callers pass 0) and the kernel's command record,
// which begins with a 32-bit copy of the angle-unit set-up flag; inputs and results live in
// the record. Returns 0 or an error code.
template <typename Record>
using StaKernel = uint16_t (*)(uint32_t ignored, Record* record);

// The checks: an error value answers its own code first; a value that does not compare
// (undefined, TRUE, FALSE) passes, as the comparison reports neither less nor equal.
uint16_t StaCheckPositive(const DecimalNumber& x);         // 53 when x <= 0
uint16_t StaCheckNonNegative(const DecimalNumber& x);      // 53 when x < 0
uint16_t StaCheckPositiveInteger(const DecimalNumber& x);  // 53 when x <= 0 or not whole
uint16_t StaCheckNonNegInteger(const DecimalNumber& x);    // 16 when x < 0 or not whole
uint16_t StaCheckProbability(const DecimalNumber& p);      // 53 when p < 0 or p > 1
// 16 when upper < lower; the code of lower is answered before that of upper.
uint16_t StaCheckOrdered(const DecimalNumber& lower, const DecimalNumber& upper);
// The bounds of an interval, for the kernels that substitute their infinities: StaCheckOrdered,
// then 16 for a bound that does not compare (undefined, TRUE, FALSE), which the comparison
// would let through to the distribution's functions.
uint16_t StaCheckBounds(const DecimalNumber& lower, const DecimalNumber& upper);

// 0 for a finite number; TRUE, FALSE or undefined become the error value 53 (answer 53);
// an infinity becomes the error value 15 (answer 15); an error value answers its own code (one
// that carries none, or the handheld routines' fault code, becomes the error value 53; their
// overflow code the error value 15).
uint16_t StaCheckFinite(DecimalNumber* x);

// The code of a computed value's error (0 when it is none), in the kernel's terms: the decimal
// routines' own overflow (3) becomes 15 and a routine that faulted 53, in the value as in the
// answer; every other code stands. Every kernel answers the code of what it computed through it.
uint16_t StaResultCode(DecimalNumber* x);
// 0 <= x < 1E-99 becomes 0; an error value answers its code; otherwise 0.
uint16_t StaFlushTiny(DecimalNumber* x);

// 8 when x's bytes are no value at all (a finite tag over digits or an exponent word that
// are no BCD, an error tag without a code, an unknown tag), else 0. Every check below
// makes this test first.
uint16_t StaCheckBytes(const DecimalNumber& x);

// 8 when x is no finite number (infinite, undefined, TRUE, FALSE, bytes that are no
// value), an error value's own code, else 0: the kernels' input test.
uint16_t StaCheckInput(const DecimalNumber& x);

// The kernels' last steps on a result: normalise, StaCheckFinite, for a density
// StaCheckNonNegative, then StaFlushTiny; the code of the last step.
uint16_t StaFinishProbability(DecimalNumber* x);
uint16_t StaFinishDensity(DecimalNumber* x);

// Finite substitutes of the infinite bounds: 1E999 on the handheld's own routines (backend
// 1), 1E299 on the others; and the negatives.
void StaSetPlusBig(DecimalNumber* x);
void StaSetMinusBig(DecimalNumber* x);
// The largest bound: 9.99E999 on backend 1, 9.99E299 on the others.
DecimalNumber StaLargestBound();
// 1E-4.
void StaSetTolerance(DecimalNumber* x);

// The start of the upper-tail inverses: -1 when StaCheckProbability(area) fails (*code gets
// its code); 0 when settled (area 0: out = +infinity; area 1: out = 0); 1 to compute.
int StaInvTailEnds(const DecimalNumber& area, DecimalNumber* out, uint16_t* code);

// The store's pending-interrupt query, as every loop of the engine polls it.
uint16_t StaPollInterrupt();
