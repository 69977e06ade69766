// Helpers of the number tests: leaves from values, a printed form of number
// trees for failure messages and tables, and their value in long double.
#pragma once

#include <gmp.h>
#include <gmpxx.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "bigint_gmp.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"

namespace number_test {

inline ExprNode* Int(long v) { return CasIntegerFromInt(static_cast<int32_t>(v)); }
// An unreduced fraction node, as a stored expression may hold one.
inline ExprNode* Frac(long n, long d) { return CasMakeBinaryNumeric(kOpFraction, Int(n), Int(d)); }
inline DecimalNumber SysNumberFromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}
inline ExprNode* Dec(const char* text) { return CasDecimalLeaf(SysNumberFromText(text)); }
inline ExprNode* Cx(ExprNode* re, ExprNode* im) { return CasMakeBinaryNumeric(kOpComplex, re, im); }

inline long double DecimalValue(const DecimalNumber& d) {
  DecimalDigits digits;
  if (BcdUnpackDigits(&d, &digits) != 0) return NAN;
  long double v = 0;
  for (int i = 0; i < 15; ++i) v = v * 10 + digits.digits[i];
  v *= std::pow(10.0L, digits.exponent - 14);
  return digits.negative ? -v : v;
}

inline std::string IntText(const ExprNode* n) {
  mpz_class v;
  bigint_gmp::ToMpz(v.get_mpz_t(), CasLeafBigInt(n));
  return v.get_str();
}

// Integers as digits, fractions n/d, decimals ~value, complex (re,im),
// error nodes err(codes), anything else op<k>(args).
inline std::string Show(const ExprNode* n) {
  if (!n) return "null";
  char buffer[64];
  switch (n->op) {
    case kOpInteger:
      return IntText(n);
    case kOpDecimal:
      std::snprintf(buffer, sizeof buffer, "~%.12Lg", DecimalValue(CasLeafDecimal(n)));
      return buffer;
    case kOpFraction:
      if (n->argc == 2) return Show(CasGetArg(n, 0)) + "/" + Show(CasGetArg(n, 1));
      break;
    case kOpComplex:
      if (n->argc == 2) return "(" + Show(CasGetArg(n, 0)) + "," + Show(CasGetArg(n, 1)) + ")";
      break;
    case kOpError: {
      std::string s = "err(";
      for (int i = 0; i < n->argc; ++i) s += (i ? "," : "") + Show(CasGetArg(n, i));
      return s + ")";
    }
    default:
      break;
  }
  std::string s = "op" + std::to_string(n->op) + "(";
  if (n->op > kOpString)
    for (int i = 0; i < n->argc; ++i) s += (i ? "," : "") + Show(CasGetArg(n, i));
  return s + ")";
}

// The value of a tree of numbers, pi, sums, products and powers.
inline std::complex<long double> Approx(const ExprNode* n) {
  using C = std::complex<long double>;
  switch (n->op) {
    case kOpInteger: {
      mpz_class v;
      bigint_gmp::ToMpz(v.get_mpz_t(), CasLeafBigInt(n));
      return C(static_cast<long double>(v.get_d()), 0);
    }
    case kOpDecimal:
      return C(DecimalValue(CasLeafDecimal(n)), 0);
    case kOpFraction:
      return Approx(CasGetArg(n, 0)) / Approx(CasGetArg(n, 1));
    case kOpComplex:
      return Approx(CasGetArg(n, 0)) + C(0, 1) * Approx(CasGetArg(n, 1));
    case kOpPi:
      return C(3.14159265358979323846L, 0);
    case kOpSum: {
      C s = 0;
      for (int i = 0; i < n->argc; ++i) s += Approx(CasGetArg(n, i));
      return s;
    }
    case kOpProduct: {
      C p = 1;
      for (int i = 0; i < n->argc; ++i) p *= Approx(CasGetArg(n, i));
      return p;
    }
    case kOpPower:
      return std::pow(Approx(CasGetArg(n, 0)), Approx(CasGetArg(n, 1)));
    default:
      return C(NAN, NAN);
  }
}

}  // namespace number_test
