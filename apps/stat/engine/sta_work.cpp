// Work variables and in-place real elements.
#include "apps/stat/engine/sta_work.h"

#include <cstring>
#include <vector>

#include "apps/stat/engine/sta_checks.h"
#include "cas/core/app_entry.h"
#include "cas/core/stored_expr.h"
#include "apps/stat/engine/sta_number.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace {

// Reaches real elements of stored lists and matrices in place, and creates and deletes the
// engine's work variables. The locating functions ask the store for an element's address, size and
// type, and AsReal accepts only this type tag; the read and write functions build on them and copy
// whole numbers. A failed location is a null pointer, which the readers turn into
// kStaInsufficientMemory and the writers answer with a store call. Addresses point into main
// memory, so they must be used before anything changes it.
constexpr uint8_t kRealType = 1;

DecimalNumber* AsReal(McsError error, uint32_t size, uint8_t* address, uint8_t type) {
  // The error is tested first, as the other values mean something only after a successful lookup.
  // A larger element is accepted; only its leading bytes are used.
  if (error != kMcsOk || type != kRealType || size < sizeof(DecimalNumber)) return nullptr;
  return reinterpret_cast<DecimalNumber*>(address);
}

}  // namespace

StaWorkScope::StaWorkScope(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // Holds at most kMax names, so a kernel must declare no more than eight. The pointers are
    // kept, not the text, so the strings must outlive the scope; literals do.
    if (count_ < kMax) names_[count_++] = name;
  }
}

StaWorkScope::~StaWorkScope() {
  // After Keep the count is 0 and nothing is deleted.
  for (int k = 0; k < count_; ++k) McsDeleteVariable(kStaWorkFolder, names_[k]);
}

DecimalNumber* StaLocateListReal(const char* folder, const char* name, uint32_t index) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  const McsError error = McsGetListElement(folder, name, index, &size, &address, &type);
  return AsReal(error, size, address, type);
}

DecimalNumber* StaLocateMatrixReal(const char* folder, const char* name, uint32_t row, uint32_t column) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  const McsError error = McsGetMatrixElement(folder, name, row, column, &size, &address, &type);
  return AsReal(error, size, address, type);
}

DecimalNumber* StaRealArray(const char* folder, const char* name, uint32_t* count) {
  uint32_t n = 0;
  uint8_t* area = nullptr;
  if (McsGetUniformElements(folder, name, sizeof(DecimalNumber), kRealType, &n, &area) != kMcsOk) return nullptr;
  if (count != nullptr) *count = n;
  // An empty list has no area; its array is still no failure.
  static DecimalNumber none;
  // The placeholder is one shared object: callers must go by the count of 0 and not read or write
  // through it.
  return n == 0 ? &none : reinterpret_cast<DecimalNumber*>(area);
}

uint16_t StaReadListReal(const char* folder, const char* name, uint32_t index, DecimalNumber* out) {
  const DecimalNumber* x = StaLocateListReal(folder, name, index);
  if (x == nullptr) return kStaInsufficientMemory;
  std::memcpy(out, x, sizeof *out);
  return 0;
}

uint16_t StaWriteListReal(const char* folder, const char* name, uint32_t index, const DecimalNumber& value) {
  // An existing real is overwritten in place. Otherwise the store sets the element with its size
  // and type, and addresses located earlier should be fetched again.
  if (DecimalNumber* x = StaLocateListReal(folder, name, index)) {
    std::memcpy(x, &value, sizeof value);
    return 0;
  }
  return McsSetListElement(folder, name, sizeof value, index, kRealType, &value) == kMcsOk ? 0
                                                                                          : kStaInsufficientMemory;
}

uint16_t StaReadMatrixReal(const char* folder, const char* name, uint32_t row, uint32_t column, DecimalNumber* out) {
  const DecimalNumber* x = StaLocateMatrixReal(folder, name, row, column);
  if (x == nullptr) return kStaInsufficientMemory;
  std::memcpy(out, x, sizeof *out);
  return 0;
}

uint16_t StaWriteMatrixReal(const char* folder, const char* name, uint32_t row, uint32_t column,
                            const DecimalNumber& value) {
  // Takes the same two routes as the list writer, with row and column counted from 0.
  if (DecimalNumber* x = StaLocateMatrixReal(folder, name, row, column)) {
    std::memcpy(x, &value, sizeof value);
    return 0;
  }
  return McsSetMatrixElement(folder, name, sizeof value, row, column, kRealType, &value) == kMcsOk
             ? 0
             : kStaInsufficientMemory;
}

uint16_t StaCreateWorkList(const char* name, uint32_t count) {
  return McsCreateList(kStaWorkFolder, name, sizeof(DecimalNumber), count, kRealType) == kMcsOk
             ? 0
             : kStaInsufficientMemory;
}

uint16_t StaCreateWorkMatrix(const char* name, uint32_t rows, uint32_t columns) {
  return McsCreateMatrix(kStaWorkFolder, name, sizeof(DecimalNumber), rows, columns, kRealType) == kMcsOk
             ? 0
             : kStaInsufficientMemory;
}

uint16_t StaElementRealValue(const uint8_t* address, uint32_t size, uint8_t type, DecimalNumber* out) {
  constexpr uint8_t kExpressionType = 18;
  if (type == kRealType && size >= sizeof *out) {
    std::memcpy(out, address, sizeof *out);
    return 0;
  }
  // Two bytes are the least that can hold the size word read below.
  if (type != kExpressionType || size < 2) return kStaWrongArgumentType;
  std::vector<uint8_t> image(address, address + size);
  // The size word is compared with the copied length before evaluation, which would otherwise
  // follow it past the end of the copy.
  if (CasStoredSizeWord(image.data()) > size) return kStaWrongArgumentType;
  // The evaluator takes the address of this pointer, so a separate variable is passed and image
  // keeps owning the bytes.
  const uint8_t* stored = image.data();
  ComplexDecimal z{};
  if (CasApiEvalStoredToNumber(&stored, &z, 0) != 0) return kStaWrongArgumentType;
  // A complex result counts as real only when its imaginary part is 0: 3 + 0i gives 3, while 3 +
  // 2i is refused and out stays unwritten.
  if (!sta_ops::IsZero(z.im)) return kStaWrongArgumentType;
  *out = z.re;
  return 0;
}
