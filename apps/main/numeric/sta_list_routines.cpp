/*
 * Orders, checks and sums list elements for statistics work. ReadElement turns each stored form
 * into an Element holding a number, a complex number, a text or nothing sortable, and both
 * StaCompareElements and StaCheckSortable build on it. CompareNumbers settles numeric order for
 * StaCompareElements and StaCompareReals alike, so both give the same result for the same reals.
 * Failures travel as codes, or as an error value in the sum, and a pending break is polled
 * throughout so that long lists can be interrupted.
 */
#include "apps/main/numeric/sta_list_routines.h"

#include <cstring>
#include <string>
#include <vector>

#include "apps/main/numeric/numeric_eval.h"
#include "cas/core/app_entry.h"
#include "cas/core/app_store.h"
#include "cas/core/cas_memory.h"
#include "cas/core/stored_expr.h"
#include "numtext/decimal_complex.h"
#include "storage/mcs_element.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

constexpr uint8_t kTagNumber = 0x01;
constexpr uint8_t kTagComplex = 0x02;
constexpr uint16_t kUndefinedVariable = 65;
constexpr uint16_t kInvalidDimension = 9;
constexpr uint16_t kOverflow = 15;

// An element as the sorts see it.
struct Element {
  enum Kind { kNumber, kComplex, kText, kOther } kind = kOther;
  ComplexDecimal value{};
  std::string text;
};

// A stored expression's bytes, refused when its size word passes the element.
bool ExpressionImage(const uint8_t* data, uint32_t size, std::vector<uint8_t>* image) {
  // The size word takes two bytes, so shorter data must be refused before it is read.
  if (size < 2) return false;
  image->assign(data, data + size);
  return CasStoredSizeWord(image->data()) <= size;
}

// Reads element i: 0, 4 for a failed read, 15 for an expression that
// overflows, 16 for an expression with neither value nor text.
uint16_t ReadElement(const char* folder, const char* name, uint32_t i, Element* e) {
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (McsGetListElement(folder, name, i, &size, &data, &type) != kMcsOk) return kMemory;
  *e = Element{};
  switch (type) {
    case 1:
      if (size != 12) return kMemory;
      std::memcpy(&e->value.re, data, 12);
      e->kind = Element::kNumber;
      return 0;
    case 2:
      if (size != 24) return kMemory;
      std::memcpy(&e->value, data, 24);
      e->kind = Element::kComplex;
      return 0;
    case 5:
      // The length is bounded by the element size, so a text without a terminating zero is not
      // read past its end.
      e->text.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
      e->kind = Element::kText;
      return 0;
    case 18: {
      std::vector<uint8_t> image;
      if (!ExpressionImage(data, size, &image)) return kDomain;
      // The evaluator receives the address of this pointer and may move it; the text conversion
      // below therefore starts again from image.data().
      const uint8_t* stored = image.data();
      ComplexDecimal z{};
      const int code = CasApiEvalStoredToNumber(&stored, &z, 0);
      if (code == kOverflow) return kOverflow;
      if (code == 0) {
        e->value = z;
        // A value with no imaginary part counts as real, which keeps its sign in comparisons: as a
        // complex number, -3 would sort by its modulus 3.
        e->kind = IsZero(z.im) ? Element::kNumber : Element::kComplex;
        return 0;
      }
      const char* text = CasApiStringToText(image.data(), true);
      if (!text) return kDomain;
      e->text = text;
      CasFree(const_cast<char*>(text));
      e->kind = Element::kText;
      return 0;
    }
    default:
      // The element stays kOther with code 0: it was read, and the callers decide that it cannot
      // be ordered.
      return 0;
  }
}

// Undefined is deliberately absent from this list, since CompareNumbers gives it a place after the
// other numbers.
bool Unordered(const DecimalNumber& x) {
  const DecimalKind k = BcdClassify(&x);
  return k == kDecimalError || k == kDecimalTrue || k == kDecimalFalse;
}

uint16_t CompareNumbers(const DecimalNumber& a, const DecimalNumber& b, uint16_t* code) {
  const uint16_t r = Cmp(a, b);
  if (r != kCompareError) return r;
  const bool ua = BcdClassify(&a) == kDecimalUndefined, ub = BcdClassify(&b) == kDecimalUndefined;
  // An error value, TRUE or FALSE on either side rules out an order, even against an undefined
  // number, so this test comes before the undefined cases. *code is written only when the
  // comparison fails.
  if (!Unordered(a) && !Unordered(b)) {
    if (ua && ub) return 1;
    if (ua) return 4;
    if (ub) return 2;
  }
  *code = kDomain;
  return kCompareError;
}

// The modulus is left in the real part; z is a copy, so the element keeps its value.
DecimalNumber Modulus(ComplexDecimal z) {
  BcdComplexAbs(&z);
  return z.re;
}

}  // namespace

void StaSetErrorResults(uint16_t code, DecimalNumber* record) {
  // The record must have room for six numbers.
  for (int i = 0; i < 6; ++i) BcdSetError(code, &record[i]);
}

