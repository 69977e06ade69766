// Backend 1: the handheld's decimal routines run in the interpreter, their
// digit rules, the faults of the interpreter, and the wrappers' windows.
#include "numtext/decimal_handheld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_test_util.h"
#include "numtext/sh_interpreter.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// Runs the decimal API with the handheld backend selected and compares raw stored bytes, so a
// wrong digit, exponent or sign shows at once. Some tests go through the Bcd wrappers, which
// return a code and may leave an error inside the value; others call the slots of
// BcdHandheldOpsTable directly and see what the routines do before any wrapper check. The selected
// backend, instruction budget, peak counts and installed code image are shared by the tests, so a
// test that changes one must not rely on a fresh start for the next.
class DecimalHandheld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the selection, so that the handheld choice is the one left standing.
    BcdResetBackend();
    BcdSelectBackend(kBcdBackendHandheld);
  }
  // The selection outlives the fixture object, so it is undone here for tests that run later in
  // the same process.
  void TearDown() override { BcdResetBackend(); }
};

// Divides in place, so x holds the quotient afterwards, and returns its stored bytes rather than a
// numeric value.
std::string Div(const char* a, const char* b) {
  DecimalNumber x = N(a);
  const DecimalNumber y = N(b);
  EXPECT_EQ(BcdDivide(&x, &y), 0);
  return Hex(x);
}

TEST_F(DecimalHandheld, DoneWhenCases) {
  // The last two bytes form a little-endian BCD exponent word with a bias of 1000: 99 09 is 0999,
  // exponent -1, so this is 3.33333333333333e-1.
  EXPECT_EQ(Div("1", "3"), "033333333333333300009909");
  // The quotient is cut after 15 digits, not rounded, so it ends in 6 and not 7.
  EXPECT_EQ(Div("2", "3"), "066666666666666600009909");
  // A negative number has 0x5000 added to its exponent word: 0x0999 becomes 0x5999, stored as 99
  // 59.
  EXPECT_EQ(Div("-2", "3"), "066666666666666600009959");
  DecimalNumber x = N("1");
  const DecimalNumber zero{};
  // The return code stays 0 even for a zero divisor; the failure is carried in the value as error
  // 44.
  EXPECT_EQ(BcdDivide(&x, &zero), 0);
  EXPECT_EQ(BcdGetError(&x), 44);
  x = N("9e999");
  const DecimalNumber ten = N("10");
  // 9e999 times 10 needs exponent 1000, one above the largest, so the product becomes error 3,
  // again with code 0.
  EXPECT_EQ(BcdMultiply(&x, &ten), 0);
  EXPECT_EQ(BcdGetError(&x), 3);
  x = N("1e-999");
  // Underflow is no error: 1e-1000 cannot be stored and becomes the all-zero number.
  BcdDivide(&x, &ten);
  EXPECT_EQ(Hex(x), "000000000000000000000000");
  x = N("1");
  const DecimalNumber tiny = N("1e-30");
  // The exact difference has 30 nines; the result keeps 15 of them and is not rounded up to 1.
  BcdSubtract(&x, &tiny);
  EXPECT_EQ(Hex(x), Hex(N("0.999999999999999")));
}

TEST_F(DecimalHandheld, ExactAddRunsOnTheRoutinesWhateverIsCurrent) {
  BcdSelectBackend(kBcdBackendBuiltin);
  DecimalNumber x = N("0.1");
  const DecimalNumber y = N("0.2");
  EXPECT_EQ(BcdAddExact(&x, &y), 0);
  EXPECT_EQ(Hex(x), Hex(N("0.3")));
  // Whatever the exact add does internally, the caller's backend must still be the current one
  // afterwards.
  EXPECT_EQ(BcdGetBackend(), kBcdBackendBuiltin);
}

