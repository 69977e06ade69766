// The financial catalogue: kind names, field labels, the pages' field and setting tables with
// their controls, and the look-ups over them.
#include "apps/finance/fin_catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/finance/fin_format.h"
#include "storage/messages.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks the financial catalogue's look-ups against literal expectations, so a changed table row,
// message id or range shows up as a mismatch here. The page kind is the key throughout: it selects
// a field table and a setting table, and the look-ups then search those tables by field id,
// setting index or position. One table of sizes drives the structural test over the page kinds,
// while smaller local tables sample single rows and input controls. Labels and option texts are
// held as message ids, which the tests turn into text through MsgGetText where the wording
// matters.
struct TableSize {
  int32_t kind;
  int32_t fields;
  std::vector<int32_t> settings;  // indexes in page order
};

// Settings are listed in the order the page holds them, which need not be ascending: compound
// interest has index 2 first and index 0 second. The start page is listed with no fields because
// its table must still exist and hold just the end marker.
const TableSize kSizes[] = {
    {kFinSimpleInterest, 5, {1}},     {kFinCompoundInterest, 7, {2, 0}}, {kFinCashFlow, 6, {}},
    {kFinAmortization, 12, {0}},      {kFinInterestConversion, 3, {}},   {kFinCostSellMargin, 3, {}},
    {kFinDayCount, 9, {1}},           {kFinDepreciation, 11, {}},        {kFinBond, 13, {1, 3, 4}},
    {kFinBreakEven, 7, {5, 6}},       {kFinMarginOfSafety, 3, {}},       {kFinOperatingLeverage, 4, {}},
    {kFinFinancialLeverage, 3, {}},   {kFinCombinedLeverage, 5, {}},     {kFinQuantityConversion, 6, {}},
    {kFinStartPage, 0, {}},
};

}}  // namespace

// The start page has a name but command 0, and kind 16, outside the catalogue, gives an empty
// string rather than null.
TEST(FinCatalogTest, KindNamesEndWithTheApplicationsName) {
  EXPECT_STREQ(FinKindName(kFinSimpleInterest), "Simple Interest");
  EXPECT_STREQ(FinKindName(kFinBond), "Bond Calculation");
  EXPECT_STREQ(FinKindName(kFinQuantityConversion), "Quantity Conversion");
  EXPECT_STREQ(FinKindName(kFinStartPage), "Financial");
  EXPECT_STREQ(FinKindName(16), "");
  EXPECT_EQ(FinKindCommand(kFinCashFlow), 2902);
  EXPECT_EQ(FinKindCommand(kFinStartPage), 0);
}

// Label 0 means no label. Several ids may share one message, as kFinBondPrc and kFinUnitPrc do, so
// a label can't be used to find its field. Id 64 gets the same 0 as an unlabelled id.
TEST(FinCatalogTest, LabelsOfTheSixtyFourIds) {
  int32_t without = 0;
  for (int32_t id = 0; id < kFinFieldIdCount; ++id) without += FinFieldLabelMessage(id) == 0;
  EXPECT_EQ(without, 5);  // the four unlabelled date parts and the unused 33
  EXPECT_EQ(FinFieldLabelMessage(33), 0);
  EXPECT_STREQ(MsgGetText(FinFieldLabelMessage(kFinSumInt)), "\xec\x78INT");
  EXPECT_EQ(FinFieldLabelMessage(kFinInt), FinFieldLabelMessage(kFinLevInt) - 35);
  EXPECT_EQ(FinFieldLabelMessage(kFinBondPrc), FinFieldLabelMessage(kFinUnitPrc));
  EXPECT_EQ(FinFieldLabelMessage(kFinQtySold), FinFieldLabelMessage(kFinQtyMade));
  EXPECT_EQ(FinFieldLabelMessage(64), 0);
}

