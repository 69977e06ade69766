// Elementary functions of the built-in backend against MPFR: results within a few units of their 13th digit.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <functional>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// The true value of f at the exact decimal argument, as a double.
double Oracle(const std::string& arg, const std::function<void(mpfr_t, const mpfr_t)>& f) {
  mpfr_t x, r;
  // 160 bits are about 48 decimal digits, far more than a double holds, so the oracle's own
  // rounding does not matter. The list of variables must end in a null of pointer type, because
  // the function is variadic.
  mpfr_inits2(160, x, r, static_cast<mpfr_ptr>(nullptr));
  // Parses the text directly; going through a double would already change an argument such as 0.3.
  mpfr_set_str(x, arg.c_str(), 10, MPFR_RNDN);
  f(r, x);
  const double d = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clears(x, r, static_cast<mpfr_ptr>(nullptr));
  return d;
}

// Multiplies by pi / divisor (or divisor / pi when inverse) at full precision.
void ScaleByPi(mpfr_t v, double divisor, bool inverse) {
  mpfr_t pi;
  mpfr_init2(pi, 160);
  mpfr_const_pi(pi, MPFR_RNDN);
  if (inverse) {
    // Radians to the unit: asin(0.5) is pi/6, and dividing by pi and multiplying by 180 gives 30.
    mpfr_div(v, v, pi, MPFR_RNDN);
    mpfr_mul_d(v, v, divisor, MPFR_RNDN);
  } else {
    // The unit to radians: 30 degrees times pi / 180 gives pi/6.
    mpfr_mul(v, v, pi, MPFR_RNDN);
    mpfr_div_d(v, v, divisor, MPFR_RNDN);
  }
  mpfr_clear(pi);
}

// Pairs a function under test, which works in place and returns a code, with its MPFR counterpart.
// Arguments are kept as text so that both sides start from the same exact decimal.
struct Case {
  const char* name;
  std::function<uint16_t(DecimalNumber*)> op;
  std::function<void(mpfr_t, const mpfr_t)> truth;
  std::vector<std::string> args;
};

