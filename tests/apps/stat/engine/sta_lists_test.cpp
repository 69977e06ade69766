// Tests of the engine's input lists: the list check, frequency totals and counts, the error table.
#include "apps/stat/engine/sta_lists.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "storage/messages.h"

namespace { inline namespace TLX_UNITY_ID {

using StaListsTest = AppDataTest;

DecimalNumber N(const char* text) { return StaConstant(text); }

// A list of reals in "main".
void MakeList(const char* name, std::initializer_list<const char*> values) {
  // Tag 1 with 12 bytes marks a real element; the tests below use 24 bytes with tag 2 for a
  // complex one and tag 5 for text. A failed ASSERT returns from this helper only, so the calling
  // test would run on with the list missing or partly filled.
  ASSERT_EQ(McsCreateList("main", name, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk);
  uint32_t k = 0;
  for (const char* text : values) {
    const DecimalNumber x = N(text);
    ASSERT_EQ(McsSetListElement("main", name, 12, k++, 1, &x), kMcsOk);
  }
}

TEST_F(StaListsTest, TheListCheckStopsAtTheFirstFailureInItsOrder) {
  MakeList("good", {"1", "2", "3", "4", "5"});
  MakeList("six", {"1", "2", "3", "4", "5", "6"});
  MakeList("cplx", {"1", "2"});
  const ComplexDecimal z = {N("1"), N("2")};
  // Element indices count from 0, so this replaces the second of the two reals, and the check has
  // to read past a valid element to find the complex tag.
  ASSERT_EQ(McsSetListElement("main", "cplx", 24, 1, 2, &z), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "text", 4, 1, 5), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "empty", 12, 0, 1), kMcsOk);
  MakeList("expr", {"1"});
  const uint8_t stored[4] = {4, 0, 0, 0};
  ASSERT_EQ(McsSetListElement("main", "expr", 4, 0, 18, stored), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, nullptr), kMcsOk);

  auto check = [](std::initializer_list<StatListRef> lists, bool paired = false, bool inPlace = false) {
    const std::vector<StatListRef> v(lists);
    return StaCheckLists(v.data(), static_cast<int>(v.size()), paired, inPlace);
  };
  EXPECT_EQ(check({{"main", "good"}}), 0);
  EXPECT_EQ(check({{"main", "cplx"}}), kStaDomain);
  EXPECT_EQ(check({{"main", "text"}}), kStaIncorrectArgument);
  EXPECT_EQ(check({{"main", "empty"}}), kStaIncorrectArgument);  // no tag: 8, not 9
  EXPECT_EQ(check({{"main", "none"}}), kStaUndefinedVariable);
  EXPECT_EQ(check({{"nofolder", "good"}}), kStaUndefinedVariable);
  EXPECT_EQ(check({{"main", "num"}}), kStaInsufficientMemory);
  EXPECT_EQ(check({{"main", "good"}, {"main", "six"}}, true), kStaInvalidDimension);
  EXPECT_EQ(check({{"main", "good"}, {"main", "six"}}, false), 0);
  EXPECT_EQ(check({{"main", "six"}, {"main", "cplx"}}, true), kStaDomain);  // tags before lengths
  // An element with tag 18 passes as long as the lists are only read; with inPlace set the same
  // list is refused.
  EXPECT_EQ(check({{"main", "expr"}}), 0);
  EXPECT_EQ(check({{"main", "expr"}}, false, true), kStaIncorrectArgument);
}

TEST_F(StaListsTest, FrequencyTotals) {
  MakeList("zeros", {"0", "0"});
  MakeList("cancel", {"1", "-1"});
  MakeList("freq", {"1", "2.5", "3"});
  DecimalNumber total;
  // A return of 1 means that total holds an error value whose code tells why. What is refused is a
  // list with no entry other than zero, not a sum of zero: 1 and -1 also add up to 0 and are
  // accepted just below.
  EXPECT_EQ(StaSumList({"main", "zeros"}, &total), 1);
  EXPECT_EQ(BcdGetError(&total), kStaInvalidDimension);
  EXPECT_EQ(StaSumList({"main", "cancel"}, &total), 0);
  EXPECT_EQ(BcdClassify(&total), kDecimalFinite);
  EXPECT_EQ(BcdGetExponent(&total), 0);
  DecimalNumber zero = {};
  // The bytes are compared, not the value, so a zero that kept a sign or an exponent from the
  // cancelled terms would fail here.
  EXPECT_EQ(std::memcmp(total.bytes, zero.bytes, 12), 0);
  EXPECT_EQ(StaSumList({"main", "freq"}, &total), 0);
  const DecimalNumber expected = N("6.5");
  EXPECT_EQ(std::memcmp(total.bytes, expected.bytes, 12), 0);
  EXPECT_EQ(StaSumList({"main", "none"}, &total), 1);
  EXPECT_EQ(BcdGetError(&total), kStaUndefinedVariable);
  InterruptAfter::Install(2);
  EXPECT_EQ(StaSumList({"main", "freq"}, &total), 1);
  EXPECT_EQ(BcdGetError(&total), kStaBreak);
}

TEST_F(StaListsTest, FrequencyCountsAcceptOnlySmallWholeNumbers) {
  struct Case {
    DecimalNumber value;
    uint16_t code;
  };
  DecimalNumber error, infinity;
  BcdSetError(44, &error);
  BcdSetPlusInfinity(&infinity);
  // 65535 is the largest count that fits 16 bits, so 65536 is the first to give 53. Fractions and
  // negatives give 16, 2.0 counts as whole, and an error value passes on its own code, here 44.
  const Case cases[] = {{N("0"), 0},       {N("1"), 0},          {N("2.0"), 0},       {N("65535"), 0},
                        {N("-1"), 16},     {N("0.5"), 16},       {N("2.5"), 16},      {N("65536"), 53},
                        {N("100000"), 53}, {error, 44},          {infinity, 8}};
  for (const Case& c : cases) {
    DecimalNumber copy;
    uint32_t total = 99;
    EXPECT_EQ(StaFreqToCounts(&c.value, &copy, 1, &total), c.code) << c.code;
  }
  const DecimalNumber src[3] = {N("3"), N("0"), N("65535")};
  DecimalNumber dst[3];
  uint32_t total = 0;
  ASSERT_EQ(StaFreqToCounts(src, dst, 3, &total), 0);
  // 3 + 0 + 65535 is past 16 bits, so the total needs its 32. Each single count sits in bytes 7
  // and 8 of its copy, high byte first: 65535 is FF FF there, while the number itself, 6.5535E4,
  // still reads with exponent 4.
  EXPECT_EQ(total, 65538u);
  EXPECT_EQ(dst[0].bytes[7] << 8 | dst[0].bytes[8], 3);
  EXPECT_EQ(dst[2].bytes[7] << 8 | dst[2].bytes[8], 65535);
  EXPECT_EQ(BcdGetExponent(&dst[2]), 4);  // the copy keeps its value
}

TEST_F(StaListsTest, EveryCodeShowsItsMessage) {
  const std::pair<int, int> table[] = {{1, 376}, {4, 353}, {8, 348}, {9, 351}, {15, 342}, {16, 349},
                                       {17, 352}, {43, 347}, {47, 357}, {53, 418}, {65, 387}};
  for (const auto& [code, message] : table) EXPECT_EQ(SysErrorMessageId(code), message) << code;
  EXPECT_STREQ(MsgGetText(418), "Stat Calculation");
}

}}  // namespace
