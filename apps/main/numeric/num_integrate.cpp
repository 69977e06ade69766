/*
 * Integrates a function numerically by adaptive bisection with a 15-point rule, whose embedded
 * 7-point rule supplies the error estimate. The entry point checks arguments and sets the modes,
 * the adaptive routine walks the panels from one end to the other, and each panel samples the
 * integrand through the evaluation helpers. Infinite ranges are first mapped to finite ones by a
 * tangent substitution. An undefined value travels separately from error codes: helpers return 0
 * with an undefined real part, so both have to be checked. The adaptive routine may integrate
 * backwards and reports this in sign, which its caller must apply.
 */
#include "apps/main/numeric/num_integrate.h"

#include <string>
#include <utility>

#include "apps/main/numeric/numeric_eval.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

// Counted in panels taken up by the main loop, not in single calls of the integrand; a freshly
// computed panel costs up to 15 of those.
constexpr int kMaxEvaluations = 3500;
// Limits the bisection: the deepest panel is at level 40, a 2^40th part of the range.
constexpr int kMaxLevel = 41;
constexpr int kResultDigits = 11;

// QUADPACK's 15-point Kronrod nodes (the centre implicit) and weights, the
// last for the centre, and the 7-point Gauss weights of nodes 2, 4, 6 and the centre.
const char* const kNodes[7] = {"0.991455371120813", "0.949107912342759", "0.864864423359769", "0.741531185599394",
                               "0.586087235467691", "0.405845151377397", "0.207784955007898"};
const char* const kKronrodWeights[8] = {"0.0229353220105292", "0.0630920926299786", "0.104790010322250",
                                        "0.140653259715526", "0.169004726639268", "0.190350578064785",
                                        "0.204432940075299", "0.209482141084728"};
const char* const kGaussWeights[4] = {"0.129484966168870", "0.279705391489277", "0.381830050505119",
                                      "0.417959183673469"};

DecimalNumber T(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

bool IsUndefined(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalUndefined; }

// The real part alone marks the whole complex value as undefined, which is why the tests elsewhere
// look only at re.
void SetUndefined(ComplexDecimal* z) {
  BcdSetUndefined(&z->re);
  BcdSetZero(&z->im);
}

ComplexDecimal Scale(ComplexDecimal z, const DecimalNumber& s) {
  BcdMultiply(&z.re, &s);
  BcdMultiply(&z.im, &s);
  return z;
}

ComplexDecimal Plus(ComplexDecimal a, const ComplexDecimal& b) {
  BcdComplexAdd(&a, &b);
  return a;
}

DecimalNumber Modulus(ComplexDecimal z) {
  BcdComplexAbs(&z);
  return z.re;
}

// An error part whose digits are a single 1 to 4 is the rules' rounding noise.
void DropNoise(DecimalNumber* part) {
  if (IsZero(*part) || !IsFinite(*part)) return;
  DecimalNumber mantissa = Abs(*part);
  BcdScale10(&mantissa, -Exponent(*part));
  if (BcdHasFraction(&mantissa) == 0 && !Greater(mantissa, Num(4))) BcdSetZero(part);
}

// The rounding keeps one digit fewer than it is given.
void RoundResult(ComplexDecimal* z) {
  z->re = RoundSig(z->re, kResultDigits + 1);
  z->im = RoundSig(z->im, kResultDigits + 1);
}

}  // namespace

// A nonzero return is an error. A pole or another non-finite value is not: it gives an undefined
// value with code 0, and the decision is left to the caller.
uint16_t NumIntegrateEvalAt(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber& x,
                            ComplexDecimal* value) {
  *value = ComplexDecimal{x, DecimalNumber()};
  if (const int code = NumEvalAtComplex(integrand, variable, value)) {
    BcdSetError(static_cast<uint16_t>(code), &value->re);
    BcdSetZero(&value->im);
    return static_cast<uint16_t>(code);
  }
  if (IsBool(value->re) || IsBool(value->im)) {
    BcdSetError(kDataType, &value->re);
    BcdSetZero(&value->im);
    return kDataType;
  }
  if (const uint16_t e = BcdGetError(&value->re)) return e;
  if (const uint16_t e = BcdGetError(&value->im)) return e;
  if (!IsFinite(value->re) || !IsFinite(value->im)) SetUndefined(value);
  return 0;
}

