/*
 * Finds all roots of a polynomial whose coefficients lie in a main-memory list, highest power
 * first, and writes the distinct roots with their multiplicities. PolyFindRoots divides by the
 * leading coefficient into a work list ordered by rising power, then repeats: one root by
 * Laguerre's iteration, a tidier form if the residual allows it, and division of the work list by
 * that root. Each root is then polished on the undivided polynomial, and PolyOrderRoots sorts and
 * groups the result. Sums pass through Cancel, so that rounding noise becomes an exact zero.
 */
#include "apps/main/numeric/poly_roots.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/main/numeric/decimal_fraction.h"
#include "apps/main/numeric/numeric_complex.h"
#include "apps/main/numeric/numeric_elements.h"
#include "apps/main/numeric/numeric_eval.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

// When these run out, Laguerre settles for the best point it has seen.
constexpr int kMaxIterations = 120;
constexpr int kComplexSize = 24;
constexpr uint8_t kComplexType = 2;
constexpr uint8_t kCountType = 6;
const char* const kFractions[8] = {"0", "0.5", "0.25", "0.75", "0.13", "0.38", "0.62", "0.88"};

ComplexDecimal C(const DecimalNumber& re) { return {re, DecimalNumber()}; }
ComplexDecimal CAdd(ComplexDecimal a, const ComplexDecimal& b) { BcdComplexAdd(&a, &b); return a; }
ComplexDecimal CSub(ComplexDecimal a, const ComplexDecimal& b) { BcdComplexSubtract(&a, &b); return a; }
ComplexDecimal CMul(ComplexDecimal a, const ComplexDecimal& b) { BcdComplexMultiply(&a, &b); return a; }
ComplexDecimal CDiv(ComplexDecimal a, const ComplexDecimal& b) { BcdComplexDivide(&a, &b); return a; }
// BcdComplexAbs leaves the modulus in the real part of its argument.
DecimalNumber CAbs(ComplexDecimal a) { BcdComplexAbs(&a); return a.re; }
bool CIsZero(ComplexDecimal a) { return BcdComplexIsZero(&a) == 1; }
bool CFinite(const ComplexDecimal& a) { return IsFinite(a.re) && IsFinite(a.im); }

// An error value's code, or 27 for one without.
uint16_t ErrorOf(const DecimalNumber& x) {
  const uint16_t e = BcdGetError(&x);
  return e ? e : kCantSolve;
}

// The cancellation rule of a sum v = ... + t: a value no larger than 1e-14 of
// the term added last is rounding noise and becomes 0. Answers 0, or the code
// of an error value met in the comparison.
// The decimal exponent of the larger part of a finite complex value; false
// for zero or a value that is not finite.
bool LeadExponent(const ComplexDecimal& z, int* e) {
  // A zero part counts as exponent -10000, below that of a nonzero number, so the other part
  // decides.
  if (!CFinite(z)) return false;
  const bool re = !IsZero(z.re), im = !IsZero(z.im);
  if (!re && !im) return false;
  *e = std::max(re ? Exponent(z.re) : -10000, im ? Exponent(z.im) : -10000);
  return true;
}

// With t = 1 and v = 1e-15 the scaled term is 1e-14, which is not below |v|, so v becomes 0; v =
// 1e-13 would stay. Callers pass the addend or subtrahend of the sum just formed, and a zero t
// leaves v as it is.
uint16_t Cancel(ComplexDecimal* v, const ComplexDecimal& t) {
  if (CIsZero(*v)) return 0;
  // |v| >= 10^ev and |t| < 1.5 * 10^(et + 1): with ev >= et - 12 the sum is
  // far above 1e-14 |t|, and the moduli need not be taken.
  int ev = 0, et = 0;
  if (LeadExponent(*v, &ev) && LeadExponent(t, &et) && ev >= et - 12) return 0;
  ComplexDecimal scaled = CMul(t, C(Pow10(-14)));
  const uint16_t r = BcdComplexCompareAbs(&scaled, v);
  if (r == kCompareError) return ErrorOf(scaled.re);
  if (r != 2) *v = ComplexDecimal{};
  return 0;
}