TEST(FinCatalogTest, EveryPageHasItsSizesAndSettingOrder) {
  for (const TableSize& t : kSizes) {
    SCOPED_TRACE(t.kind);
    EXPECT_EQ(FinFieldCount(FinFieldTable(t.kind)), t.fields);
    const FinSettingEntry* settings = FinSettingTable(t.kind);
    // This has to be an assertion that stops the test, because the loop below indexes the
    // catalogue's array by the expected size.
    ASSERT_EQ(FinSettingCount(settings), static_cast<int32_t>(t.settings.size()));
    for (size_t k = 0; k < t.settings.size(); ++k) {
      EXPECT_EQ(settings[k].index, t.settings[k]);
      // Positions count from 1, which leaves 0 to mean that the page lacks the setting. For the
      // bond page's {1, 3, 4}, index 3 sits at k = 1 and so has position 2.
      EXPECT_EQ(FinSettingPosition(settings, t.settings[k]), static_cast<int32_t>(k) + 1);
    }
    // Every field's label is the field id's own label.
    for (const FinFieldEntry* e = FinFieldTable(t.kind); e->id != kFinTableEnd; ++e)
      EXPECT_EQ(e->label, FinFieldLabelMessage(e->id)) << e->id;
  }
  // A kind out of range gives null, unlike the start page, whose table is empty but can be walked.
  EXPECT_EQ(FinFieldTable(16), nullptr);
  EXPECT_EQ(FinSettingTable(-1), nullptr);
}

TEST(FinCatalogTest, SampleRowsOfTheFieldTables) {
  struct Row {
    int32_t kind, position, id, label, help;
  };
  // Position here counts from 0 within the page's table, while id is the same field id on
  // whichever page uses it. A label of 0 does not imply missing help: day count's id 29 has no
  // label but has help 2277.
  const Row rows[] = {
      {kFinSimpleInterest, 0, 0, 1774, 2084},  {kFinCompoundInterest, 5, 8, 1753, 2203},
      {kFinCashFlow, 1, 1, 1747, 2197},        {kFinAmortization, 10, 20, 1765, 1821},
      {kFinDayCount, 2, 29, 0, 2277},          {kFinDayCount, 8, 35, 1776, 1832},
      {kFinDepreciation, 10, 42, 1783, 1839},  {kFinBond, 5, 32, 0, 2087},
      {kFinBond, 12, 24, 1769, 2091},          {kFinBreakEven, 6, 52, 1792, 1849},
      {kFinMarginOfSafety, 1, 54, 1791, 2092}, {kFinOperatingLeverage, 0, 53, 1793, 2093},
      {kFinCombinedLeverage, 3, 59, 1798, 1855}, {kFinQuantityConversion, 5, 63, 1801, 2094},
  };
  for (const Row& r : rows) {
    // The table is indexed directly with no bounds check, so a new row's position must stay below
    // that page's field count in kSizes; quantity conversion has six fields, so 5 is its last.
    const FinFieldEntry& e = FinFieldTable(r.kind)[r.position];
    EXPECT_EQ(e.id, r.id) << r.kind << "/" << r.position;
    EXPECT_EQ(e.label, r.label) << r.kind << "/" << r.position;
    EXPECT_EQ(e.help, r.help) << r.kind << "/" << r.position;
  }
}

TEST(FinCatalogTest, SettingEntriesCarryTheirOptionTexts) {
  const FinSettingEntry* odd = FinFindSetting(FinSettingTable(kFinCompoundInterest), kFinSetOddPeriod);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(FinSettingOptionCount(odd), 3);
  // The third option's short label is an empty text while its long text is "Off", so the two
  // arrays must not be assumed to match in wording.
  EXPECT_STREQ(MsgGetText(odd->shortLabels[2]), "");
  EXPECT_STREQ(MsgGetText(odd->longTexts[2]), "Off");
  EXPECT_STREQ(MsgGetText(odd->title), "Odd Period");
  const FinSettingEntry* days = FinFindSetting(FinSettingTable(kFinSimpleInterest), kFinSetDaysInYear);
  ASSERT_NE(days, nullptr);
  EXPECT_STREQ(MsgGetText(days->shortLabels[0]), "360");
  EXPECT_STREQ(MsgGetText(days->longTexts[1]), "365 days");
  // FinSettingAt also counts from 1. The bond page's third setting is index 4, and position 4 is
  // past its end, hence the null below.
  const FinSettingEntry* interval = FinSettingAt(FinSettingTable(kFinBond), 3);
  ASSERT_NE(interval, nullptr);
  EXPECT_STREQ(MsgGetText(interval->longTexts[0]), "Term");
  EXPECT_EQ(FinSettingAt(FinSettingTable(kFinBond), 4), nullptr);
  EXPECT_EQ(FinSettingPosition(FinSettingTable(kFinCashFlow), kFinSetPaymentDate), 0);
}