// With tangent set, t is the substituted variable: the integrand is taken at tan t and multiplied
// by dx/dt. At t = pi/4 the point is x = 1 and the factor 1 + 1 = 2.
uint16_t NumIntegrateEvalTransformed(const uint8_t* integrand, const uint8_t* variable, bool tangent,
                                     const DecimalNumber& t, ComplexDecimal* value) {
  if (!tangent) return NumIntegrateEvalAt(integrand, variable, t, value);
  DecimalNumber halfPi;
  BcdSetHalfPi(&halfPi);
  // Within about 2e-12 below pi/2 the tangent exceeds 5e11 and rests on the few digits left in the
  // difference from pi/2, so no value is given.
  if (Greater(t, T("1.570796326793")) && Less(t, halfPi)) {
    SetUndefined(value);
    return 0;
  }
  DecimalNumber x = t;
  BcdTan(&x, kAngleRadians);
  if (!IsFinite(x)) {
    SetUndefined(value);
    return 0;
  }
  if (const uint16_t e = NumIntegrateEvalAt(integrand, variable, x, value)) return e;
  // Leaves before the factor is applied, so the undefined mark is not put through arithmetic.
  if (IsUndefined(value->re)) return 0;
  // 1 / cos^2 t taken as 1 + tan^2 t: near pi/2 the cosine has lost the
  // digits that the tangent, already computed, still carries.
  DecimalNumber factor = x;
  BcdSquare(&factor);
  const DecimalNumber one = Num(1);
  BcdAdd(&factor, &one);
  BcdMultiply(&value->re, &factor);
  BcdMultiply(&value->im, &factor);
  // A finite integrand can still overflow once multiplied by the factor.
  if (!IsFinite(value->re) || !IsFinite(value->im)) SetUndefined(value);
  return 0;
}

// Integrates one panel from a to b, which may run downwards: h is then negative and so is the
// result's orientation. When result comes back undefined from a sample, error has not been
// written, so result must be looked at first.
uint16_t NumIntegrateKronrod15(const uint8_t* integrand, const uint8_t* variable, bool tangent,
                               const DecimalNumber& a, const DecimalNumber& b, ComplexDecimal* result,
                               DecimalNumber* halfWidth, DecimalNumber* error) {
  const DecimalNumber two = Num(2);
  const DecimalNumber h = Div(Sub(b, a), two);
  *halfWidth = h;
  // The ends coincide in the digits available, so bisection can go no further.
  if (IsZero(h)) return kTimedOut;
  const DecimalNumber c = Div(Add(a, b), two);
  ComplexDecimal fc;
  if (const uint16_t e = NumIntegrateEvalTransformed(integrand, variable, tangent, c, &fc)) return e;
  if (IsUndefined(fc.re)) return SetUndefined(result), 0;
  ComplexDecimal kronrod = Scale(fc, T(kKronrodWeights[7]));
  ComplexDecimal gauss = Scale(fc, T(kGaussWeights[3]));
  for (int i = 0; i < 7; ++i) {
    // The nodes lie strictly inside the panel. From 0 to 2 the outermost are about 0.0085 and
    // 1.9915, so the ends are not sampled, and a transformed range may end at pi/2 itself.
    const DecimalNumber offset = Mul(h, T(kNodes[i]));
    ComplexDecimal f1, f2;
    if (const uint16_t e = NumIntegrateEvalTransformed(integrand, variable, tangent, Sub(c, offset), &f1)) return e;
    if (const uint16_t e = NumIntegrateEvalTransformed(integrand, variable, tangent, Add(c, offset), &f2)) return e;
    if (IsUndefined(f1.re) || IsUndefined(f2.re)) return SetUndefined(result), 0;
    const ComplexDecimal pair = Plus(f1, f2);
    kronrod = Plus(kronrod, Scale(pair, T(kKronrodWeights[i])));
    // Odd i are the nodes shared with the Gauss rule, so i = 1, 3, 5 use its weights 0, 1, 2 and
    // the second estimate costs no further evaluations.
    if (i % 2 == 1) gauss = Plus(gauss, Scale(pair, T(kGaussWeights[i / 2])));
  }
  *result = Scale(kronrod, h);
  ComplexDecimal difference = *result;
  const ComplexDecimal gaussResult = Scale(gauss, h);
  BcdComplexSubtract(&difference, &gaussResult);
  DropNoise(&difference.re);
  DropNoise(&difference.im);
  *error = Modulus(difference);
  if (!IsFinite(*error)) SetUndefined(result);
  return 0;
}

