// Tests of the argument checks, the result finishing and the edges of the special functions.
#include "apps/stat/engine/sta_checks.h"

#include "decimal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_handheld.h"

namespace { inline namespace TLX_UNITY_ID {

// Fixes the answers of the engine's argument checks, of the finishing of results and of the error,
// gamma and beta functions at their edges. Numbers enter as text through N; D turns them into
// doubles for comparisons with a tolerance, and Same is used where the stored bytes themselves
// must agree. Several tests switch the arithmetic backend, which is shared state, so the fixture
// resets it and the system state around each test. Where a function returns a code, the tests
// often check as well that the same code stands in the result as an error value.
DecimalNumber N(const char* text) { return StaConstant(text); }
double D(const DecimalNumber& x) { return BcdToDouble(&x); }
// Stricter than comparing values: two encodings of the same number would differ here.
bool Same(const DecimalNumber& a, const DecimalNumber& b) { return std::memcmp(a.bytes, b.bytes, 12) == 0; }

class StaChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BcdResetBackend();
    SysResetState();
  }
  // This runs after a failed fatal assertion too, so a test that ends early on the handheld
  // backend does not pass it on to the next.
  void TearDown() override {
    SysResetState();
    BcdResetBackend();
  }
};

TEST_F(StaChecksTest, ConstantsAreExact) {
  EXPECT_TRUE(Same(N("-7.7"), DecimalFromText("-7.7")));
  const DecimalNumber tiny = N("1E-99");
  const DecimalNumber big = N("9.99E299");
  EXPECT_EQ(BcdGetExponent(&tiny), -99);
  EXPECT_EQ(BcdGetExponent(&big), 299);
  EXPECT_EQ(D(N("2.15311535474404E-8")), 2.15311535474404E-8);
  EXPECT_EQ(D(N("-4.064632E-9")), -4.064632E-9);
}

TEST_F(StaChecksTest, ChecksAnswerTheirCodes) {
  EXPECT_EQ(StaCheckPositiveInteger(N("2.5")), 53);
  EXPECT_EQ(StaCheckPositiveInteger(N("3")), 0);
  EXPECT_EQ(StaCheckPositiveInteger(N("0")), 53);
  // The same kind of miss has two codes: a value that is no integer is 53 for the positive check
  // and 16 for the non-negative one.
  EXPECT_EQ(StaCheckNonNegInteger(N("2.5")), 16);
  EXPECT_EQ(StaCheckNonNegInteger(N("0")), 0);
  EXPECT_EQ(StaCheckNonNegInteger(N("-1")), 16);
  EXPECT_EQ(StaCheckOrdered(N("3"), N("2")), 16);
  EXPECT_EQ(StaCheckOrdered(N("2"), N("2")), 0);
  EXPECT_EQ(StaCheckPositive(N("0")), 53);
  EXPECT_EQ(StaCheckNonNegative(N("-0.1")), 53);
  EXPECT_EQ(StaCheckProbability(N("1.2")), 53);
  EXPECT_EQ(StaCheckProbability(N("1")), 0);
  DecimalNumber lower, upper, undefined;
  BcdSetError(44, &lower);
  BcdSetError(17, &upper);
  BcdSetUndefined(&undefined);
  EXPECT_EQ(StaCheckOrdered(lower, upper), 44);  // lower's code first
  EXPECT_EQ(StaCheckOrdered(N("1"), upper), 17);
  EXPECT_EQ(StaCheckPositive(undefined), 0);  // does not compare: passes
  EXPECT_EQ(StaCheckInput(undefined), 8);
  EXPECT_EQ(StaCheckInput(upper), 17);
}

