// Decimal elementary functions: golden digits of the built-in backend and the argument rules.
#include "numtext/decimal_func.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// Checks the elementary functions through their public calls, which overwrite their operand with
// the result and return a code. Golden rows pin exact digits on the built-in backend, while the
// parameterized tests run tables of special values on both backends. The selected backend is
// shared state outside the fixtures, so they reset it before a test body runs. A check therefore
// looks at two things after a call: the returned code and what is now stored in the operand.
class DecimalFunc : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
};

// The argument rules, special values and results table run on both backends:
// the API settles them before any primitive runs, and the primitives of both
// answer with the same kinds and codes.
class DecimalFuncOnBackend : public ::testing::TestWithParam<int> {
 protected:
  // Resetting first gives both parameters the same starting state, whatever an earlier test had
  // selected.
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
  }
  // The selection outlives the fixture object, so without this reset the handheld backend would
  // stay active for whichever test runs next.
  void TearDown() override { BcdResetBackend(); }
  bool Builtin() const { return GetParam() == kBcdBackendBuiltin; }
};
INSTANTIATE_TEST_SUITE_P(Backends, DecimalFuncOnBackend, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

// Columns of a golden row: operation name, integer argument or "-", first operand, second operand
// or "-", expected code, expected result. Operands and result are hex images of the number, so the
// comparison is digit for digit with no tolerance.
TEST_F(DecimalFunc, GoldenTableOnBuiltinBackend) {
  using Op = std::function<uint16_t(DecimalNumber*, const DecimalNumber*, int)>;
  // Brings one-operand functions to the common three-argument shape. The inner lambda captures the
  // function pointer by value, so it stays valid after this adapter returns.
  auto unary = [](uint16_t (*f)(DecimalNumber*)) -> Op {
    return [f](DecimalNumber* a, const DecimalNumber*, int) { return f(a); };
  };
  // Same adaptation for functions taking an angle unit: the row's integer column becomes the unit.
  auto in_unit = [](uint16_t (*f)(DecimalNumber*, AngleUnit)) -> Op {
    return [f](DecimalNumber* a, const DecimalNumber*, int unit) { return f(a, static_cast<AngleUnit>(unit)); };
  };
  // The keys must match the names in the golden file. A name absent here makes ops.at throw, which
  // ends the test at that row instead of skipping it.
  const std::map<std::string, Op> ops = {
      {"sqrt", unary(BcdSqrt)},
      {"ln", unary(BcdLn)},
      {"log10", unary(BcdLog10)},
      {"lnp1", unary(BcdLnOnePlus)},
      {"log10p1", unary(BcdLog10OnePlus)},
      {"exp", unary(BcdExp)},
      {"pow10", unary(BcdPow10)},
      {"pow10m1", unary(BcdPow10MinusOne)},
      {"sinh", unary(BcdSinh)},
      {"cosh", unary(BcdCosh)},
      {"tanh", unary(BcdTanh)},
      {"asinh", unary(BcdAsinh)},
      {"acosh", unary(BcdAcosh)},
      {"atanh", unary(BcdAtanh)},
      {"sin", in_unit(BcdSin)},
      {"cos", in_unit(BcdCos)},
      {"tan", in_unit(BcdTan)},
      {"asin", in_unit(BcdAsin)},
      {"acos", in_unit(BcdAcos)},
      {"atan", in_unit(BcdAtan)},
      {"deg2unit", in_unit(BcdDegreesToUnit)},
      {"rad2unit", in_unit(BcdRadiansToUnit)},
      {"scale10", [](DecimalNumber* a, const DecimalNumber*, int n) { return BcdScale10(a, n); }},
      {"power", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdPower(a, b); }},
      {"mod", [](DecimalNumber* a, const DecimalNumber* b, int) { return BcdMod(a, b); }},
  };
  const auto rows = ReadGolden("decimal_func.txt");
  // Guards against a missing or truncated data file: with no rows the loop below would pass
  // without checking anything.
  ASSERT_GT(rows.size(), 140u);
  for (const auto& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line) + ":" + row.comment);
    const auto& f = row.fields;
    DecimalNumber a = FromHex12(f[2]);
    // A "-" leaves b as a zero number, which the one-operand adapters ignore.
    const DecimalNumber b = f[3] == "-" ? DecimalNumber{} : FromHex12(f[3]);
    const int arg = f[1] == "-" ? 0 : std::stoi(f[1]);
    // The call replaces a with its result, so it has to run before the digits are compared on the
    // next line.
    EXPECT_EQ(ops.at(f[0])(&a, &b, arg), std::stoi(f[4]));
    EXPECT_EQ(Hex(a), f[5]);
  }
}

