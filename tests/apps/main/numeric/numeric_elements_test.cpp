// Elements of lists and matrices read and written as complex numbers.
#include "apps/main/numeric/numeric_elements.h"

#include <cstring>

#include "numeric_test_util.h"
#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

constexpr char kWork[] = "@APLWORK";

// Get reads an element through the numeric layer, which delivers it as a complex number, while
// Size asks the storage layer how many bytes the same element occupies. Together they show both
// the value and the form it is stored in.
class NumericElementsTest : public NumericTest {
 protected:
  ComplexDecimal Get(const char* name, uint32_t i, uint16_t* code = nullptr, uint8_t* type = nullptr) {
    // Both parts start at 99 so that a refused read can be seen to leave them alone, and a zero
    // imaginary part can only come from the read.
    ComplexDecimal z{D("99"), D("99")};
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t t = 0;
    const uint16_t c = NumListGetElement(kWork, name, i, &size, &address, &t, &z);
    if (code) *code = c;
    if (type) *type = t;
    return z;
  }
  uint32_t Size(const char* name, uint32_t i) {
    uint32_t size = 0;
    uint8_t* address;
    uint8_t type;
    McsGetListElement(kWork, name, i, &size, &address, &type);
    return size;
  }
};

TEST_F(NumericElementsTest, RealsReadWithAZeroImaginaryPart) {
  ASSERT_EQ(McsCreateList(kWork, "l", 12, 2, 1), kMcsOk);
  const DecimalNumber five = D("5");
  ASSERT_EQ(McsSetListElement(kWork, "l", 12, 0, 1, &five), kMcsOk);
  const ComplexDecimal z = Get("l", 0);
  EXPECT_EQ(Text(z.re), "5");
  const uint8_t zeros[12] = {};
  // Comparing bytes demands the all-zero encoding, which is stricter than a value that merely
  // prints as 0.
  EXPECT_EQ(std::memcmp(&z.im, zeros, 12), 0);
}

TEST_F(NumericElementsTest, WritesKeepTheNarrowestFormExceptForComplexElements) {
  ASSERT_EQ(McsCreateList(kWork, "l", 12, 3, 1), kMcsOk);
  ASSERT_EQ(McsCreateList(kWork, "c", 24, 1, 2), kMcsOk);
  const ComplexDecimal three{D("3"), D("0")}, oneTwo{D("1"), D("2")};
  // 3+0i fits the 12-byte real form, so the real list stays as it is; the element created with 24
  // bytes below keeps that size for the same value.
  EXPECT_EQ(NumListSetElement(kWork, "l", 0, 0, 0, &three), 0);
  EXPECT_EQ(Size("l", 0), 12u);
  EXPECT_EQ(NumListSetElement(kWork, "c", 0, 0, 0, &three), 0);
  EXPECT_EQ(Size("c", 0), 24u);
  // 1+2i needs both parts, so element 1 grows from 12 to 24 bytes while its neighbours stay at 12.
  // Elements of one list can therefore differ in size.
  EXPECT_EQ(NumListSetElement(kWork, "l", 0, 1, 0, &oneTwo), 0);
  EXPECT_EQ(Size("l", 1), 24u);
  EXPECT_EQ(Size("l", 0), 12u);
  EXPECT_EQ(Size("l", 2), 12u);
  uint8_t type = 0;
  EXPECT_EQ(Text(Get("l", 1, nullptr, &type).im), "2");
  EXPECT_EQ(type, 2);
}

TEST_F(NumericElementsTest, OutOfRangeAndForeignElementsAreRefused) {
  ASSERT_EQ(McsCreateList(kWork, "l", 12, 2, 1), kMcsOk);
  const ComplexDecimal one{D("1"), D("0")};
  uint16_t code = 0;
  // The list has two elements, so index 2 is the first one past the end.
  Get("l", 2, &code);
  EXPECT_EQ(code, 0x63);
  EXPECT_EQ(NumListSetElement(kWork, "l", 0, 2, 0, &one), 0x63);
  // A 4-byte text element and a 16-byte type-6 element are not numbers: nothing is read.
  ASSERT_EQ(McsCreateList(kWork, "s", 4, 1, 5), kMcsOk);
  ASSERT_EQ(McsCreateList(kWork, "f", 16, 1, 6), kMcsOk);
  for (const char* name : {"s", "f"}) {
    const ComplexDecimal z = Get(name, 0, &code);
    EXPECT_EQ(code, 25) << name;
    EXPECT_EQ(Text(z.re), "99") << "outputs untouched";
  }
  ComplexDecimal z{D("99"), D("99")};
  uint32_t size;
  uint8_t* address;
  uint8_t type;
  ASSERT_EQ(McsCreateMatrix(kWork, "m", 16, 1, 1, 6), kMcsOk);
  EXPECT_EQ(NumMatrixGetElement(kWork, "m", 0, 0, &size, &address, &type, &z), 25);
  EXPECT_EQ(Text(z.re), "99");
}

TEST_F(NumericElementsTest, MatrixElementsAndWords) {
  ASSERT_EQ(McsCreateMatrix(kWork, "m", 12, 2, 2, 1), kMcsOk);
  const ComplexDecimal value{D("1.5"), D("-2")};
  // The matrix was created with 12-byte real elements; reading -2 back at row 1, column 0 shows
  // that the write made room for the imaginary part.
  EXPECT_EQ(NumMatrixSetElement(kWork, "m", 0, 1, 0, 0, &value), 0);
  ComplexDecimal z;
  uint32_t size;
  uint8_t* address;
  uint8_t type;
  EXPECT_EQ(NumMatrixGetElement(kWork, "m", 1, 0, &size, &address, &type, &z), 0);
  EXPECT_EQ(Text(z.im), "-2");
  EXPECT_EQ(NumMatrixGetElement(kWork, "m", 2, 0, &size, &address, &type, &z), 0x63);

  // Type 6 was refused above with 16-byte elements, but the word reader accepts it with 4-byte
  // ones.
  ASSERT_EQ(McsCreateList(kWork, "w", 4, 2, 6), kMcsOk);
  const uint32_t seven = 7;
  ASSERT_EQ(McsSetListElement(kWork, "w", 4, 1, 6, &seven), kMcsOk);
  // The start value 99 makes the 0 read from the element that was not set count as a delivered
  // result.
  uint16_t word = 99;
  EXPECT_EQ(NumListGetElementWord(kWork, "w", 0, &size, &address, &type, &word), 0);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(NumListGetElementWord(kWork, "w", 1, &size, &address, &type, &word), 0);
  EXPECT_EQ(word, 7);
}

}}  // namespace