// Bytes that are no value (a list element read from a damaged file) are refused by every
// check, on both backends: they once sent the handheld's routines into faults and the
// arithmetic into loops without end.
TEST_F(StaChecksTest, BytesThatAreNoValueAreAnIncorrectArgument) {
  // Bytes not given stay 0. The list may hold 12 at most, since the copy does not check the room.
  auto bytes = [](std::initializer_list<uint8_t> b) {
    DecimalNumber x{};
    std::copy(b.begin(), b.end(), x.bytes);
    return x;
  };
  const DecimalNumber cases[] = {
      bytes({0x0F, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10}),        // a digit above 9
      bytes({0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10}),     // digits above 9
      bytes({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x3D}),           // exponent word not BCD
      bytes({0x01, 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x30}),        // thousands digit 3
      bytes({0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x32, 0, 0, 0, 0, 0}),  // error tag, no code
      bytes({0x7F, 0, 0, 0x01, 0x02, 0x03, 0x06, 0x05, 0x06, 0x07, 0x25, 0x0B}),  // unknown tag
  };
  for (int backend : {kBcdBackendBuiltin, kBcdBackendHandheld}) {
    BcdSelectBackend(backend);
    for (const DecimalNumber& x : cases) {
      SCOPED_TRACE(testing::Message() << "backend " << backend << " byte 0 " << int(x.bytes[0]));
      EXPECT_EQ(StaCheckBytes(x), 8);
      EXPECT_EQ(StaCheckInput(x), 8);
      EXPECT_EQ(StaCheckPositive(x), 8);
      EXPECT_EQ(StaCheckNonNegInteger(x), 8);
      EXPECT_EQ(StaCheckProbability(x), 8);
    }
    // The counterpart of the cases above: zero, a negative number and both ends of the exponent
    // range must still pass.
    for (const char* text : {"0", "-2.5", "1E-99", "9.99E299"}) EXPECT_EQ(StaCheckBytes(N(text)), 0) << text;
    DecimalNumber special;
    BcdSetPlusInfinity(&special);
    // The byte check judges the encoding only. Infinity and an error value with a code are well
    // formed and pass, though an infinity is no finite result and StaCheckInput answers the code
    // of an error value.
    EXPECT_EQ(StaCheckBytes(special), 0);
    BcdSetError(17, &special);
    EXPECT_EQ(StaCheckBytes(special), 0);
  }
}

TEST_F(StaChecksTest, FinishingTurnsNonFiniteResultsIntoErrors) {
  DecimalNumber x = N("2.5");
  EXPECT_EQ(StaCheckFinite(&x), 0);
  EXPECT_TRUE(Same(x, N("2.5")));
  BcdSetTrue(&x);
  EXPECT_EQ(StaCheckFinite(&x), 53);
  EXPECT_EQ(BcdGetError(&x), 53);
  BcdSetMinusInfinity(&x);
  EXPECT_EQ(StaCheckFinite(&x), 15);
  EXPECT_EQ(BcdGetError(&x), 15);
  // An error value without a code (bytes a list may hold) is no result either.
  x = DecimalNumber{};
  x.bytes[0] = 0xF0;
  ASSERT_EQ(BcdClassify(&x), kDecimalError);
  // The value is classed as an error while its code reads 0, so handing the code on as it stands
  // would report success; 53 takes its place.
  ASSERT_EQ(BcdGetError(&x), 0);
  EXPECT_EQ(StaCheckFinite(&x), 53);
  EXPECT_EQ(BcdGetError(&x), 53);
  // The handheld's routines mark an overflow and a fault with codes of their own: the
  // kernel's codes for the same events come out, as on the built-in backend.
  BcdSelectBackend(kBcdBackendHandheld);
  x = N("1E600");
  // The multiplication overwrites its first operand, so the second factor needs a copy. The
  // product 1E1200 is beyond the handheld's range.
  const DecimalNumber big = x;
  BcdMultiply(&x, &big);
  ASSERT_EQ(BcdClassify(&x), kDecimalError);
  EXPECT_EQ(StaCheckFinite(&x), 15);
  EXPECT_EQ(BcdGetError(&x), 15);
  BcdSetError(kBcdRoutineFault, &x);
  EXPECT_EQ(StaCheckFinite(&x), 53);
  EXPECT_EQ(BcdGetError(&x), 53);
  BcdSetError(17, &x);
  EXPECT_EQ(StaCheckFinite(&x), 17);
  BcdResetBackend();
  // Only positive values below 1E-99 become 0: 1E-99 itself stays, and so does -1E-100, although
  // it is just as small in size.
  x = N("1E-100");
  EXPECT_EQ(StaFlushTiny(&x), 0);
  EXPECT_TRUE(Same(x, N("0")));
  x = N("1E-99");
  EXPECT_EQ(StaFlushTiny(&x), 0);
  EXPECT_TRUE(Same(x, N("1E-99")));
  x = N("-1E-100");
  EXPECT_EQ(StaFlushTiny(&x), 0);
  EXPECT_TRUE(Same(x, N("-1E-100")));
}

