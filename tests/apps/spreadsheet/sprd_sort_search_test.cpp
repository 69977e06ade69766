// Sorting rows by a key column and searching cells for a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_sort_search.h"
#include "sprd_sheet_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Sorts rows and searches ranges on small sheets, then reads the cells back to see what moved or
// was found. The sort tests put keys in column A and a row number or formula in column B,
// recalculate, and sort both columns by column 1. The random test compares the sheet with
// std::stable_sort under CompareKeys, a separate statement of the same order. The search tests
// make a new visitor for each search, since its start cell and options are set before Search is
// called.
TEST_F(SprdSheetTest, DescendingSortKeepsEmptyKeysAtTheBottom) {
  const char* keys[] = {"3", "", "7", "1", "", "5"};
  for (int r = 1; r <= 6; ++r) {
    sheet->SetCellText(r, 1, keys[r - 1], 2);
    // Column B carries the original row number, so after the sort it tells which row each key came
    // from.
    sheet->SetCellText(r, 2, std::to_string(r).c_str(), 2);
  }
  sheet->Recalculate();
  SprdCellRange range;
  range.Set(1, 1, 6, 2);
  SprdSortVisitor sort(sheet, range, false, 1);
  sort.Sort();
  std::vector<std::string> got;
  for (int r = 1; r <= 6; ++r) got.push_back(Shown(("A" + std::to_string(r)).c_str()));
  EXPECT_EQ(got, (std::vector<std::string>{"7", "5", "3", "1", "", ""}));
  // The largest key, 7, stood in row 3. The two empty keys stood in rows 2 and 5 and must end in
  // that order in rows 5 and 6.
  EXPECT_EQ(Shown("B1"), "3");
  EXPECT_EQ(Shown("B5"), "2") << "empty keys keep their order";
  EXPECT_EQ(Shown("B6"), "5");
}

TEST_F(SprdSheetTest, SortMovesRelativeReferencesByTheRowDisplacement) {
  // B reads the key of its own row; after the sort it still does.
  const int keys[] = {30, 10, 20};
  for (int r = 1; r <= 3; ++r) {
    sheet->SetCellText(r, 1, std::to_string(keys[r - 1]).c_str(), 2);
    sheet->SetCellText(r, 2, ("=A" + std::to_string(r) + "*2").c_str(), 2);
  }
  sheet->Recalculate();
  SprdCellRange range;
  range.Set(1, 1, 3, 2);
  SprdSortVisitor sort(sheet, range, true, 1);
  sort.Sort();
  // Key 10 moves from row 2 to row 1, so its =A2*2 shifts by -1 to =A1*2. Key 30 moves from row 1
  // to row 3, and its =A1*2 shifts by +2.
  EXPECT_EQ(Edit("B1"), "=A1*2");
  EXPECT_EQ(Edit("B3"), "=A3*2");
  // No Recalculate follows the sort here, so the displayed values must be right as soon as Sort
  // returns.
  EXPECT_EQ(Shown("A1"), "10");
  EXPECT_EQ(Shown("B1"), "20");
  EXPECT_EQ(Shown("B3"), "60");
}

// The sort's comparison written again: empty last in both directions, text after numbers
// ascending, numbers by value, texts by bytes.
struct Key {
  int kind;  // 0 empty, 1 number, 2 text
  int number;
  std::string text;
};

int CompareKeys(const Key& a, const Key& b, int order) {
  // Empty keys return before the result is multiplied by order. With order -1 an empty key against
  // 5 still gives 1, which keeps it last in a descending sort too.
  if (a.kind == 0) return b.kind != 0 ? 1 : 0;
  if (b.kind == 0) return -1;
  int r = 0;
  if (a.kind == 2 && b.kind == 2) {
    r = a.text < b.text ? -1 : a.text > b.text ? 1 : 0;
  } else if (a.kind == 2) {
    r = 1;
  } else if (b.kind == 2) {
    r = -1;
  } else {
    r = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  }
  return r * order;
}

