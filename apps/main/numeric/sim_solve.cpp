/*
 * Solves a square linear system on work copies, so A and b themselves are only read while the
 * solve succeeds. Run picks element sizes, fills the copies through CopyIn and hands over to
 * Cramer for two unknowns or to Crout for other sizes. Get and Put carry elements between locals
 * and the named work matrices, where Pivot and Crout overwrite values in place. Trouble at any
 * depth is thrown as a Failure, which SimSolveNormalEquations turns into its return code after
 * deleting the matrices.
 */
#include "apps/main/numeric/sim_solve.h"

#include <algorithm>

#include "apps/main/numeric/exact_fraction.h"
#include "apps/main/numeric/numeric_complex.h"
#include "apps/main/numeric/numeric_elements.h"
#include "apps/main/numeric/numeric_eval.h"
#include "numtext/decimal_complex.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

constexpr uint8_t kTagReal = 0x01;
constexpr uint8_t kTagComplex = 0x02;
constexpr uint8_t kFractionType = 6;

// A failure code carried out of the solve.
struct Failure {
  uint16_t code;
};

// Both parts become 0/1, because a fraction needs a denominator of 1 rather than 0 to count as an
// exact zero.
ComplexFraction ExactZero() {
  ComplexFraction z{};
  z.re.denominator = Num(1);
  z.im.denominator = Num(1);
  return z;
}

ComplexDecimal ValueOf(const ComplexFraction& f) {
  ComplexDecimal z;
  CFracToComplex(&f, &z);
  return z;
}

// A code of 0 would look like success to the caller, so an error value that carries none is
// reported as kCantSolve.
uint16_t ErrorCode(const DecimalNumber& x) {
  const uint16_t e = BcdGetError(&x);
  return e ? e : kCantSolve;
}

class LinearSolve {
 public:
  // The cast relies on n being at least 1, which SimSolveNormalEquations tests first; a negative n
  // would become a huge row count.
  LinearSolve(int n, const char* folder) : n_(static_cast<uint32_t>(n)), folder_(folder) {}

  void Run(const char* nameA, const char* nameB, const char* nameX);

 private:
  // The tags combine the kinds found in the whole matrix, so a mixture gives 0x03, equals neither
  // constant and is refused. A and b are tested separately and may differ from each other.
  static uint32_t ElementSize(uint8_t tags) {
    if (tags == kTagReal) return sizeof(DecimalFraction);
    if (tags == kTagComplex) return sizeof(ComplexFraction);
    throw Failure{kCantSolve};
  }
  uint8_t Tags(const char* name) const {
    uint8_t tags = 0;
    if (McsGetMatrixElementTypes(folder_, name, &tags) != kMcsOk) throw Failure{kMemory};
    return tags;
  }
  ComplexFraction Get(const char* name, uint32_t r, uint32_t c) const {
    ComplexFraction f;
    uint32_t size;
    uint8_t* address;
    uint8_t type;
    if (CFracReadElement(folder_, name, r, c, &size, &address, &type, &f) != 0) throw Failure{kMemory};
    return f;
  }
  // f is a copy, so making it exact for storage leaves the caller's value as it was.
  void Put(const char* name, uint32_t r, uint32_t c, ComplexFraction f) const {
    CFracMakeExact(&f);
    if (CFracWriteElement(folder_, name, 0, r, c, kFractionType, &f) != 0) throw Failure{kMemory};
  }
  void Create(const char* name, uint32_t rows, uint32_t columns, uint32_t size) const {
    if (McsCreateMatrix(folder_, name, size, rows, columns, kFractionType) != kMcsOk) throw Failure{kMemory};
  }
  void CopyIn(const char* source, const char* work, uint32_t columns, uint32_t size) const;
  static void Check(uint16_t code) {
    if (code != 0) throw Failure{code};
  }
  // The library multiplies in place; taking a by value keeps the caller's operand usable for the
  // next product.
  static ComplexFraction Mul(ComplexFraction a, const ComplexFraction& b) {
    CFracMultiply(&a, &b);
    return a;
  }
  static ComplexFraction Div(ComplexFraction a, const ComplexFraction& b) {
    CFracDivide(&a, &b);
    return a;
  }
  static void SubtractCancelling(ComplexFraction* s, const ComplexFraction& t);
  void Pivot(uint32_t k) const;
  void Cramer(const char* nameX) const;
  void Crout(const char* nameX) const;

