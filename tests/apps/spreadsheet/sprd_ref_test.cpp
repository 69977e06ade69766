// Cell references and ranges: reference text both ways, moves, shifts, range operations
// and the stored forms.
#include "apps/spreadsheet/cells/sprd_ref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

// One reference text with its expected parse. Row and column carry the absolute mark as a minus
// sign, so "$b$7" gives -7 and -2 while "b7" gives 7 and 2. For texts that are no reference the
// two zeros are fillers and are not compared.
struct ParseCase {
  const char* text;
  int status;
  int row;
  int column;
  const char* printed;  // null: not checked
};

// "\xED\xEB" is the handheld's absolute-reference character, which parses like "$".
const ParseCase kParseCases[] = {
    {"A1", kSprdParseEnd, 1, 1, "A1"},
    {"BL1", kSprdParseEnd, 1, 64, "BL1"},
    {"BM1", kSprdParseNone, 0, 0, nullptr},
    {"A999", kSprdParseEnd, 999, 1, "A999"},
    {"A1000", kSprdParseNone, 0, 0, nullptr},
    {"$b$7", kSprdParseEnd, -7, -2, "$B$7"},
    {"b7", kSprdParseEnd, 7, 2, "B7"},
    {"  c12  ", kSprdParseEnd, 12, 3, "C12"},
    {"A1:C3", kSprdParseRange, 1, 1, "A1"},
    {"A1 :C3", kSprdParseRange, 1, 1, "A1"},
    {"A1+2", kSprdParseMore, 1, 1, "A1"},
    {"\xED\xEB" "B7", kSprdParseEnd, 7, -2, "$B7"},
    {"B\xED\xEB" "7", kSprdParseEnd, -7, 2, "B$7"},
    {"A0", kSprdParseNone, 0, 0, nullptr},
    {"7", kSprdParseNone, 0, 0, nullptr},
    {"AB", kSprdParseNone, 0, 0, nullptr},
    {"$", kSprdParseNone, 0, 0, nullptr},
    {"", kSprdParseNone, 0, 0, nullptr},
};

TEST(SprdRefText, ParsesAndPrintsReferences) {
  for (const ParseCase& c : kParseCases) {
    SprdCellRef ref;
    const char* stop = nullptr;
    EXPECT_EQ(ParseRefText(c.text, &stop, &ref), c.status) << c.text;
    // The stop pointer must be set even when parsing fails, and it may not pass the terminating
    // null.
    ASSERT_NE(stop, nullptr);
    EXPECT_LE(stop, c.text + std::strlen(c.text)) << c.text;
    if (c.status == kSprdParseNone) continue;
    EXPECT_EQ(ref.row, c.row) << c.text;
    EXPECT_EQ(ref.column, c.column) << c.text;
    // The printed form is normalised: lower case becomes upper case, blanks go, and either
    // absolute character comes out as "$".
    if (c.printed) {
      EXPECT_STREQ(ref.ToText().Text(), c.printed) << c.text;
    }
  }
}

// A component of 0 means that the row or column is missing. This is the state a reference gets
// when a move or deletion leaves it without a target, so it has to print without being mistaken
// for a real cell.
TEST(SprdRefText, MissingComponentsPrintAsQuestionMarks) {
  EXPECT_STREQ(SprdCellRef(5, 0).ToText().Text(), "?5");
  EXPECT_STREQ(SprdCellRef(0, 2).ToText().Text(), "B?");
  EXPECT_STREQ(SprdCellRef(0, 0).ToText().Text(), "??");
  EXPECT_STREQ(SprdCellRef(-999, -64).ToText().Text(), "$BL$999");
  // Column letters are bijective base 26.
  const std::pair<int, const char*> letters[] = {{26, "Z1"}, {27, "AA1"}, {52, "AZ1"}, {53, "BA1"}};
  // AA is 1 * 26 + 1 = 27, AZ is 1 * 26 + 26 = 52 and BA is 2 * 26 + 1 = 53; there is no zero
  // digit, so Z is followed directly by AA.
  for (const auto& [column, text] : letters) EXPECT_STREQ(SprdCellRef(1, column).ToText().Text(), text);
}

