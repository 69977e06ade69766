// StaReadList and StaWriteResultByCode.
#include "apps/stat/app/stat_read_list.h"

#include <cstring>
#include <vector>

#include "apps/stat/app/stat_lists.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_work.h"
#include "cas/core/app_entry.h"
#include "cas/core/stored_expr.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

// Readies a list argument for the statistics engine and stores single results. StaReadList looks
// at the element tags first: a list of reals is only checked, by CheckReals, while a list with
// expressions goes through CopyEvaluated, which calls EvaluateElement for each expression and
// writes one number per element into the work list. These helpers answer 0 for success or an error
// code, which StaReadList passes on unchanged. StaWriteResultByCode stands apart and replaces one
// variable of the system folder.
constexpr uint8_t kRealType = 1;
constexpr uint8_t kComplexType = 2;
constexpr uint8_t kExpressionType = 18;
constexpr uint16_t kInvalidDataType = 32;
constexpr uint16_t kWriteFailed = 23;

bool IsFiniteReal(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite && StaCheckBytes(x) == 0; }

// The value of a stored-expression element as the list's copy takes it: 0 and a finite real, or
// the element's code. The image is copied out first: its evaluation may move main memory.
uint16_t EvaluateElement(const uint8_t* address, uint32_t size, DecimalNumber* out) {
  if (size < 2) return kInvalidDataType;
  std::vector<uint8_t> image(address, address + size);
  const uint16_t stored = CasStoredSizeWord(image.data());
  // The stored length must exceed the two-byte size word and stay within the element: with size
  // 16, a stored length of 2 or of 20 gives code 32.
  if (stored < 3 || stored > size) return kInvalidDataType;
  const uint8_t* p = image.data();
  ComplexDecimal z{};
  if (const int code = CasApiEvalStoredToNumber(&p, &z, 0)) return static_cast<uint16_t>(code);
  const DecimalKind imaginary = BcdClassify(&z.im);
  // A complex result counts as real only when its imaginary part is exactly zero; then the real
  // part alone decides between value and code.
  if (imaginary == kDecimalFinite && BcdIsZero(&z.im) == 1) {
    switch (BcdClassify(&z.re)) {
      case kDecimalFinite:
        if (StaCheckBytes(z.re) != 0) return kStaWrongArgumentType;
        *out = z.re;
        return 0;
      case kDecimalError: {
        // An error value carries its own code; a code of 0 is replaced, since 0 would tell the
        // caller that *out was filled.
        const uint16_t code = BcdGetError(&z.re);
        return code != 0 ? code : kStaWrongArgumentType;
      }
      default: return kStaWrongArgumentType;
    }
  }
  // A finite imaginary part other than zero makes a complex value, code 16; an imaginary part that
  // is not finite falls through to 32.
  if (imaginary == kDecimalFinite) return kStaDomain;
  return kInvalidDataType;
}

// Step 3: a list of reals only; nothing is written. The elements are checked in place when they
// lie one after another, since each element located through the store searches the whole list.
uint16_t CheckReals(const StatListRef& source, uint32_t count) {
  uint32_t inPlace = 0;
  const DecimalNumber* block = StaRealArray(source.folder, source.name, &inPlace);
  // The block is used only when it covers the whole list; a shorter one would leave the last
  // elements unchecked.
  if (block != nullptr && inPlace == count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (uint16_t code = SysPendingInterrupt()) return code;
      if (!IsFiniteReal(block[i])) return kStaWrongArgumentType;
    }
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (uint16_t code = SysPendingInterrupt()) return code;
    DecimalNumber x;
    uint8_t type = 0;
    if (McsReadListElement(source.folder, source.name, sizeof x, i, &type, &x) != kMcsOk) {
      return kStaInsufficientMemory;
    }
    if (type != kRealType || !IsFiniteReal(x)) return kStaWrongArgumentType;
  }
  return 0;
}

// Step 4: the numeric copy of a list holding expressions.
uint16_t CopyEvaluated(const StatListRef& source, const StatListRef& work, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (uint16_t code = SysPendingInterrupt()) return code;
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    if (McsGetListElement(source.folder, source.name, i, &size, &address, &type) != kMcsOk) {
      return kStaInsufficientMemory;
    }
    DecimalNumber x;
    // The code for a failed write depends on the element's origin: 4 for a copied real, 23 for an
    // evaluated expression.
    uint16_t writeFailure = kStaInsufficientMemory;
    if (type == kRealType) {
      // The copy below reads sizeof x bytes, so a shorter element is refused first.
      if (size < sizeof x) return kStaInsufficientMemory;
      std::memcpy(&x, address, sizeof x);
      if (!IsFiniteReal(x)) return kStaWrongArgumentType;
    } else if (type == kComplexType) {
      return kStaDomain;
    } else if (type == kExpressionType) {
      if (uint16_t code = EvaluateElement(address, size, &x)) return code;
      writeFailure = kWriteFailed;
    } else {
      return kInvalidDataType;
    }
    // The index is kept, so element i of work always stands for element i of source.
    if (McsSetListElement(work.folder, work.name, sizeof x, i, kRealType, &x) != kMcsOk) return writeFailure;
  }
  return 0;
}

}  // namespace

uint16_t StaReadList(const StatListRef& source, const StatListRef& work, uint8_t* copied) {
  *copied = 0;
  uint32_t count = 0;
  const McsError lengthError = McsGetListLength(source.folder, source.name, &count);
  if (lengthError != kMcsOk) {
    return lengthError == kMcsErrNotListOrMatrix ? kStaWrongArgumentType : kStaUndefinedVariable;
  }
  SysBeginBusy();
  uint16_t code = 0;
  uint8_t tags = 0;
  if (McsGetListElementTypes(source.folder, source.name, &tags) != kMcsOk) {
    // Unsuitable types are refused from the tags before the element count is looked at, and before
    // work is created.
    code = kStaUndefinedVariable;
  } else if (tags & ~(kStaTagReal | kStaTagExpression)) {
    code = kInvalidDataType;
  } else if (count == 0) {
    code = kStaInvalidDimension;
  } else if (!(tags & kStaTagExpression)) {
    code = CheckReals(source, count);
  } else {
    // Work must name another list than source: it is deleted here, before the elements of source
    // are read, and again on failure.
    McsDeleteVariable(work.folder, work.name);
    if (McsCreateList(work.folder, work.name, sizeof(DecimalNumber), count, kRealType) != kMcsOk) {
      code = kStaInsufficientMemory;
    } else {
      *copied = 1;
      code = CopyEvaluated(source, work, count);
    }
  }
  // A failure halfway through the copy leaves some elements written, so the whole work list goes
  // and the caller cannot take it for a result.
  if (code != 0) {
    McsDeleteVariable(work.folder, work.name);
    *copied = 0;
  }
  return code;
}

uint16_t StaWriteResultByCode(uint16_t code, const DecimalNumber& value) {
  char name[3];
  StaResultVarName(code, name);
  // Deleting first means an error value or a failed write leaves no variable, rather than the
  // result of an earlier calculation.
  McsDeleteVariable("system", name);
  if (BcdClassify(&value) == kDecimalError) return BcdGetError(&value);
  if (McsWriteVariable("system", name, kMcsTypeNumber, sizeof value, &value) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  return 0;
}