  uint32_t n_;
  const char* folder_;
  uint32_t ySize_ = sizeof(DecimalFraction);  // the substitutions' element size
};

void LinearSolve::CopyIn(const char* source, const char* work, uint32_t columns, uint32_t size) const {
  Create(work, n_, columns, size);
  for (uint32_t r = 0; r < n_; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      ComplexDecimal z;
      uint32_t s;
      uint8_t* address;
      uint8_t type;
      if (NumMatrixGetElement(folder_, source, r, c, &s, &address, &type, &z) != 0) throw Failure{kMemory};
      // Infinite, undefined and error values are stopped here, before elimination could spread
      // them over other elements.
      if (!IsFinite(z.re) || !IsFinite(z.im)) throw Failure{kBadArgument};
      ComplexFraction f;
      CFracFromComplex(&z, &f);  // a part that cannot be exact stays a decimal
      Put(work, r, c, f);
    }
  }
}

// s = s - t, where a difference within 1e-13 of t is rounding noise and 0.
void LinearSolve::SubtractCancelling(ComplexFraction* s, const ComplexFraction& t) {
  // The zero test answers 1 for zero and 6 for nonzero; another value is an error code and is
  // passed on. Subtracting zero cancels nothing, so s then stays untouched.
  const uint16_t zero = CFracIsZero(&t);
  if (zero == 1) return;
  if (zero != 6) throw Failure{zero};
  Check(CFracSubtract(s, &t));
  ComplexDecimal scaled = ValueOf(t);
  const ComplexDecimal tolerance{Pow10(-13), DecimalNumber()};
  BcdComplexMultiply(&scaled, &tolerance);
  const ComplexDecimal difference = ValueOf(*s);
  const uint16_t order = BcdComplexCompareAbs(&scaled, &difference);
  if (order == kCompareError) throw Failure{ErrorCode(scaled.re)};
  // Order 2 means the scaled t is smaller than the difference, which is then kept. With t = 1 the
  // limit is 1e-13: a difference of 2e-13 stays, one of 5e-14 becomes exact 0. Without this,
  // rounding residue could pass for a pivot in a singular system.
  if (order != 2) *s = ExactZero();
}

// Brings the row with the largest modulus in column k, from row k down, to the diagonal. Column k
// must already hold its final values for this step, since the choice is made on them.
void LinearSolve::Pivot(uint32_t k) const {
  uint32_t best = k;
  DecimalNumber bestValue;
  for (uint32_t r = k; r < n_; ++r) {
    ComplexFraction f = Get(kSimWorkA, r, k);
    CFracAbs(&f);
    DecimalNumber v;
    FracToDecimal(&f.re, &v);
    if (r == k) {
      bestValue = v;
      continue;
    }
    const uint16_t order = Cmp(v, bestValue);
    if (order == kCompareError) throw Failure{ErrorCode(BcdClassify(&v) == kDecimalError ? v : bestValue)};
    // Only a strictly larger modulus wins, so among equal candidates the topmost row stays and no
    // needless swap follows.
    if (order == 4) best = r, bestValue = v;
  }
  // The comparisons above do not run when k is the last row, so an error value there has to be
  // caught separately.
  if (BcdClassify(&bestValue) == kDecimalError) throw Failure{ErrorCode(bestValue)};
  if (IsZero(bestValue) || Less(bestValue, Pow10(-999))) throw Failure{kSingular};
  if (best != k) {
    // Whole rows are exchanged, including the columns left of k that already hold factors, and b
    // follows. Otherwise the stored factors and the right-hand side would belong to different
    // equations.
    for (uint32_t c = 0; c < n_; ++c) {
      const ComplexFraction a = Get(kSimWorkA, k, c), b = Get(kSimWorkA, best, c);
      Put(kSimWorkA, k, c, b);
      Put(kSimWorkA, best, c, a);
    }
    const ComplexFraction a = Get(kSimWorkB, k, 0), b = Get(kSimWorkB, best, 0);
    Put(kSimWorkB, k, 0, b);
    Put(kSimWorkB, best, 0, a);
  }
  if (const uint16_t brk = SysPendingInterrupt()) throw Failure{brk};
}