// Each argument takes two paths: through the decimal function and then to a double, and through
// MPFR at 160 bits and then to a double. The two doubles are compared.
TEST(DecimalMpfr, BuiltinFunctionsAreAccurateToTheirThirteenDigits) {
  BcdResetBackend();
  // For functions that take an angle: scales the argument to radians, then applies f. The divisor
  // is the half turn in the chosen unit, 180 or 200.
  auto unit_in = [](double half_turn) {
    return [half_turn](mpfr_t r, const mpfr_t x, int (*f)(mpfr_t, const mpfr_t, mpfr_rnd_t)) {
      mpfr_set(r, x, MPFR_RNDN);
      ScaleByPi(r, half_turn, false);
      f(r, r, MPFR_RNDN);
    };
  };
  // For functions that return an angle: applies f first, then scales its radians to the unit. Here
  // f is bound at once, so the result already fits Case::truth.
  auto unit_out = [](double half_turn, int (*f)(mpfr_t, const mpfr_t, mpfr_rnd_t)) {
    return [half_turn, f](mpfr_t r, const mpfr_t x) {
      f(r, x, MPFR_RNDN);
      ScaleByPi(r, half_turn, true);
    };
  };
  // The lambdas in the table capture these two by reference, so they must stay alive until the
  // loop below has finished.
  const auto deg = unit_in(180), grad = unit_in(200);
  // None of the arguments has a true value of zero, which matters because the tolerance is
  // relative and would shrink to nothing there.
  const std::vector<Case> cases = {
      {"sqrt", BcdSqrt, [](mpfr_t r, const mpfr_t x) { mpfr_sqrt(r, x, MPFR_RNDN); }, {"2", "0.3", "1e-100", "7e250"}},
      {"ln", BcdLn, [](mpfr_t r, const mpfr_t x) { mpfr_log(r, x, MPFR_RNDN); }, {"2", "0.001", "1e300", "3.5"}},
      {"log10", BcdLog10, [](mpfr_t r, const mpfr_t x) { mpfr_log10(r, x, MPFR_RNDN); }, {"2", "12345.678"}},
      {"exp", BcdExp, [](mpfr_t r, const mpfr_t x) { mpfr_exp(r, x, MPFR_RNDN); }, {"1", "-20.5", "300"}},
      {"pow10", BcdPow10, [](mpfr_t r, const mpfr_t x) { mpfr_exp10(r, x, MPFR_RNDN); }, {"0.5", "-7.25", "100.1"}},
      {"sinh", BcdSinh, [](mpfr_t r, const mpfr_t x) { mpfr_sinh(r, x, MPFR_RNDN); }, {"0.5", "-3", "1e-9"}},
      {"cosh", BcdCosh, [](mpfr_t r, const mpfr_t x) { mpfr_cosh(r, x, MPFR_RNDN); }, {"0.5", "-3"}},
      {"tanh", BcdTanh, [](mpfr_t r, const mpfr_t x) { mpfr_tanh(r, x, MPFR_RNDN); }, {"0.5", "-3"}},
      {"asinh", BcdAsinh, [](mpfr_t r, const mpfr_t x) { mpfr_asinh(r, x, MPFR_RNDN); }, {"0.5", "-3", "1e100"}},
      {"acosh", BcdAcosh, [](mpfr_t r, const mpfr_t x) { mpfr_acosh(r, x, MPFR_RNDN); }, {"1.5", "3", "1e100"}},
      {"atanh", BcdAtanh, [](mpfr_t r, const mpfr_t x) { mpfr_atanh(r, x, MPFR_RNDN); }, {"0.5", "-0.25"}},
      {"sin rad",
       [](DecimalNumber* x) { return BcdSin(x, kAngleRadians); },
       [](mpfr_t r, const mpfr_t x) { mpfr_sin(r, x, MPFR_RNDN); },
       {"0.5", "-3", "1"}},
      {"cos deg",
       [](DecimalNumber* x) { return BcdCos(x, kAngleDegrees); },
       [&](mpfr_t r, const mpfr_t x) { deg(r, x, mpfr_cos); },
       {"30", "-45", "89"}},
      {"tan grads",
       [](DecimalNumber* x) { return BcdTan(x, kAngleGrads); },
       [&](mpfr_t r, const mpfr_t x) { grad(r, x, mpfr_tan); },
       {"30", "-45", "99"}},
      {"asin deg",
       [](DecimalNumber* x) { return BcdAsin(x, kAngleDegrees); },
       unit_out(180, mpfr_asin),
       {"0.5", "-1", "0.3"}},
      {"acos rad",
       [](DecimalNumber* x) { return BcdAcos(x, kAngleRadians); },
       [](mpfr_t r, const mpfr_t x) { mpfr_acos(r, x, MPFR_RNDN); },
       {"0.5", "-1", "0.3"}},
      {"atan grads",
       [](DecimalNumber* x) { return BcdAtan(x, kAngleGrads); },
       unit_out(200, mpfr_atan),
       {"1", "-7", "1e-5"}},
  };
  for (const auto& c : cases) {
    for (const auto& arg : c.args) {
      SCOPED_TRACE(std::string(c.name) + "(" + arg + ")");
      DecimalNumber x = N(arg);
      ASSERT_EQ(c.op(&x), 0);
      // Stops at an error or special value, for which the comparison of doubles below would mean
      // nothing.
      ASSERT_EQ(BcdClassify(&x), kDecimalFinite);
      const double got = BcdToDouble(&x);
      const double truth = Oracle(arg, c.truth);
      // For a result starting with 1, the bound of 3e-12 equals three units of the 13th digit. The
      // absolute value keeps the bound positive for negative results.
      EXPECT_LE(std::fabs(got - truth), 3e-12 * std::fabs(truth)) << got << " vs " << truth;
    }
  }
}

}}  // namespace
