// The statistics list routines on lists of main memory.
#include "apps/main/numeric/sta_list_routines.h"

#include <cstring>

#include "numeric_test_util.h"
#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Checks summing, comparing and the test for sortable lists on small lists that mix numbers,
// texts, complex numbers and special values. Lists are first created as reals, and single elements
// are then overwritten with another type. The routines report trouble in different ways: the sum
// returns true and puts the code into the decimal, the comparison answers 240 with the code in a
// separate word, and the sortable check returns the code itself.
constexpr char kFolder[] = "main";

class StaListRoutinesTest : public NumericTest {
 protected:
  void Reals(const char* name, std::initializer_list<DecimalNumber> values) {
    ASSERT_EQ(McsCreateList(kFolder, name, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk);
    uint32_t i = 0;
    for (const DecimalNumber& v : values) ASSERT_EQ(McsSetListElement(kFolder, name, 12, i++, 1, &v), kMcsOk);
  }
  void SetText(const char* name, uint32_t i, const char* text) {
    // The buffer is zeroed and at most 7 characters are copied, so the text always ends in a zero
    // byte and a longer one is cut.
    char bytes[8] = {};
    std::strncpy(bytes, text, 7);
    ASSERT_EQ(McsSetListElement(kFolder, name, 8, i, 5, bytes), kMcsOk);
  }
  void SetComplex(const char* name, uint32_t i, ComplexDecimal z) {
    ASSERT_EQ(McsSetListElement(kFolder, name, 24, i, 2, &z), kMcsOk);
  }
  // The return value is 1 for equal, 2 when a sorts before b, 4 when it sorts after, and 240 on
  // failure; only then do the tests look at the code.
  uint16_t Compare(const char* name, uint32_t a, uint32_t b, uint16_t* code = nullptr) {
    uint16_t c = 0;
    const uint16_t r = StaCompareElements(kFolder, name, a, b, 0, 0, &c);
    if (code) *code = c;
    return r;
  }
};

TEST_F(StaListRoutinesTest, SumsOfFrequencyLists) {
  DecimalNumber sum;
  Reals("f", {D("1"), D("2"), D("3")});
  EXPECT_FALSE(StaListSum(kFolder, "f", &sum));
  EXPECT_EQ(Text(sum), "6");
  // A total of 0 counts as a failure with code 9, even though each element is a valid number. The
  // empty list below ends the same way.
  Reals("z", {D("0"), D("0"), D("0")});
  EXPECT_TRUE(StaListSum(kFolder, "z", &sum));
  EXPECT_EQ(BcdGetError(&sum), 9);
  ASSERT_EQ(McsCreateList(kFolder, "e", 12, 0, 1), kMcsOk);
  EXPECT_TRUE(StaListSum(kFolder, "e", &sum));
  EXPECT_EQ(BcdGetError(&sum), 9);
  Reals("c", {D("1"), D("2")});
  // The element becomes 1 + i, and a complex number cannot be a frequency: code 16, where a text
  // gives 8.
  SetComplex("c", 1, {D("1"), D("1")});
  EXPECT_TRUE(StaListSum(kFolder, "c", &sum));
  EXPECT_EQ(BcdGetError(&sum), 16);
  Reals("t", {D("1"), D("2")});
  SetText("t", 0, "ab");
  EXPECT_TRUE(StaListSum(kFolder, "t", &sum));
  EXPECT_EQ(BcdGetError(&sum), 8);
  // A stored expression is not summed from its bytes.
  Reals("x", {D("1"), D("2")});
  const uint8_t expression[8] = {8, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(McsSetListElement(kFolder, "x", 8, 1, 18, expression), kMcsOk);
  EXPECT_TRUE(StaListSum(kFolder, "x", &sum));
  EXPECT_EQ(BcdGetError(&sum), 8);
  // A missing list and a missing folder are not told apart; both give 65.
  EXPECT_TRUE(StaListSum(kFolder, "none", &sum));
  EXPECT_EQ(BcdGetError(&sum), 65);
  EXPECT_TRUE(StaListSum("nofolder", "f", &sum));
  EXPECT_EQ(BcdGetError(&sum), 65);
}

TEST_F(StaListRoutinesTest, ABreakEndsTheSum) {
  Reals("f", {D("1"), D("2")});
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  DecimalNumber sum;
  EXPECT_TRUE(StaListSum(kFolder, "f", &sum));
  EXPECT_EQ(BcdGetError(&sum), 1);
}

TEST_F(StaListRoutinesTest, ElementOrdering) {
  DecimalNumber undefined, truth;
  BcdSetUndefined(&undefined);
  BcdSetTrue(&truth);
  // Indexes used below: 0 and 1 are the numbers 1 and 2, 2 and 3 undefined, 4 the truth value. The
  // 5 and the 0 at the end only hold places for the text "abc" and the complex 3i, whose modulus 3
  // puts it after both 1 and 2.
  Reals("l", {D("1"), D("2"), undefined, undefined, truth, D("5"), D("0")});
  SetText("l", 5, "abc");
  SetComplex("l", 6, {D("0"), D("3")});
  struct Case {
    uint32_t a, b;
    uint16_t want;
  } cases[] = {
      {0, 1, 2}, {1, 0, 4}, {0, 0, 1},  // numbers by value
      {2, 0, 4}, {0, 2, 2}, {2, 3, 1},  // undefined sorts last, equal to itself
      {0, 5, 2}, {5, 0, 4}, {5, 5, 1},  // numbers before texts
      {6, 1, 4}, {0, 6, 2},             // complex by modulus
  };
  for (const Case& c : cases) EXPECT_EQ(Compare("l", c.a, c.b), c.want) << c.a << " " << c.b;
  uint16_t code = 0;
  // A truth value has no place in the order, so even comparing it with a number fails, with code
  // 16.
  EXPECT_EQ(Compare("l", 4, 0, &code), 240);
  EXPECT_EQ(code, 16);
  // The list has seven elements, so index 9 is out of range and gives code 4.
  EXPECT_EQ(Compare("l", 0, 9, &code), 240);
  EXPECT_EQ(code, 4);
}

TEST_F(StaListRoutinesTest, SortableLists) {
  DecimalNumber truth;
  BcdSetTrue(&truth);
  Reals("ok", {D("1"), D("2")});
  // Numbers and texts may stand in one sortable list, since the comparison orders numbers before
  // texts.
  SetText("ok", 1, "text");
  EXPECT_EQ(StaCheckSortable(kFolder, "ok", 2), 0);
  Reals("bad", {D("1"), truth});
  EXPECT_EQ(StaCheckSortable(kFolder, "bad", 2), 16);
  // The count is checked against the list: asking for three elements of a list of two gives 4.
  EXPECT_EQ(StaCheckSortable(kFolder, "ok", 3), 4);
  ASSERT_EQ(McsCreateList(kFolder, "six", 4, 1, 6), kMcsOk);
  EXPECT_EQ(StaCheckSortable(kFolder, "six", 1), 16);
  DecimalNumber record[6];
  // The code goes into all six decimals, so whichever result is read shows the error.
  StaSetErrorResults(44, record);
  for (const DecimalNumber& r : record) EXPECT_EQ(BcdGetError(&r), 44);
}

}}  // namespace