// For A = (2 1; 1 3) and b = (3, 5) the determinant is 5, x0 = 3/5*3 - 1/5*5 = 4/5 and x1 =
// -(1/5*3 - 2/5*5) = 7/5.
void LinearSolve::Cramer(const char* nameX) const {
  const ComplexFraction a00 = Get(kSimWorkA, 0, 0), a01 = Get(kSimWorkA, 0, 1);
  const ComplexFraction a10 = Get(kSimWorkA, 1, 0), a11 = Get(kSimWorkA, 1, 1);
  const ComplexFraction b0 = Get(kSimWorkB, 0, 0), b1 = Get(kSimWorkB, 1, 0);
  ComplexFraction det = Mul(a00, a11);
  SubtractCancelling(&det, Mul(a01, a10));
  const uint16_t zero = CFracIsZero(&det);
  if (zero == 1) throw Failure{kSingular};
  if (zero != 6) throw Failure{zero};
  ComplexFraction x0 = Mul(Div(a11, det), b0);
  const ComplexFraction t0 = Mul(Div(a01, det), b1);
  Check(CFracSubtract(&x0, &t0));
  ComplexFraction x1 = Mul(Div(a10, det), b0);
  const ComplexFraction t1 = Mul(Div(a00, det), b1);
  Check(CFracSubtract(&x1, &t1));
  CFracNegate(&x1);
  // The unknowns are already held in locals, so the work matrices can go before the results are
  // written.
  McsDeleteVariable(folder_, kSimWorkA);
  McsDeleteVariable(folder_, kSimWorkB);
  uint32_t row = 0;
  for (const ComplexFraction& x : {x0, x1}) {
    const ComplexDecimal z = ValueOf(x);
    if (!IsFinite(z.re) || !IsFinite(z.im)) throw Failure{kCantSolve};
    if (NumMatrixSetElement(folder_, nameX, 0, row++, 0, 0, &z) != 0) throw Failure{kMemory};
  }
}