TEST(SprdRefText, RangesParseCornerByCorner) {
  SprdCellRef a;
  SprdCellRef b;
  const char* stop = nullptr;
  EXPECT_EQ(ParseRangeText("A1:C3", &stop, &a, &b), kSprdParseEnd);
  SprdCellRange range;
  range.SetFromRefs(a, b);
  EXPECT_EQ(range.row1, 1);
  EXPECT_EQ(range.column1, 1);
  EXPECT_EQ(range.row2, 3);
  EXPECT_EQ(range.column2, 3);
  // Both corners are required: a colon with nothing after it fails, and so does a single
  // reference.
  EXPECT_EQ(ParseRangeText("A1:", &stop, &a, &b), kSprdParseNone);
  EXPECT_EQ(ParseRangeText("A1", &stop, &a, &b), kSprdParseNone);
  // The first two corners are accepted, and the status tells that another colon follows the
  // second.
  EXPECT_EQ(ParseRangeText("A1:B2:C3", &stop, &a, &b), kSprdParseRange);
}

TEST(SprdRefText, FindRefStartWalksBackByWholeCharacters) {
  const char* text = "2*$A$12 ";
  // The end pointer lies behind the trailing blank, so the walk first skips the blank and then
  // goes back over "$A$12" to offset 2.
  EXPECT_EQ(FindRefStart(text, text + 8), text + 2);
  const char* plain = "x+AB3";
  EXPECT_EQ(FindRefStart(plain, plain + 5), plain + 2);
  const char* abs = "(\xED\xEB" "C\xED\xEB" "4";
  // Each absolute mark is two bytes here; the walk has to take both in one step to arrive at
  // offset 1, just after the parenthesis.
  EXPECT_EQ(FindRefStart(abs, abs + std::strlen(abs)), abs + 1);
  // 0xE5 0x41 is one two-byte character whose second byte is "A": the reference text
  // starts after it, not inside it.
  const char* wide = "\xE5" "A1";
  EXPECT_EQ(FindRefStart(wide, wide + 3), wide + 2);
  // With no text before the end pointer, the start comes back unchanged and nothing ahead of the
  // buffer is read.
  EXPECT_EQ(FindRefStart(text, text), text);
}

TEST(SprdRefMoves, ClampsMovesAndWraps) {
  SprdCellRef r(0, 70);
  // Clamp brings a component into 1 to 999 or 1 to 64, whereas ClampFromZero below also lets 0
  // stand. Both treat the value as a plain number there: row -3 becomes 0 and is not taken as
  // absolute row 3.
  r.Clamp();
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(r.column, 64);
  r = SprdCellRef(-3, 0);
  r.ClampFromZero();
  EXPECT_EQ(r.row, 0);
  r = SprdCellRef(998, 63);
  // Add stops at the last cell: 998 + 5 and 63 + 5 end at 999 and 64.
  r.Add(5, 5);
  EXPECT_EQ(r.row, 999);
  EXPECT_EQ(r.column, 64);
  // Copying a formula moves relative components only; one that leaves the sheet is 0.
  r = SprdCellRef(1, 1);
  // Row 1 - 1 gives 0, and only that component is lost; the column keeps its letter.
  r.MoveRelative(-1, 0);
  EXPECT_STREQ(r.ToText().Text(), "A?");
  r = SprdCellRef(-1, -1);
  r.MoveRelative(5, 5);
  EXPECT_STREQ(r.ToText().Text(), "$A$1");
  // Structural moves take absolute components along and keep their signs.
  r = SprdCellRef(-4, 2);
  // The move applies to the size of the component: -4 moved by 2 becomes -6, which is still
  // absolute, and not -2.
  r.MoveKeepingSigns(2, 0);
  EXPECT_STREQ(r.ToText().Text(), "B$6");
  r = SprdCellRef(998, 3);
  // Going past the last row continues at the top of the next column: 998 + 3 = 1001, less 999
  // rows, is row 2 of column 4.
  r.AdvanceWrapping(3, 0);
  EXPECT_EQ(r.row, 2);
  EXPECT_EQ(r.column, 4);
  r = SprdCellRef(999, 64);
  // The last cell of the sheet has no successor, so the reference stays where it is.
  r.AdvanceWrapping(1, 0);
  EXPECT_EQ(r.row, 999);
  EXPECT_EQ(r.column, 64);
  // Order goes by column first and by row within a column, with absolute signs ignored. Row 2 of
  // column 3 therefore comes before row 1 of column 4, and row 5 of column 2 comes after row 6 of
  // column 1.
  EXPECT_TRUE(SprdCellRef(2, 3).Before(SprdCellRef(1, 4)));
  EXPECT_TRUE(SprdCellRef(5, 3).After(SprdCellRef(4, 3)));
  EXPECT_TRUE(SprdCellRef(-5, 3).AtOrAfter(SprdCellRef(5, 3)));
  EXPECT_FALSE(SprdCellRef(5, 2).AtOrBefore(SprdCellRef(6, 1)));
}

