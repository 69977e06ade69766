// Decimal arithmetic and comparison: golden digits of the built-in backend and the special-value tables.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// The expected digits hold for the built-in backend only, so each test starts from a reset,
// whatever backend an earlier test selected.
class DecimalArith : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
};

// The special-value tables hold on every backend: the API settles them
// before any primitive runs, and the primitives answer alike.
class DecimalArithOnBackend : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
  }
  // The selection outlives a test, so it is undone here; otherwise later suites would run on the
  // handheld backend.
  void TearDown() override { BcdResetBackend(); }
};
INSTANTIATE_TEST_SUITE_P(Backends, DecimalArithOnBackend, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

TEST_F(DecimalArith, GoldenTableOnBuiltinBackend) {
  // Gives every operation one signature, keyed by the name in the golden file. The one-operand
  // entries ignore their second argument, and the comparisons return their result code where the
  // others return an error code.
  const std::map<std::string, std::function<uint16_t(DecimalNumber*, const DecimalNumber*)>> ops = {
      {"add", BcdAdd},
      {"sub", BcdSubtract},
      {"mul", BcdMultiply},
      {"div", BcdDivide},
      {"cmp", [](DecimalNumber* a, const DecimalNumber* b) { return BcdCompare(a, b); }},
      {"eq", [](DecimalNumber* a, const DecimalNumber* b) { return BcdEqual(a, b); }},
      {"square", [](DecimalNumber* a, const DecimalNumber*) { return BcdSquare(a); }},
      {"recip", [](DecimalNumber* a, const DecimalNumber*) { return BcdReciprocal(a); }},
  };
  const auto rows = ReadGolden("decimal_arith.txt");
  // A golden file that yields few or no rows would let the loop below pass with little or nothing
  // checked.
  ASSERT_GT(rows.size(), 80u);
  for (const auto& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line) + ":" + row.comment);
    const auto& f = row.fields;
    DecimalNumber a = FromHex12(f[2]);
    // Field 3 is "-" when the operation takes one operand; b is then a plain zero that the
    // operation does not look at.
    const DecimalNumber b = f[3] == "-" ? DecimalNumber{} : FromHex12(f[3]);
    // The operation overwrites a, so field 4 is checked against the return value first and field 5
    // against the bytes left in a. A name missing from the table makes at() throw, which fails the
    // test.
    EXPECT_EQ(ops.at(f[0])(&a, &b), std::stoi(f[4]));
    EXPECT_EQ(Hex(a), f[5]);
    // The same with the result aliasing the second operand.
    if (f[3] != "-" && f[0] != "cmp" && f[0] != "eq") {
      DecimalNumber c = FromHex12(f[2]);
      // One object can stand for both operands only where the row's operands are equal. The
      // operation must then not read the second operand after it has begun to overwrite the first.
      if (f[2] == f[3]) {
        ops.at(f[0])(&c, &c);
        EXPECT_EQ(Hex(c), f[5]);
      }
    }
  }
}

