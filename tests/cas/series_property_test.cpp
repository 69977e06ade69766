// taylor against the function it approximates: for random compositions
// analytic at the point, the error of the Taylor polynomial of order N must
// shrink like h^(N+1). Both sides are evaluated with MPFR, so the check sees
// errors far below double precision.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// At order 8 and h = 0.001 the error is of the size 1e-27, far below the roughly 16 digits that a
// double keeps of values near 1.
constexpr mpfr_prec_t kBits = 160;  // 48 digits

// Ties an MPFR number to a scope, so early returns free it too. Copying is deleted because two
// destructors would otherwise clear the same storage.
struct Mp {
  mpfr_t v;
  Mp() { mpfr_init2(v, kBits); }
  ~Mp() { mpfr_clear(v); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
};

using Fn = std::function<void(mpfr_ptr out, mpfr_srcptr x)>;

// A random expression: its command text and its value at a point.
struct Gen {
  // text and eval must describe the same function: the engine expands the first, and the second is
  // the reference it is measured against.
  std::string text;
  Fn eval;
};

// The point twice over, as command text and as num/den for MPFR; the two must agree, as in "1/2"
// with 1 and 2.
struct Point {
  const char* text;
  long num, den;
};

// A polynomial in (x − a) without constant term.
Gen Inner(std::mt19937& rng, const Point& a) {
  std::uniform_int_distribution<int> coef(-3, 3), degree(1, 3);
  // c[0] stays 0, so the polynomial vanishes at the point. Analytic depends on that: 1 + u is 1
  // there, which keeps the logarithm and the fractional powers analytic.
  std::vector<int> c(degree(rng) + 1, 0);
  for (size_t k = 1; k < c.size(); ++k) c[k] = coef(rng);
  // Keeps at least one term; with every coefficient 0 the text would be an empty pair of
  // parentheses.
  if (c.back() == 0) c.back() = 1;
  std::string base = a.num == 0 ? "x" : "(x-(" + std::string(a.text) + "))";
  std::string text;
  for (size_t k = 1; k < c.size(); ++k) {
    if (c[k] == 0) continue;
    // A negative coefficient brings its own sign: the coefficients 2 and -1 at the point 0 give
    // 2*x^1-1*x^2.
    if (!text.empty() && c[k] > 0) text += "+";
    text += std::to_string(c[k]) + "*" + base + "^" + std::to_string(k);
  }
  const long num = a.num, den = a.den;
  return {"(" + text + ")", [c, num, den](mpfr_ptr out, mpfr_srcptr x) {
            Mp t, p;
            mpfr_set_si(t.v, num, MPFR_RNDN);
            mpfr_div_si(t.v, t.v, den, MPFR_RNDN);
            mpfr_sub(t.v, x, t.v, MPFR_RNDN);  // x − a
            mpfr_set_zero(out, 1);
            mpfr_set_ui(p.v, 1, MPFR_RNDN);
            for (size_t k = 1; k < c.size(); ++k) {
              // p now holds (x − a)^k, also for a k whose coefficient is 0.
              mpfr_mul(p.v, p.v, t.v, MPFR_RNDN);
              Mp term;
              mpfr_mul_si(term.v, p.v, c[k], MPFR_RNDN);
              mpfr_add(out, out, term.v, MPFR_RNDN);
            }
          }};
}

Gen Analytic(std::mt19937& rng, int depth, const Point& a) {
  // Kind 6, the sum or product of two parts, is drawn only while depth is above 0, which ends the
  // recursion.
  std::uniform_int_distribution<int> kind(0, depth > 0 ? 6 : 5);
  const int k = kind(rng);
  if (k == 6) {
    Gen f = Analytic(rng, depth - 1, a), g = Analytic(rng, depth - 1, a);
    const bool sum = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    Fn fe = f.eval, ge = g.eval;
    return {"(" + f.text + (sum ? "+" : "*") + g.text + ")", [fe, ge, sum](mpfr_ptr out, mpfr_srcptr x) {
              Mp u;
              // x is read again for the second part, so out must not be the same number as x.
              fe(out, x);
              ge(u.v, x);
              if (sum)
                mpfr_add(out, out, u.v, MPFR_RNDN);
              else
                mpfr_mul(out, out, u.v, MPFR_RNDN);
            }};
  }
  Gen u = Inner(rng, a);
  Fn ue = u.eval;
  switch (k) {
    case 0: return {"(2+" + u.text + ")", [ue](mpfr_ptr out, mpfr_srcptr x) {
                      ue(out, x);
                      mpfr_add_ui(out, out, 2, MPFR_RNDN);
                    }};
    case 1: return {"\xEE\x02^" + u.text, [ue](mpfr_ptr out, mpfr_srcptr x) {
                      ue(out, x);
                      mpfr_exp(out, out, MPFR_RNDN);
                    }};
    // No parentheses are added here because the text from Inner already has its own.
    case 2: return {"sin" + u.text, [ue](mpfr_ptr out, mpfr_srcptr x) {
                      ue(out, x);
                      mpfr_sin(out, out, MPFR_RNDN);
                    }};
    case 3: return {"cos" + u.text, [ue](mpfr_ptr out, mpfr_srcptr x) {
                      ue(out, x);
                      mpfr_cos(out, out, MPFR_RNDN);
                    }};
    // log1p takes u itself and so avoids the digits lost by first adding 1 to a small number.
    case 4: return {"ln(1+" + u.text + ")", [ue](mpfr_ptr out, mpfr_srcptr x) {
                      ue(out, x);
                      mpfr_log1p(out, out, MPFR_RNDN);
                    }};
    default: {
      static const int kExponents[][2] = {{1, 2}, {-1, 2}, {1, 3}, {-1, 1}, {3, 2}, {-2, 3}};
      const auto& e = kExponents[std::uniform_int_distribution<int>(0, 5)(rng)];
      const long p = e[0], q = e[1];
      // The parentheses make p/q one exponent; without them the power would bind first and the
      // result would be divided by q.
      return {"(1+" + u.text + ")^(" + std::to_string(p) + "/" + std::to_string(q) + ")",
              [ue, p, q](mpfr_ptr out, mpfr_srcptr x) {
                Mp r;
                ue(out, x);
                mpfr_add_ui(out, out, 1, MPFR_RNDN);
                mpfr_set_si(r.v, p, MPFR_RNDN);
                mpfr_div_si(r.v, r.v, q, MPFR_RNDN);
                mpfr_pow(out, out, r.v, MPFR_RNDN);
              }};
    }
  }
}

// The value of an engine tree at x: rational numbers, x, sums, products and
// powers with rational exponents. False for anything else.
bool Value(const ExprNode* t, mpfr_srcptr x, mpfr_ptr out) {
  switch (t->op) {
    case kOpInteger: {
      const BigInt* b = CasLeafBigInt(t);
      mpz_t z;
      mpz_init(z);
      // Reads the magnitude as single bytes, lowest first: the bytes 44 and 1 give 44 + 256 = 300.
      // The sign is kept apart and applied on the next line.
      mpz_import(z, b->length, -1, 1, 0, 0, b->Mag());
      if (BigIntIsNegative(b)) mpz_neg(z, z);
      mpfr_set_z(out, z, MPFR_RNDN);
      mpz_clear(z);
      return true;
    }
    case kOpFraction: {
      Mp d;
      if (!Value(CasGetArg(t, 0), x, out) || !Value(CasGetArg(t, 1), x, d.v)) return false;
      mpfr_div(out, out, d.v, MPFR_RNDN);
      return true;
    }
    // Any name is taken for x, which fits because x is the one variable in the generated input.
    case kOpName: mpfr_set(out, x, MPFR_RNDN); return true;
    case kOpSum:
    case kOpProduct: {
      // The neutral element, 0 for a sum and 1 for a product, so the first argument needs no
      // special case.
      mpfr_set_ui(out, t->op == kOpSum ? 0 : 1, MPFR_RNDN);
      for (int k = 0; k < t->argc; ++k) {
        Mp a;
        if (!Value(CasGetArg(t, k), x, a.v)) return false;
        if (t->op == kOpSum)
          mpfr_add(out, out, a.v, MPFR_RNDN);
        else
          mpfr_mul(out, out, a.v, MPFR_RNDN);
      }
      return true;
    }
    case kOpPower: {
      Mp e;
      if (!Value(CasGetArg(t, 0), x, out) || !Value(CasGetArg(t, 1), x, e.v)) return false;
      // A negative base works with a whole exponent; with a fractional one mpfr_pow gives NaN.
      mpfr_pow(out, out, e.v, MPFR_RNDN);
      return true;
    }
    default: return false;
  }
}

class SeriesPropertyTest : public PolyTest {};

TEST_F(SeriesPropertyTest, TaylorErrorShrinksLikeTheNextPower) {
  const Point points[] = {{"0", 0, 1}, {"1/2", 1, 2}, {"-1", -1, 1}};
  // The fixed seed repeats the same cases on every run with the same standard library.
  std::mt19937 rng(60);
  int checked = 0;
  for (int round = 0; round < 60; ++round) {
    const Point& a = points[round % 3];
    const Gen f = Analytic(rng, 1, a);
    const int n = std::uniform_int_distribution<int>(1, 8)(rng);
    const std::string input = "taylor(" + f.text + ",x," + std::to_string(n) + "," + a.text + ")";
    ExprNode* t = Eval(input);
    Mp errors[2];
    bool ok = true;
    // The steps differ by a factor of 10, so the base-10 logarithm of the error ratio reads off
    // the power of h directly.
    const double steps[2] = {1e-2, 1e-3};
    for (int j = 0; j < 2 && ok; ++j) {
      Mp x, fx, tx, h;
      mpfr_set_si(x.v, a.num, MPFR_RNDN);
      mpfr_div_si(x.v, x.v, a.den, MPFR_RNDN);
      // The double is not exactly 0.01, which does no harm since both sides are evaluated at the
      // same x.
      mpfr_set_d(h.v, steps[j], MPFR_RNDN);
      mpfr_add(x.v, x.v, h.v, MPFR_RNDN);
      f.eval(fx.v, x.v);
      ok = Value(t, x.v, tx.v);
      mpfr_sub(errors[j].v, fx.v, tx.v, MPFR_RNDN);
      mpfr_abs(errors[j].v, errors[j].v, MPFR_RNDN);
    }
    EXPECT_TRUE(ok) << input << " gave " << Show(t);
    CasFreeTree(t);
    if (!ok) continue;
    // A polynomial of degree at most N is reproduced exactly.
    if (mpfr_cmp_d(errors[0].v, 1e-40) < 0) {
      // With n at most 8 the next power at h = 0.01 is still about 1e-18, so an error under 1e-40
      // means an exact polynomial. Its ratio would be rounding noise, hence the separate check.
      EXPECT_LT(mpfr_get_d(errors[1].v, MPFR_RNDN), 1e-40) << input;
      continue;
    }
    Mp ratio;
    mpfr_div(ratio.v, errors[0].v, errors[1].v, MPFR_RNDN);
    mpfr_log10(ratio.v, ratio.v, MPFR_RNDN);
    // For n = 3 an error of C·h^4 gives the ratio 10^4 and the logarithm 4, against a bound of
    // 2.99. If the next coefficient is 0, the logarithm is larger still.
    EXPECT_GE(mpfr_get_d(ratio.v, MPFR_RNDN), n - 0.01) << input;
    ++checked;
  }
  // Exact cases are not counted, so this makes sure that more than 40 of the 60 rounds really
  // measured a rate.
  EXPECT_GT(checked, 40);
}

}}  // namespace
