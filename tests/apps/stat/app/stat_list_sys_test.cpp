// Tests of the editor columns in "LISTSYS" and their formulas in "LISTCAL".
#include "apps/stat/app/stat_list_sys.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/stat/app/stat_cell_value.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives the column functions through one stored record, "LISTSYS", and one stored list,
// "LISTCAL", which the tests also reach directly with Mcs calls to damage or inspect them.
// Setting, clearing, deleting and purging columns act on the record, so each expected count
// depends on the calls before it. Most tests therefore start with ListSysReset, which sets the six
// default columns.
class ListSysTest : public AppDataTest {
 protected:
  // Both buffers start as "x", so an empty result proves that the query cleared them even when it
  // answers false. Nine bytes hold a name of eight characters and its terminator.
  static std::pair<std::string, std::string> Column(int n, bool* answer = nullptr) {
    char folder[9] = "x";
    char name[9] = "x";
    const bool result = ListSysGetColumn(n, folder, name);
    if (answer != nullptr) *answer = result;
    return {folder, name};
  }

  // Overwrites the first four bytes of the record, where the column count lies. A failed ASSERT in
  // here leaves this helper only; the calling test runs on.
  static void WriteCount(uint32_t count) {
    ASSERT_EQ(McsWriteBytes("system", kListSysName, 0, 4, &count), kMcsOk);
  }
};

TEST_F(ListSysTest, DefaultsAreSixSystemListsAndColumnsOutsideTheRangeAreEmpty) {
  ASSERT_TRUE(ListSysReset());
  EXPECT_EQ(ListSysGetCount(), 6);
  bool answer = false;
  EXPECT_EQ(Column(3, &answer), std::make_pair(std::string("system"), std::string("\xE4\x5F")));
  EXPECT_TRUE(answer);
  EXPECT_EQ(Column(7, &answer), std::make_pair(std::string(), std::string()));
  EXPECT_FALSE(answer);
  for (int n : {0, 100, -1}) {
    EXPECT_EQ(Column(n, &answer), std::make_pair(std::string(), std::string())) << n;
    EXPECT_FALSE(answer);
  }
}

