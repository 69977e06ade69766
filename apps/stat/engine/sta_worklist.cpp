// Work-list arithmetic.
#include "apps/stat/engine/sta_worklist.h"

#include <cstring>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_complex.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

// The element-wise list operations, the list total and mean, and the matrix product all report
// failure as a nonzero code that ends the work at once. The four element-wise entry points differ
// only in the decimal operation they hand to one shared loop, which uses the lists' own memory
// where it can and the store otherwise. Total and mean share one summing routine, and the mean
// divides its result by the count. The product is built in a work matrix and copied to its target
// only when complete. The loops poll for an interrupt, so a long run can stop part-way.
constexpr char kProductWork[] = "sta_cmmt";
constexpr uint8_t kRealType = 1;
constexpr uint8_t kComplexType = 2;

const DecimalNumber kZero = {};

using Binary = uint16_t (*)(DecimalNumber*, const DecimalNumber*);

// BcdMultiply overwrites x, so the second factor has to be a separate copy. The unnamed parameter
// only makes the signature fit Binary.
uint16_t Square(DecimalNumber* x, const DecimalNumber*) {
  const DecimalNumber copy = *x;
  return BcdMultiply(x, &copy);
}

// The first n elements of a list of reals in place, or null.
DecimalNumber* Reals(const StatListRef& list, uint32_t n) {
  uint32_t count = 0;
  DecimalNumber* data = StaRealArray(list.folder, list.name, &count);
  // A list longer than n is accepted, a shorter one is not: with n = 5, a count of 4 gives null,
  // so indexing up to n - 1 stays inside the array.
  return data != nullptr && count >= n ? data : nullptr;
}

uint16_t ElementWise(uint32_t n, const StatListRef& a, const StatListRef* b, const StatListRef& c, Binary op) {
  // Lists of reals one after another are read and written in place; others element by element.
  DecimalNumber* xa = Reals(a, n);
  // With no second list, xb stands in as xa so that the in-place test depends on a and c alone.
  DecimalNumber* xb = b != nullptr ? Reals(*b, n) : xa;
  DecimalNumber* xc = Reals(c, n);
  // One list that cannot be used in place sends all three through the store; the two ways are not
  // mixed within a call.
  const bool inPlace = xa != nullptr && xb != nullptr && xc != nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber x, y;
    if (inPlace) {
      x = xa[i];
      y = xb[i];
    } else if (StaReadListReal(a.folder, a.name, i, &x) ||
               (b != nullptr && StaReadListReal(b->folder, b->name, i, &y))) {
      return kStaInsufficientMemory;
    }
    // The operation works on the local x, so when it fails at element i, C[i] keeps its old value
    // while elements 0 to i - 1 already hold results.
    if (uint16_t code = op(&x, &y)) return code;
    if (inPlace) {
      xc[i] = x;
    } else if (StaWriteListReal(c.folder, c.name, i, x)) {
      return kStaInsufficientMemory;
    }
    // Polling comes after the write, so an interrupt leaves C partly updated. If C is also A,
    // repeating the call would apply the operation twice to the first elements.
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

// The total with its count; the code also left in out.
uint16_t Total(const char* folder, const char* name, DecimalNumber* out, uint32_t* count) {
  SysBeginBusy();
  const StatListRef list{folder, name};
  if (uint16_t code = StaCheckLists(&list, 1, false, true, count)) return BcdSetError(code, out);
  // The sum needs the elements as one run of reals in memory; unlike ElementWise, there is no
  // element-by-element fallback here.
  const DecimalNumber* values = Reals(list, *count);
  if (values == nullptr) return BcdSetError(kStaInsufficientMemory, out);
  *out = kZero;
  for (uint32_t i = 0; i < *count; ++i) {
    // The code of the addition is not looked at here; StaResultCode reads what out carries once
    // the loop ends.
    BcdAdd(out, &values[i]);
    // An interrupt replaces the partial sum with an error value, so out never passes for a
    // finished total.
    if (uint16_t code = StaPollInterrupt()) return BcdSetError(code, out);
  }
  return StaResultCode(out);
}

// Element (i, j) of a matrix as a complex number: a real has imaginary part 0.
uint16_t ReadComplex(const StatListRef& m, uint32_t i, uint32_t j, ComplexDecimal* z) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (McsGetMatrixElement(m.folder, m.name, i, j, &size, &address, &type) != kMcsOk) return kStaInsufficientMemory;
  *z = {};
  // Size is tested together with type so that the copy cannot read past the stored element. An
  // unknown type or a short element ends in the failure below.
  if (type == kRealType && size >= sizeof z->re) {
    std::memcpy(&z->re, address, sizeof z->re);
  } else if (type == kComplexType && size >= sizeof *z) {
    std::memcpy(z, address, sizeof *z);
  } else {
    return kStaInsufficientMemory;
  }
  return 0;
}