// Any failure of an element access, a wrong element size included, is reported as the memory code
// 4.
uint16_t StoreCode(uint16_t e) { return e == 0 ? 0 : kMemory; }

uint16_t Read(const char* folder, const char* name, uint32_t i, ComplexDecimal* z) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  return StoreCode(NumListGetElement(folder, name, i, &size, &address, &type, z));
}

// The size and type passed here only fill the signature; NumListSetElement works them out from the
// element in place, which must already exist.
uint16_t Write(const char* folder, const char* name, uint32_t i, const ComplexDecimal& z) {
  return StoreCode(NumListSetElement(folder, name, kComplexSize, i, kComplexType, &z));
}

// The caller's coefficients, highest power first.
uint16_t ReadCoefficients(const char* folder, const char* coefName, int n, std::vector<ComplexDecimal>* out) {
  out->assign(static_cast<size_t>(n) + 1, ComplexDecimal{});
  for (int i = 0; i <= n; ++i) {
    if (const uint16_t e = Read(folder, coefName, static_cast<uint32_t>(i), &(*out)[static_cast<size_t>(i)])) return e;
  }
  return 0;
}

// |p(x)| by Horner on the caller's coefficients, highest power first.
uint16_t Residual(const std::vector<ComplexDecimal>& cs, const ComplexDecimal& x, DecimalNumber* out) {
  // Needs at least one coefficient. For x^2 - 3x + 2 at 2, p runs 1, -1, 0.
  ComplexDecimal p = cs[0];
  for (size_t i = 1; i < cs.size(); ++i) {
    p = CAdd(CMul(p, x), cs[i]);
    if (const uint16_t e = Cancel(&p, cs[i])) return e;
  }
  *out = CAbs(p);
  return 0;
}

uint16_t ChooseForm(const std::vector<ComplexDecimal>& cs, ComplexDecimal* x, int mode);

// One part snapped to sign * (I + p/q) when the three take fewer than six digits.
bool SnapPart(DecimalNumber* v) {
  DecimalNumber whole = Abs(*v), p, q;
  // The call leaves the integer part in whole and the rest as p/q; a failure leaves *v unchanged.
  if (BcdToFraction15(&whole, &p, &q) != 0) return false;
  auto digits = [](const DecimalNumber& d) { return IsZero(d) ? 0 : Exponent(d) + 1; };
  if (digits(whole) + digits(p) + Exponent(q) + 1 >= 6) return false;
  DecimalNumber value = Add(whole, Div(p, q));
  // Abs removed the sign before the split, so it is put back here.
  if (SignOf(*v) < 0) BcdNegate(&value);
  *v = value;
  return true;
}

void Delete(const char* folder, const char* name) { McsDeleteVariable(folder, name); }

// Deletes the caller's three lists as well as the two internal ones, so after a failure not even
// the coefficients remain. The code is handed back to let callers return the call directly.
uint16_t FailAll(uint16_t code, const char* folder, const char* coefName, const char* rootsName,
                 const char* multName) {
  const char* names[] = {kPolyWorkName, kPolyOrderName, coefName, rootsName, multName};
  for (const char* name : names) Delete(folder, name);
  return code;
}

}  // namespace