bool StaListSum(const char* folder, const char* name, DecimalNumber* sum) {
  // Overwrites any partial sum with the error value and returns true, the answer for failure.
  auto fail = [sum](uint16_t code) {
    BcdSetError(code, sum);
    return true;
  };
  uint8_t tags = 0;
  const McsError e = McsGetListElementTypes(folder, name, &tags);
  if (e == kMcsErrFolderNotFound || e == kMcsErrVarNotFound) return fail(kUndefinedVariable);
  if (e != kMcsOk) return fail(kMemory);
  // Complex is tested first, so a list holding both complex numbers and texts reports kDomain
  // rather than kBadArgument.
  if (tags & kTagComplex) return fail(kDomain);
  if (tags & ~kTagNumber) return fail(kBadArgument);
  uint32_t count = 0;
  if (McsGetListLength(folder, name, &count) != kMcsOk) return fail(kMemory);
  BcdSetZero(sum);
  SysBeginBusy();
  bool allZero = true;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    uint8_t* data = nullptr;
    uint8_t type = 0;
    if (McsGetListElement(folder, name, i, &size, &data, &type) != kMcsOk || size != 12) return fail(kMemory);
    DecimalNumber x;
    std::memcpy(&x, data, 12);
    // The elements are watched rather than the total: 1 and -1 add up to 0 yet are accepted, while
    // 0 and 0 are refused. An empty list leaves the flag true and is refused too.
    if (!IsZero(x)) allZero = false;
    BcdAddExact(sum, &x);
    if (const uint16_t brk = SysPendingInterrupt()) return fail(brk);
  }
  if (allZero && BcdGetError(sum) == 0) return fail(kInvalidDimension);
  return BcdClassify(sum) == kDecimalError;
}

uint16_t StaCompareElements(const char* folder, const char* name, uint32_t a, uint32_t b, uint8_t, uint8_t,
                            uint16_t* code) {
  if (const uint16_t brk = SysPendingInterrupt()) return *code = brk, kCompareError;
  Element ea, eb;
  for (auto [index, e] : {std::pair{a, &ea}, std::pair{b, &eb}}) {
    // Element a is read first, so its code is the one reported when both reads would fail.
    if (const uint16_t c = ReadElement(folder, name, index, e)) return *code = c, kCompareError;
  }
  const bool na = ea.kind == Element::kNumber || ea.kind == Element::kComplex;
  const bool nb = eb.kind == Element::kNumber || eb.kind == Element::kComplex;
  if (ea.kind == Element::kNumber && eb.kind == Element::kNumber) return CompareNumbers(ea.value.re, eb.value.re, code);
  if (na && nb) {
    for (const Element* e : {&ea, &eb}) {
      if (Unordered(e->value.re) || Unordered(e->value.im)) return *code = kDomain, kCompareError;
    }
    // One complex operand puts both on the modulus scale: -5 against 3+4i compares 5 with 5 and
    // gives equal. The parts were checked beforehand because the order rests on both of them.
    return CompareNumbers(Modulus(ea.value), Modulus(eb.value), code);
  }
  if (na && eb.kind == Element::kText) return 2;
  if (ea.kind == Element::kText && nb) return 4;
  if (ea.kind == Element::kText && eb.kind == Element::kText) {
    const int c = std::strcmp(ea.text.c_str(), eb.text.c_str());
    return c == 0 ? 1 : c < 0 ? 2 : 4;
  }
  // At least one element is kOther here; a break that has arrived meanwhile takes precedence over
  // kDomain.
  const uint16_t brk = SysPendingInterrupt();
  *code = brk ? brk : kDomain;
  return kCompareError;
}

uint16_t StaCompareReals(const DecimalNumber& a, const DecimalNumber& b, uint16_t* code) {
  if (const uint16_t brk = SysPendingInterrupt()) return *code = brk, kCompareError;
  return CompareNumbers(a, b, code);
}

uint16_t StaCheckSortable(const char* folder, const char* name, uint32_t count) {
  // A list of reals is read as one block: finding each element afresh walks the whole layout.
  uint32_t n = 0;
  uint8_t* area = nullptr;
  // The block must cover count elements. A shorter one falls through to the single reads, where
  // the missing element shows up as a failed read.
  if (McsGetUniformElements(folder, name, 12, 1, &n, &area) == kMcsOk && n >= count) {
    for (uint32_t i = 0; i < count; ++i) {
      DecimalNumber x;
      std::memcpy(&x, area + 12 * i, 12);
      if (Unordered(x)) return kDomain;
      if (const uint16_t brk = SysPendingInterrupt()) return brk;
    }
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    Element e;
    if (const uint16_t c = ReadElement(folder, name, i, &e)) return c;
    switch (e.kind) {
      case Element::kNumber:
      case Element::kComplex:
        // Undefined numbers pass, as the comparison can place them.
        if (Unordered(e.value.re)) return kDomain;
        break;
      case Element::kText:
        break;
      case Element::kOther: {
        const uint16_t brk = SysPendingInterrupt();
        return brk ? brk : kDomain;
      }
    }
    if (const uint16_t brk = SysPendingInterrupt()) return brk;
  }
  return 0;
}
