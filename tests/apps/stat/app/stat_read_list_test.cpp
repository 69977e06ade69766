// Tests of StaReadList, StaWriteResultByCode, the normalised arithmetic and the between test.
#include "apps/stat/app/stat_read_list.h"

#include <gtest/gtest.h>

#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_norm_arith.h"
#include "stat_calc_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class StaReadListTest : public StatCalcFixture {
 protected:
  static constexpr StatListRef kWork{kStaWorkFolder, "prg_k1"};
  uint8_t copied = 7;
  uint16_t Read(const char* name) { return StaReadList({"main", name}, kWork, &copied); }
};

TEST_F(StaReadListTest, PlainNumbersAreUsedInPlace) {
  MakeList("main", "L", {"1", "-2.5", "3E10"});
  EXPECT_EQ(Read("L"), 0);
  EXPECT_EQ(copied, 0);
  EXPECT_FALSE(Exists(kStaWorkFolder, "prg_k1"));
}

TEST_F(StaReadListTest, ExpressionsAreEvaluatedIntoAWorkListOfNumbers) {
  MakeList("main", "L", {"4", "0", "6"});
  PutExpression("main", "L", 1, "1+2");
  EXPECT_EQ(Read("L"), 0);
  EXPECT_EQ(copied, 1);
  uint8_t tags = 0;
  ASSERT_EQ(McsGetListElementTypes(kStaWorkFolder, "prg_k1", &tags), kMcsOk);
  EXPECT_EQ(tags, kStaTagReal);
  EXPECT_EQ(ListValues(kStaWorkFolder, "prg_k1"), (std::vector<double>{4, 3, 6}));
  // The source keeps its expression.
  uint8_t sourceTags = 0;
  ASSERT_EQ(McsGetListElementTypes("main", "L", &sourceTags), kMcsOk);
  EXPECT_EQ(sourceTags, kStaTagReal | kStaTagExpression);
  McsDeleteVariable(kStaWorkFolder, "prg_k1");
}

// Each refusal, with copied 0 and no work list left. A string is refused from the element tags:
// a break requested from the first poll on would otherwise end the reading with 1.
TEST_F(StaReadListTest, RefusalsLeaveNoWorkList) {
  MakeList("main", "text", {"1", "2"});
  const char word[4] = "ab";
  ASSERT_EQ(McsSetListElement("main", "text", 4, 1, 5, word), kMcsOk);
  PutExpression("main", "text", 0, "2+2");
  MakeList("main", "empty", {});
  MakeList("main", "cplx", {"1", "2"});
  const ComplexDecimal z{N("1"), N("2")};
  ASSERT_EQ(McsSetListElement("main", "cplx", 24, 0, 2, &z), kMcsOk);
  StupSetFlag(3, 2);  // complex results
  MakeList("main", "cexpr", {"1", "2"});
  PutExpression("main", "cexpr", 1, "3+4*\xEE\x01");
  MakeList("main", "inf", {"1", "2"});
  DecimalNumber infinity;
  BcdSetPlusInfinity(&infinity);
  ASSERT_EQ(McsSetListElement("main", "inf", 12, 1, 1, &infinity), kMcsOk);
  // A real that is an error value beside an expression: the copy refuses it.
  MakeList("main", "err", {"1", "2"});
  PutExpression("main", "err", 0, "3");
  DecimalNumber error;
  BcdSetError(44, &error);
  ASSERT_EQ(McsSetListElement("main", "err", 12, 1, 1, &error), kMcsOk);
  // An expression image whose size word claims more than its element holds.
  MakeList("main", "bad", {"1", "2"});
  uint8_t image[8] = {64, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(McsSetListElement("main", "bad", sizeof image, 0, 18, image), kMcsOk);
  const char chars[8] = "abc";
  ASSERT_EQ(McsWriteVariable("main", "str", 4, sizeof chars, chars), kMcsOk);

  struct Row {
    const char* name;
    uint16_t code;
  };
  InterruptAfter::Install(1);
  EXPECT_EQ(Read("text"), 32);
  SysSetInterruptSource(nullptr);
  for (const Row& row : {Row{"str", 43}, Row{"none", 65}, Row{"empty", 9}, Row{"cplx", 32}, Row{"cexpr", 16},
                         Row{"inf", 43}, Row{"err", 43}, Row{"bad", 32}}) {
    copied = 7;
    EXPECT_EQ(Read(row.name), row.code) << row.name;
    EXPECT_EQ(copied, 0) << row.name;
    EXPECT_FALSE(Exists(kStaWorkFolder, "prg_k1")) << row.name;
  }
}

TEST_F(StaReadListTest, ABreakEndsTheReadingWithoutAWorkList) {
  MakeList("main", "plain", {"1", "2", "3", "4"});
  MakeList("main", "expr", {"1", "2", "3", "4"});
  PutExpression("main", "expr", 2, "7");
  for (const char* name : {"plain", "expr"}) {
    for (int k = 1; k <= 4; ++k) {
      InterruptAfter::Install(k);
      EXPECT_EQ(Read(name), 1) << name << " " << k;
      EXPECT_EQ(copied, 0);
      EXPECT_FALSE(Exists(kStaWorkFolder, "prg_k1"));
    }
  }
}

TEST_F(StaReadListTest, ResultVariablesAreWrittenByTheirCode) {
  EXPECT_EQ(StaWriteResultByCode(0xE477, N("2.5")), 0);
  EXPECT_EQ(D(*reinterpret_cast<const DecimalNumber*>(Bytes("system", "\xE4\x77").data())), 2.5);
  EXPECT_EQ(StaWriteResultByCode(0x41, N("1")), 0);
  EXPECT_EQ(Bytes("system", "A").size(), 12u);
  // A list under the name is replaced by the number.
  ASSERT_EQ(McsCreateList("system", "\xE4\x91", 12, 2, 1), kMcsOk);
  EXPECT_EQ(StaWriteResultByCode(0xE491, N("3")), 0);
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "\xE4\x91", &type), kMcsOk);
  EXPECT_EQ(type, kMcsTypeNumber);
  // An error value only deletes the old variable and answers its code.
  DecimalNumber error;
  BcdSetError(53, &error);
  EXPECT_EQ(StaWriteResultByCode(0xE477, error), 53);
  EXPECT_FALSE(Exists("system", "\xE4\x77"));
  // A write that finds no room answers 4.
  LeaveFree(20);
  EXPECT_EQ(StaWriteResultByCode(0xE478, N("1")), 4);
  EXPECT_FALSE(Exists("system", "\xE4\x78"));
}