TEST_F(DecimalArith, DoneWhenCasesOfTheBuiltinBackend) {
  DecimalNumber x = N("1");
  const DecimalNumber three = N("3");
  BcdDivide(&x, &three);
  // Thirteen threes follow the leading zero digit. The last two bytes are 99 09 for this value
  // below one, where 2.5 ends in 00 10.
  EXPECT_EQ(Hex(x), "033333333333330000009909");
  x = N("0.1");
  const DecimalNumber point_two = N("0.2");
  EXPECT_EQ(BcdAdd(&x, &point_two), 0);
  // In binary doubles 0.1 + 0.2 gives 0.30000000000000004; that excess must not reach the stored
  // digits, so the bytes are compared whole.
  EXPECT_EQ(Hex(x), Hex(N("0.3")));
  x = N("1");
  const DecimalNumber zero{};
  // Division by zero is not an error: the code is 0 and only the stored value, undefined, tells of
  // it. Callers that look at the code alone will miss it.
  EXPECT_EQ(BcdDivide(&x, &zero), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  // 10^300 doubled, then squared beyond the double range: an infinity, no code.
  x = N("1e300");
  const DecimalNumber big = N("1e300");
  BcdAdd(&x, &big);
  EXPECT_EQ(Hex(x), Hex(N("2e300")));
  x = N("1e300");
  EXPECT_EQ(BcdMultiply(&x, &big), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalPlusInfinity);
}

// One row of the table: op works on a copy of a, with b as the second operand, and kind is what
// that copy must classify as.
struct SpecialCase {
  const char* name;
  uint16_t (*op)(DecimalNumber*, const DecimalNumber*);
  DecimalNumber a, b;
  DecimalKind kind;  // expected kind of a afterwards
  int sign;          // for finite results: expected value 0 means twelve zero bytes
};

TEST_P(DecimalArithOnBackend, SpecialOperandsFollowTheTables) {
  const DecimalNumber fin = N("5"), neg = N("-3"), zero{}, pinf = Inf(), minf = Inf(true), undef = Tagged(0x80),
                      t = Tagged(0x90);
  const SpecialCase cases[] = {
      {"+inf + -inf", BcdAdd, pinf, minf, kDecimalUndefined, 0},
      {"5 + +inf", BcdAdd, fin, pinf, kDecimalPlusInfinity, 0},
      {"-inf + 5", BcdAdd, minf, fin, kDecimalMinusInfinity, 0},
      {"5 + TRUE", BcdAdd, fin, t, kDecimalUndefined, 0},
      {"+inf - +inf", BcdSubtract, pinf, pinf, kDecimalUndefined, 0},
      {"5 - +inf", BcdSubtract, fin, pinf, kDecimalMinusInfinity, 0},
      {"+inf - -inf", BcdSubtract, pinf, minf, kDecimalPlusInfinity, 0},
      {"0 x -inf", BcdMultiply, zero, minf, kDecimalUndefined, 0},
      {"-3 x -inf", BcdMultiply, neg, minf, kDecimalPlusInfinity, 0},
      {"-inf x -inf", BcdMultiply, minf, minf, kDecimalPlusInfinity, 0},
      {"+inf x -inf", BcdMultiply, pinf, minf, kDecimalMinusInfinity, 0},
      {"undef x 5", BcdMultiply, undef, fin, kDecimalUndefined, 0},
      {"7 / +inf", BcdDivide, fin, pinf, kDecimalFinite, 0},
      {"-inf / 2", BcdDivide, minf, fin, kDecimalMinusInfinity, 0},
      {"-inf / -3", BcdDivide, minf, neg, kDecimalPlusInfinity, 0},
      {"+inf / 0", BcdDivide, pinf, zero, kDecimalUndefined, 0},
      {"+inf / +inf", BcdDivide, pinf, pinf, kDecimalUndefined, 0},
      {"+inf +exact -inf", BcdAddExact, pinf, minf, kDecimalUndefined, 0},
      {"5 -exact -inf", BcdSubtractExact, fin, minf, kDecimalPlusInfinity, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecimalNumber a = c.a;
    // None of these cases reports an error code, not even those that end undefined.
    EXPECT_EQ(c.op(&a, &c.b), 0);
    EXPECT_EQ(BcdClassify(&a), c.kind);
    // The one finite outcome is a number divided by infinity, which must be the plain zero of
    // twelve zero bytes.
    if (c.kind == kDecimalFinite) {
      EXPECT_EQ(Hex(a), Hex(DecimalNumber{}));
    }
    if (c.kind == kDecimalPlusInfinity) {
      // Characters 20 to 23 are the last two bytes, where the sign is kept. Classifying alone
      // would not show whether the bytes are exact, for instance after -inf x -inf, where the sign
      // has to be rewritten.
      EXPECT_EQ(Hex(a).substr(20), "0010");
    }
    if (c.kind == kDecimalMinusInfinity) {
      EXPECT_EQ(Hex(a).substr(20), "0060");
    }
  }
}

TEST_P(DecimalArithOnBackend, ErrorOperandsPassThrough) {
  DecimalNumber a = N("2");
  const DecimalNumber e17 = Err(17);
  EXPECT_EQ(BcdAdd(&a, &e17), 17);
  // An error in the second operand replaces the first one whole, so the result carries code 17
  // onwards through a chain of calls.
  EXPECT_EQ(Hex(a), Hex(e17));
  DecimalNumber e8 = Err(8);
  const DecimalNumber two = N("2");
  EXPECT_EQ(BcdMultiply(&e8, &two), 8);
  EXPECT_EQ(Hex(e8), Hex(Err(8)));
  DecimalNumber n = Err(44);
  EXPECT_EQ(BcdNegate(&n), 44);
  // A backend's scaling beyond its range: the built-in code's doubles end
  // near 10^308 (error 28), the handheld's routines at 10^999 (error 3).
  DecimalNumber big = N("5");
  const uint16_t range_code = GetParam() == kBcdBackendBuiltin ? 28 : 3;
  // The power differs because 400 is beyond the doubles but still within the handheld's range,
  // which needs 1000 to overflow.
  EXPECT_EQ(BcdScale10(&big, GetParam() == kBcdBackendBuiltin ? 400 : 1000), range_code);
  DecimalNumber sum = N("1");
  EXPECT_EQ(BcdAdd(&big, &sum), range_code);  // an error first operand keeps its code
}

TEST_P(DecimalArithOnBackend, CompareAndEqualTables) {
  const DecimalNumber one = N("1"), pinf = Inf(), minf = Inf(true), undef = Tagged(0x80), t = Tagged(0x90),
                      f = Tagged(0xA0);
  struct Row {
    const char* name;
    DecimalNumber a, b;
    // In these results 2 is less, 4 is greater, 6 is not equal and 240 means that there is no
    // answer.
    BcdCompareResult compare, equal;
    uint8_t a_tag_after;  // tag of a after the comparison
  } rows[] = {
      {"1 vs +inf", one, pinf, 2, 6, 0x00},         {"1 vs -inf", one, minf, 4, 6, 0x00},
      {"+inf vs 1", pinf, one, 4, 6, 0x40},         {"-inf vs +inf", minf, pinf, 2, 6, 0x40},
      {"+inf vs +inf", pinf, pinf, 240, 240, 0x80}, {"-inf vs -inf", minf, minf, 240, 240, 0x80},
      {"1 vs undef", one, undef, 240, 240, 0x80},   {"TRUE vs 1", t, one, 240, 240, 0xF0},
      {"FALSE vs undef", f, undef, 240, 240, 0x80}, {"1 vs FALSE", one, f, 240, 240, 0xF0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A comparison without an answer overwrites its first operand. Two infinities of the same sign
    // leave it undefined (0x80), a truth value against a number leaves error 32 (0xF0), and FALSE
    // against undefined leaves undefined.
    DecimalNumber a = r.a;
    EXPECT_EQ(BcdCompare(&a, &r.b), r.compare);
    EXPECT_EQ(a.bytes[0] & 0xF0, r.a_tag_after);
    if (r.a_tag_after == 0xF0) {
      EXPECT_EQ(BcdGetError(&a), 32);
    }
    // BcdCompare may have turned a into undefined or an error, and BcdEqual would then judge that
    // instead of the row's operand.
    a = r.a;
    EXPECT_EQ(BcdEqual(&a, &r.b), r.equal);
    // The read-only overload answers the same and changes nothing.
    const DecimalNumber before = r.a;
    EXPECT_EQ(BcdCompare(static_cast<const DecimalNumber*>(&before), &r.b), r.compare);
  }
  EXPECT_TRUE(N("-2") < N("2"));
  // Comparing equal infinities gives 240, and the operator must take that as not less.
  EXPECT_FALSE(Inf() < Inf());
}

TEST_P(DecimalArithOnBackend, OneOperandTable) {
  struct Row {
    const char* name;
    DecimalNumber x;
    // sign uses 2, 1 and 4 for negative, zero and positive; is_zero uses 1 for yes and 6 for no.
    BcdCompareResult sign, is_zero;
    const char* negate;  // hex after BcdNegate
    const char* abs;
    const char* signum;
  } rows[] = {
      {"-2.5", N("-2.5"), 2, 6, "025000000000000000000010", "025000000000000000000010", "010000000000000000000060"},
      {"0", DecimalNumber{}, 1, 1, "000000000000000000000000", "000000000000000000000000", "000000000000000000000000"},
      {"+inf", Inf(), 4, 6, "400000000000000000000060", "400000000000000000000010", "010000000000000000000010"},
      {"-inf", Inf(true), 2, 6, "400000000000000000000010", "400000000000000000000010", "010000000000000000000060"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DecimalNumber x = r.x;
    EXPECT_EQ(BcdSign(&x), r.sign);
    // This runs on the same x, so BcdSign must have left a number or an infinity as it was.
    EXPECT_EQ(BcdIsZero(&x), r.is_zero);
    x = r.x;
    EXPECT_EQ(BcdNegate(&x), 0);
    // Negating zero must keep all twelve bytes zero, so there is no negative zero with a sign byte
    // of 0x60.
    EXPECT_EQ(Hex(x), r.negate);
    x = r.x;
    EXPECT_EQ(BcdAbs(&x), 0);
    EXPECT_EQ(Hex(x), r.abs);
    x = r.x;
    EXPECT_EQ(BcdSignum(&x), 0);
    // The signum of an infinity is an ordinary 1 or -1, no longer an infinity.
    EXPECT_EQ(Hex(x), r.signum);
  }
  DecimalNumber t = Tagged(0x90);
  // No answer is given for the three kinds that follow, but the operand ends differently: a truth
  // value becomes error 32, undefined stays undefined, and an error keeps its code.
  EXPECT_EQ(BcdSign(&t), 240);
  EXPECT_EQ(BcdGetError(&t), 32);
  DecimalNumber u = Tagged(0x80);
  EXPECT_EQ(BcdIsZero(&u), 240);
  EXPECT_EQ(u.bytes[0], 0x80);
  DecimalNumber e = Err(5);
  EXPECT_EQ(BcdSign(&e), 240);
  EXPECT_EQ(Hex(e), Hex(Err(5)));
  DecimalNumber f = Tagged(0xA0);
  // Unlike BcdSign, BcdNegate turns a truth value into undefined and returns 0, not error 32.
  EXPECT_EQ(BcdNegate(&f), 0);
  EXPECT_EQ(f.bytes[0], 0x80);
  DecimalNumber r = Inf(true);
  EXPECT_EQ(BcdReciprocal(&r), 0);
  // The minus sign of the infinity is dropped: the result is the plain zero, byte for byte.
  EXPECT_EQ(Hex(r), Hex(DecimalNumber{}));
  DecimalNumber s = Inf(true);
  BcdSquare(&s);
  EXPECT_EQ(BcdClassify(&s), kDecimalPlusInfinity);
}

}}  // namespace