struct RuleCase {
  const char* name;
  // Takes only the operand; a unit or a power of ten is fixed inside the case's lambda.
  std::function<uint16_t(DecimalNumber*)> op;
  DecimalNumber x;
  uint16_t code;
  const char* result;  // hex, or null to check only the kind
  DecimalKind kind;
};

// The hex results hold a zero digit, 15 significant digits and, in the last two bytes, a
// low-byte-first exponent word. "0900...0110" has the word 1001, exponent 1001 - 1000 = 1, hence
// 90. "0100...0260" has 6002; words above 5000 are negative with 6000 as the bias, hence -100.
// "0100...9209" has 0992, exponent -8.
TEST_P(DecimalFuncOnBackend, ArgumentRules) {
  const DecimalNumber pinf = Inf(), minf = Inf(true);
  const RuleCase cases[] = {
      {"sin 9e9 deg", [](DecimalNumber* x) { return BcdSin(x, 0); }, N("9e9"), 16, nullptr, kDecimalError},
      {"sin 8.9e9 deg", [](DecimalNumber* x) { return BcdSin(x, 0); }, N("8.9e9"), 0, nullptr, kDecimalFinite},
      {"sin 1e10 grads", [](DecimalNumber* x) { return BcdSin(x, 2); }, N("1e10"), 16, nullptr, kDecimalError},
      {"sin unit 3", [](DecimalNumber* x) { return BcdSin(x, 3); }, N("1"), 0, nullptr, kDecimalUndefined},
      {"cos +inf", [](DecimalNumber* x) { return BcdCos(x, 1); }, pinf, 16, nullptr, kDecimalError},
      {"atan +inf deg", [](DecimalNumber* x) { return BcdAtan(x, 0); }, pinf, 0, "090000000000000000000110",
       kDecimalFinite},
      {"atan -inf grads", [](DecimalNumber* x) { return BcdAtan(x, 2); }, minf, 0, "010000000000000000000260",
       kDecimalFinite},
      {"atan +inf rad", [](DecimalNumber* x) { return BcdAtan(x, 1); }, pinf, 0, "015707963267949000000010",
       kDecimalFinite},
      {"asin 1.00000000000001", [](DecimalNumber* x) { return BcdAsin(x, 1); }, N("1.00000000000001"), 17, nullptr,
       kDecimalError},
      {"asin 1 deg", [](DecimalNumber* x) { return BcdAsin(x, 0); }, N("1"), 0, "090000000000000000000110",
       kDecimalFinite},
      {"ln 0", BcdLn, N("0"), 0, nullptr, kDecimalMinusInfinity},
      {"ln -1", BcdLn, N("-1"), 17, nullptr, kDecimalError},
      {"ln -inf", BcdLn, minf, 17, nullptr, kDecimalError},
      {"lnp1 -1", BcdLnOnePlus, N("-1"), 0, nullptr, kDecimalMinusInfinity},
      {"lnp1 -1.5", BcdLnOnePlus, N("-1.5"), 17, nullptr, kDecimalError},
      {"sqrt -4", BcdSqrt, N("-4"), 17, nullptr, kDecimalError},
      {"sqrt +inf", BcdSqrt, pinf, 0, nullptr, kDecimalPlusInfinity},
      {"exp -inf", BcdExp, minf, 0, "000000000000000000000000", kDecimalFinite},
      {"pow10m1 -inf", BcdPow10MinusOne, minf, 0, "010000000000000000000060", kDecimalFinite},
      {"pow10m1 0", BcdPow10MinusOne, N("0"), 0, "000000000000000000000000", kDecimalFinite},
      {"atanh -1", BcdAtanh, N("-1"), 0, nullptr, kDecimalMinusInfinity},
      {"atanh 1.5", BcdAtanh, N("1.5"), 17, nullptr, kDecimalError},
      {"acosh 5e999", BcdAcosh, N("5e999"), 16, nullptr, kDecimalError},
      {"acosh 0.5", BcdAcosh, N("0.5"), 17, nullptr, kDecimalError},
      {"asinh -5e999", BcdAsinh, N("-5e999"), 16, nullptr, kDecimalError},
      {"asinh -inf", BcdAsinh, minf, 0, nullptr, kDecimalMinusInfinity},
      {"tanh +inf", BcdTanh, pinf, 0, "010000000000000000000010", kDecimalFinite},
      {"cosh -inf", BcdCosh, minf, 0, nullptr, kDecimalPlusInfinity},
      {"sinh 1e-8 small slot", BcdSinh, N("1e-8"), 0, "010000000000000000009209", kDecimalFinite},
      {"scale 2 by 2000", [](DecimalNumber* x) { return BcdScale10(x, 2000); }, N("2"), 0, nullptr,
       kDecimalPlusInfinity},
      {"scale -2 by 1999", [](DecimalNumber* x) { return BcdScale10(x, 1999); }, N("-2"), 0, nullptr,
       kDecimalMinusInfinity},
      {"scale 2 by -1999", [](DecimalNumber* x) { return BcdScale10(x, -1999); }, N("2"), 0, "000000000000000000000000",
       kDecimalFinite},
      {"scale +inf", [](DecimalNumber* x) { return BcdScale10(x, 1); }, pinf, 8, nullptr, kDecimalError},
      {"deg unit 7", [](DecimalNumber* x) { return BcdDegreesToUnit(x, 7); }, N("1"), 0, nullptr, kDecimalUndefined},
      {"rad +inf", [](DecimalNumber* x) { return BcdRadiansToUnit(x, 0); }, pinf, 0, nullptr, kDecimalPlusInfinity},
      {"sqrt TRUE", BcdSqrt, Tagged(0x90), 0, nullptr, kDecimalUndefined},
      {"ln error 44", BcdLn, Err(44), 44, nullptr, kDecimalError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on a copy, because the operation writes in place and the table is const.
    DecimalNumber x = c.x;
    EXPECT_EQ(c.op(&x), c.code);
    // The code alone is not enough: ln 0 and an unknown unit both return 0, and only the stored
    // kind tells minus infinity from undefined.
    EXPECT_EQ(BcdClassify(&x), c.kind);
    if (c.result) {
      EXPECT_EQ(Hex(x), c.result);
    }
  }
  // Beyond the double range only the built-in code reports an error; the
  // handheld routines keep the whole exponent range.
  DecimalNumber five = N("5");
  // 5e400 is above the largest double, about 1.8e308, but well inside a three-digit decimal
  // exponent, so the expected code depends on the backend.
  EXPECT_EQ(BcdScale10(&five, 400), Builtin() ? 28 : 0);
  EXPECT_EQ(BcdClassify(&five), Builtin() ? kDecimalError : kDecimalFinite);
}

// Undefined results come with code 0, unlike errors. Towards an infinite exponent the base's
// magnitude decides: 0.5 ^ -inf grows to plus infinity, -0.5 ^ -inf has no settled sign and is
// undefined, and -2 ^ -inf shrinks to zero whatever the sign. A base of -inf takes its sign from
// the exponent's parity, and a fractional exponent gives error 16.
TEST_P(DecimalFuncOnBackend, PowerRules) {
  struct Row {
    const char* name;
    DecimalNumber a, b;
    uint16_t code;
    DecimalKind kind;
    const char* result;
  } rows[] = {
      {"-8 ^ 1/3", N("-8"), N("0.333333333333333"), 16, kDecimalError, nullptr},
      {"0 ^ 0", N("0"), N("0"), 0, kDecimalUndefined, nullptr},
      {"0 ^ -1", N("0"), N("-1"), 0, kDecimalUndefined, nullptr},
      {"0 ^ 2", N("0"), N("2"), 0, kDecimalFinite, "000000000000000000000000"},
      {"5 ^ 0", N("5"), N("0"), 0, kDecimalFinite, "010000000000000000000010"},
      {"0.5 ^ -inf", N("0.5"), Inf(true), 0, kDecimalPlusInfinity, nullptr},
      {"-0.5 ^ -inf", N("-0.5"), Inf(true), 0, kDecimalUndefined, nullptr},
      {"-2 ^ -inf", N("-2"), Inf(true), 0, kDecimalFinite, "000000000000000000000000"},
      {"2 ^ +inf", N("2"), Inf(), 0, kDecimalPlusInfinity, nullptr},
      {"-1 ^ +inf", N("-1"), Inf(), 0, kDecimalUndefined, nullptr},
      {"1 ^ +inf", N("1"), Inf(), 0, kDecimalFinite, "010000000000000000000010"},
      {"+inf ^ -2", Inf(), N("-2"), 0, kDecimalFinite, "000000000000000000000000"},
      {"+inf ^ 0", Inf(), N("0"), 0, kDecimalFinite, "010000000000000000000010"},
      {"-inf ^ 3", Inf(true), N("3"), 0, kDecimalMinusInfinity, nullptr},
      {"-inf ^ 2", Inf(true), N("2"), 0, kDecimalPlusInfinity, nullptr},
      {"-inf ^ 0.5", Inf(true), N("0.5"), 16, kDecimalError, nullptr},
      {"-inf ^ +inf", Inf(true), Inf(), 0, kDecimalUndefined, nullptr},
      {"-inf ^ -inf", Inf(true), Inf(true), 0, kDecimalFinite, "000000000000000000000000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DecimalNumber a = r.a;
    EXPECT_EQ(BcdPower(&a, &r.b), r.code);
    EXPECT_EQ(BcdClassify(&a), r.kind);
    if (r.result) {
      EXPECT_EQ(Hex(a), r.result);
    }
  }
}

TEST_P(DecimalFuncOnBackend, ModRules) {
  DecimalNumber a = N("-7");
  const DecimalNumber three = N("3");
  EXPECT_EQ(BcdMod(&a, &three), 0);
  // The remainder takes the dividend's sign: -7 = -2 * 3 - 1, so the result is -1, where a floored
  // modulus would give 2.
  EXPECT_EQ(Hex(a), Hex(N("-1")));
  a = N("7.5");
  const DecimalNumber two = N("2");
  // A fractional dividend is refused with 16 rather than reduced to 1.5.
  EXPECT_EQ(BcdMod(&a, &two), 16);
  a = N("1e23");
  const DecimalNumber seven = N("7");
  // 1e23 is integral, yet it gets the same code 16: the dividend's size is limited too.
  EXPECT_EQ(BcdMod(&a, &seven), 16);
  a = N("5");
  const DecimalNumber zero{};
  // A zero modulus is reported through the result's kind, not through the code.
  EXPECT_EQ(BcdMod(&a, &zero), 0);
  EXPECT_EQ(BcdClassify(&a), kDecimalUndefined);
  a = N("0");
  EXPECT_EQ(BcdMod(&a, &seven), 0);
  EXPECT_EQ(Hex(a), Hex(DecimalNumber{}));
}

// The angle replaces x, and y is overwritten as well; y_after pins what is left there. For (-1,-1)
// in degrees y ends as -180, and 45 - 180 gives the angle -135; for (-1,1) it is 180, and -45 +
// 180 gives 135.
TEST_P(DecimalFuncOnBackend, AngleOfPoint) {
  struct Row {
    const char* name;
    DecimalNumber x, y;
    AngleUnit unit;
    const char* angle;
    const char* y_after;
  } rows[] = {
      {"(-1,-1) deg", N("-1"), N("-1"), 0, "-135", "-180"}, {"(-1,0) grads", N("-1"), N("0"), 2, "200", "0"},
      {"(0,-5) deg", N("0"), N("-5"), 0, "-90", "-1"},      {"(1,1) rad", N("1"), N("1"), 1, "0.785398163397450", "1"},
      {"(2,0) rad", N("2"), N("0"), 1, "0", "0"},           {"(1,+inf) deg", N("1"), Inf(), 0, "90", nullptr},
      {"(-1,1) deg", N("-1"), N("1"), 0, "135", "180"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DecimalNumber x = r.x, y = r.y;
    EXPECT_EQ(BcdAngleOfPoint(&x, &y, r.unit), 0);
    EXPECT_EQ(Hex(x), Hex(N(r.angle)));
    // A null y_after leaves y unchecked, as for the infinite ordinate.
    if (r.y_after) {
      EXPECT_EQ(Hex(y), Hex(N(r.y_after)));
    }
  }
  DecimalNumber x{}, y{};
  // The origin has no direction: the code is 0 and x becomes undefined. Two infinite coordinates,
  // tested next, end the same way.
  EXPECT_EQ(BcdAngleOfPoint(&x, &y, 0), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  x = Inf();
  y = Inf(true);
  EXPECT_EQ(BcdAngleOfPoint(&x, &y, 0), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  x = N("1");
  y = Err(17);
  // An error held in y is both returned as the code and copied to x, so a caller reading only the
  // angle still sees it.
  EXPECT_EQ(BcdAngleOfPoint(&x, &y, 0), 17);
  EXPECT_EQ(Hex(x), Hex(Err(17)));
}

}}  // namespace