TEST(SprdRanges, SortsNormalisesCountsAndPrints) {
  SprdCellRange r{5, 3, 2, 1};
  // Rows and columns are sorted independently, so two opposite corners given in either direction
  // become top left and bottom right.
  r.SortCorners();
  EXPECT_EQ(r.row1, 2);
  EXPECT_EQ(r.column1, 1);
  EXPECT_EQ(r.row2, 5);
  EXPECT_EQ(r.column2, 3);
  // Rows 0 to 0 stand for all rows; Normalize turns them into 1 to 999 and leaves columns 2 to 4
  // alone.
  r.Set(0, 2, 0, 4);
  r.Normalize();
  EXPECT_EQ(r.row1, 1);
  EXPECT_EQ(r.row2, 999);
  EXPECT_EQ(r.column1, 2);
  EXPECT_EQ(r.column2, 4);
  EXPECT_TRUE(r.CoversAllRows());
  EXPECT_FALSE(r.CoversAllColumns());
  EXPECT_EQ(r.RowCount() * r.ColumnCount(), 999 * 3);
  EXPECT_TRUE(r.Contains(SprdCellRef(-500, 3)));
  EXPECT_FALSE(r.Contains(SprdCellRef(500, 5)));
  // The range already covers row 10, so only its right edge moves, from column 4 to 6.
  r.ExtendTo(SprdCellRef(10, 6));
  EXPECT_EQ(r.column2, 6);
  SprdCellRange single{3, 2, 3, 2};
  EXPECT_STREQ(single.ToText().Text(), "B3");
  SprdCellRange wide{1, 1, 10, 3};
  EXPECT_STREQ(wide.ToText().Text(), "A1:C10");
  // Equality compares positions and ignores absolute marks. A caller that cares about the marks
  // has to compare the components itself.
  EXPECT_TRUE(wide.Equals(SprdCellRange{-1, 1, 10, -3}));
  SprdCellRange whole;
  whole.WholeSheet();
  EXPECT_TRUE(whole.CoversAllRows() && whole.CoversAllColumns());
}

// One structural change applied to one reference. A negative delta deletes the area's rows and a
// positive one inserts ahead of its first row; the outcome is given as printed text, so lost
// components show as question marks.
struct ShiftCase {
  const char* what;
  SprdCellRange area;
  int rowDelta;
  SprdCellRef before;
  const char* after;
};

// Builds full-width areas, columns 1 to 64, so that the column test does not influence the row
// cases. The casts are needed because braces do not allow an int to narrow to int16_t.
SprdCellRange Rows(int first, int last) { return SprdCellRange{static_cast<int16_t>(first), 1, static_cast<int16_t>(last), 64}; }

TEST(SprdShifts, AdjustOneReference) {
  const ShiftCase cases[] = {
      {"deleted row", Rows(3, 5), -3, SprdCellRef(4, 1), "??"},
      {"row below a deletion", Rows(3, 5), -3, SprdCellRef(9, 1), "A6"},
      {"row above a deletion", Rows(3, 5), -3, SprdCellRef(2, 1), "A2"},
      {"inserted at its row", Rows(4, 5), 2, SprdCellRef(4, 1), "A6"},
      {"above an insertion", Rows(4, 5), 2, SprdCellRef(3, 1), "A3"},
      {"absolute follows its cell", Rows(4, 5), 2, SprdCellRef(-9, -1), "$A$11"},
      {"one row above row 5", Rows(5, 5), 1, SprdCellRef(7, 1), "A8"},
  };
  // With rows 3 to 5 deleted, row 9 moves to 6, row 2 stays, and row 4 loses both components. With
  // two rows inserted at 4, row 4 moves to 6, row 3 stays and absolute row 9 becomes absolute 11.
  for (const ShiftCase& c : cases) {
    SprdRefShift shift;
    shift.area = c.area;
    shift.rowDelta = static_cast<int16_t>(c.rowDelta);
    SprdCellRef ref = c.before;
    const bool altered = shift.AdjustRef(&ref);
    EXPECT_STREQ(ref.ToText().Text(), c.after) << c.what;
    // The return value, the changed flag and a real difference in the reference must agree,
    // because callers decide from them whether a formula has to be stored again.
    EXPECT_EQ(altered, shift.changed != 0) << c.what;
    EXPECT_EQ(altered, ref.row != c.before.row || ref.column != c.before.column) << c.what;
  }
}

