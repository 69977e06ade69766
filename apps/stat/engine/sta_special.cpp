// The special functions under the distributions, on the decimal layer's current backend.
#include "apps/stat/engine/sta_special.h"

#include <vector>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_round.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

DecimalNumber C(const char* text) { return StaConstant(text); }

uint16_t Result(DecimalNumber* out, const DecimalNumber& value) {
  *out = value;
  return StaResultCode(out);
}

// Cody's coefficients, index 1 first.
struct ErfTables {
  DecimalNumber a[5], b[4], c[9], d[8], p[6], q[5];
  DecimalNumber half, four, sixteen, invSqrtPi;
};

const ErfTables& Erf() {
  static const ErfTables t = [] {
    ErfTables e;
    const char* a[] = {"3.16112374387057", "113.864154151050", "377.485237685302", "3209.37758913847",
                       "0.185777706184603"};
    const char* b[] = {"23.6012909523441", "244.024637934444", "1282.61652607737", "2844.23683343917"};
    const char* c[] = {"0.564188496988670", "8.88314979438838", "66.1191906371416", "298.635138197400",
                       "881.952221241769",  "1712.04761263407", "2051.07837782607", "1230.33935479800",
                       "2.15311535474404E-8"};
    const char* d[] = {"15.7449261107098", "117.693950891313", "537.181101862010", "1621.38957456669",
                       "3290.79923573346", "4362.61909014325", "3439.36767414372", "1230.33935480375"};
    const char* p[] = {"0.305326634961232", "0.360344899949804", "0.125781726111229", "0.0160837851487423",
                       "6.58749161529838E-4", "0.0163153871373021"};
    const char* q[] = {"2.56852019228982", "1.87295284992346", "0.527905102951428", "0.0605183413124413",
                       "0.00233520497626869"};
    for (int i = 0; i < 5; ++i) e.a[i] = C(a[i]);
    for (int i = 0; i < 4; ++i) e.b[i] = C(b[i]);
    for (int i = 0; i < 9; ++i) e.c[i] = C(c[i]);
    for (int i = 0; i < 8; ++i) e.d[i] = C(d[i]);
    for (int i = 0; i < 6; ++i) e.p[i] = C(p[i]);
    for (int i = 0; i < 5; ++i) e.q[i] = C(q[i]);
    e.half = C("0.5");
    e.four = StaDigit(4);
    e.sixteen = C("16");
    e.invSqrtPi = C("0.564189583547756");
    return e;
  }();
  return t;
}

// erfc(y) for y >= 0.5 (the second to fourth ranges); scaled, e^(y^2) erfc(y), with the same
// rational forms and no cut at 16 (the third range's form is asymptotic in 1/y^2).
DecimalNumber ErfcTail(const DecimalNumber& y, bool scaled = false) {
  const ErfTables& t = Erf();
  if (!scaled && GreaterEqual(y, t.sixteen)) return kZero;
  const DecimalNumber gauss = scaled ? StaDigit(1) : Exp(-y * y);
  if (Less(y, t.four)) {
    DecimalNumber num = t.c[8] * y;
    DecimalNumber den = y;
    for (int i = 0; i < 7; ++i) {
      num = (num + t.c[i]) * y;
      den = (den + t.d[i]) * y;
    }
    return gauss * (num + t.c[7]) / (den + t.d[7]);
  }
  const DecimalNumber s = StaDigit(1) / (y * y);
  DecimalNumber num = t.p[5] * s;
  DecimalNumber den = s;
  for (int i = 0; i < 4; ++i) {
    num = (num + t.p[i]) * s;
    den = (den + t.q[i]) * s;
  }
  return gauss * (t.invSqrtPi - s * (num + t.p[4]) / (den + t.q[4])) / y;
}

}  // namespace

uint16_t StaErf(const DecimalNumber& x, uint32_t mode, DecimalNumber* out) {
  const ErfTables& t = Erf();
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber y = Abs(x);
  if (Less(y, t.half)) {
    const DecimalNumber z = y * y;
    DecimalNumber num = t.a[4] * z;
    DecimalNumber den = z;
    for (int i = 0; i < 3; ++i) {
      num = (num + t.a[i]) * z;
      den = (den + t.b[i]) * z;
    }
    const DecimalNumber erf = x * (num + t.a[3]) / (den + t.b[3]);
    return Result(out, mode == 0 ? erf : one - erf);
  }
  const DecimalNumber r = ErfcTail(y);
  const bool nonNegative = GreaterEqual(x, kZero);
  if (mode == 0) return Result(out, nonNegative ? one - r : r - one);
  return Result(out, nonNegative ? r : StaDigit(2) - r);
}