// Laguerre's iteration on the coefficients a (a[k] of x^k) of degree m.
static uint16_t Laguerre(const std::vector<ComplexDecimal>& a, int m, ComplexDecimal* x, int* iterations,
                        const DecimalNumber* tolerance) {
  // A linear polynomial is solved directly as -a[0]/a[1]; the starting point is not used.
  if (m == 1) {
    *x = CDiv(CSub(ComplexDecimal{}, a[0]), a[1]);
    *iterations = 1;
    return BcdGetError(&x->re);
  }
  const ComplexDecimal degree = C(Num(m));
  ComplexDecimal best = *x;
  DecimalNumber bestResidual;
  for (int it = 1; it <= kMaxIterations; ++it) {
    *iterations = it;
    const DecimalNumber ax = CAbs(*x);
    // Horner's scheme for three values at once: b becomes p(x), d p'(x) and f half of p''(x). Each
    // line needs the previous value of the next one, so the order f, d, b must stay. For x^2 - 3x
    // + 2 at x = 0 the loop ends with b = 2, d = -3 and f = 1.
    ComplexDecimal b = a[static_cast<size_t>(m)], d{}, f{};
    for (int j = m - 1; j >= 0; --j) {
      f = CAdd(CMul(f, *x), d);
      if (const uint16_t e = Cancel(&f, d)) return BcdSetError(e, &x->re);
      d = CAdd(CMul(d, *x), b);
      if (const uint16_t e = Cancel(&d, b)) return BcdSetError(e, &x->re);
      b = CAdd(CMul(b, *x), a[static_cast<size_t>(j)]);
      if (const uint16_t e = Cancel(&b, a[static_cast<size_t>(j)])) return BcdSetError(e, &x->re);
    }
    const DecimalNumber e = CAbs(b);
    if (BcdClassify(&e) == kDecimalError) {
      x->re = e;
      return ErrorOf(e);
    }
    // An exact root ends the search here, before the divisions by b further down.
    if (IsZero(e)) return 0;
    // The residual need not fall at every step, so the best point is kept apart. The first pass
    // has to fill bestResidual before it can be compared.
    if (it == 1 || Less(e, bestResidual)) {
      bestResidual = e;
      best = *x;
    }
    if (const uint16_t brk = SysPendingInterrupt()) return BcdSetError(brk, &x->re);
    // Laguerre's step with the division by p(x) put off until the end: h is p'^2 - p p'' and s is
    // sqrt((m - 1)(m h - p'^2)). In the example above g2 = 9, fb2 = 4, h = 5, t = 1 and s = 1.
    const ComplexDecimal g2 = CMul(d, d);
    const ComplexDecimal fb2 = CMul(C(Num(2)), CMul(f, b));
    ComplexDecimal h = CSub(g2, fb2);
    if (const uint16_t c = Cancel(&h, fb2)) return BcdSetError(c, &x->re);
    ComplexDecimal t = CSub(CMul(degree, h), g2);
    if (const uint16_t c = Cancel(&t, g2)) return BcdSetError(c, &x->re);
    ComplexDecimal s = CMul(C(Num(m - 1)), t);
    BcdComplexSqrt(&s, 2);
    ComplexDecimal sum = CAdd(d, s), difference = CSub(d, s);
    if (const uint16_t c = Cancel(&sum, s)) return BcdSetError(c, &x->re);
    if (const uint16_t c = Cancel(&difference, s)) return BcdSetError(c, &x->re);
    ComplexDecimal gp = CDiv(sum, b);
    const ComplexDecimal gm = CDiv(difference, b);
    // The larger denominator gives the shorter step, towards the nearer root. In the example -3 +
    // 1 and -3 - 1 over 2 give -1 and -2; -2 is taken, dx is -1 and x moves from 0 to the root 1.
    if (Less(CAbs(gp), CAbs(gm))) gp = gm;
    ComplexDecimal dx;
    if (Greater(CAbs(gp), Num(0))) {
      dx = CDiv(degree, gp);
    } else {
      // Both denominators vanished, as for x^3 - 1 at x = 0, where p' and p'' are zero. A step of
      // length 1 + |x| is taken instead, at an angle of it radians, so that repeated cases go in
      // different directions.
      DecimalNumber c = Num(it), sn = Num(it);
      BcdCos(&c, kAngleRadians);
      BcdSin(&sn, kAngleRadians);
      dx = CMul(C(Add(Num(1), ax)), ComplexDecimal{c, sn});
    }
    ComplexDecimal x1 = CSub(*x, dx);
    if (const uint16_t c = Cancel(&x1, dx)) return BcdSetError(c, &x->re);
    // The step is judged relative to |x|, which cannot be done at x = 0. On success x stays at the
    // point whose residual e was measured, or returns to best if that was lower; x1 is not used,
    // since its residual is unknown.
    if (it != 1 && !IsZero(CAbs(*x))) {
      const DecimalNumber r = CAbs(CDiv(dx, *x));
      if (!Greater(r, *tolerance)) {
        if (Greater(e, bestResidual)) *x = best;
        return BcdGetError(&x->re);
      }
    }
    if (it % 10 == 0) {
      DecimalNumber q;
      // Iteration 10 picks 0.5, iteration 20 picks 0.25, and iteration 70 the last entry, 0.88.
      BcdFromText(kFractions[(it / 10) % 8], &q);
      const ComplexDecimal step = CMul(C(q), dx);
      // A fractional step breaks a limit cycle. (Negating the point as well
      // would throw a slow, linear approach to a multiple root back to its
      // mirror image every ten steps.)
      ComplexDecimal moved = CSub(*x, step);
      if (const uint16_t c = Cancel(&moved, step)) return BcdSetError(c, &x->re);
      *x = moved;
    } else {
      *x = x1;
    }
  }
  *x = best;
  // Running out of iterations is not an error in itself; the caller gets the best point and the
  // code that its real part carries, if any.
  return BcdGetError(&x->re);
}