// A list of reals is read at once; one holding other elements element by element, up to the first
// that is no real.
TEST_F(StatCalcFixture, ListsAreReadAsRealsAtOnceOrOneByOne) {
  std::vector<DecimalNumber> values;
  MakeList("main", "L", {"1", "2.5", "-3"});
  ASSERT_EQ(StaListReadReals("main", "L", &values), 0);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(D(values[2]), -3);
  MakeList("main", "E", {});
  EXPECT_EQ(StaListReadReals("main", "E", &values), 0);
  EXPECT_TRUE(values.empty());
  const ComplexDecimal z{N("1"), N("2")};
  ASSERT_EQ(McsSetListElement("main", "L", 24, 1, 2, &z), kMcsOk);
  EXPECT_EQ(StaListReadReals("main", "L", &values), 17);
  EXPECT_TRUE(values.empty());
  const char text[4] = "ab";
  ASSERT_EQ(McsSetListElement("main", "L", 4, 1, 5, text), kMcsOk);
  EXPECT_EQ(StaListReadReals("main", "L", &values), 32);
  EXPECT_EQ(StaListReadReals("main", "none", &values), 33);
}

TEST_F(StatCalcFixture, NormalisedArithmeticAndBetween) {
  DecimalNumber a = N("1.5");
  EXPECT_EQ(StaAddNorm(&a, N("2")), 0);
  EXPECT_EQ(D(a), 3.5);
  EXPECT_EQ(StaSubNorm(&a, N("4")), 0);
  EXPECT_EQ(D(a), -0.5);
  EXPECT_EQ(StaMulNorm(&a, N("-4")), 0);
  EXPECT_EQ(D(a), 2);
  EXPECT_EQ(StaPowNorm(&a, N("10")), 0);
  EXPECT_EQ(D(a), 1024);
  // Division by zero: the error value 44, or undefined on the built-in backend.
  StaDivNorm(&a, N("0"));
  EXPECT_TRUE(BcdClassify(&a) == kDecimalUndefined || Err(a) == 44);
  DecimalNumber x = N("4");
  EXPECT_EQ(StaSqrtNorm(&x), 0);
  EXPECT_EQ(D(x), 2);
  EXPECT_EQ(StaLnNorm(&x), 0);
  EXPECT_EQ(StaExpNorm(&x), 0);
  EXPECT_NEAR(D(x), 2, 1e-13);
  StupSetFlag(kStupFlagAngleUnit, kAngleDegrees);
  DecimalNumber s = N("30");
  EXPECT_EQ(StaSinNorm(&s), 0);
  EXPECT_NEAR(D(s), 0.5, 1e-14);
  StupSetFlag(kStupFlagAngleUnit, kAngleRadians);
  s = N("0.5");
  EXPECT_EQ(StaSinNorm(&s), 0);
  EXPECT_NEAR(D(s), std::sin(0.5), 1e-14);

  EXPECT_TRUE(BcdBetween(N("5"), N("1"), N("1")));
  EXPECT_TRUE(BcdBetween(N("1"), N("5"), N("5")));
  EXPECT_TRUE(BcdBetween(N("1"), N("5"), N("3")));
  EXPECT_FALSE(BcdBetween(N("1"), N("5"), N("5.1")));
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  EXPECT_FALSE(BcdBetween(N("1"), N("5"), undefined));
}

}}  // namespace