uint16_t StaErfcScaled(const DecimalNumber& y, DecimalNumber* out) { return Result(out, ErfcTail(y, true)); }

uint16_t StaInvErf(const DecimalNumber& y, DecimalNumber* out) {
  static const DecimalNumber a[] = {C("0.886226899"), C("-1.645349621"), C("0.914624893"), C("-0.140543331")};
  static const DecimalNumber b[] = {C("-2.118377725"), C("1.442710462"), C("-0.329097515"), C("0.012229801")};
  static const DecimalNumber c[] = {C("-1.970840454"), C("-1.624906493"), C("3.429567803"), C("1.641345311")};
  static const DecimalNumber d[] = {C("3.5438892"), C("1.6370678")};
  static const DecimalNumber kCut = C("0.7");
  static const DecimalNumber kTwoOverSqrtPi = C("1.12837916709551");
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  DecimalNumber x;
  if (Less(Abs(y), kCut)) {
    const DecimalNumber z = y * y;
    x = y * (((a[3] * z + a[2]) * z + a[1]) * z + a[0]) / ((((b[3] * z + b[2]) * z + b[1]) * z + b[0]) * z + one);
  } else {
    const bool negative = Less(y, kZero);
    const DecimalNumber z = Sqrt(-Ln((negative ? one + y : one - y) / two));
    x = (((c[3] * z + c[2]) * z + c[1]) * z + c[0]) / ((d[1] * z + d[0]) * z + one);
    if (negative) x = -x;
  }
  for (int step = 0; step < 2; ++step) {
    DecimalNumber erf;
    StaErf(x, 0, &erf);
    x = x - (erf - y) / (kTwoOverSqrtPi * Exp(-x * x));
  }
  return Result(out, x);
}

uint16_t StaTLogKernel(const DecimalNumber& t, const DecimalNumber& n, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber r = Sqrt(n);
  const DecimalNumber at = Abs(t);
  DecimalNumber a, b;
  if (LessEqual(at, r)) {
    const DecimalNumber u = at / r;
    const DecimalNumber w = Sqrt(one + u * u);
    if (GreaterEqual(u, C("0.1"))) {
      // n ln(w) as n/2 ln(1 + u^2) from the logarithm of 1 + u^2 that keeps u^2's digits: 1 + u^2
      // rounded to 13 digits and multiplied by n left 2E-11 of the density wrong at n = 400.
      a = -(n * C("0.5") * Ln1p(u * u));
    } else {
      const DecimalNumber v = u * u;
      auto inv = [&one](int k) { return one / StaDigit(k); };
      const DecimalNumber s =
          ((((((v * inv(7) - inv(6)) * v + inv(5)) * v - inv(4)) * v + inv(3)) * v - inv(2)) * v + one);
      a = -((at * C("0.5") * at) * s);
    }
    b = Ln(r * w);
  } else {
    const DecimalNumber v = r / at;
    const DecimalNumber s = Sqrt(one + v * v);
    a = n * Ln(v / s);
    b = Ln(s * at);
  }
  return Result(out, a - b);
}