// Reads elements 0 to m, lowest power first, and ignores what follows them, so PolyFindRoots can
// use one work list for every degree. *x is the starting point as well as the result.
uint16_t PolyLaguerreRoot(const char* folder, const char* listName, int m, ComplexDecimal* x, int* iterations,
                          const DecimalNumber* tolerance) {
  std::vector<ComplexDecimal> a(static_cast<size_t>(m) + 1);
  for (int j = 0; j <= m; ++j) {
    if (const uint16_t e = Read(folder, listName, static_cast<uint32_t>(j), &a[static_cast<size_t>(j)])) return e;
  }
  return Laguerre(a, m, x, iterations, tolerance);
}

// Works in place part by part: when the real part snaps and the imaginary part does not, the
// answer is 0 but z->re has changed. ChooseForm therefore passes a copy and drops it on 0.
int PolySnapToFraction(ComplexDecimal* z) {
  if (!SnapPart(&z->re)) return 0;
  return SnapPart(&z->im) ? 1 : 0;
}

uint16_t PolyChooseRootForm(const char* folder, const char* coefName, int n, ComplexDecimal* x,
                            const DecimalNumber*, int mode) {
  if (IsZero(x->re) && IsZero(x->im)) return 0;
  std::vector<ComplexDecimal> cs;
  if (const uint16_t e = ReadCoefficients(folder, coefName, n, &cs)) return e;
  return ChooseForm(cs, x, mode);
}

namespace {

uint16_t ChooseForm(const std::vector<ComplexDecimal>& cs, ComplexDecimal* x, int mode) {
  if (IsZero(x->re) && IsZero(x->im)) return 0;
  // The computed root comes first and simpler forms follow; the order matters for ties below.
  std::vector<ComplexDecimal> candidates{*x};
  auto rounded = [](ComplexDecimal z) {
    // Asking for 6 keeps five significant digits, so 1.9999999 becomes 2.
    z.re = RoundSig(z.re, 6);
    z.im = RoundSig(z.im, 6);
    return z;
  };
  candidates.push_back(rounded(*x));
  ComplexDecimal snapped = *x;
  if (PolySnapToFraction(&snapped)) candidates.push_back(snapped);
  const DecimalNumber are = Abs(x->re), aim = Abs(x->im);
  const bool imSmaller = Less(aim, are);
  const DecimalNumber small = imSmaller ? aim : are, large = imSmaller ? are : aim;
  // A part at most a thousandth of the other may be noise, so the root is also tried on the axis:
  // 2 + 0.001i offers 2 as well. It is just a candidate, and a true small part survives through
  // its lower residual.
  if (!IsZero(small) && !Greater(small, Mul(large, Pow10(-3)))) {
    ComplexDecimal axis = *x;
    BcdSetZero(imSmaller ? &axis.im : &axis.re);
    candidates.push_back(axis);
    candidates.push_back(rounded(axis));
    ComplexDecimal axisSnapped = axis;
    if (PolySnapToFraction(&axisSnapped)) candidates.push_back(axisSnapped);
  }
  ComplexDecimal chosen = candidates[0];
  DecimalNumber chosenResidual;
  if (const uint16_t e = Residual(cs, chosen, &chosenResidual)) return e;
  for (size_t i = 1; i < candidates.size(); ++i) {
    DecimalNumber r;
    if (const uint16_t e = Residual(cs, candidates[i], &r)) return e;
    const uint16_t order = Cmp(r, chosenResidual);
    if (order == kCompareError) return ErrorOf(BcdClassify(&r) == kDecimalError ? r : chosenResidual);
    // A lower residual wins in either mode. On equal residuals mode 0 keeps the earlier candidate,
    // while mode 1 moves to the later, simpler one.
    if (order == 2 || (mode == 1 && order == 1)) {
      chosen = candidates[i];
      chosenResidual = r;
    }
  }
  *x = chosen;
  return 0;
}

}  // namespace

