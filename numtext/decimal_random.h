// Bit operations on integral numbers and the handheld's random numbers: the
// minimal standard generator (16807 modulo 2147483647, Schrage's steps) in
// decimal arithmetic, its state in the number variables Seed and randResult
// of folder "system", read and written through the store's services.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

constexpr int kBcdBits = 32;

// x (integral, -2147483648 to 2147483647) as 32 bits, entry 0 the least
// significant, entry 31 the sign: 0; out of range x becomes error value 28
// (returned); an error met is left in x and its code returned.
uint16_t BcdToBitArray(DecimalNumber* x, int16_t bits[kBcdBits]);
// x = the two's-complement number of the bits; 0 or an error's code.
uint16_t BcdFromBitArray(const int16_t bits[kBcdBits], DecimalNumber* x);
// a = a exclusive-or b on their bit arrays; an operand that cannot be
// converted leaves its error value in a.
uint16_t BcdBitwiseXor(DecimalNumber* a, const DecimalNumber* b);

// RandSeed: x integral from 0 to 9 (else error value 8) is stored as Seed and
// -1 as randResult; a failed store makes x error value 4.
uint16_t BcdRandSeed(DecimalNumber* x);
// One step of the generator from seed s and state p into q (p becomes q).
uint16_t BcdRandomStep(const DecimalNumber* s, DecimalNumber* p, DecimalNumber* q);
// x = the next random number, above 0 and below 1, at most 10 significant
// digits; 0 or the code of the error value left in x (4 when the state can
// be neither read nor created). Seed and randResult that do not exist yet are
// created as the "Random Value" reset leaves them: -1 and 0.
uint16_t BcdRandom(DecimalNumber* x);
// mode 1: x = a random integer from low to high (finite integral bounds below
// 10^10, low below high, else error value 8); another mode: BcdRandom.
uint16_t BcdRandomBetween(int mode, const DecimalNumber* low, const DecimalNumber* high, DecimalNumber* x);

// The UTC clock that seeds the generator when Seed is 0 (tests replace it):
// seconds, minutes, hours and day of the month.
struct BcdClockTime {
  int seconds, minutes, hours, day;
};
using BcdClock = BcdClockTime (*)();
void BcdSetRandomClock(BcdClock clock);  // null restores the system clock