namespace {

// ln Gamma(x + 1) - (x + 1/2) ln x + x - ln sqrt(2 pi), Stirling's formula's error: from a table
// at the halves up to 15 (mpmath), the series from 8 on, and below 8 the series at x + k >= 8
// carried down by Gamma(x + 1) = Gamma(x + k + 1) / ((x + 1) ... (x + k)). That step's terms stay
// below 10, where a Lanczos sum for ln Gamma(x + 1) cancelled terms of some thousands and left
// the error 1E-11 (ten digits of a beta function).
DecimalNumber StirlingError(const DecimalNumber& x) {
  static const char* const kHalves[30] = {
      "0.153426409720027",   "0.0810614667953273",  "0.0548141210519177",  "0.0413406959554093",
      "0.0331628735199363",  "0.0276779256849983",  "0.0237461636562975",  "0.0207906721037651",
      "0.0184884505326732",  "0.0166446911898212",  "0.0151349732219174",  "0.0138761288230707",
      "0.0128104652429202",  "0.0118967099458918",  "0.0111045597582069",  "0.0104112652619721",
      "0.0097994161261588",  "0.00925546218271273", "0.00876870013413939", "0.00833056343336287",
      "0.00793411456431402", "0.00757367548795184", "0.00724455430132038", "0.00694284010720953",
      "0.00666524703270768", "0.00640899418800421", "0.00617171226303946", "0.00595137011275885",
      "0.00574621651301012", "0.0055547335519628"};
  static const DecimalNumber kFifteen = C("15");
  static const DecimalNumber kSeriesFrom = C("8");
  const DecimalNumber one = StaDigit(1);
  if (LessEqual(x, kFifteen)) {
    const DecimalNumber twice = x + x;
    int32_t k = 0;
    static const std::vector<DecimalNumber> kTable = [] {
      std::vector<DecimalNumber> table;
      for (const char* text : kHalves) table.push_back(C(text));
      return table;
    }();
    if (Equal(Floor(twice), twice) && BcdToInt(&twice, &k) == 0 && k >= 1 && k <= 30) return kTable[k - 1];
  }
  if (Less(x, kSeriesFrom)) {
    // delta(x) = delta(x + k) + (x + 1/2) ln((x + k)/x) - k - ln of the product of (x + j)/(x + k),
    // j = 1 .. k: factors at most 1 and at least about e^-k.
    const DecimalNumber steps = Floor(kSeriesFrom - x) + one;
    int32_t count = 0;
    BcdToInt(&steps, &count);
    const DecimalNumber top = x + steps;
    DecimalNumber product = one;
    DecimalNumber j = one;
    for (int32_t i = 1; i < count; ++i, j = j + one) product = product * ((x + j) / top);
    static const DecimalNumber kHalf = C("0.5");
    return StirlingError(top) + (x + kHalf) * (Ln(top) - Ln(x)) - steps - Ln(product);
  }
  // 1/(12x) - 1/(360x^3) + ... - 3617/(122400x^15): the first term left out is below 1E-16 from 8 on.
  const DecimalNumber v = one / (x * x);
  static const DecimalNumber s0 = one / C("12"), s1 = one / C("360"), s2 = one / C("1260"), s3 = one / C("1680"),
                             s4 = one / C("1188"), s5 = C("691") / C("360360"), s6 = one / C("156"),
                             s7 = C("3617") / C("122400");
  return (s0 - (s1 - (s2 - (s3 - (s4 - (s5 - (s6 - s7 * v) * v) * v) * v) * v) * v) * v) / x;
}

}  // namespace

uint16_t StaLnGamma(const DecimalNumber& x, DecimalNumber* out) {
  if (Less(x, kZero)) {
    BcdFromInt(INT32_MIN, out);
    return 0;
  }
  if (BcdClassify(&x) == kDecimalUndefined) return Result(out, x);
  if (IsZero(x)) {
    DecimalNumber infinite;
    BcdSetPlusInfinity(&infinite);
    return Result(out, infinite);
  }
  // ln Gamma(x) = delta(x) + (x - 1/2) ln x - x + ln sqrt(2 pi): near 1 and 2, where it passes
  // through 0, the terms are of the size of 1 and the sum keeps its absolute digits.
  static const DecimalNumber kHalf = C("0.5");
  static const DecimalNumber kLnSqrt2Pi = C("0.918938533204673");
  DecimalNumber result = (x - kHalf) * Ln(x) - x + kLnSqrt2Pi + StirlingError(x);
  if (BcdClassify(&result) == kDecimalUndefined) BcdSetPlusInfinity(&result);
  return Result(out, result);
}

uint16_t StaGammaSeries(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  DecimalNumber term = one;
  DecimalNumber sum = one;
  DecimalNumber tolerance = C("5E-16");
  DecimalNumber k = one;
  for (int i = 1; i < 500; ++i, k = k + one) {
    const DecimalNumber previous = term;
    const DecimalNumber ak = a + k;
    term = term * x / ak;
    sum = sum + term;
    tolerance = tolerance * (one - x / ak);
    if (Less(previous, tolerance)) break;
  }
  return Result(out, sum);
}