// A value a kernel computed on the handheld's routines carries their own overflow code (3)
// or fault code, which no caller knows: the kernel answers its own code for the same event.
TEST_F(StaChecksTest, AComputedValueAnswersTheKernelsCodeForTheRoutinesOwn) {
  BcdSelectBackend(kBcdBackendHandheld);
  DecimalNumber x = N("1E600");
  const DecimalNumber big = x;
  BcdMultiply(&x, &big);
  // The test depends on the routines' own code being there first; without it the translation to 15
  // would prove nothing.
  ASSERT_EQ(BcdGetError(&x), 3);
  EXPECT_EQ(StaResultCode(&x), 15);
  EXPECT_EQ(BcdGetError(&x), 15);
  BcdSetError(kBcdRoutineFault, &x);
  EXPECT_EQ(StaResultCode(&x), 53);
  EXPECT_EQ(BcdGetError(&x), 53);
  // Codes other than the routines' own pass through unchanged.
  BcdSetError(44, &x);
  EXPECT_EQ(StaResultCode(&x), 44);
  x = N("2");
  EXPECT_EQ(StaResultCode(&x), 0);
  BcdResetBackend();
}

TEST_F(StaChecksTest, SubstitutesDependOnTheBackend) {
  DecimalNumber big;
  StaSetPlusBig(&big);
  EXPECT_TRUE(Same(big, N("1E299")));
  BcdSelectBackend(kBcdBackendHandheld);
  StaSetPlusBig(&big);
  EXPECT_TRUE(Same(big, N("1E999")));
  StaSetMinusBig(&big);
  EXPECT_TRUE(Same(big, N("-1E999")));
  DecimalNumber out = N("7");
  uint16_t code = 0;
  // The answer tells the caller how to go on: 0 means the bound is already set (area 0 gives plus
  // infinity, area 1 gives 0), 1 means an area in between that is still to be inverted, and -1
  // means a refusal whose code is in the last argument.
  EXPECT_EQ(StaInvTailEnds(N("0"), &out, &code), 0);
  EXPECT_EQ(BcdClassify(&out), kDecimalPlusInfinity);
  EXPECT_EQ(StaInvTailEnds(N("1"), &out, &code), 0);
  EXPECT_TRUE(Same(out, N("0")));
  EXPECT_EQ(StaInvTailEnds(N("0.3"), &out, &code), 1);
  EXPECT_EQ(StaInvTailEnds(N("1.5"), &out, &code), -1);
  EXPECT_EQ(code, 53);
}

TEST_F(StaChecksTest, ErrorFunctionEdges) {
  DecimalNumber out;
  ASSERT_EQ(StaErf(N("0"), 0, &out), 0);
  EXPECT_EQ(D(out), 0.0);
  ASSERT_EQ(StaErf(N("0"), 1, &out), 0);
  EXPECT_EQ(D(out), 1.0);
  // So far out erf differs from 1 by much less than the last digit kept, so the results must be
  // exactly 1 and -1, and the complement of the negative argument 1 + 1 = 2.
  for (const char* x : {"16", "40"}) {
    ASSERT_EQ(StaErf(N(x), 0, &out), 0);
    EXPECT_TRUE(Same(out, N("1"))) << x;
    DecimalNumber minus = N(x);
    BcdNegate(&minus);
    ASSERT_EQ(StaErf(minus, 0, &out), 0);
    EXPECT_TRUE(Same(out, N("-1"))) << x;
    ASSERT_EQ(StaErf(minus, 1, &out), 0);
    EXPECT_TRUE(Same(out, N("2"))) << x;
  }
  // The ranges meet at 0.5 and 4: both sides agree closely.
  DecimalNumber below, at;
  StaErf(N("0.499999999999"), 0, &below);
  StaErf(N("0.5"), 0, &at);
  // The slope of erf at 0.5 is about 0.88, so arguments 1E-12 apart differ by about 8.8E-13 in
  // value; nearly all of the tolerance is used by that and little is left for a jump between the
  // ranges.
  EXPECT_NEAR(D(below), D(at), 1e-12);
  StaErf(N("3.99999999999"), 1, &below);
  StaErf(N("4"), 1, &at);
  EXPECT_NEAR(D(below), D(at), 1e-9 * D(at));  // erfc falls by about 1.3e-7 per unit there
  ASSERT_EQ(StaInvErf(N("0"), &out), 0);
  EXPECT_EQ(D(out), 0.0);
  DecimalNumber plus, minus;
  for (const char* y : {"0.3", "0.7", "0.95"}) {
    StaInvErf(N(y), &plus);
    DecimalNumber negative = N(y);
    BcdNegate(&negative);
    StaInvErf(negative, &minus);
    EXPECT_EQ(D(plus), -D(minus)) << y;
  }
}

