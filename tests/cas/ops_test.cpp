// Op table and name lookups: table sizes, sample rows and the lookup rules.
#include <cstring>

#include "cas/core/cas_ops.h"
#include "gtest/gtest.h"

namespace { inline namespace TLX_UNITY_ID {

TEST(OpTable, SizesAndSampleRows) {
  // The totals cover the whole table, so adding or removing a name or a handler row means changing
  // the numbers below.
  int named = 0, handlers = 0;
  for (const CasOpInfo& info : kCasOpTable) {
    named += info.name != nullptr;
    handlers += info.place == kEvalHandler;
  }
  EXPECT_EQ(named, 179);
  EXPECT_EQ(handlers, 200);
  EXPECT_EQ(kCasOpTable[kOpList].place, kEvalInline);
  EXPECT_EQ(kCasOpTable[kOpName].marks, kMarkNotInAssist);
  EXPECT_EQ(kCasOpTable[kOpExpand].marks, kMarkRestrictedUnlessApp);
  EXPECT_EQ(kCasOpTable[37].marks, kMarkRestricted);  // taylor
  EXPECT_EQ(kCasOpTable[62].handlerArg, 1);           // factor
  EXPECT_EQ(kCasOpTable[225].handlerArg, 1);          // IFFT
  EXPECT_EQ(kCasOpTable[kOpError].place, kEvalUnchanged);
  EXPECT_EQ(kCasOpTable[86].place, kEvalUnchanged);
}

TEST(OpTable, PrintedNames) {
  EXPECT_STREQ(CasOpName(kOpExpand), "expand");
  EXPECT_STREQ(CasOpName(24), "sin\xED\xFC");
  EXPECT_STREQ(CasOpName(kOpPi), "\xEE\x04");
  // A hex escape runs on as long as hex digits follow. The letter l is not one, so the byte ends
  // there and the literal needs no split.
  EXPECT_STREQ(CasOpName(110), "\xEE\x78list");
  EXPECT_STREQ(CasOpName(175), "Q\xEC\xF1");
  EXPECT_STREQ(CasOpName(kOpNot), "not");
  EXPECT_STREQ(CasOpName(kOpStore), "\xEE\x0F");
  // Ops without a printed name and numbers outside the table, such as -1, give the text "unknown",
  // not a null pointer.
  for (int op : {0, 1, 10, 70, 75, 120, 213, 255, 86, -1, 300}) EXPECT_STREQ(CasOpName(op), "unknown") << op;
}

TEST(OpTable, ConstantNamesAreCaseSensitive) {
  EXPECT_EQ(CasLookupConstantName("TRUE"), kOpTrue);
  // Zero is the answer for no match, and a null name gets it too.
  EXPECT_EQ(CasLookupConstantName("true"), 0);
  EXPECT_EQ(CasLookupConstantName("ans"), kOpAns);
  EXPECT_EQ(CasLookupConstantName("\xEE\x01"), kOpImaginary);
  EXPECT_EQ(CasLookupConstantName("done"), kOpDone);
  EXPECT_EQ(CasLookupConstantName(nullptr), 0);
}

TEST(OpTable, CommandNames) {
  EXPECT_EQ(kCasCommandRowCount, 168);
  // Command names ignore case, unlike the constants above: "EXPAND" and "Expand" both give 61.
  const std::pair<const char*, int> cases[] = {
      {"EXPAND", 61}, {"Expand", 61}, {"toFrac", 203}, {"swap", 143}, {"collect", 57},
      {"diff", 34},   {"\xEE\x53", 35}, {"\xEE\x78list", 110}, {"cos\xED\xFC", 25},
      {"q\xEC\xF3", 176}, {"nonsense", 0}, {"", 0}, {"xor", 0}, {"bogus", 0},
  };
  for (const auto& [name, op] : cases) EXPECT_EQ(CasLookupCommandName(name), op) << name;
  // Every row finds its own op (the first row of a name wins).
  for (const CasCommandRow& row : kCasCommandRows) {
    const int found = CasLookupCommandName(row.name);
    // The name "collect" is exempt because a later row of that name finds the op of the first.
    EXPECT_TRUE(found == row.op || std::strcmp(row.name, "collect") == 0) << row.name;
    // Ops without a name in the table are skipped, as there is no text to compare.
    if (kCasOpTable[row.op].name) {
      EXPECT_STREQ(kCasOpTable[row.op].name, row.name);
    }
  }
}

}}  // namespace