uint16_t NumIntegrateAdaptive(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber& lower,
                              const DecimalNumber& upper, const DecimalNumber& tolerance, ComplexDecimal* value,
                              int* sign) {
  *sign = 1;
  *value = ComplexDecimal{};
  // The bounds are tried first so that an integrand that cannot be evaluated reports its code even
  // over an empty range. Code 15 and undefined values pass, since the rule does not sample the
  // ends.
  for (const DecimalNumber* bound : {&lower, &upper}) {
    ComplexDecimal probe;
    const uint16_t e = NumIntegrateEvalAt(integrand, variable, *bound, &probe);
    if (e != 0 && e != 15) return e;
  }
  // Value is already 0 and sign 1 here.
  if (Equal(lower, upper)) return 0;
  DecimalNumber lo = lower, hi = upper;
  // Any infinite bound maps the range onto (-pi/2, pi/2) through x = tan t.
  const bool tangent = !IsFinite(lower) || !IsFinite(upper);
  // A finite bound goes through the arctangent as well: from 1 to plus infinity becomes pi/4 to
  // pi/2.
  if (tangent) {
    for (DecimalNumber* b : {&lo, &hi}) {
      const DecimalKind k = BcdClassify(b);
      if (k == kDecimalPlusInfinity) BcdSetHalfPi(b);
      else if (k == kDecimalMinusInfinity) BcdSetHalfPi(b), BcdNegate(b);
      else BcdAtan(b, kAngleRadians);
    }
  }
  ComplexDecimal result;
  DecimalNumber halfWidth, error;
  if (const uint16_t e = NumIntegrateKronrod15(integrand, variable, tangent, lo, hi, &result, &halfWidth, &error))
    return e;
  if (IsUndefined(result.re)) return SetUndefined(value), 0;
  // One panel was enough. This happens for polynomials up to degree 13, which both rules integrate
  // exactly, so only rounding noise separates them.
  if (IsZero(error)) {
    *value = result;
    RoundResult(value);
    return 0;
  }
  DecimalNumber width = Sub(hi, lo);
  const DecimalNumber mid = Add(lo, Div(width, Num(2)));
  ComplexDecimal lowHalf, highHalf;
  DecimalNumber lowError, highError;
  if (const uint16_t e = NumIntegrateKronrod15(integrand, variable, tangent, lo, mid, &lowHalf, &halfWidth, &lowError))
    return e;
  // Taken from hi down to mid, so that its orientation already matches a backward walk and it can
  // serve as the first panel unchanged.
  if (const uint16_t e =
          NumIntegrateKronrod15(integrand, variable, tangent, hi, mid, &highHalf, &halfWidth, &highError))
    return e;
  ComplexDecimal first = lowHalf;
  // The walk begins at the end whose half has the smaller error. Starting from hi, width turns
  // negative and the sum comes out with the opposite sign; for 0 to 1 the first panel then runs
  // from 1 to 0.5.
  if (Greater(lowError, highError)) {
    std::swap(lo, hi);
    width = Neg(width);
    *sign = -1;
    first = highHalf;
  }
  // Heap-numbered panels: at level d (n = 2^d) panel k spans
  // lo + (k - n) w / n to lo + (k - n + 1) w / n.
  int64_t k = 2, n = 2;
  int level = 1;
  int count = 1;
  bool haveFirst = true;
  ComplexDecimal positive{}, negative{};
  DecimalNumber absoluteSum;
  for (;;) {
    if (++count >= kMaxEvaluations) return kTimedOut;
    if (const uint16_t brk = SysPendingInterrupt()) return brk;
    ComplexDecimal r;
    // Panel 2 of level 1 is one of the halves computed before the loop, so it is not evaluated
    // again.
    if (haveFirst) {
      r = first;
      haveFirst = false;
      // The first panel's error is the one measured above.
      error = *sign < 0 ? highError : lowError;
    } else {
      const DecimalNumber step = Div(width, Num(static_cast<int>(n)));
      DecimalNumber offset;
      BcdFromText(std::to_string(k - n).c_str(), &offset);
      const DecimalNumber a = Add(lo, Mul(offset, step));
      const DecimalNumber b = Add(lo, Mul(Add(offset, Num(1)), step));
      if (const uint16_t e = NumIntegrateKronrod15(integrand, variable, tangent, a, b, &r, &halfWidth, &error))
        return e;
      if (IsUndefined(r.re)) return SetUndefined(value), 0;
    }
    const DecimalNumber magnitude = Modulus(r);
    DecimalNumber allowance = Mul(magnitude, tolerance);
    const DecimalNumber floor = Pow10(-10);
    // Keeps small panels from being split for accuracy that does not matter. With tolerance 1e-5 a
    // panel of 3e-7 would be allowed only 3e-12 and gets 1e-10. A panel of 2e-11 gets it too once
    // absoluteSum is 5, being below 5e-10; with absoluteSum 0.1 it keeps its own allowance of
    // 2e-16.
    if (Exponent(allowance) < -10 &&
        (Greater(magnitude, floor) || Less(magnitude, Mul(floor, absoluteSum))))
      allowance = floor;
    if (Greater(error, allowance)) {
      if (level + 1 < kMaxLevel) {
        // Descends to the child nearer to lo; its sibling is reached later by the climb below.
        ++level;
        n *= 2;
        k *= 2;
        continue;
      }
      // At the deepest level a panel is still accepted if adding it shifts the running total by no
      // more than the tolerance.
      ComplexDecimal total = Plus(positive, negative);
      ComplexDecimal moved = Plus(total, r);
      BcdComplexSubtract(&moved, &total);
      if (Greater(Modulus(moved), tolerance)) return kTimedOut;
    }
    // Positive and negative contributions are summed apart and joined once at the end, so
    // cancellation happens in a single addition. absoluteSum gathers the sizes for the allowance
    // test.
    for (int part = 0; part < 2; ++part) {
      const DecimalNumber& v = part == 0 ? r.re : r.im;
      DecimalNumber* sum = SignOf(v) < 0 ? (part == 0 ? &negative.re : &negative.im)
                                         : (part == 0 ? &positive.re : &positive.im);
      BcdAdd(sum, &v);
      const DecimalNumber size = Abs(v);
      BcdAdd(&absoluteSum, &size);
    }
    // An odd k is a second child, so its parent is finished too and the climb goes on; an even k
    // has its sibling next. If 2 is accepted and 3 split, the order is 2, 3, 6, 7, then 7 climbs
    // through 3 to 1, the root, and the walk is over.
    while (k % 2 == 1 && k != 1) {
      k = (k - 1) / 2;
      n /= 2;
      --level;
    }
    if (k == 1) break;
    ++k;
  }
  *value = Plus(positive, negative);
  RoundResult(value);
  return 0;
}