// Sorts through a temporary list, then writes distinct roots and counts back over the inputs. An
// early return leaves the temporary list in place; PolyFindRoots removes it through FailAll.
uint16_t PolyOrderRoots(const char* folder, const char* rootsName, const char* multName, int n) {
  if (McsCreateList(folder, kPolyOrderName, kComplexSize, static_cast<uint32_t>(n), kComplexType) != kMcsOk)
    return kMemory;
  std::vector<ComplexDecimal> roots(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (const uint16_t e = Read(folder, rootsName, static_cast<uint32_t>(i), &roots[static_cast<size_t>(i)])) return e;
  }
  auto real = [](const ComplexDecimal& z) { return IsZero(z.im); };
  for (int i = 0; i < n; ++i) {
    const ComplexDecimal& zi = roots[static_cast<size_t>(i)];
    // The place is one more than the number of roots that belong before this one: reals come first
    // by rising value, then the others by real and imaginary part. Between equal roots the lower
    // index goes later, so no two share a place: 3, 1, 1 get places 3, 2, 1.
    int position = 1;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const ComplexDecimal& zj = roots[static_cast<size_t>(j)];
      const uint16_t re = Cmp(zi.re, zj.re);
      if (real(zi)) {
        if (real(zj) && (re == 4 || (re == 1 && i < j))) ++position;
      } else {
        const uint16_t im = Cmp(zi.im, zj.im);
        if (real(zj) || re == 4 || (re == 1 && im == 4) || (re == 1 && im == 1 && i < j)) ++position;
      }
    }
    if (const uint16_t e = Write(folder, kPolyOrderName, static_cast<uint32_t>(position - 1), zi)) return e;
  }
  int distinct = 0;
  uint32_t count = 0;
  ComplexDecimal current{};
  // Overwriting rootsName is possible because the sorted roots are now read from the order list.
  auto flush = [&](const ComplexDecimal& root, uint32_t c) -> uint16_t {
    if (const uint16_t e = Write(folder, rootsName, static_cast<uint32_t>(distinct), root)) return e;
    if (McsSetListElement(folder, multName, 4, static_cast<uint32_t>(distinct), kCountType, &c) != kMcsOk)
      return kMemory;
    ++distinct;
    return 0;
  };
  for (int i = 0; i < n; ++i) {
    ComplexDecimal z;
    if (const uint16_t e = Read(folder, kPolyOrderName, static_cast<uint32_t>(i), &z)) return e;
    // Equal roots are neighbours after the sort, so comparing with the current group is enough.
    if (count != 0 && Equal(z.re, current.re) && Equal(z.im, current.im)) {
      ++count;
      continue;
    }
    if (count != 0) {
      if (const uint16_t e = flush(current, count)) return e;
    }
    current = z;
    count = 1;
  }
  // The last group has no successor to trigger its write.
  if (const uint16_t e = flush(current, count)) return e;
  // Unused places get root 0 with count 0; a real root at 0 has a count of at least 1. Roots 1, 1,
  // 3 end as 1, 3, 0 with counts 2, 1, 0.
  while (distinct < n) {
    if (const uint16_t e = flush(ComplexDecimal{}, 0)) return e;
  }
  Delete(folder, kPolyOrderName);
  return 0;
}

