/*
 * Carries numbers between the store's raw list and matrix elements and ComplexDecimal. Each entry
 * point first fetches the element, because its size decides what follows: a number read goes
 * through ReadFound, which accepts an element by size and widens it, while a write goes through
 * Form, which derives the new size and type from the old element and the value. A write therefore
 * needs an element already present at that position. Codes from the store are passed on unchanged.
 */
#include "apps/main/numeric/numeric_elements.h"

#include <cstring>

#include "numtext/decimal_complex.h"
#include "storage/mcs_element.h"

namespace {

constexpr uint32_t kRealSize = 12;
constexpr uint32_t kComplexSize = 24;
constexpr uint8_t kRealType = 1;
constexpr uint8_t kComplexType = 2;
constexpr uint16_t kElementTooShort = 25;

// Reads a found element; only whole reals and complex numbers are numbers.
uint16_t ReadFound(uint32_t size, uint8_t* data, uint8_t type, uint8_t** address, uint8_t* elementType,
                   ComplexDecimal* value) {
  // Only the size is tested; the type is handed on as found. The outputs are set after this test,
  // so a refused element leaves them alone.
  if (size != kRealSize && size != kComplexSize) return kElementTooShort;
  *address = data;
  *elementType = type;
  // Zeroed first because a 12-byte real fills just the first half, z.re; the imaginary part must
  // not hold leftovers.
  ComplexDecimal z{};
  std::memcpy(&z, data, size);
  *value = z;
  return 0;
}

// The size and type a value is written with into an element of size bytes.
void Form(uint32_t size, const ComplexDecimal* value, uint32_t* writeSize, uint8_t* writeType) {
  // Writing 3 over a 12-byte element gives 12 bytes of type 1, 1+2i over it gives 24 bytes of type
  // 2, and 3 over a 24-byte element stays at 24.
  const bool complex = size == kComplexSize || BcdComplexIsReal(value) == 2;
  *writeSize = complex ? kComplexSize : kRealSize;
  *writeType = complex ? kComplexType : kRealType;
}

}  // namespace

uint16_t NumListGetElement(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                           uint8_t** address, uint8_t* elementType, ComplexDecimal* value) {
  *elementSize = kComplexSize;
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetListElement(folder, name, index, &size, &data, &type)) return e;
  const uint16_t code = ReadFound(size, data, type, address, elementType, value);
  if (code == 0) *elementSize = size;
  return code;
}

uint16_t NumListSetElement(const char* folder, const char* name, uint32_t, uint32_t index, uint8_t,
                           const ComplexDecimal* value) {
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetListElement(folder, name, index, &size, &data, &type)) return e;
  uint32_t writeSize = 0;
  uint8_t writeType = 0;
  // Needs the old element's size, so it comes before the write. The caller's own size and type
  // arguments are unnamed and have no effect.
  Form(size, value, &writeSize, &writeType);
  const ComplexDecimal copy = *value;  // the value may lie in the image that the write moves
  return McsSetListElement(folder, name, writeSize, index, writeType, &copy);
}

uint16_t NumListGetElementWord(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                               uint8_t** address, uint8_t* elementType, uint16_t* word) {
  *elementSize = 2;
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetListElement(folder, name, index, &size, &data, &type)) return e;
  // Two bytes are enough here, so unlike the number reads this also accepts elements that hold no
  // number.
  if (size < 2) return kElementTooShort;
  *address = data;
  *elementType = type;
  std::memcpy(word, data, 2);
  return 0;
}

uint16_t NumMatrixGetElement(const char* folder, const char* name, uint32_t row, uint32_t column,
                             uint32_t* elementSize, uint8_t** address, uint8_t* elementType,
                             ComplexDecimal* value) {
  *elementSize = kComplexSize;
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetMatrixElement(folder, name, row, column, &size, &data, &type)) return e;
  const uint16_t code = ReadFound(size, data, type, address, elementType, value);
  if (code == 0) *elementSize = size;
  return code;
}

uint16_t NumMatrixSetElement(const char* folder, const char* name, uint32_t, uint32_t row, uint32_t column,
                             uint8_t, const ComplexDecimal* value) {
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (const McsError e = McsGetMatrixElement(folder, name, row, column, &size, &data, &type)) return e;
  uint32_t writeSize = 0;
  uint8_t writeType = 0;
  Form(size, value, &writeSize, &writeType);
  // Copied for the same reason as in NumListSetElement.
  const ComplexDecimal copy = *value;
  return McsSetMatrixElement(folder, name, writeSize, row, column, writeType, &copy);
}