TEST_F(ListSysTest, AMissingOrDamagedListSysIsRebuiltOnTheNextQuery) {
  struct Case {
    const char* what;
    void (*damage)();
  };
  const Case cases[] = {
      {"missing", [] { McsDeleteVariable("system", kListSysName); }},
      {"count 150", [] { WriteCount(150); }},
      {"wrong size", [] {
         McsDeleteVariable("system", kListSysName);
         // Right type but four bytes more than the 1588 of a valid record, so the size alone must
         // give the damage away. The next case keeps the size and changes the type.
         McsWriteVariable("system", kListSysName, kStatRecordType, 1592, nullptr);
       }},
      {"wrong type", [] {
         McsDeleteVariable("system", kListSysName);
         McsWriteVariable("system", kListSysName, 5, 1588, nullptr);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ListSysReset());
    // Column 9 raises the count to 9, so a count of 6 after the damage shows that the defaults
    // were restored, not the old columns.
    ASSERT_TRUE(ListSysSetColumn(9, "main", "data"));
    c.damage();
    // The order matters: reading the count and setting a column do not rebuild the record, while
    // the column query below does. Querying first would hide both failures.
    EXPECT_EQ(ListSysGetCount(), 0) << c.what;  // damaged reads as missing
    EXPECT_FALSE(ListSysSetColumn(2, "main", "x")) << c.what;
    bool answer = false;
    EXPECT_EQ(Column(1, &answer).second, "\xE4\x5D") << c.what;
    EXPECT_TRUE(answer);
    EXPECT_EQ(ListSysGetCount(), 6) << c.what;
    EXPECT_EQ(Bytes("system", kListSysName).size(), 1588u);
  }
}

TEST_F(ListSysTest, WithoutRoomForListSysTheDefaultColumnsAnswer) {
  McsDeleteVariable("system", kListSysName);
  // 200 bytes cannot hold the 1588-byte record, so the query has to answer without storing it.
  LeaveFree(200);
  bool answer = false;
  EXPECT_EQ(Column(2, &answer).second, "\xE4\x5E");
  EXPECT_TRUE(answer);
  EXPECT_EQ(Column(8, &answer).second, "");
  EXPECT_FALSE(answer);
  EXPECT_FALSE(Exists("system", kListSysName));
}

TEST_F(ListSysTest, ClearingTheLastColumnLowersTheCountToTheHighestAssigned) {
  ASSERT_TRUE(ListSysReset());
  ASSERT_TRUE(ListSysSetColumn(9, "main", "data"));
  EXPECT_EQ(ListSysGetCount(), 9);
  EXPECT_EQ(ListSysClearColumn(3), 0);
  EXPECT_EQ(ListSysGetCount(), 9);  // a lower column leaves the count
  EXPECT_EQ(ListSysClearColumn(9), 0);
  // Columns 7 and 8 were never assigned, so the count falls from 9 past them to 6.
  EXPECT_EQ(ListSysGetCount(), 6);
  for (int n : {1, 2, 4, 5}) ASSERT_EQ(ListSysClearColumn(n), 0);
  EXPECT_EQ(ListSysGetCount(), 6);
  // Columns 1 to 5 are already clear, so nothing assigned is left below 6 and the count drops
  // straight to 0.
  EXPECT_EQ(ListSysClearColumn(6), 0);
  EXPECT_EQ(ListSysGetCount(), 0);
  EXPECT_EQ(ListSysClearColumn(6), 0);  // above the count: nothing to do
}

TEST_F(ListSysTest, ColumnsAnswerForTheirListsAndPurgeDropsMissingOnes) {
  ASSERT_TRUE(ListSysReset());
  ASSERT_EQ(McsCreateList("system", "\xE4\x5D", 12, 0, 1), kMcsOk);
  ASSERT_TRUE(ListSysSetColumn(7, "main", "data"));
  ASSERT_TRUE(ListSysSetColumn(8, "nofolder", "data"));
  // The folder exists but the list does not, which gives -1; once created, the empty list gives 0.
  EXPECT_EQ(ListSysColumnLength(7), -1);
  EXPECT_EQ(ListSysCreateColumnList(7), 0);
  EXPECT_EQ(ListSysColumnLength(7), 0);
  EXPECT_EQ(ListSysColumnLength(8), 0);  // a missing folder leaves the column unassigned
  EXPECT_EQ(ListSysCreateColumnList(8), 4);
  EXPECT_EQ(ListSysClearColumn(8), 0);
  EXPECT_EQ(ListSysGetCount(), 7);
  StatCellValue cell;
  DecimalNumber x = {};
  x.bytes[0] = 3;
  x.bytes[11] = 0x10;
  cell.SetReal(x);
  EXPECT_TRUE(ListSysWriteCell(7, 1, cell));
  StatCellValue read;
  ASSERT_TRUE(ListSysReadCell(7, 1, &read));
  EXPECT_EQ(read.Kind(), kStatCellReal);
  EXPECT_FALSE(ListSysColumnIsProtected(7));
  ASSERT_EQ(McsLockVariable("main", "data"), kMcsOk);
  EXPECT_TRUE(ListSysColumnIsProtected(7));
  // A locked list is refused with 47 and its column stays assigned. After unlocking, the deletion
  // also clears the column, so the count goes from 7 to 6.
  EXPECT_EQ(ListSysDeleteColumnList(7), 47);
  ASSERT_EQ(McsUnlockVariable("main", "data"), kMcsOk);
  EXPECT_EQ(ListSysDeleteColumnList(7), 0);
  EXPECT_EQ(ListSysGetCount(), 6);
  for (const char* list : {"\xE4\x5E", "\xE4\x5F", "\xE4\x60", "\xE4\x61"}) McsDeleteVariable("system", list);
  ASSERT_EQ(McsDeleteVariable("system", "\xE4\x62"), kMcsOk);
  EXPECT_TRUE(ListSysPurge());  // list1 is left, list2 to list6 are gone
  EXPECT_TRUE(Column(1).first == "system");
  EXPECT_EQ(Column(2).first, "");
  EXPECT_EQ(ListSysGetCount(), 1);
  // The answer tells whether a column was dropped, and the first purge left none to drop.
  EXPECT_FALSE(ListSysPurge());
}

TEST_F(ListSysTest, FormulasGrowListCalWithEmptyTexts) {
  EXPECT_EQ(ListCalGetFormula(1), nullptr);
  // Setting formula 7 first creates the list and fills 1 to 6 with empty texts, so an unset
  // formula below the end reads as "" and one past the end as null.
  ASSERT_TRUE(ListCalSetFormula(7, ""));
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("system", kListCalName, &count), kMcsOk);
  EXPECT_EQ(count, 7u);
  for (int n = 1; n <= 7; ++n) EXPECT_STREQ(ListCalGetFormula(n), "") << n;
  ASSERT_TRUE(ListCalSetFormula(3, "list1*2"));
  EXPECT_STREQ(ListCalGetFormula(3), "list1*2");
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // Element indexes here count from 0, so index 2 is formula 3. Its seven characters and
  // terminator take the 8 bytes expected below.
  ASSERT_EQ(McsGetListElement("system", kListCalName, 2, &size, &address, &type), kMcsOk);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, 5);
  ASSERT_TRUE(ListCalSetFormula(2, nullptr));
  EXPECT_STREQ(ListCalGetFormula(2), "");
  EXPECT_FALSE(ListCalSetFormula(100, "x"));
  EXPECT_EQ(ListCalGetFormula(8), nullptr);
  // The four characters fill the element completely. The formula is then answered as null, as
  // reading it as a text would run past the element.
  ASSERT_EQ(McsSetListElement("system", kListCalName, 4, 0, 5, "abcd"), kMcsOk);  // no terminator
  EXPECT_EQ(ListCalGetFormula(1), nullptr);
  EXPECT_EQ(ListCalDelete(), 0);
}

}}  // namespace