uint16_t PolyFindRoots(int n, const char* folder, const char* coefName, const char* rootsName, const char* multName) {
  auto fail = [&](uint16_t code) { return FailAll(code, folder, coefName, rootsName, multName); };
  if (n < 1) return fail(kBadArgument);
  SysBeginBusy();
  if (McsCreateList(folder, kPolyWorkName, kComplexSize, static_cast<uint32_t>(n) + 1, kComplexType) != kMcsOk)
    return fail(kMemory);
  ComplexDecimal lead;
  for (int i = 0; i <= n; ++i) {
    ComplexDecimal c;
    if (const uint16_t e = Read(folder, coefName, static_cast<uint32_t>(i), &c)) return fail(e);
    if (!CFinite(c)) return fail(kBadArgument);
    if (i == 0) {
      // A zero leading coefficient would mean a lower degree than n and a division by zero below.
      if (CIsZero(c)) return fail(kBadArgument);
      lead = c;
    }
    const ComplexDecimal monic = CDiv(c, lead);
    if (!CFinite(monic)) return fail(kBadArgument);
    // Index n - i turns the order round, so element k of the work list belongs to x^k.
    if (const uint16_t e = Write(folder, kPolyWorkName, static_cast<uint32_t>(n - i), monic)) return fail(e);
  }
  std::vector<ComplexDecimal> coefficients;
  if (const uint16_t e = ReadCoefficients(folder, coefName, n, &coefficients)) return fail(e);
  const DecimalNumber tolerance = Pow10(-10);
  // Each search starts at 0, which tends to find small roots first and keeps the error added by
  // the divisions low.
  for (int k = n; k >= 1; --k) {
    ComplexDecimal x{};
    int iterations = 0;
    if (const uint16_t e = PolyLaguerreRoot(folder, kPolyWorkName, k, &x, &iterations, &tolerance)) return fail(e);
    // Asked again here because Laguerre can return without polling, as it does for degree 1.
    if (const uint16_t brk = SysPendingInterrupt()) return fail(brk);
    if (const uint16_t e = ChooseForm(coefficients, &x, 0)) return fail(e);
    if (const uint16_t e = Write(folder, rootsName, static_cast<uint32_t>(k - 1), x)) return fail(e);
    // Synthetic division by (t - x); the remainder is dropped.
    ComplexDecimal b;
    if (const uint16_t e = Read(folder, kPolyWorkName, static_cast<uint32_t>(k), &b)) return fail(e);
    for (int j = k - 1; j >= 0; --j) {
      ComplexDecimal c;
      if (const uint16_t e = Read(folder, kPolyWorkName, static_cast<uint32_t>(j), &c)) return fail(e);
      // The quotient moves down one place, filling elements 0 to k - 1 for the next pass. Dividing
      // 2, -3, 1 by the root 1 stores 1 at index 1 and -2 at index 0, which is t - 2. c must be
      // read before its place is overwritten.
      if (const uint16_t e = Write(folder, kPolyWorkName, static_cast<uint32_t>(j), b)) return fail(e);
      b = CAdd(CMul(b, x), c);
      if (const uint16_t e = Cancel(&b, c)) return fail(e);
    }
  }
  Delete(folder, kPolyWorkName);
  // The caller's polynomial by power, for polishing: roots taken from
  // deflated polynomials carry the deflations' rounding, which a few steps on
  // the original remove.
  const std::vector<ComplexDecimal> original(coefficients.rbegin(), coefficients.rend());
  for (int i = 0; i < n; ++i) {
    ComplexDecimal x;
    if (const uint16_t e = Read(folder, rootsName, static_cast<uint32_t>(i), &x)) return fail(e);
    // For degree 1 the root already comes straight from the original coefficients.
    if (n > 1) {
      ComplexDecimal polished = x;
      int iterations = 0;
      // Polishing works on a copy, so an attempt that fails or leaves the finite range keeps the
      // root found before.
      if (Laguerre(original, n, &polished, &iterations, &tolerance) == 0 && CFinite(polished)) x = polished;
    }
    // Mode 1 lets a simpler form win ties in this last choice, which also helps equal roots become
    // identical, as the grouping in PolyOrderRoots requires.
    if (const uint16_t e = ChooseForm(coefficients, &x, 1)) return fail(e);
    if (!CFinite(x)) return fail(kCantSolve);
    if (const uint16_t e = Write(folder, rootsName, static_cast<uint32_t>(i), x)) return fail(e);
  }
  if (const uint16_t e = PolyOrderRoots(folder, rootsName, multName, n)) return fail(e);
  return 0;
}