TEST_F(DecimalHandheld, BcdWordConversions) {
  EXPECT_EQ(BcdHandheldOpsTable.reserved63(1234), 0x1234);
  EXPECT_EQ(BcdHandheldOpsTable.reserved64(0x1234), 1234);
  EXPECT_EQ(BcdHandheldOpsTable.reserved63(9999), 0x9999);
  // Only four decimal digits fit the BCD word, so the ten-thousands digit is dropped: 12345 gives
  // 0x2345.
  EXPECT_EQ(BcdHandheldOpsTable.reserved63(12345), 0x2345);
  // Steps of 7 sample the whole 16-bit range. The counter is 32 bits wide because a 16-bit one
  // could never exceed 0xFFFF and the loop would not end.
  for (uint32_t v = 0; v <= 0xFFFF; v += 7) {
    const uint32_t m = v % 10000;
    // Builds the expected word digit by digit: v = 12348 gives m = 2348 and the word 0x2348.
    const uint16_t bcd = static_cast<uint16_t>((m / 1000) << 12 | (m / 100 % 10) << 8 | (m / 10 % 10) << 4 | m % 10);
    ASSERT_EQ(BcdHandheldOpsTable.reserved63(static_cast<uint16_t>(v)), bcd) << v;
    // Converting back yields m, not v, since the ten-thousands digit is already lost.
    ASSERT_EQ(BcdHandheldOpsTable.reserved64(bcd), m) << v;
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Every row of the golden table through the decimal API on backend 1, with
// the largest instruction count of each routine against its bound.
TEST_F(DecimalHandheld, GoldenTable) {
  using Op = std::function<uint16_t(DecimalNumber*, const DecimalNumber*, int)>;
  // Gives every operation one signature, so that a row can be run by name. Lambdas ignore the
  // operand they do not need, and the result is left in the first number.
  const std::map<std::string, Op> ops = {
      {"add", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdAdd(a, b); }},
      {"sub", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdSubtract(a, b); }},
      {"mul", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdMultiply(a, b); }},
      {"div", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdDivide(a, b); }},
      {"cmp", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdCompare(a, b); }},
      {"eq", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdEqual(a, b); }},
      {"sqrt", [](DecimalNumber* x, const DecimalNumber*, int) { return BcdSqrt(x); }},
      {"intpart", [](DecimalNumber* x, const DecimalNumber*, int) { return BcdIntPart(x); }},
      {"fracpart", [](DecimalNumber* x, const DecimalNumber*, int) { return BcdFracPart(x); }},
      {"floor", [](DecimalNumber* x, const DecimalNumber*, int) { return BcdFloor(x); }},
      {"round", [](DecimalNumber* x, const DecimalNumber*, int) { return BcdRound(x); }},
      {"roundsig",
       [](DecimalNumber* x, const DecimalNumber*, int n) { return BcdRoundSignificant(x, static_cast<uint16_t>(n)); }},
      {"roundsigup",
       [](DecimalNumber* x, const DecimalNumber*, int n) { return BcdRoundSignificantUp(x, static_cast<uint16_t>(n)); }},
      {"fromshort",
       [](DecimalNumber* x, const DecimalNumber*, int n) { return BcdFromShort(static_cast<int16_t>(n), x); }},
      {"fromint", [](DecimalNumber* x, const DecimalNumber*, int n) { return BcdFromInt(n, x); }},
      {"toshort",
       [](DecimalNumber* x, const DecimalNumber*, int) {
         // The preset shows whether out was written: if a conversion leaves it alone, the result
         // column must hold 21845, the decimal value of 0x5555.
         int16_t out = 0x5555;
         const uint16_t code = BcdToShort(x, &out);
         *x = N(std::to_string(out));
         return code;
       }},
      {"toint",
       [](DecimalNumber* x, const DecimalNumber*, int) {
         // Same device as for toshort; an unwritten out appears as 1431655765.
         int32_t out = 0x55555555;
         const uint16_t code = BcdToInt(x, &out);
         *x = N(std::to_string(out));
         return code;
       }},
      {"scale10", [](DecimalNumber* x, const DecimalNumber*, int n) { return BcdScale10(x, n); }},
  };
  const auto rows = ReadGolden("decimal_handheld.txt");
  // ReadGolden returns no rows when the file cannot be opened, and the loop below would then pass
  // without checking anything.
  ASSERT_GT(rows.size(), 10000u);
  // Clears the peaks left by earlier tests, so the bounds below judge this table's rows alone.
  BcdResetRoutinePeaks();
  for (const auto& row : rows) {
    const auto& f = row.fields;
    // Fields are operation, integer argument, first operand, second operand, expected code and
    // expected bytes; "-" marks an operand that is not given, read as zero.
    DecimalNumber a = f[2] == "-" ? DecimalNumber{} : FromHex12(f[2]);
    const DecimalNumber b = f[3] == "-" ? DecimalNumber{} : FromHex12(f[3]);
    const uint16_t code = ops.at(f[0])(&a, &b, f[1] == "-" ? 0 : std::stoi(f[1]));
    // A mismatch is recorded without stopping, so one run lists every failing row with its line
    // and comment.
    if (code != std::stoi(f[4]) || Hex(a) != f[5]) {
      ADD_FAILURE() << "line " << row.line << ":" << row.comment << ": code " << code << ", " << Hex(a)
                    << " instead of " << f[5];
    }
  }
  // Bounds well above the largest counts measured, far below the budget.
  const std::map<int, uint64_t> bounds = {
      {0, 50},     {1, 50},     {5, 100},   {7, 3000},  {8, 3000},  {9, 6000},
      {10, 6000}, {11, 10000}, {14, 3000}, {15, 3000}, {16, 3000}, {17, 2000}, {19, 3000},
      {23, 3000},  {24, 3000},  {25, 3000}, {26, 3000}, {27, 2000}, {30, 2000}, {32, 2000},
      {33, 3000},  {34, 2000},  {35, 3000},
  };
  for (const auto& [slot, bound] : bounds) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    // A slot that never ran would meet any upper bound, so a non-zero peak is required first.
    EXPECT_GT(BcdRoutinePeakInstructions(slot), 0u);
    EXPECT_LE(BcdRoutinePeakInstructions(slot), bound);
    std::printf("slot %2d: at most %llu instructions\n", slot,
                static_cast<unsigned long long>(BcdRoutinePeakInstructions(slot)));
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