TEST_F(SprdSheetTest, RandomKeyColumnsSortLikeAStableSortWithTheSameComparison) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 random(1211);
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    DocumentRef hold(new SprdSheet(1, 1));
    auto* s = static_cast<SprdSheet*>(hold.Get());
    const int n = 2 + static_cast<int>(random() % 30);
    std::vector<Key> keys;
    for (int r = 1; r <= n; ++r) {
      // Numbers run from -10 to 9 and texts have only 15 forms, so columns of up to 31 rows often
      // hold equal keys and put stability to the test.
      Key k{static_cast<int>(random() % 3), static_cast<int>(random() % 20) - 10, ""};
      if (k.kind == 2) k.text = std::string(1, static_cast<char>('a' + random() % 5)) + static_cast<char>('a' + random() % 3);
      keys.push_back(k);
      const std::string text = k.kind == 0 ? "" : k.kind == 1 ? std::to_string(k.number) : k.text;
      s->SetCellText(r, 1, text.c_str(), k.kind == 2 ? 1 : 2);
      s->SetCellText(r, 2, std::to_string(r).c_str(), 2);
    }
    s->Recalculate();
    const bool ascending = random() % 2 == 0;
    std::vector<int> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = i + 1;
    // Descending order goes through the comparison instead of reversing an ascending result, which
    // would turn ties around and bring empty keys to the top.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      return CompareKeys(keys[static_cast<size_t>(a - 1)], keys[static_cast<size_t>(b - 1)], ascending ? 1 : -1) < 0;
    });
    SprdCellRange range;
    range.Set(1, 1, n, 2);
    SprdSortVisitor sort(s, range, ascending, 1);
    sort.Sort();
    for (int i = 0; i < n; ++i) {
      // The tag in column B is compared, not the key, because two equal keys in the wrong order
      // would look the same.
      const SprdCell* tag = s->CellObjectAt(i + 1, 2);
      ASSERT_NE(tag, nullptr);
      MbString shown;
      tag->DisplayText(&shown);
      EXPECT_EQ(std::string(shown.Text()), std::to_string(rows[static_cast<size_t>(i)])) << "round " << round << " row " << i + 1;
    }
  }
}

TEST_F(SprdSheetTest, SearchMatchesCaseAndEntireCellAsAsked) {
  Put("A1", "abc");
  Put("B3", "xAB");
  sheet->Recalculate();
  SprdCellRange all;
  all.Set(1, 1, 5, 5);
  SprdSearchVisitor loose(sheet, all, SprdCellRef(1, 1));
  loose.resume = 0;
  const SprdCellRef found = loose.Search("aB");
  EXPECT_EQ(found.row, 1);  // "abc" holds "AB" too, and comes first by columns
  SprdSearchVisitor strict(sheet, all, SprdCellRef(1, 1));
  strict.matchCase = 1;
  // With case respected, the "abc" in A1 no longer matches, which leaves "xAB" in B3.
  EXPECT_EQ(strict.Search("AB").column, 2);
  SprdSearchVisitor entire(sheet, all, SprdCellRef(1, 1));
  entire.matchEntireCell = 1;
  // Both cells contain "ab" only as a part, so a whole-cell search misses and returns -1 for row
  // and column.
  const SprdCellRef none = entire.Search("ab");
  EXPECT_EQ(none.row, -1);
  EXPECT_EQ(none.column, -1);
  SprdSearchVisitor xab(sheet, all, SprdCellRef(1, 1));
  xab.matchEntireCell = 1;
  // Matching the entire cell does not turn on case matching: "XAB" still finds "xAB".
  EXPECT_EQ(xab.Search("XAB").row, 3);
}

TEST_F(SprdSheetTest, ResumedSearchThatCannotMoveVisitsNothing) {
  Put("A1", "ab");
  Put("B2", "ab");
  sheet->Recalculate();
  SprdCellRange all;
  all.Set(1, 1, 2, 2);
  // B2 is the last cell of the range. A resumed search goes on after its start cell and does not
  // wrap round, so neither B2 itself nor A1 is reported.
  SprdSearchVisitor search(sheet, all, SprdCellRef(2, 2));
  search.resume = 1;
  const SprdCellRef at = search.Search("ab");
  EXPECT_EQ(at.row, -1);
  SprdSearchVisitor next(sheet, all, SprdCellRef(1, 1));
  next.resume = 1;
  // Resuming from A1 passes over A1, although it matches, and finds B2.
  EXPECT_EQ(next.Search("ab").row, 2);
}

}}  // namespace