// Builds L with its diagonal and U with an implied unit diagonal in the same work matrix. Step k
// needs column k of L first, then the pivot, then row k of U, which is divided by the chosen
// pivot.
void LinearSolve::Crout(const char* nameX) const {
  const uint32_t n = n_;
  Pivot(0);
  const ComplexFraction a00 = Get(kSimWorkA, 0, 0);
  for (uint32_t j = 1; j < n; ++j) Put(kSimWorkA, 0, j, Div(Get(kSimWorkA, 0, j), a00));
  // Written as k + 1 < n because n is unsigned. With one or two rows the loop does not run at all.
  for (uint32_t k = 1; k + 1 < n; ++k) {
    for (uint32_t i = k; i < n; ++i) {
      ComplexFraction s = Get(kSimWorkA, i, k);
      for (uint32_t j = 0; j < k; ++j) SubtractCancelling(&s, Mul(Get(kSimWorkA, i, j), Get(kSimWorkA, j, k)));
      Put(kSimWorkA, i, k, s);
    }
    Pivot(k);
    const ComplexFraction akk = Get(kSimWorkA, k, k);
    const bool zero = CFracIsZero(&akk) == 1;
    for (uint32_t j = k + 1; j < n; ++j) {
      ComplexFraction s = Get(kSimWorkA, k, j);
      for (uint32_t m = 0; m < k; ++m) SubtractCancelling(&s, Mul(Get(kSimWorkA, k, m), Get(kSimWorkA, m, j)));
      Put(kSimWorkA, k, j, zero ? ExactZero() : Div(s, akk));
    }
  }
  // The last diagonal element has no row below to swap with, so it is completed without Pivot and
  // only tested for zero.
  ComplexFraction last = Get(kSimWorkA, n - 1, n - 1);
  for (uint32_t j = 0; j + 1 < n; ++j)
    SubtractCancelling(&last, Mul(Get(kSimWorkA, n - 1, j), Get(kSimWorkA, j, n - 1)));
  Put(kSimWorkA, n - 1, n - 1, last);
  ComplexFraction modulus = Get(kSimWorkA, n - 1, n - 1);
  CFracAbs(&modulus);
  if (CFracIsZero(&modulus) == 1) throw Failure{kSingular};

  Create(kSimWorkY, n, 1, ySize_);
  // Forward substitution solves L y = b from the top; each row uses the y values above it and
  // divides by the diagonal of L.
  for (uint32_t i = 0; i < n; ++i) {
    ComplexFraction s = Get(kSimWorkB, i, 0);
    for (uint32_t j = 0; j < i; ++j) SubtractCancelling(&s, Mul(Get(kSimWorkA, i, j), Get(kSimWorkY, j, 0)));
    Put(kSimWorkY, i, 0, Div(s, Get(kSimWorkA, i, i)));
  }
  Create(kSimWorkX, n, 1, ySize_);
  // Back substitution solves U x = y from the bottom. No division is needed because U has ones on
  // its diagonal. The decrement inside the condition lets the unsigned index reach row 0 and stop.
  for (uint32_t i = n; i-- > 0;) {
    ComplexFraction s = Get(kSimWorkY, i, 0);
    for (uint32_t j = i + 1; j < n; ++j) SubtractCancelling(&s, Mul(Get(kSimWorkA, i, j), Get(kSimWorkX, j, 0)));
    Put(kSimWorkX, i, 0, s);
  }
  McsDeleteVariable(folder_, kSimWorkA);
  McsDeleteVariable(folder_, kSimWorkB);
  McsDeleteVariable(folder_, kSimWorkY);
  for (uint32_t i = 0; i < n; ++i) {
    const ComplexDecimal z = ValueOf(Get(kSimWorkX, i, 0));
    if (!IsFinite(z.re) || !IsFinite(z.im)) throw Failure{kCantSolve};
    if (NumMatrixSetElement(folder_, nameX, 0, i, 0, 0, &z) != 0) throw Failure{kMemory};
  }
  McsDeleteVariable(folder_, kSimWorkX);
}

void LinearSolve::Run(const char* nameA, const char* nameB, const char* nameX) {
  SysBeginBusy();
  const uint32_t sizeA = ElementSize(Tags(nameA));
  const uint32_t sizeB = ElementSize(Tags(nameB));
  // A complex matrix on either side makes the unknowns complex, so y and x take the larger element
  // size.
  ySize_ = std::max(sizeA, sizeB);
  CopyIn(nameA, kSimWorkA, n_, sizeA);
  CopyIn(nameB, kSimWorkB, 1, sizeB);
  if (n_ == 2) Cramer(nameX);
  else Crout(nameX);
}

}  // namespace

uint16_t SimSolveNormalEquations(int n, const char* folder, const char* nameA, const char* nameB,
                                 const char* nameX) {
  uint16_t code = kBadArgument;
  if (n >= 1) {
    try {
      LinearSolve(n, folder).Run(nameA, nameB, nameX);
      return 0;
    } catch (const Failure& failure) {
      code = failure.code;
    }
  }
  const char* names[] = {kSimWorkA, kSimWorkB, kSimWorkY, kSimWorkX, nameA, nameB, nameX};
  // The failure may have come before some work matrices existed, so the deletions' results are
  // ignored.
  for (const char* name : names) McsDeleteVariable(folder, name);
  return code;
}