WideDecimal WideOf(const char* text) {
  const DecimalNumber x = N(text);
  WideDecimal w{};
  BcdHandheldOpsTable.widen(&x, &w);
  return w;
}

// Takes the 14 bytes as given, with no normalising or checking, so that malformed operands can
// reach the slots.
WideDecimal W(const std::string& hex) {
  WideDecimal w{};
  FromHex(hex, w.bytes, 14);
  return w;
}

// Operands from files and the link may hold anything: every slot gives a
// defined result, normalising what it can and marking the rest as errors.
TEST_F(DecimalHandheld, UnnormalisedAndBadOperands) {
  // Each string is 12 bytes of tag and digits followed by the little-endian exponent word, so a
  // final 0010 means 0x1000, exponent 0.
  struct Row {
    const char* a;
    const char* b;
    const char* sum;  // a + b
  } rows[] = {
      // leading zero digits: 0.5 written as 0 5 under exponent 0
      {"0050000000000000000000000010", "0100000000000000000000000010", "0150000000000000000000000010"},
      // zero digits under a non-zero word are zero
      {"0000000000000000000000002410", "0300000000000000000000000010", "0300000000000000000000000010"},
      // a digit nibble above 9: error value 254, the first operand's digits kept
      {"010A000000000000000000000010", "0100000000000000000000000010", "f00a00000000000000000000fe00"},
      // an exponent word out of range (thousands digit 2) or with a bad nibble
      {"0100000000000000000000000020", "0100000000000000000000000010", "f00000000000000000000000fe00"},
      {"010000000000000000000000001a", "0100000000000000000000000010", "f00000000000000000000000fe00"},
      // special tags give undefined
      {"4000000000000000000000000010", "0100000000000000000000000010", "8000000000000000000000000010"},
      {"1100000000000000000000000010", "0100000000000000000000000010", "8000000000000000000000000010"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.a);
    WideDecimal a = W(r.a);
    const WideDecimal b = W(r.b);
    // The sum replaces the first operand. When that is an error, the first byte becomes f0 and the
    // word 0x00fe, which is 254, while the digit bytes between stay: 01 0a turns into f0 0a.
    BcdHandheldOpsTable.wide_add(&a, &b);
    EXPECT_EQ(Hex(a), r.sum);
  }
  // The short form: normalise moves the digits up and lowers the exponent.
  DecimalNumber x = FromHex12("000123000000000000000010");
  // The digits 0 0 1 2 3 under exponent 0 move up two places, and the exponent drops to -2.
  BcdHandheldOpsTable.normalize(&x);
  EXPECT_EQ(Hex(x), Hex(N("0.0123")));
  // The exponent word here is 0xa000, whose top nibble is no decimal digit, so the number cannot
  // be normalised.
  x = FromHex12("0000000000000000000000a0");
  BcdHandheldOpsTable.normalize(&x);
  EXPECT_EQ(BcdGetError(&x), kBcdRoutineFault);
  // Classification reads the tag alone, whatever the digits hold.
  x = FromHex12("1fffffffffffffffffffffff");
  EXPECT_EQ(BcdHandheldOpsTable.classify(&x), 240);
  x = FromHex12("4f0000000000000000000150");
  // For the infinity tag 4 the sign comes from the exponent word, 0x5001 here; the digit nibble f
  // has no influence.
  EXPECT_EQ(BcdHandheldOpsTable.classify(&x), kDecimalMinusInfinity);
}

