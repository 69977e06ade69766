// Tests of the catalogue lists, their order and the page filling.
#include "numtext/catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace { inline namespace TLX_UNITY_ID {

// Reads row r as a C string from its fixed offset in the page, so the row must hold a terminator
// within its own bytes.
std::string Row(const char* page, int r) { return std::string(page + r * kCatalogRowBytes); }

// The hook lambdas capture nothing, so what they read or count lives at namespace scope; SetUp
// resets it before each test.
bool g_blocked = false;
int g_busyCalls = 0;

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_blocked = false;
    g_busyCalls = 0;
    CatalogHooks hooks;
    hooks.symbolicBlocked = [] { return g_blocked; };
    hooks.listLibraryFunctions = [](CatalogName* names, int max) {
      // Given out of order, so that a sorted result shows work done by CatalogUserNames. The last
      // name has exactly eight characters, the longest that leaves room for a terminator in nine
      // bytes.
      const char* mine[] = {"zeta", "Alpha", "beta", "full8byt"};
      int n = 0;
      for (const char* m : mine) {
        if (n == max) break;
        // strncpy writes no terminator after eight copied characters; the zero stored here at
        // index 8 ends "full8byt".
        std::memset(names[n].data(), 0, 9);
        std::strncpy(names[n].data(), m, 8);
        ++n;
      }
      return n;
    };
    // Counts calls whatever their argument, so switching busy on and off again counts as two.
    hooks.setBusy = [](bool) { ++g_busyCalls; };
    CatalogSetHooks(&hooks);
  }
  void TearDown() override { CatalogSetHooks(nullptr); }
};

TEST_F(CatalogTest, ListSizes) {
  EXPECT_EQ(CatalogListSize(kCatalogFunctions, false), 214);
  EXPECT_EQ(CatalogListSize(kCatalogFunctions, true), 159);
  EXPECT_EQ(CatalogListSize(kCatalogSysVars, false), 194);
  EXPECT_EQ(CatalogListSize(kCatalogCommands, false), 307);
  // The full list is the sum of the three: 214 + 194 + 307 = 715. Blocking takes 55 entries from
  // the functions but 58 from the full list, so three go from outside the function list.
  EXPECT_EQ(CatalogListSize(kCatalogAll, false), 715);
  EXPECT_EQ(CatalogListSize(kCatalogAll, true), 657);
}

TEST_F(CatalogTest, FunctionPageWithKey) {
  char page[kCatalogPageBytes];
  int top = 0;
  // The return value is the length of the whole list, not the number of rows filled; the key only
  // moves the start of the page.
  EXPECT_EQ(CatalogFillPage(page, {}, {}, kCatalogFunctions, 's', &top), 214);
  EXPECT_EQ(Row(page, 0), "seq(");
  g_blocked = true;
  EXPECT_EQ(CatalogFillPage(page, {}, {}, kCatalogFunctions, 's', &top), 159);
  EXPECT_EQ(Row(page, 0), "seq(");
  EXPECT_EQ(Row(page, 1), "shift(");  // sequence is blocked
}

TEST_F(CatalogTest, CommandStylesAndTheEnd) {
  char page[kCatalogPageBytes];
  int top = 0;
  CatalogFillPage(page, {}, {}, kCatalogCommands, 0, &top);
  EXPECT_EQ(Row(page, 0), "abExpR");
  EXPECT_EQ(Row(page, 1), "abExpReg ");
  EXPECT_EQ(Row(page, 2), " and ");
  top = 1000;  // kept inside the list: the last row
  CatalogFillPage(page, {}, {}, kCatalogCommands, 0, &top);
  EXPECT_EQ(top, 306);
  EXPECT_EQ(Row(page, 0), "\xEE\x05");
  // The buffer still held "abExpReg " here from the first call, so rows past the end of the list
  // must be emptied, not just left alone.
  EXPECT_EQ(Row(page, 1), "");
  top = 0;
  CatalogFillPage(page, {}, {}, kCatalogCommands, '*', &top);
  EXPECT_EQ(Row(page, 0), "+");  // the first entry that is no letter (0xEE03 counts as E)
}