// Each result element (i, l) is the sum over j of A(i, j) * B(j, l). A 2x3 matrix times a 3x2 one
// has rows 2, inner 3 and columns 2, so 4 sums of 3 products.
uint16_t FormProduct(const StatListRef& a, const StatListRef& b, int mode, uint32_t rows, uint32_t inner,
                     uint32_t columns) {
  // Every mode value other than kStaProductReal takes the complex path.
  const bool real = mode == kStaProductReal;
  const uint32_t size = real ? sizeof(DecimalNumber) : sizeof(ComplexDecimal);
  if (McsCreateMatrix(kStaWorkFolder, kProductWork, size, rows, columns, real ? kRealType : kComplexType) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  for (uint32_t i = 0; i < rows; ++i) {
    for (uint32_t l = 0; l < columns; ++l) {
      if (real) {
        DecimalNumber sum = kZero;
        for (uint32_t j = 0; j < inner; ++j) {
          DecimalNumber x, y;
          if (StaReadMatrixReal(a.folder, a.name, i, j, &x) || StaReadMatrixReal(b.folder, b.name, j, l, &y)) {
            return kStaInsufficientMemory;
          }
          // The product replaces x, which is a local copy read afresh for each j, so the operands
          // stay unchanged.
          BcdMultiply(&x, &y);
          BcdAdd(&sum, &x);
        }
        if (StaWriteMatrixReal(kStaWorkFolder, kProductWork, i, l, sum)) return kStaInsufficientMemory;
        continue;
      }
      ComplexDecimal sum = {};
      for (uint32_t j = 0; j < inner; ++j) {
        ComplexDecimal x, y;
        if (ReadComplex(a, i, j, &x) || ReadComplex(b, j, l, &y)) return kStaInsufficientMemory;
        BcdComplexMultiply(&x, &y);
        BcdComplexAdd(&sum, &x);
      }
      const bool isReal = BcdComplexIsReal(&sum) == 1;
      // For a real result only the first sizeof sum.re bytes of sum are stored, which relies on re
      // being the first member of ComplexDecimal.
      if (McsSetMatrixElement(kStaWorkFolder, kProductWork, isReal ? sizeof sum.re : sizeof sum, i, l,
                              isReal ? kRealType : kComplexType, &sum) != kMcsOk) {
        return kStaInsufficientMemory;
      }
    }
    // The poll is made once per row, so an interrupt waits until the current row is finished.
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

}  // namespace

uint16_t StaListAdd(uint32_t n, const StatListRef& a, const StatListRef& b, const StatListRef& c) {
  return ElementWise(n, a, &b, c, BcdAdd);
}

uint16_t StaListSubtract(uint32_t n, const StatListRef& a, const StatListRef& b, const StatListRef& c) {
  return ElementWise(n, a, &b, c, BcdSubtract);
}

uint16_t StaListMultiply(uint32_t n, const StatListRef& a, const StatListRef& b, const StatListRef& c) {
  return ElementWise(n, a, &b, c, BcdMultiply);
}

uint16_t StaListSquare(uint32_t n, const StatListRef& a, const StatListRef& c) {
  return ElementWise(n, a, nullptr, c, Square);
}

uint16_t StaListTotal(const char* folder, const char* name, DecimalNumber* out) {
  uint32_t count = 0;
  return Total(folder, name, out, &count);
}

uint16_t StaListMean(const char* folder, const char* name, DecimalNumber* out) {
  uint32_t count = 0;
  // On failure out already holds the error value, so the division must be skipped.
  if (uint16_t code = Total(folder, name, out, &count)) return code;
  const DecimalNumber n = StaFromInt(static_cast<int32_t>(count));
  // The division works in place: a total of 12 over 4 elements leaves 3 in out.
  BcdDivide(out, &n);
  return StaResultCode(out);
}

uint16_t StaMatrixProduct(const StatListRef& a, const StatListRef& b, const StatListRef& c, int mode) {
  uint32_t rows = 0, inner = 0, bRows = 0, columns = 0;
  if (McsGetMatrixDims(a.folder, a.name, &rows, &inner) != kMcsOk ||
      McsGetMatrixDims(b.folder, b.name, &bRows, &columns) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  // The scope is opened before the work matrix is made, so it also covers the returns taken when
  // forming or copying fails.
  StaWorkScope work{kProductWork};
  if (uint16_t code = FormProduct(a, b, mode, rows, inner, columns)) return code;
  // Copying last lets C be the same matrix as A or B, and leaves C as it was when forming the
  // product fails.
  if (McsCopyVariable(kStaWorkFolder, kProductWork, c.folder, c.name) != kMcsOk) return kStaInsufficientMemory;
  return 0;
}