uint16_t StaGammaContFrac(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber eight = StaDigit(8);
  const DecimalNumber xa = x - a;
  DecimalNumber c = kZero;
  DecimalNumber d = (xa - one) * (xa + one);
  DecimalNumber e = StaDigit(4) * (xa + one);
  DecimalNumber g = one - a;
  DecimalNumber rho = kZero;
  DecimalNumber term = one;
  DecimalNumber sum = one;
  static const DecimalNumber kTolerance = C("5E-16");
  for (int i = 1; i <= 100; ++i) {
    const DecimalNumber previous = term;
    c = c + g;
    d = d + e;
    e = e + eight;
    g = g + two;
    const DecimalNumber q = c * (one + rho);
    rho = q / (d - q);
    term = term * rho;
    sum = sum + term;
    // For a > 1 every term after the first is negative, and for some a they alternate: the
    // test is on sizes, so that the sum stops once it has settled whatever the terms' signs.
    const DecimalNumber ratio = Abs(rho);
    if (Less(ratio, one) && Less(Abs(previous), kTolerance * Abs(sum) * (one - ratio))) break;
  }
  return Result(out, sum / (xa + one));
}

namespace {

// P and Q of the incomplete gamma function together. The factor x^a e^-x / Gamma(a + 1) is
// the Poisson density of a at x, taken from Stirling's error and the deviance of a from x:
// as the exponential of a ln x - x - ln Gamma(a + 1), three terms of the size of a, it kept
// only ten digits of a chi-square tail near 300 degrees of freedom.
void GammaPQ(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* p, DecimalNumber* q) {
  const DecimalNumber one = StaDigit(1);
  if (IsZero(x)) {
    *p = kZero;
    *q = one;
    return;
  }
  // From x = a + 1 on, a whole or half-whole a up to 50 has Q as a finite sum of Poisson terms
  // (and erfc for a half-whole a): a few operations a term where the continued fraction takes
  // some twenty steps of ten.
  static const DecimalNumber kFiniteUpTo = C("50");
  static const DecimalNumber kNoUnderflowBelow = C("700");
  const DecimalNumber twice = a + a;
  if (GreaterEqual(x, a + one) && LessEqual(a, kFiniteUpTo) && Less(x, kNoUnderflowBelow) &&
      Equal(Floor(twice), twice)) {
    const bool whole = Equal(Floor(a), a);
    int32_t m = 0;
    const DecimalNumber floorA = Floor(a);
    BcdToInt(&floorA, &m);
    // whole a = m: the sum of x^k/k! for k < m; half-whole a = m + 1/2: the sum of
    // x^j / ((3/2)(5/2)...(j + 1/2)) for j < m.
    static const DecimalNumber kHalf = C("0.5");
    const DecimalNumber shift = whole ? kZero : kHalf;
    DecimalNumber term = one;
    DecimalNumber sum = one;
    for (int32_t j = 1; j < m; ++j) {
      term = term * x / (StaFromInt(j) + shift);
      sum = sum + term;
    }
    DecimalNumber upper;
    if (whole) {
      upper = Exp(-x) * sum;
    } else {
      static const DecimalNumber kTwoOverSqrtPi = C("1.12837916709551");
      const DecimalNumber root = Sqrt(x);
      DecimalNumber scaled;
      StaErfcScaled(root, &scaled);
      upper = Exp(-x) * (m == 0 ? scaled : scaled + kTwoOverSqrtPi * root * sum);
    }
    *p = one - upper;
    *q = upper;
    return;
  }
  DecimalNumber density, part;
  StaPoissonDensity(a, x, &density);
  if (Less(x, a + one)) {
    StaGammaSeries(a, x, &part);
    const DecimalNumber lower = density * part;
    *p = lower;
    *q = one - lower;
  } else {
    StaGammaContFrac(a, x, &part);
    const DecimalNumber upper = a * density * part;
    *p = one - upper;
    *q = upper;
  }
}

}  // namespace

uint16_t StaGammaP(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out) {
  DecimalNumber p, q;
  GammaPQ(a, x, &p, &q);
  return Result(out, p);
}

uint16_t StaGammaQ(const DecimalNumber& a, const DecimalNumber& x, DecimalNumber* out) {
  DecimalNumber p, q;
  GammaPQ(a, x, &p, &q);
  return Result(out, q);
}