TEST(FinCatalogTest, ControlsAndRanges) {
  struct Case {
    int32_t kind, id;
    FinControlSort sort;
    int32_t low, high;
  };
  // Sort and range depend on the page as well as the field. The same year field accepts 1901 to
  // 2099 for day count but 1902 to 2097 for bonds, and kFinRate is plain input for cash flow but
  // solvable for compound interest. Rows without a checked range expect 0 for both ends.
  const Case cases[] = {
      {kFinDayCount, kFinD1Year, kFinDatePart, 1901, 2099}, {kFinDayCount, kFinD2Year, kFinDatePart, 1901, 2099},
      {kFinBond, kFinD1Year, kFinDatePart, 1902, 2097},     {kFinBond, kFinD2Year, kFinDatePart, 1902, 2097},
      {kFinBond, kFinD2Month, kFinDatePart, 1, 12},         {kFinDayCount, kFinD1Day, kFinDatePart, 1, 31},
      {kFinDepreciation, kFinYr1, kFinInputInteger, 1, 12}, {kFinDepreciation, kFinJ, kFinInputInteger, 1, 256},
      {kFinCompoundInterest, kFinPy, kFinInputInteger, 1, 9999},
      {kFinAmortization, kFinPm1, kFinInputInteger, 1, 9999},
      {kFinDayCount, kFinDays, kFinSolveInteger, 0, 0},     {kFinDayCount, kFinD2FromD1, kFinNoControl, 0, 0},
      {kFinCashFlow, kFinCash, kFinCashEntry, 0, 0},        {kFinCashFlow, kFinRate, kFinInputNumber, 0, 0},
      {kFinCompoundInterest, kFinRate, kFinSolveNumber, 0, 0}, {kFinDepreciation, kFinRdv, kFinInputNumber, 0, 0},
      {kFinBond, kFinInt, kFinInputNumber, 0, 0},           {kFinBond, kFinYld, kFinSolveNumber, 0, 0},
      {kFinSimpleInterest, 33, kFinNoControl, 0, 0},
  };
  for (const Case& c : cases) {
    const FinControlInfo info = FinFieldControl(c.kind, c.id);
    EXPECT_EQ(info.sort, c.sort) << c.kind << "/" << c.id;
    EXPECT_EQ(info.low, c.low) << c.kind << "/" << c.id;
    EXPECT_EQ(info.high, c.high) << c.kind << "/" << c.id;
  }
  EXPECT_TRUE(FinFieldSolvable(kFinDayCount, kFinD1FromD2));
  EXPECT_FALSE(FinFieldSolvable(kFinDepreciation, kFinRdv));
  EXPECT_TRUE(FinFieldSolvable(kFinQuantityConversion, kFinQtyMade));
}

TEST(FinCatalogTest, LookUpsFindOnlyThePagesFields) {
  for (int32_t kind = 0; kind < kFinKindCount; ++kind) {
    const FinFieldEntry* table = FinFieldTable(kind);
    EXPECT_EQ(FinFindField(table, 33), nullptr) << kind;
    // The end marker is itself an entry's id, so a search must stop at it before comparing, or it
    // would return the marker as if it were a field.
    EXPECT_EQ(FinFindField(table, kFinTableEnd), nullptr) << kind;
    EXPECT_EQ(FinFieldHelp(table, 33), 0);
  }
  const FinFieldEntry* table = FinFieldTable(kFinCompoundInterest);
  EXPECT_STREQ(FinFieldLabelText(table, kFinPmt), "PMT");
  EXPECT_STREQ(FinFieldLabelText(table, kFinDays), "");
  EXPECT_EQ(FinNextField(table, kFinN)->id, kFinRate);
  // Stepping past either end gives null, not the end marker: kFinCy is the last field here and
  // kFinN the first. An id the page lacks, such as kFinDays, has no neighbour either.
  EXPECT_EQ(FinNextField(table, kFinCy), nullptr);
  EXPECT_EQ(FinPreviousField(table, kFinN), nullptr);
  EXPECT_EQ(FinPreviousField(table, kFinCy)->id, kFinPy);
  EXPECT_EQ(FinNextField(table, kFinDays), nullptr);
  EXPECT_EQ(FinFieldCount(FinFieldTable(kFinStartPage)), 0);
  EXPECT_EQ(FinSettingCount(FinSettingTable(kFinStartPage)), 0);
}