// A routine that faults (here: an exhausted budget) leaves its result
// operand as it was but for the error value, never half written.
TEST_F(DecimalHandheld, FaultedRoutineLeavesAnErrorValue) {
  // Twenty instructions are too few for a division. The limit applies to every later call until it
  // is set again.
  BcdSetRoutineBudget(20);
  DecimalNumber x = N("2");
  const DecimalNumber y = N("3");
  // Even a faulted routine gives code 0; the caller learns of it from the value.
  EXPECT_EQ(BcdDivide(&x, &y), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalError);
  EXPECT_EQ(BcdGetError(&x), kBcdRoutineFault);
  WideDecimal w = WideOf("2"), three = WideOf("3");
  const WideDecimal before = w;
  BcdHandheldOpsTable.wide_divide(&w, &three);
  EXPECT_EQ(ShLastFault().kind, ShFault::kBudgetExhausted);
  // Only the first byte and the exponent word may change; the 22 characters copied from before are
  // bytes 1 to 11.
  EXPECT_EQ(Hex(w), "f0" + Hex(before).substr(2, 22) + "fe00");
  // Compare has no result operand to mark, so the fault is reported as 240 instead of an ordering.
  EXPECT_EQ(BcdHandheldOpsTable.compare(&x, &y), 240);
  int32_t out = 77;
  const DecimalNumber big = N("123456");
  BcdHandheldOpsTable.to_int(&big, &out);
  // An integer output has no error form either, so it must keep its earlier value.
  EXPECT_EQ(out, 77);
  // Restores the normal budget, without which the division below and later tests would fault too.
  BcdSetRoutineBudget(kBcdRoutineBudget);
  x = N("2");
  BcdDivide(&x, &y);
  EXPECT_EQ(Hex(x), Hex(N("0.666666666666666")));
}

// Another image installed in the interpreter (the interpreter's own tests do
// so) is replaced by the routines' image at the next call.
TEST_F(DecimalHandheld, TheRoutinesImageComesBack) {
  const uint8_t rts[] = {0x00, 0x0B, 0x00, 0x09};
  ShSetCodeImage(rts);
  DecimalNumber x = N("1");
  const DecimalNumber y = N("3");
  BcdDivide(&x, &y);
  EXPECT_EQ(Hex(x), "033333333333333300009909");
}

TEST_F(DecimalHandheld, ExponentWordsAndIntegers) {
  // 0x6002 is the word of a negative number with exponent 2, that is 0x1002 plus 0x5000.
  uint16_t word = 0x6002;
  BcdHandheldOpsTable.abs_exponent_word(&word);
  EXPECT_EQ(word, 0x1002);
  BcdHandheldOpsTable.negate_exponent_word(&word);
  EXPECT_EQ(word, 0x6002);
  // The zero word must stay 0; adding 0x5000 would create a negative zero.
  word = 0;
  BcdHandheldOpsTable.negate_exponent_word(&word);
  EXPECT_EQ(word, 0);
  // Checks the routine against the plain C++ primitive over both signs and the extremes: 0x5998
  // gives -2, 0x0001 gives -999 and 0x1999 gives 999.
  for (uint16_t w : {0x0999, 0x1002, 0x6002, 0x5998, 0x0001, 0x1999}) {
    EXPECT_EQ(BcdHandheldOpsTable.exponent_value(&w), BcdPrimExponentValue(w)) << w;
  }
  DecimalNumber x = N("-17");
  BcdHandheldOpsTable.signum(&x);
  EXPECT_EQ(Hex(x), Hex(N("-1")));
  // Out-of-range values saturate rather than wrap.
  int16_t s = 0;
  // The bare slot saturates, whereas the wrapper BcdToShort refuses such a value with code 16 and
  // leaves the output alone.
  x = N("99999");
  BcdHandheldOpsTable.to_short(&x, &s);
  EXPECT_EQ(s, 32767);
  int32_t i = 0;
  x = N("-1e12");
  BcdHandheldOpsTable.to_int(&x, &i);
  EXPECT_EQ(i, INT32_MIN);
  // This is 2 to the power 32, whose low 32 bits are all zero, so a wrapping conversion would show
  // as 0.
  x = N("4294967296");
  BcdHandheldOpsTable.to_int(&x, &i);
  EXPECT_EQ(i, INT32_MAX);
  // The answer is not a boolean: 2 means non-zero and 1 means zero.
  EXPECT_EQ(BcdHandheldOpsTable.is_zero_by_exponent(&x), 2);
  x = DecimalNumber{};
  EXPECT_EQ(BcdHandheldOpsTable.is_zero_by_exponent(&x), 1);
  EXPECT_EQ(BcdHandheldOpsTable.sign(&x), 1);
}

}}  // namespace