namespace {

// ln B(a, b) from Stirling's errors: delta(a) + delta(b) - delta(a + b) + a ln(a/(a + b)) +
// b ln(b/(a + b)) + 1/2 ln((a + b)/(a b)) + ln sqrt(2 pi). As a difference of three ln Gamma,
// each of the size of a ln a, it kept 13 digits of those and so ten of B near a + b = 200.
DecimalNumber LnBetaStirling(const DecimalNumber& a, const DecimalNumber& b) {
  static const DecimalNumber kHalf = C("0.5");
  static const DecimalNumber kLnSqrt2Pi = C("0.918938533204673");
  const bool aLarger = GreaterEqual(a, b);
  const DecimalNumber& big = aLarger ? a : b;
  const DecimalNumber& small = aLarger ? b : a;
  const DecimalNumber s = a + b;
  const DecimalNumber lnSmall = Ln(small);
  const DecimalNumber lnS = Ln(s);
  // big ln(big/s) = -big ln(1 + small/big), of the size of small.
  const DecimalNumber logs = small * (lnSmall - lnS) - big * Ln1p(small / big) + kHalf * (lnS - lnSmall - Ln(big));
  return StirlingError(a) + StirlingError(b) - StirlingError(s) + logs + kLnSqrt2Pi;
}

}  // namespace

uint16_t StaLnBetaHalf(const DecimalNumber& x, DecimalNumber* out) {
  static const DecimalNumber kLnSqrtPi = C("0.5723649429247");
  const DecimalNumber twoX = StaDigit(2) * x;
  if (LessEqual(twoX, C("1E-15"))) return Result(out, -Ln(x));
  if (LessEqual(twoX, C("30"))) return Result(out, LnBetaStirling(x, C("0.5")));
  const DecimalNumber t = StaDigit(1) / twoX;
  const DecimalNumber v = t * t;
  const DecimalNumber p = ((((C("-4340") * v + C("765")) * v - C("252")) * v + C("210")) * v - C("1260")) * t;
  return Result(out, kLnSqrtPi + (p + C("2520") * Ln(x)) / C("-5040"));
}

uint16_t StaLnBeta(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* out) {
  const DecimalNumber half = C("0.5");
  if (Equal(a, half)) return StaLnBetaHalf(b, out);
  if (Equal(b, half)) return StaLnBetaHalf(a, out);
  return Result(out, LnBetaStirling(a, b));
}

namespace {

// x ln(x/m) + m - x, the binomial deviance, without the cancellation of its terms near x = m:
// up to |x - m| = (x + m)/2, where x/m lies between 1/3 and 3, by the series in v = (x - m)/(x +
// m). The logarithm of x/m near 1 keeps only the digits of x/m's own rounding (5E-13 of 1.26),
// which x multiplied: 1E-10 of a binomial density with x near 300.
DecimalNumber Deviance(const DecimalNumber& x, const DecimalNumber& m) {
  const DecimalNumber d = x - m;
  const DecimalNumber s = x + m;
  static const DecimalNumber kHalf = C("0.5");
  if (Less(Abs(d), kHalf * s)) {
    const DecimalNumber v = d / s;
    const DecimalNumber v2 = v * v;
    DecimalNumber sum = d * v;
    DecimalNumber term = StaDigit(2) * x * v;
    DecimalNumber odd = StaDigit(1);
    // |v| < 1/2: each term a quarter of the one before; 40 terms reach far below any digit.
    for (int j = 1; j < 40; ++j) {
      term = term * v2;
      odd = odd + StaDigit(2);
      const DecimalNumber next = sum + term / odd;
      if (Equal(next, sum)) break;
      sum = next;
    }
    return sum;
  }
  // m - x first: x ln(x/m) + m, of the size of m, would keep 13 digits of the size of m only.
  return (m - x) + x * Ln(x / m);
}

}  // namespace

uint16_t StaBinomialDensity(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& p,
                            const DecimalNumber& q, DecimalNumber* out) {
  static const DecimalNumber kHalf = C("0.5");
  auto lnOf = [](const DecimalNumber& v, const DecimalNumber& rest) { return Less(v, kHalf) ? Ln(v) : Ln1p(-rest); };
  if (IsZero(x)) return Result(out, Exp(n * lnOf(q, p)));
  if (Equal(x, n)) return Result(out, Exp(n * lnOf(p, q)));
  const DecimalNumber rest = n - x;
  const DecimalNumber lc = StirlingError(n) - StirlingError(x) - StirlingError(rest) - Deviance(x, n * p) -
                           Deviance(rest, n * q);
  static const DecimalNumber kLn2Pi = C("1.83787706640935");
  const DecimalNumber lf = kLn2Pi + Ln(x) + Ln1p(-(x / n));
  return Result(out, Exp(lc - kHalf * lf));
}