TEST_F(StaChecksTest, GammaAndBetaEdges) {
  DecimalNumber out;
  EXPECT_EQ(StaLnGamma(N("-1"), &out), 0);
  // An argument of -1 is not reported by the code, which is 0, but by this fixed value; a caller
  // that looks at the code alone takes it for a logarithm.
  EXPECT_EQ(D(out), -2147483648.0);
  DecimalNumber pi;
  BcdSetPi(&pi);
  // B(1/2, 1/2) is pi, which gives a reference value without a table.
  ASSERT_EQ(StaLnBeta(N("0.5"), N("0.5"), &out), 0);
  EXPECT_NEAR(D(out), std::log(D(pi)), 1e-12);
  for (const char* a : {"2", "7.5"}) {
    for (const char* x : {"1.5", "3", "8.5", "20"}) {  // both branches; 3 = a + 1 for a = 2
      DecimalNumber p, q;
      StaGammaP(N(a), N(x), &p);
      StaGammaQ(N(a), N(x), &q);
      DecimalNumber sum = p;
      BcdAdd(&sum, &q);
      EXPECT_NEAR(D(sum), 1.0, 1e-14) << a << " " << x;
    }
  }
  DecimalNumber complement;
  // The caller passes x and 1 - x separately and gets both tails back, so neither has to be formed
  // by subtraction from 1.
  ASSERT_EQ(StaBetaI(N("2"), N("3"), N("0"), N("1"), &out, &complement), 0);
  EXPECT_EQ(D(out), 0.0);
  EXPECT_EQ(D(complement), 1.0);
  ASSERT_EQ(StaBetaI(N("2"), N("3"), N("1"), N("0"), &out, &complement), 0);
  EXPECT_EQ(D(out), 1.0);
  EXPECT_EQ(D(complement), 0.0);
  EXPECT_EQ(StaBetaI(N("0"), N("3"), N("0.5"), N("0.5"), &out, &complement), 53);
  EXPECT_EQ(BcdGetError(&out), 53);
  EXPECT_EQ(StaBetaI(N("2"), N("3"), N("0.3"), N("0.70000000001"), &out, &complement), 0);
  // The two arguments must add up to 1 within a tolerance: an excess of 1E-11 is accepted above,
  // one of 1E-10 is refused here.
  EXPECT_EQ(StaBetaI(N("2"), N("3"), N("0.3"), N("0.7000000001"), &out, &complement), 53);
}

TEST_F(StaChecksTest, APendingInterruptEndsTheIncompleteBeta) {
  // With parameters 30 and 40 and x = 0.45 the evaluation still polls a fifth time, so each of
  // these interrupts arrives before it is finished.
  for (int k : {1, 2, 5}) {
    InterruptAfter::Install(k);
    DecimalNumber out, complement;
    EXPECT_EQ(StaBetaI(N("30"), N("40"), N("0.45"), N("0.55"), &out, &complement), 1) << k;
    EXPECT_EQ(BcdGetError(&out), 1) << k;
  }
}

}}  // namespace
