// Tails of the normal, chi-square, t and F distributions in logarithmic form.
#include "apps/stat/engine/sta_log_tails.h"

#include <optional>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

#define C(text) STA_CONSTANT(text)

// A continued fraction or series has settled when a step changes it by no more than this: a
// few units of the built-in backend's last digit, so that rounding noise cannot keep it going.
const DecimalNumber& Settled() {
  static const DecimalNumber kSettled = C("3E-12");
  return kSettled;
}

// Lentz's guard against a zero denominator.
DecimalNumber Guard(const DecimalNumber& v) {
  static const DecimalNumber kTiny = C("1E-99");
  return Less(Abs(v), kTiny) ? kTiny : v;
}

// The continued fraction H of I_x(a, b) = x^a y^b / (a B(a, b)) H, y = 1 - x, for x below
// (a + 1)/(a + b + 2), by Lentz's method. Its terms near 1 + a x/(a + 1) carry the rounding of
// x divided by about y + 1/a, so it is taken as settled at that noise.
uint16_t BetaFraction(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& x, const DecimalNumber& y,
                      DecimalNumber* out) {
  static const DecimalNumber kRounding = C("1E-13");
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber settled = Settled() + kRounding / (y + one / a);
  // An a that underflowed to 0 (half of a df of 1E-999 on the handheld's routines) leaves a
  // tolerance that is no number and that no step can meet: the terms would only run out, at
  // a second or more on those routines, to the same answer.
  if (BcdClassify(&settled) != kDecimalFinite) return kStaCalculation;
  const DecimalNumber sum = a + b;
  const DecimalNumber above = a + one;
  const DecimalNumber below = a - one;
  DecimalNumber c = one;
  DecimalNumber d = one / Guard(one - sum * x / above);
  DecimalNumber h = d;
  DecimalNumber m = kZero;
  for (int i = 1; i <= kStaTailTerms; ++i) {
    if (uint16_t code = StaPollInterrupt()) return code;
    m = m + one;
    const DecimalNumber twoM = two * m;
    DecimalNumber term = m * (b - m) * x / ((below + twoM) * (a + twoM));
    d = one / Guard(one + term * d);
    c = Guard(one + term / c);
    h = h * d * c;
    term = -((a + m) * (sum + m) * x) / ((a + twoM) * (above + twoM));
    d = one / Guard(one + term * d);
    c = Guard(one + term / c);
    const DecimalNumber step = d * c;
    h = h * step;
    if (LessEqual(Abs(step - one), settled)) {
      *out = h;
      return 0;
    }
  }
  return kStaCalculation;
}

// The series S = sum of y^k / ((h + 1) ... (h + k)) of the lower incomplete gamma function,
// for y < h + 1, where its terms fall from the first on.
uint16_t GammaSeries(const DecimalNumber& h, const DecimalNumber& y, DecimalNumber* out) {
  static const DecimalNumber kNegligible = C("1E-15");
  const DecimalNumber one = StaDigit(1);
  DecimalNumber term = one;
  DecimalNumber sum = one;
  DecimalNumber k = h;
  for (int i = 1; i <= kStaTailTerms; ++i) {
    if (uint16_t code = StaPollInterrupt()) return code;
    k = k + one;
    const DecimalNumber ratio = y / k;
    term = term * ratio;
    sum = sum + term;
    // What is left is below term ratio / (1 - ratio).
    if (Less(term * ratio, kNegligible * sum * (one - ratio))) {
      *out = sum;
      return 0;
    }
  }
  return kStaCalculation;
}

// The continued fraction H of the upper incomplete gamma function, Gamma(h, y) = y^h e^-y H,
// for y >= h + 1, by Lentz's method.
uint16_t GammaFraction(const DecimalNumber& h, const DecimalNumber& y, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  DecimalNumber b = y + one - h;
  DecimalNumber c = C("1E99");
  DecimalNumber d = one / b;
  DecimalNumber result = d;
  DecimalNumber i = kZero;
  for (int step = 1; step <= kStaTailTerms; ++step) {
    if (uint16_t code = StaPollInterrupt()) return code;
    i = i + one;
    const DecimalNumber an = -(i * (i - h));
    b = b + two;
    d = one / Guard(an * d + b);
    c = Guard(b + an / c);
    const DecimalNumber change = d * c;
    result = result * change;
    if (LessEqual(Abs(change - one), Settled())) {
      *out = result;
      return 0;
    }
  }
  return kStaCalculation;
}