uint16_t StaPoissonDensity(const DecimalNumber& k, const DecimalNumber& lambda, DecimalNumber* out) {
  if (IsZero(k)) return Result(out, Exp(-lambda));
  static const DecimalNumber kTwoPi = C("6.28318530717959");
  return Result(out, Exp(-(StirlingError(k) + Deviance(k, lambda))) / Sqrt(kTwoPi * k));
}

uint16_t StaBetaI(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& x, const DecimalNumber& y,
                  DecimalNumber* out, DecimalNumber* outc) {
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  auto outside = [&one](const DecimalNumber& v) { return !(GreaterEqual(v, kZero) && LessEqual(v, one)); };
  if (!Greater(a, kZero) || !Greater(b, kZero) || outside(x) || outside(y) ||
      Greater(Abs(x + y - one), C("1.5E-11"))) {
    return BcdSetError(kStaCalculation, out);
  }
  if (IsZero(x)) {
    *out = kZero;
    *outc = one;
    return 0;
  }
  if (IsZero(y)) {
    *out = one;
    *outc = kZero;
    return 0;
  }
  const bool direct = Less(x, (a + one) / (a + b + two));
  const DecimalNumber p = direct ? a : b;
  const DecimalNumber q = direct ? b : a;
  const DecimalNumber X = direct ? x : y;
  const DecimalNumber Y = direct ? y : x;
  const DecimalNumber s = p + q;
  const DecimalNumber u = p + one;
  const DecimalNumber w = p - one;
  DecimalNumber am = one, bm = one, az = one;
  DecimalNumber bz = one - s * X / u;
  static const DecimalNumber kTolerance = C("2E-12");
  static const DecimalNumber kOverflow = C("9.99E99");
  DecimalNumber m = kZero;
  for (int iteration = 1; iteration <= 500; ++iteration) {
    m = m + one;
    const DecimalNumber twoM = two * m;
    DecimalNumber d = m * (q - m) * X / ((w + twoM) * (p + twoM));
    const DecimalNumber ap = az + d * am;
    const DecimalNumber bp = bz + d * bm;
    d = -((p + m) * (s + m) * X) / ((p + twoM) * (u + twoM));
    const DecimalNumber app = ap + d * az;
    const DecimalNumber bpp = bp + d * bz;
    const DecimalNumber az0 = az;
    if (Less(bpp, one) && Greater(Abs(app), kOverflow * bpp)) return BcdSetError(kStaCalculation, out);
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = one;
    if (uint16_t code = StaPollInterrupt()) return BcdSetError(code, out);
    // Relative, two units of the built-in backend's last digit: an absolute 7.5E-10 left a
    // small value with few right digits and a value near 1 with nine.
    if (LessEqual(Abs(az - az0), kTolerance * Abs(az))) break;
  }
  // x^p y^q / (p B(p, q)) = q/(p + q) times the binomial density of p in p + q at x: from
  // Stirling's errors and deviances it keeps its digits where ln B(p, q), a difference of three
  // large ln Gamma, lost them (from 1E-10 at p + q near 1000).
  DecimalNumber r;
  static const DecimalNumber kHalf = C("0.5");
  if (GreaterEqual(p, kHalf) && GreaterEqual(q, kHalf)) {
    DecimalNumber density;
    StaBinomialDensity(p, s, X, Y, &density);
    r = q / s * density * az;
  } else {
    DecimalNumber lnBeta;
    StaLnBeta(p, q, &lnBeta);
    r = Exp(p * Ln(X) + q * Ln(Y) - Ln(p) - lnBeta) * az;
  }
  if (direct) {
    *out = r;
    *outc = one - r;
  } else {
    *outc = r;
    *out = one - r;
  }
  // An overflow or fault of the handheld's routines becomes the kernels' code for it, so that
  // a kernel answering this code at once answers one of its own.
  return BcdClassify(out) == kDecimalError ? StaCheckFinite(out) : 0;
}
