/*
 * Complex arithmetic done in place on a real and an imaginary decimal, plus a plain decimal copy
 * and a process-wide flag. Exp, negate, square and ln first let the kinds of the parts settle the
 * result, then send a real argument to the real function where one fits, and only then do complex
 * work. Failures travel twice, as the returned code and as an error value in the real part.
 */
#include "apps/main/numeric/numeric_complex.h"

#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"

namespace {

// Sticky: once set it stays 1 until cleared, so a reading covers everything since the last clear.
uint32_t g_ranFlag = 0;

bool IsError(const DecimalNumber* x) { return BcdClassify(x) == kDecimalError; }

bool IsOrderless(const DecimalNumber* x) {
  const DecimalKind k = BcdClassify(x);
  return k == kDecimalTrue || k == kDecimalFalse || k == kDecimalUndefined;
}

// True when the kinds of the parts decide the result; *code is then its code.
bool DecidedByKinds(ComplexDecimal* z, uint16_t* code) {
  // The bool is separate from the code because undefined settles the result with code 0; a caller
  // testing the code alone would compute on.
  if (IsError(&z->re)) {
    *code = BcdGetError(&z->re);
    return true;
  }
  if (IsError(&z->im)) {
    z->re = z->im;
    *code = BcdGetError(&z->re);
    return true;
  }
  if (IsOrderless(&z->re) || IsOrderless(&z->im)) {
    BcdSetUndefined(&z->re);
    BcdSetZero(&z->im);
    *code = 0;
    return true;
  }
  return false;
}

bool IsZero(const DecimalNumber* x) {
  // Works on a copy because BcdIsZero takes a non-const pointer.
  DecimalNumber copy = *x;
  return BcdIsZero(&copy) == 1;
}

uint16_t Fail(ComplexDecimal* z, uint16_t code) {
  BcdSetError(code, &z->re);
  BcdSetZero(&z->im);
  return code;
}

}  // namespace

uint16_t BcdComplexCompareAbs(ComplexDecimal* a, const ComplexDecimal* b) {
  ComplexDecimal ma = *a, mb = *b;
  BcdComplexAbs(&ma);
  BcdComplexAbs(&mb);
  const BcdCompareResult r = BcdCompare(&ma.re, &mb.re);
  if (r == 240) {
    // If a's modulus is no error value, b's code is stored instead, or kBcdDomain when b has none
    // either. Only this path changes a.
    if (BcdClassify(&ma.re) != kDecimalError) BcdSetError(BcdGetError(&mb.re) ? BcdGetError(&mb.re) : kBcdDomain, &ma.re);
    a->re = ma.re;
    return 240;
  }
  return r;
}

uint16_t BcdComplexIsZero(ComplexDecimal* z) {
  if (IsError(&z->re)) return BcdGetError(&z->re);
  if (IsError(&z->im)) {
    z->re = z->im;
    return BcdGetError(&z->re);
  }
  return IsZero(&z->re) && IsZero(&z->im) ? 1 : 6;
}

uint16_t BcdComplexExp(ComplexDecimal* z, int complexAllowed) {
  uint16_t code = 0;
  if (DecidedByKinds(z, &code)) return code;
  if (IsZero(&z->im)) return BcdExp(&z->re);
  if (complexAllowed != 1) return Fail(z, kBcdDomain);
  // e^(x+iy) is e^x cos y + i e^x sin y; copies keep z intact until both products exist.
  DecimalNumber scale = z->re, c = z->im, s = z->im;
  if ((code = BcdExp(&scale)) != 0) return Fail(z, code);
  if ((code = BcdCos(&c, kAngleRadians)) != 0) return Fail(z, code);
  if ((code = BcdSin(&s, kAngleRadians)) != 0) return Fail(z, code);
  BcdMultiply(&c, &scale);
  BcdMultiply(&s, &scale);
  z->re = c;
  z->im = s;
  if (IsError(&z->re)) return BcdGetError(&z->re);
  if (IsError(&z->im)) return Fail(z, BcdGetError(&z->im));
  return 0;
}

uint16_t BcdComplexNegate(ComplexDecimal* z) {
  uint16_t code = 0;
  if (DecidedByKinds(z, &code)) return code;
  BcdNegate(&z->re);
  if ((code = BcdNegate(&z->im)) != 0) z->re = z->im;
  return code;
}

uint16_t BcdComplexSquare(ComplexDecimal* z) {
  uint16_t code = 0;
  if (DecidedByKinds(z, &code)) return code;
  if (IsZero(&z->im)) return BcdSquare(&z->re);
  // The factor is a copy because the product overwrites z.
  const ComplexDecimal w = *z;
  return BcdComplexMultiply(z, &w);
}

uint16_t BcdComplexArg(ComplexDecimal* z, AngleUnit unit) {
  const uint16_t code = BcdAngleOfPoint(&z->re, &z->im, unit);
  BcdSetZero(&z->im);
  return code;
}

uint16_t BcdComplexLn(ComplexDecimal* z, int complexAllowed, int realOnly) {
  uint16_t code = 0;
  if (DecidedByKinds(z, &code)) return code;
  if (IsZero(&z->im)) {
    DecimalNumber probe = z->re;
    if (BcdSign(&probe) != 2) return BcdLn(&z->re);
    if (realOnly == 1) return Fail(z, kBcdNonReal);
  }
  if (complexAllowed != 1) return Fail(z, kBcdDomain);
  DecimalNumber a = z->re, b = z->im;
  BcdAbs(&a);
  BcdAbs(&b);
  // Uses ln|z| = ln(big) + ln(1 + (small/big)^2)/2, so the larger part is never squared and cannot
  // overflow. For 3+4i: ln 4 + ln(1.5625)/2 = ln 5. Zero has already left through BcdLn, so big is
  // not 0.
  DecimalNumber big = a, small = b;
  if (BcdCompare(&a, &b) == 2) big = b, small = a;
  DecimalNumber r = small;
  BcdDivide(&r, &big);
  BcdSquare(&r);
  DecimalNumber re = big;
  BcdLn(&re);
  if (!IsZero(&r)) {
    BcdLnOnePlus(&r);
    DecimalNumber two(2);
    BcdDivide(&r, &two);
    BcdAdd(&re, &r);
  }
  if (IsError(&re)) return Fail(z, BcdGetError(&re));
  DecimalNumber angle = z->re, y = z->im;
  if ((code = BcdAngleOfPoint(&angle, &y, kAngleRadians)) != 0) return Fail(z, code);
  z->re = re;
  z->im = angle;
  return 0;
}

void BcdCopy(const DecimalNumber* source, DecimalNumber* destination) { *destination = *source; }

void NumSolveClearRanFlag() { g_ranFlag = 0; }
uint32_t NumSolveGetRanFlag() { return g_ranFlag; }
void NumSolveSetRanFlag() { g_ranFlag = 1; }