uint16_t Finish(StaLogTail* out) {
  for (DecimalNumber* v : {&out->lnTail, &out->slope, &out->curve}) {
    if (BcdClassify(v) != kDecimalFinite) return kStaCalculation;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Normal

uint16_t StaNormLogUpperTail(const DecimalNumber& z, StaLogTail* out) {
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  static const DecimalNumber kSqrt2OverPi = C("0.797884560802865");
  static const DecimalNumber kInvSqrt2Pi = C("0.398942280401433");
  static const DecimalNumber kHalf = C("0.5");
  const DecimalNumber w = z / kSqrt2;
  out->curve = -(z * z);
  if (GreaterEqual(w, kHalf)) {
    DecimalNumber scaled;
    StaErfcScaled(w, &scaled);
    out->lnTail = Ln(scaled * kHalf) - w * w;
    out->slope = -(z * kSqrt2OverPi / scaled);
  } else {
    DecimalNumber erfc;
    StaErf(w, 1, &erfc);
    const DecimalNumber q = erfc * kHalf;
    out->lnTail = Ln(q);
    out->slope = -(z * kInvSqrt2Pi * Exp(-(w * w)) / q);
  }
  return Finish(out);
}

uint16_t StaNormUpperQuantile(const DecimalNumber& p, DecimalNumber* z) {
  static const DecimalNumber kHalf = C("0.5");
  static const DecimalNumber kCentre = C("0.05");
  static const DecimalNumber kSqrt2 = C("1.41421356237310");
  const DecimalNumber one = StaDigit(1);
  if (Equal(p, kHalf)) {
    *z = kZero;
    return 0;
  }
  if (Greater(p, kHalf)) {
    const uint16_t code = StaNormUpperQuantile(one - p, z);
    *z = -*z;
    return code;
  }
  // Near the centre erf's inverse of 1 - 2p, formed without loss, keeps z's relative digits,
  // which the tail's logarithm, flat there, would not.
  if (GreaterEqual(p, kCentre)) {
    DecimalNumber w;
    StaInvErf(one - StaDigit(2) * p, &w);
    *z = kSqrt2 * w;
    return 0;
  }
  DecimalNumber start;
  StaNormQuantileApprox(p, one - p, &start);
  bool beyond = false;
  const uint16_t code = StaSolveLogTail([](const DecimalNumber& x, StaLogTail* t) { return StaNormLogUpperTail(x, t); },
                                        false, Ln(p), start, C("1E3"), z, &beyond);
  return beyond ? kStaCalculation : code;
}

// ---------------------------------------------------------------------------
// Chi-square

StaChiTailSetup StaChiTailPrepare(const DecimalNumber& df) {
  static const DecimalNumber kStirlingFrom = C("15");
  static const DecimalNumber kLnSqrtPi = C("0.5723649429247");
  static const DecimalNumber kLnSqrt2Pi = C("0.918938533204673");
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber half = C("0.5");
  StaChiTailSetup s;
  s.h = df * half;
  s.stirling = GreaterEqual(s.h, kStirlingFrom);
  if (s.stirling) {
    // 1/(12h) - 1/(360h^3) + 1/(1260h^5) - 1/(1680h^7): below 1E-15 beyond at h = 15.
    const DecimalNumber v = one / (s.h * s.h);
    const DecimalNumber sigma =
        (((-(one / C("1680")) * v + one / C("1260")) * v - one / C("360")) * v + one / C("12")) / s.h;
    s.constant = half * Ln(s.h) - kLnSqrt2Pi - sigma;
    return s;
  }
  // Gamma of a whole h is (h - 1)!, of a half-integer h the product of (j + 1/2) for j below
  // h - 1/2 times sqrt(pi): fewer than 15 factors, each product exact in the digits kept.
  const bool whole = Equal(Floor(s.h), s.h);
  DecimalNumber product = one;
  for (DecimalNumber j = whole ? one : half; Less(j, s.h); j = j + one) product = product * j;
  s.constant = -Ln(product);
  if (!whole) s.constant = s.constant - kLnSqrtPi;
  return s;
}

uint16_t StaChiLogTail(const StaChiTailSetup& s, const DecimalNumber& x, bool upper, StaLogTail* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber y = x / StaDigit(2);
  // ln of the factor y^h e^-y / Gamma(h); x times the density is the factor itself.
  DecimalNumber lnFactor;
  if (s.stirling) {
    const DecimalNumber excess = y - s.h;
    lnFactor = s.h * Ln1p(excess / s.h) - excess + s.constant;
  } else {
    lnFactor = s.h * Ln(y) - y + s.constant;
  }
  out->curve = s.h - one - y;
  if (Less(y, s.h + one)) {
    DecimalNumber sum;
    if (uint16_t code = GammaSeries(s.h, y, &sum)) return code;
    const DecimalNumber lnLower = lnFactor + Ln(sum) - Ln(s.h);
    if (upper) {
      out->lnTail = Ln1p(-Exp(lnLower));
      out->slope = -Exp(lnFactor - out->lnTail);
    } else {
      out->lnTail = lnLower;
      out->slope = s.h / sum;
    }
  } else {
    DecimalNumber fraction;
    if (uint16_t code = GammaFraction(s.h, y, &fraction)) return code;
    const DecimalNumber lnUpper = lnFactor + Ln(fraction);
    if (upper) {
      out->lnTail = lnUpper;
      out->slope = -(one / fraction);
    } else {
      out->lnTail = Ln1p(-Exp(lnUpper));
      out->slope = Exp(lnFactor - out->lnTail);
    }
  }
  return Finish(out);
}

// ---------------------------------------------------------------------------
// t

uint16_t StaTTailPrepare(const DecimalNumber& df, StaTTailSetup* s, bool lnBetaToo) {
  static const DecimalNumber kExactLimit = C("500");
  static const DecimalNumber kProductBelow = C("60");
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber half = C("0.5");
  s->n = df;
  s->a = df * half;
  s->exactSum = Equal(Floor(df), df) && Less(df, kExactLimit);
  s->lnBeta = kZero;
  s->lnSqrtNBeta = kZero;
  if (!lnBetaToo) return 0;
  s->lnSqrtNBeta = half * Ln(df);
  if (s->exactSum && Less(df, kProductBelow)) {
    // B(a + 1, 1/2) = B(a, 1/2) a / (a + 1/2) from B(1/2, 1/2) = pi or B(1, 1/2) = 2: a few
    // exact steps instead of the Stirling series.
    const bool even = Equal(Floor(s->a), s->a);
    DecimalNumber beta;
    if (even) beta = StaDigit(2);
    else BcdSetPi(&beta);
    for (DecimalNumber b = even ? one : half; Less(b, s->a); b = b + one) beta = beta * b / (b + half);
    s->lnBeta = Ln(beta);
  } else {
    StaLnBetaHalf(s->a, &s->lnBeta);
  }
  s->lnSqrtNBeta = s->lnSqrtNBeta + s->lnBeta;
  return StaResultCode(&s->lnBeta);
}

namespace {

// x = n/(n + t^2) and y = t^2/(n + t^2) with their logarithms, formed without t^2 where t is
// large and through ln(1 + u) where t^2/n is small.
struct TRatios {
  DecimalNumber x, y, lnX, lnY;
  bool vanished = false;  // t so large that x underflows: the tail is 0
};

TRatios Ratios(const DecimalNumber& n, const DecimalNumber& t) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber r = Sqrt(n);
  TRatios q;
  if (Less(t, r)) {
    const DecimalNumber u = (t / r) * (t / r);
    const DecimalNumber l = Ln1p(u);
    q.x = one / (one + u);
    q.y = u / (one + u);
    q.lnX = -l;
    q.lnY = Ln(u) - l;
  } else {
    const DecimalNumber v = (r / t) * (r / t);
    if (IsZero(v)) {
      q.vanished = true;
      return q;
    }
    const DecimalNumber l = Ln1p(v);
    q.x = v / (one + v);
    q.y = one / (one + v);
    q.lnX = Ln(v) - l;
    q.lnY = -l;
  }
  return q;
}

bool Far(const StaTTailSetup& s, const DecimalNumber& x) {
  const DecimalNumber one = StaDigit(1);
  static const DecimalNumber kTwoAndHalf = C("2.5");
  return Less(x, (s.a + one) / (s.a + kTwoAndHalf));
}

}  // namespace

bool StaTIsFarTail(const StaTTailSetup& s, const DecimalNumber& t) {
  const TRatios q = Ratios(s.n, Abs(t));
  return q.vanished || Far(s, q.x);
}

namespace {

// The exact sum's tail, with c = cos(arctan(|t|/sqrt(n))), so that n/(n + t^2) = c^2. Its
// some n/2 steps and the closing 1/2 - v each round; at 13 digits they left 3E-12 of the tail
// near n = 300 (1E-10 of a tail of 0.04), so from 60 on the sum runs on the handheld's
// 15-digit routines. Below, 13 digits keep the tail to some 1E-13, at half the cost of an
// inverse's search.
uint16_t ExactSum(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out, DecimalNumber* cosine) {
  static const DecimalNumber kFifteenDigitsFrom = C("60");
  std::optional<BcdBackendScope> fifteenDigits;
  if (GreaterEqual(n, kFifteenDigitsFrom)) fifteenDigits.emplace();
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber half = C("0.5");
  const DecimalNumber T = Abs(t);
  const DecimalNumber r = Sqrt(n);
  DecimalNumber theta = T / r;
  BcdAtan(&theta, kAngleRadians);
  DecimalNumber c = theta;
  BcdCos(&c, kAngleRadians);
  *cosine = c;
  const DecimalNumber c2 = c * c;
  int32_t whole = 0;
  BcdToInt(&n, &whole);
  int32_t k = whole - 1;
  int32_t m = whole;
  DecimalNumber s = one;
  while (k > 2) {
    k -= 2;
    m -= 2;
    s = one + (StaFromInt(k) * s / StaFromInt(m)) * c2;
    if (uint16_t code = StaPollInterrupt()) {
      BcdSetError(code, out);
      return code;
    }
  }
  DecimalNumber sine = theta;
  BcdSin(&sine, kAngleRadians);
  DecimalNumber pi;
  BcdSetPi(&pi);
  DecimalNumber v;
  if (k == 0) v = theta / pi;
  else if (k == 1) v = half * sine * s;
  else v = (theta + sine * c * s) / pi;
  // Far out in a tail v rounds to a hair above 1/2; a probability is never below 0.
  const DecimalNumber q = half - v;
  *out = Less(q, kZero) ? kZero : q;
  return StaResultCode(out);
}

}  // namespace

uint16_t StaTExactSumTail(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out) {
  DecimalNumber cosine;
  return ExactSum(t, n, out, &cosine);
}

uint16_t StaTLogUpperTail(const StaTTailSetup& s, const DecimalNumber& t, StaLogTail* out) {
  static const DecimalNumber kLn2 = C("0.693147180559945");
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber half = C("0.5");
  if (s.exactSum && !StaTIsFarTail(s, t)) {
    // The exact sum near the centre, where the tail is large beside the sum's absolute error
    // (which grows with n, to about 1.5E-12 near n = 500 on the built-in backend); far out the
    // fraction, whose error stays relative. t f(t) = t c^(n+1) / (sqrt(n) B).
    DecimalNumber p, c;
    if (uint16_t code = ExactSum(t, s.n, &p, &c)) return code;
    const DecimalNumber x = c * c;
    {
      const DecimalNumber tf = t * Exp((s.n + one) * Ln(c) - s.lnSqrtNBeta);
      out->curve = -((s.n + one) * (one - x));
      out->lnTail = Ln(p);
      out->slope = -(tf / p);
      return Finish(out);
    }
  }
  const TRatios q = Ratios(s.n, t);
  if (q.vanished) return kStaCalculation;  // no logarithm of a tail of 0
  out->curve = -((s.n + one) * q.y);
  if (Far(s, q.x)) {
    // I_x(a, 1/2) = x^a y^(1/2) H / (a B) and t f(t) = x^(a+1/2) t / (sqrt(n) B): P = t f H / n.
    DecimalNumber h;
    if (uint16_t code = BetaFraction(s.a, half, q.x, q.y, &h)) return code;
    out->lnTail = s.a * q.lnX + half * q.lnY - Ln(s.a) - s.lnBeta + Ln(h) - kLn2;
    out->slope = -(s.n / h);
    return Finish(out);
  }
  // The central part I_y(1/2, a) = y^(1/2) x^a H / (B/2) = 2 t f(t) H, computed as itself so
  // that t near 0 keeps its relative digits.
  DecimalNumber h;
  if (uint16_t code = BetaFraction(half, s.a, q.y, q.x, &h)) return code;
  const DecimalNumber central = Exp(half * q.lnY + s.a * q.lnX + kLn2 - s.lnBeta) * h;
  const DecimalNumber p = (one - central) * half;
  out->lnTail = Ln(p);
  out->slope = -(central / (StaDigit(2) * h) / p);
  return Finish(out);
}

// ---------------------------------------------------------------------------
// F

uint16_t StaFTailPrepare(const DecimalNumber& n, const DecimalNumber& d, StaFTailSetup* s) {
  const DecimalNumber half = C("0.5");
  s->n = n;
  s->d = d;
  s->a = d * half;
  s->b = n * half;
  s->lnA = Ln(s->a);
  s->lnB = Ln(s->b);
  return StaLnBeta(s->a, s->b, &s->lnBeta);
}

uint16_t StaFLogTail(const StaFTailSetup& s, const DecimalNumber& x, bool upper, StaLogTail* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  // w = 1/(1 + r) and v = 1 - w = r/(1 + r) with r = n x / d, and their logarithms: the one
  // near 0 as the difference of ln r and ln(1 + r), the one near 1 as ln(1 + 1/r) or ln(1 + r)
  // itself. ln v = ln r - ln(1 + r) for a large r kept the digits of ln r only, which the
  // large degrees of freedom multiplying it turned into 1E-10 of a far tail.
  const DecimalNumber r = s.n * x / s.d;
  const DecimalNumber w = one / (one + r);
  const DecimalNumber v = r / (one + r);
  DecimalNumber lnW, lnV;
  if (Greater(r, one)) {
    const DecimalNumber l = Ln1p(one / r);
    lnV = -l;
    lnW = -(Ln(r) + l);
  } else {
    const DecimalNumber l = Ln1p(r);
    lnW = -l;
    lnV = Ln(r) - l;
  }
  out->curve = s.b - one - (s.a + s.b) * v;
  // x f(x) = w^a v^b / B: the upper tail I_w(a, b) = x f H / a, the lower I_v(b, a) = x f H / b.
  const bool direct = Less(w, (s.a + one) / (s.a + s.b + two));
  const DecimalNumber& p = direct ? s.a : s.b;
  const DecimalNumber& lnP = direct ? s.lnA : s.lnB;
  DecimalNumber h;
  if (uint16_t code = direct ? BetaFraction(s.a, s.b, w, v, &h) : BetaFraction(s.b, s.a, v, w, &h)) return code;
  const DecimalNumber lnXf = s.a * lnW + s.b * lnV - s.lnBeta;
  const DecimalNumber lnComputed = lnXf + Ln(h) - lnP;
  if (direct == upper) {
    out->lnTail = lnComputed;
    out->slope = p / h;
  } else {
    out->lnTail = Ln1p(-Exp(lnComputed));
    out->slope = Exp(lnXf - out->lnTail);
  }
  if (upper) out->slope = -out->slope;
  return Finish(out);
}

#undef C