// Ranges shrink or grow instead of being lost with one corner. Deleting rows 1 to 3 from A2:A8
// leaves old rows 4 to 8, now A1:A5; deleting 6 to 9 from A2:A7 leaves A2:A5. An insertion at the
// first row moves the whole range, while one inside it moves the end only.
TEST(SprdShifts, AdjustRanges) {
  struct Case {
    const char* what;
    SprdCellRange area;
    int rowDelta;
    SprdCellRange before;
    const char* after;
  };
  const Case cases[] = {
      {"deletion inside", Rows(3, 5), -3, {2, 1, 8, 1}, "A2:A5"},
      {"deletion of the whole range", Rows(2, 9), -8, {3, 1, 8, 1}, "A?"},
      {"deletion over its start", Rows(1, 3), -3, {2, 1, 8, 1}, "A1:A5"},
      {"deletion past its end", Rows(6, 9), -4, {2, 1, 7, 1}, "A2:A5"},
      {"insertion inside", Rows(4, 5), 2, {2, 1, 8, 1}, "A2:A10"},
      {"insertion at its start", Rows(2, 3), 2, {2, 1, 8, 1}, "A4:A10"},
      {"insertion after", Rows(9, 9), 1, {2, 1, 8, 1}, "A2:A8"},
      {"range after a deletion", Rows(1, 1), -1, {4, 1, 6, 2}, "A3:B5"},
  };
  for (const Case& c : cases) {
    SprdRefShift shift;
    shift.area = c.area;
    shift.rowDelta = static_cast<int16_t>(c.rowDelta);
    SprdCellRange r = c.before;
    shift.AdjustRange(&r);
    std::string text = r.First().ToText().Text();
    if (r.row1 != r.row2 || r.column1 != r.column2) text += std::string(":") + r.Second().ToText().Text();
    EXPECT_EQ(text, c.after) << c.what;
  }
}

TEST(SprdShifts, ColumnsShiftLikeRows) {
  SprdRefShift shift;
  // Columns 2 and 3 are deleted over all rows, so F moves from 6 to 4, which is D, and the range A
  // to E ends at column 3.
  shift.area = SprdCellRange{1, 2, 999, 3};
  shift.columnDelta = -2;
  SprdCellRef ref(5, 6);
  EXPECT_TRUE(shift.AdjustRef(&ref));
  EXPECT_STREQ(ref.ToText().Text(), "D5");
  SprdCellRange r{1, 1, 4, 5};
  EXPECT_TRUE(shift.AdjustRange(&r));
  EXPECT_EQ(r.column2, 3);
  EXPECT_TRUE(shift.changed);
}

// Round trips through the stored form, and nothing written or read once the stream failed.
TEST(SprdRefStore, SavesAndLoadsBigEndian) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  // The same writes are made twice, before and after StartWritingPass, and the content holds them
  // once. Both passes have to make identical calls, which is why they share this lambda.
  auto save = [&] {
    SprdCellRef(-7, 2).Save(out);
    SprdCellRange{1, -2, 300, 64}.Save(out);
  };
  save();
  out.StartWritingPass();
  save();
  const std::vector<uint8_t> bytes = static_cast<MemoryStreamFile*>(out.File())->Content();
  // Each component takes two bytes, row before column and first corner before second: -7 is FF F9,
  // -2 is FF FE, 300 is 01 2C and 64 is 00 40. The sign, and with it the absolute mark, survives
  // in the stored value.
  const std::vector<uint8_t> expected = {0xFF, 0xF9, 0x00, 0x02, 0x00, 0x01, 0xFF, 0xFE, 0x01, 0x2C, 0x00, 0x40};
  EXPECT_EQ(bytes, expected);
  McsVarReader in(std::make_unique<MemoryStreamFile>(bytes));
  SprdCellRef ref;
  SprdCellRange range;
  ref.Load(in);
  range.Load(in);
  EXPECT_EQ(ref.row, -7);
  EXPECT_EQ(ref.column, 2);
  EXPECT_TRUE(range.Equals(SprdCellRange{1, 2, 300, 64}));
  // Equals ignores signs, so the absolute mark of the first column needs this check of its own.
  EXPECT_EQ(range.column1, -2);
  // Past the end: the read fails and the values stay as they were.
  ref.Load(in);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(ref.row, -7);
  range.Load(in);
  EXPECT_EQ(range.row2, 300);
}

}}  // namespace