uint16_t NumIntegrate(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber* lower,
                      const DecimalNumber* upper, const DecimalNumber* tolerance, int16_t angleUnit,
                      int16_t complexMode, ComplexDecimal* value) {
  SysBeginBusy();
  const DecimalKind tk = BcdClassify(tolerance);
  // An unusable tolerance is handed back as the result along with its own code.
  if (tk == kDecimalError || tk == kDecimalUndefined) {
    *value = ComplexDecimal{*tolerance, DecimalNumber()};
    return BcdGetError(tolerance);
  }
  if (tk != kDecimalFinite || SignOf(*tolerance) < 0) return kBadArgument;
  // A tolerance of 0 asks for the default of 1e-5.
  const DecimalNumber tol = IsZero(*tolerance) ? Pow10(-5) : *tolerance;
  for (const DecimalNumber* bound : {lower, upper}) {
    if (const uint16_t e = BcdGetError(bound)) {
      *value = ComplexDecimal{*bound, DecimalNumber()};
      return e;
    }
    if (IsBool(*bound)) return kBadArgument;
  }
  // Placed after the loop so that an error in either bound takes precedence over an undefined one.
  if (IsUndefined(*lower) || IsUndefined(*upper)) {
    SetUndefined(value);
    return 0;
  }
  NumModesScope modes(angleUnit, complexMode);
  int sign = 1;
  const uint16_t code = NumIntegrateAdaptive(integrand, variable, *lower, *upper, tol, value, &sign);
  if (code != 0) return code;
  // An undefined outcome of the integration is a failure, whereas undefined bounds above give an
  // undefined result with code 0.
  if (IsUndefined(value->re)) return kCantSolve;
  if (sign < 0) {
    BcdNegate(&value->re);
    BcdNegate(&value->im);
  }
  return 0;
}