TEST_F(CatalogTest, UserNamesSortedAndShown) {
  const auto names = CatalogUserNames();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_STREQ(names[0].data(), "Alpha");
  EXPECT_STREQ(names[1].data(), "beta");
  EXPECT_STREQ(names[3].data(), "zeta");
  EXPECT_EQ(g_busyCalls, 2);
  CatalogLongName other{};
  std::strcpy(other.data(), "main\\abcdefghijklm");  // 18 bytes: "(" does not fit
  char page[kCatalogPageBytes];
  int top = 0;
  EXPECT_EQ(CatalogFillPage(page, names, std::span(&other, 1), kCatalogUser, 0, &top), 5);
  EXPECT_EQ(Row(page, 0), "Alpha(");
  EXPECT_EQ(Row(page, 2), "full8byt(");
  EXPECT_EQ(Row(page, 4), "main\\abcdefghijklm");
  // The 715 built-in entries plus four user names. The names are merged in order, so "zeta(" has
  // to turn up within one page of the first Z entry.
  EXPECT_EQ(CatalogFillPage(page, names, {}, kCatalogAll, 'z', &top), 719);
  EXPECT_EQ(Row(page, 0), "ZAuto");
  bool sawZeta = false;
  for (int r = 0; r < kCatalogRows; ++r) sawZeta |= Row(page, r) == "zeta(";
  EXPECT_TRUE(sawZeta);
}

TEST_F(CatalogTest, NoHooksMeansNoUserNames) {
  CatalogSetHooks(nullptr);
  EXPECT_TRUE(CatalogUserNames().empty());
  char page[kCatalogPageBytes];
  // Without hooks nothing counts as blocked, hence the full 715; a null top is accepted too.
  EXPECT_EQ(CatalogFillPage(page, {}, {}, kCatalogAll, 0, nullptr), 715);
  EXPECT_EQ(CatalogFillPage(page, {}, {}, 9, 0, nullptr), 0);
}

TEST(CatalogOrder, LettersAndRanks) {
  // Zero means the entry belongs to the key's letter in either case, negative that it sorts before
  // it, positive after. Symbols come after the letters and share the key '*'.
  EXPECT_EQ(CatalogLetterMatch("sin", 'S'), 0);
  EXPECT_LT(CatalogLetterMatch("abs", 's'), 0);
  EXPECT_GT(CatalogLetterMatch("tan", 's'), 0);
  EXPECT_GT(CatalogLetterMatch("+", 's'), 0);
  EXPECT_EQ(CatalogLetterMatch("+", '*'), 0);
  EXPECT_LT(CatalogLetterMatch("abs", '*'), 0);
  EXPECT_EQ(CatalogLetterMatch("\xEE\x03", 'e'), 0);
  EXPECT_EQ(CatalogLetterMatch("\xEE\x02^", 'E'), 0);
  EXPECT_EQ(CatalogLetterMatch("\xEE\x01", 'i'), 0);
  // The two-byte names sort inside the alphabet: 0xEE03 falls between "det" and "Else", 0xEE02
  // between "Else" and "exp", and 0xEE01 between "If" and "iGcd".
  EXPECT_LT(CatalogCompareNames("det", "\xEE\x03"), 0);
  EXPECT_LT(CatalogCompareNames("\xEE\x03", "Else"), 0);
  EXPECT_LT(CatalogCompareNames("Else", "\xEE\x02^"), 0);
  EXPECT_LT(CatalogCompareNames("\xEE\x02^", "exp"), 0);
  EXPECT_LT(CatalogCompareNames("If", "\xEE\x01"), 0);
  EXPECT_LT(CatalogCompareNames("\xEE\x01", "iGcd"), 0);
  EXPECT_LT(CatalogCompareNames("zc", "+"), 0);
  EXPECT_LT(CatalogCompareNames("+", "\xEE\x10"), 0);
  EXPECT_LT(CatalogCompareNames("^", "^2"), 0);
  EXPECT_LT(CatalogCompareNames("abs", "acSeq"), 0);
  EXPECT_EQ(CatalogCompareNames("abs", "abs"), 0);
}

TEST(CatalogOrder, SortNames) {
  CatalogName names[4] = {{"b"}, {"B"}, {"a"}, {"1"}};
  CatalogSortNames(names, 4);
  // Case only breaks ties: "a" precedes "B", and "B" precedes "b" although it came in after it.
  // The digit goes last, unlike in ASCII order.
  EXPECT_STREQ(names[0].data(), "a");
  EXPECT_STREQ(names[1].data(), "B");
  EXPECT_STREQ(names[2].data(), "b");
  EXPECT_STREQ(names[3].data(), "1");
}

}}  // namespace
