// The grid's paste, fill, format commands and undo steps, and the clipboard item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "math2d/edit/clip_item.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "sprd_ui_test_util.h"
#include "ui/app_frame.h"
#include "ui/dep_node.h"
#include "ui/spreadsheet_options.h"

namespace { inline namespace TLX_UNITY_ID {

// Boxes shown through the store's box hook.
struct ShownBoxes {
  // Static, because the hook is a plain function with no object behind it. The list therefore
  // outlives a single test, and SetUp has to clear it.
  static inline std::vector<SysMessageBox> shown;
  // Keeps a copy and answers OK at once, so a test never waits for someone to close a box.
  static int Show(const SysMessageBox& box) {
    shown.push_back(box);
    return kSysBoxOk;
  }
};

class SprdCommandsTest : public SprdUiTest {
 protected:
  // The base class goes first, as the frame is added to the object manager. The frame is where the
  // tests look for the latest undo step, through FocusAction().
  void SetUp() override {
    SprdUiTest::SetUp();
    ShownBoxes::shown.clear();
    SysSetMessageBoxHook(ShownBoxes::Show);
    frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
  }
  // The grid goes before the base class tears down the rest, and the hook is taken out so that
  // later tests do not report into this list.
  void TearDown() override {
    DropGrid();
    SysSetMessageBoxHook(nullptr);
    SprdUiTest::TearDown();
  }
  // The cell's entry as typed again, "" for none.
  std::string Entry(int row, int column) const {
    // A missing cell and a cell of the empty kind both read as "". A formula gives its entry, such
    // as "=A1*2", and not its result, so the tests can see how references were moved.
    const SprdCell* cell = sheet->CellObjectAt(row, column);
    if (!cell || cell->Kind() == kSprdCellEmpty) return "";
    MbString text;
    cell->EditText(&text);
    return text.Text();
  }
  // Every cell's entry and format word, for comparing whole sheets.
  static std::string Snapshot(const SprdSheet& s) {
    // The used size opens the text, so two sheets with the same cells but different used bounds do
    // not compare equal. Computed results are left out: only formats and entries count.
    std::string out = std::to_string(s.usedRows) + "x" + std::to_string(s.usedColumns) + ";";
    for (int c = 1; c <= kSprdColumns; ++c) {
      // The size of the column's format is written for each column, with or without cells in it,
      // as a whole-column format makes no cells that the row loop could find.
      out += std::to_string(s.columnFormats.SizeAt(c)) + ",";
      // Row 1 is read even when the used row count is 0, so the loop runs at least once per
      // column.
      for (int r = 1; r <= std::max(s.usedRows, 1); ++r) {
        const SprdCellFormat* f = s.CellAt(r, c);
        if (!f) continue;
        out += std::to_string(r) + ":" + std::to_string(c) + "=" + std::to_string(f->FormatBits());
        // A position may have a format but no cell object. It then gets no quoted part, which
        // keeps it apart from a cell with an empty entry, written as ''. A cell A1 holding 5 reads
        // "1:1=", its format bits, then '5' and a semicolon.
        if (const SprdCell* cell = s.CellObjectAt(r, c)) {
          MbString text;
          cell->EditText(&text);
          out += "'" + std::string(text.Text()) + "'";
        }
        out += ";";
      }
    }
    return out;
  }
  // The arguments are first row, first column, last row, last column, so Range(2, 1, 21, 25) is A2
  // to column 25 of row 21.
  SprdCellRange Range(int r1, int c1, int r2, int c2) {
    SprdCellRange r;
    r.Set(r1, c1, r2, c2);
    return r;
  }

  AppFrame* frame = nullptr;
};

// The limit is checked from both sides: 20 x 25 = 500 cells are filled without a box, while 21 x
// 25 = 525 are refused with one box and leave the sheet as it was.
TEST_F(SprdCommandsTest, OneCellFillsASelectionOfAtMostFiveHundredCells) {
  sheet->SetCellText(1, 1, "7", 2);
  MakeGrid();
  SprdClipItem one(*sheet, Range(1, 1, 1, 1));
  grid->SelectRange(Range(2, 1, 21, 25));  // 20 rows x 25 columns
  ASSERT_TRUE(grid->PasteData(&one, true));
  // The comparison adds 1 for each cell that reads "7", so 500 means that no cell of the selection
  // was missed.
  int filled = 0;
  for (int r = 2; r <= 21; ++r)
    for (int c = 1; c <= 25; ++c) filled += Entry(r, c) == "7";
  EXPECT_EQ(filled, 500);
  EXPECT_TRUE(ShownBoxes::shown.empty());
  // Taken after the good paste, so the refused one is compared with the filled sheet and a partial
  // fill would show.
  const std::string before = Snapshot(*sheet);
  grid->SelectRange(Range(30, 1, 50, 25));  // 21 x 25
  EXPECT_FALSE(grid->PasteData(&one, true));
  ASSERT_EQ(ShownBoxes::shown.size(), 1u);
  EXPECT_EQ(ShownBoxes::shown[0].title, "ERROR!");
  EXPECT_EQ(ShownBoxes::shown[0].firstLine, "Range too large");
  EXPECT_EQ(ShownBoxes::shown[0].text, "Must contain less than 501 cells");
  EXPECT_EQ(Snapshot(*sheet), before);
}

TEST_F(SprdCommandsTest, PastedTextFillsValuesOrBecomesAFormula) {
  MakeGrid();
  grid->SetCursor(SprdCellRef(2, 2), false);
  // The list runs down from the cursor: its three values land in B2, B3 and B4, and that range is
  // left selected.
  ClipTextItem list("{1,2,3}");
  ASSERT_TRUE(grid->PasteData(&list, true));
  EXPECT_EQ(Entry(2, 2), "1");
  EXPECT_EQ(Entry(3, 2), "2");
  EXPECT_EQ(Entry(4, 2), "3");
  EXPECT_TRUE(grid->SelectionShown());
  EXPECT_EQ(std::string(grid->Selection().ToText().Text()), "B2:B4");
  // The paste above left B2:B4 selected. The selection is dropped so that the formula goes to the
  // cursor cell D1 alone.
  grid->ClearSelection();
  grid->SetCursor(SprdCellRef(1, 4), false);
  ClipTextItem formula("=A1");
  ASSERT_TRUE(grid->PasteData(&formula, true));
  EXPECT_EQ(Entry(1, 4), "=A1");
  // Without permission for plain text, a formula is not stored.
  grid->SetCursor(SprdCellRef(1, 5), false);
  // The same item that was stored in D1 is now refused: the call returns false and E1 stays
  // without an entry.
  EXPECT_FALSE(grid->PasteData(&formula, false));
  EXPECT_EQ(Entry(1, 5), "");
}

// Two ways to the same format: a bounded range gets real cells to carry the bold, while a whole
// column stores it once in columnFormats. Making cells for a whole column would be the costly
// mistake, so their absence is checked as well.
TEST_F(SprdCommandsTest, BoldMakesEmptyCellsOrChangesAWholeColumnsFormat) {
  MakeGrid();
  grid->SelectRange(Range(1, 1, 10, 1));
  grid->SetSelectionBold(true);
  int bold = 0;
  for (int r = 1; r <= 10; ++r) {
    const SprdCellFormat* f = sheet->CellAt(r, 1);
    // The null test comes first because a cell that was not made has no format to ask; it then
    // adds 0.
    bold += f && f->Bold();
  }
  EXPECT_EQ(bold, 10);
  // The row just below the selection must stay without a cell, which shows that the fill stops at
  // row 10.
  EXPECT_EQ(sheet->CellAt(11, 1), nullptr);
  // Row 0 at both ends stands for the whole column, so this is column C and not a single cell.
  grid->SelectRange(Range(0, 3, 0, 3));  // the whole column C
  grid->SetSelectionBold(true);
  ASSERT_NE(sheet->columnFormats.At(3), nullptr);
  EXPECT_TRUE(sheet->columnFormats.At(3)->Bold());
  EXPECT_EQ(sheet->CellAt(1, 3), nullptr) << "no cells made for a whole column";
}

// Bold, column width and paste are three separate changes, and running the step takes back only
// the last one. The step swaps states when it runs, so the same step undoes at the first run and
// redoes at the second.
TEST_F(SprdCommandsTest, UndoRestoresTheExactSheetAndASecondUndoRedoes) {
  sheet->SetCellText(1, 1, "5", 2);
  sheet->SetCellText(2, 1, "=A1*2", 2);
  MakeGrid();
  const std::string before = Snapshot(*sheet);
  grid->SelectRange(Range(1, 1, 3, 2));
  grid->SetSelectionBold(true);
  grid->SetColumnWidth(2, 60);
  ClipTextItem list("{7,8,9}");
  grid->ClearSelection();
  grid->SetCursor(SprdCellRef(5, 3), false);
  ASSERT_TRUE(grid->PasteData(&list, true));
  const std::string after = Snapshot(*sheet);
  // Makes sure that the changes show in the snapshot at all; if they did not, the comparisons
  // below would prove nothing.
  ASSERT_NE(after, before);
  ASSERT_NE(frame->FocusAction(), nullptr);
  // The step of the last change (the paste) takes the sheet back to before it.
  frame->FocusAction()->Run();
  const std::string undone = Snapshot(*sheet);
  EXPECT_NE(undone, after);
  // C5 is the first cell of the pasted list, so its empty entry shows that the paste itself was
  // taken back.
  EXPECT_EQ(Entry(5, 3), "");
  frame->FocusAction()->Run();
  // Compared as a whole sheet, so a redo that brought back the entries but lost a format or the
  // used size would fail.
  EXPECT_EQ(Snapshot(*sheet), after);
}

// Counts the living CountedSheetUndo objects. It is global and carries over between tests, so a
// test sets it to 0 before use.
int g_sheetsAlive = 0;
class CountedSheetUndo : public SprdSheetUndo {
 public:
  // The count goes up here and down in the destructor, which lets a test see that a step was
  // deleted without touching the deleted object.
  explicit CountedSheetUndo(SprdSheet* sheet) : SprdSheetUndo(sheet) { ++g_sheetsAlive; }
  ~CountedSheetUndo() override { --g_sheetsAlive; }
};

// Registering hands the step over: the next Register() deletes it. The count goes 1, 2 when the
// second is made, and back to 1 when that one is registered. After this "first" points to a
// deleted object and must not be used.
TEST_F(SprdCommandsTest, ANewStepDeletesThePreviousOneAndAStepWithoutCopyDoesNothing) {
  sheet->SetCellText(1, 1, "1", 2);
  g_sheetsAlive = 0;
  auto* first = new CountedSheetUndo(sheet.get());
  first->Register();
  EXPECT_EQ(g_sheetsAlive, 1);
  auto* second = new CountedSheetUndo(sheet.get());
  second->Register();
  EXPECT_EQ(g_sheetsAlive, 1) << "the first step went with its saved sheet";
  EXPECT_EQ(frame->FocusAction(), second);
  // No copy could be taken: Undo leaves the sheet alone.
  sheet->SetCellText(1, 1, "2", 2);
  // A plain SprdSheetUndo, which the counter does not see. Registering it deletes the second
  // counted step, so the count falls to 0.
  auto* empty = new SprdSheetUndo(sheet.get(), nullptr);
  empty->Register();
  EXPECT_EQ(g_sheetsAlive, 0);
  const std::string now = Snapshot(*sheet);
  // With no saved sheet to swap in, the run must keep the "2" in A1 and not replace the sheet with
  // nothing.
  frame->FocusAction()->Run();
  EXPECT_EQ(Snapshot(*sheet), now);
}

// The forms depend on the number of cells left after the range is cut to the used part: text is
// offered below 100 cells, math below 500, and the cell form in each case here. The sheet is
// filled to 10 x 50 so that the larger ranges are really in use.
TEST_F(SprdCommandsTest, ClipItemOffersItsFormsByCellCount) {
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 50; ++c) sheet->SetCellText(r, c, "1", 2);
  MakeGrid();
  struct Case {
    SprdCellRange range;
    bool text, math;
  };
  // The cases stand on both sides of each limit. 9 x 11 = 99 still has text and 10 x 10 = 100 has
  // not; 10 x 49 = 490 still has math and 10 x 50 = 500 has not. The 499-row range shrinks to 10
  // cells and so offers both.
  const Case cases[] = {{Range(1, 1, 9, 11), true, true},     // 99
                        {Range(1, 1, 10, 10), false, true},   // 100
                        {Range(1, 1, 1, 1), true, true},      // 1
                        {Range(1, 1, 499, 1), true, true},    // cut to the used 10 rows
                        {Range(1, 1, 10, 49), false, true},   // 490
                        {Range(1, 1, 10, 50), false, false}}; // 500
  for (const Case& c : cases) {
    SprdClipItem item(*sheet, c.range);
    EXPECT_TRUE(item.HasFormat(kSprdClipCells));
    EXPECT_EQ(item.HasFormat(kClipText), c.text) << c.range.ToText().Text();
    EXPECT_EQ(item.HasFormat(kClipMath), c.math) << c.range.ToText().Text();
  }
  // On the first sheet a tall range is cut to 10 rows, so the exact math limit needs a sheet with
  // that many used rows. Here 499 cells still offer math, and one more cell ends it.
  SprdSheet tall(1, 1);
  for (int r = 1; r <= 499; ++r) tall.SetCellText(r, 1, "1", 2);
  EXPECT_TRUE(SprdClipItem(tall, Range(1, 1, 499, 1)).HasFormat(kClipMath));
  tall.SetCellText(500, 1, "1", 2);
  EXPECT_FALSE(SprdClipItem(tall, Range(1, 1, 500, 1)).HasFormat(kClipMath));
}

TEST_F(SprdCommandsTest, RangeTextSeparatesCellsByTabAndRowsByReturn) {
  // The last entry is a quoted text. Only the first row is compared letter by letter below, so how
  // the quotes come out is left open.
  const char* values[2][3] = {{"1", "2", "3"}, {"4", "5", "\"x\""}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) sheet->SetCellText(r + 1, c + 1, values[r][c], 2);
  // Recalculated before the item is made, so the item is taken from a sheet with its results up to
  // date.
  sheet->Recalculate();
  SprdClipItem item(*sheet, Range(1, 1, 2, 3));
  MbString text;
  item.RangeText(&text);
  const std::string t = text.Text();
  // Separators stand between cells and not after them: two rows with two tabs each give 4 tabs,
  // and one return parts the rows. The checks on the last character catch a trailing one.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\t'), 4) << t;
  EXPECT_EQ(std::count(t.begin(), t.end(), '\r'), 1) << t;
  EXPECT_NE(t.back(), '\r');
  EXPECT_NE(t.back(), '\t');
  EXPECT_EQ(t.substr(0, 6), "1\t2\t3\r");
  // The two bytes EE 03 are replaced by a single "E", which gives "1.5E-3". The escape \x03 ends
  // at the "-", since that is no hex digit, so the "-3" behind it stays text.
  MbString withExponent("1.5\xEE\x03-3");
  SprdReplaceExponent(&withExponent);
  EXPECT_EQ(std::string(withExponent.Text()), "1.5E-3");
}

// The item's cells live in a copy sheet with a use count. Handing the cells to another item raises
// the count from 1 to 2 instead of copying, so a paste must not write into that shared sheet.
TEST_F(SprdCommandsTest, PastingIntoAnotherSheetSharesTheCopySheet) {
  sheet->SetCellText(1, 1, "3", 2);
  sheet->SetCellText(2, 1, "=A1+1", 2);
  SprdClipItem item(*sheet, Range(1, 1, 2, 1));
  EXPECT_EQ(item.Cells().UseCount(), 1);
  SprdClipItem received;
  item.GetData(&received, kSprdClipCells);
  EXPECT_EQ(received.Cells().Sheet(), item.Cells().Sheet()) << "no second copy";
  EXPECT_EQ(item.Cells().UseCount(), 2);
  // Pasted into another sheet; changing a pasted cell leaves the copy sheet as it was.
  auto target = std::make_unique<SprdSheet>(1, 1);
  // The fixture's sheet is swapped before the grid is made, so the grid works on the empty one.
  // The source sheet stays alive in "target" until the test ends.
  sheet.swap(target);
  MakeGrid();
  grid->SetCursor(SprdCellRef(4, 2), false);
  ASSERT_TRUE(grid->PasteData(&item, true));
  EXPECT_EQ(Entry(4, 2), "3");
  // A2 goes to B5, three rows down and one column right, and its reference moves by the same step,
  // from A1 to B4.
  EXPECT_EQ(Entry(5, 2), "=B4+1");
  // A change in the target after the paste must show in B4 only; the copy sheet's A1 is read next
  // and must still hold "3".
  sheet->SetCellText(4, 2, "10", 2);
  MbString copyText;
  item.Cells().Sheet()->CellObjectAt(1, 1)->EditText(&copyText);
  EXPECT_EQ(std::string(copyText.Text()), "3");
  EXPECT_EQ(Entry(4, 2), "10");
}

TEST_F(SprdCommandsTest, DrawingRecalculationKeepsTheSheetUnmodified) {
  MakeGrid();
  sheet->SetCellText(1, 1, "=2+3", 2);
  // Storing the entry may itself mark the sheet, so the mark is cleared by hand and a
  // recalculation is requested. What is set after this point comes from drawing.
  sheet->modified = 0;
  sheet->recalcPending = 1;
  ASSERT_FALSE(sheet->HasUnsavedChanges());
  grid->Redraw();
  Settle();
  // Checked along with the unsaved state: without it the test would also pass if drawing had
  // skipped the recalculation.
  EXPECT_EQ(sheet->recalcPending, 0);
  EXPECT_FALSE(sheet->HasUnsavedChanges());
}

// A press inside the selection starts the drag tool, and the place of the release decides the
// rest: the same cell gives a click that drops the selection, another cell moves the contents.
TEST_F(SprdCommandsTest, DragToolMovesTheSelectionAndAClickSelectsOneCell) {
  sheet->SetCellText(1, 1, "4", 2);
  sheet->SetCellText(2, 1, "=A1*2", 2);
  MakeGrid();
  UiGetObjectManager()->SetFocus(grid);
  grid->SelectRange(Range(1, 1, 2, 1));
  const UiRect a1 = grid->CellRect(1, 1), c2 = grid->CellRect(2, 3);
  // A press and release on the same cell: a click there.
  Pen(kUiMsgPenDown, a1.left + 5, a1.top + 3);
  // The tool is told by its number; 3 is the one that a press inside the selection brings up.
  EXPECT_EQ(grid->GetTool()->Kind(), 3);
  Pen(kUiMsgPenUp, a1.left + 5, a1.top + 3);
  EXPECT_FALSE(grid->SelectionShown());
  EXPECT_EQ(Entry(1, 1), "4");
  // Dragged from A1 to C2: A1:A2 goes to C2:C3, the reference moving with it.
  grid->SelectRange(Range(1, 1, 2, 1));
  // The pen goes from A1 to C2, one row down and two columns right. So A1 lands in C2, A2 lands in
  // C3, and "=A1*2" becomes "=C2*2".
  Pen(kUiMsgPenDown, a1.left + 5, a1.top + 3);
  Pen(kUiMsgPenMove, c2.left + 5, c2.top + 3);
  Pen(kUiMsgPenUp, c2.left + 5, c2.top + 3);
  // A move and not a copy: the source cell has to be empty afterwards.
  EXPECT_EQ(Entry(1, 1), "");
  EXPECT_EQ(Entry(2, 3), "4");
  EXPECT_EQ(Entry(3, 3), "=C2*2");
  EXPECT_EQ(std::string(grid->Selection().ToText().Text()), "C2:C3");
}

TEST_F(SprdCommandsTest, ColumnBorderDraggedWidensTheColumn) {
  MakeGrid();
  UiGetObjectManager()->SetFocus(grid);
  const UiRect a = grid->CellRect(1, 1);
  // The press is on the right edge of column A at height 5, in the heading above the cells, and
  // brings up tool 5 instead of a selection.
  Pen(kUiMsgPenDown, a.right, 5);
  EXPECT_EQ(grid->GetTool()->Kind(), 5);
  Pen(kUiMsgPenMove, a.right + 6, 5);
  // The release is 12 to the right of the old border and the move before it only 6. The width
  // follows the last position, so the two distances are not added up.
  Pen(kUiMsgPenUp, a.right + 12, 5);
  EXPECT_EQ(grid->CellRect(1, 1).Width(), 52);
  // The rectangle is read again because the border has moved. A further 60 on top of 52 would make
  // 112, but the width stops at 80.
  Pen(kUiMsgPenDown, grid->CellRect(1, 1).right, 5);
  Pen(kUiMsgPenUp, grid->CellRect(1, 1).right + 60, 5);
  EXPECT_EQ(grid->CellRect(1, 1).Width(), 80) << "capped by the format";
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The window side of the graph undo step: installs records in its sheet.
class GraphWindowDouble : public SprdGraphUndoWindow {
 public:
  // Keeps a plain pointer; the test holds the reference that keeps the sheet alive.
  explicit GraphWindowDouble(SprdSheet* sheet) : sheet(sheet) {}
  SprdSheet* GraphSheet() override { return sheet; }
  // The record is installed by reference and not copied. The counter lets the test check that each
  // run of the step installs exactly once.
  void InstallGraphRecord(const SprdGraphStateRef& record) override {
    sheet->SetGraphState(record.Get());
    ++installs;
  }
  // Sets the option only when it differs, so an unchanged flag does not touch the sheet.
  void ApplyGraphFlag(int flag) override {
    if (flag != sheet->GraphOption()) sheet->SetGraphOption(flag);
  }
  SprdSheet* sheet;
  int installs = 0;
};

TEST_F(SprdCommandsTest, GraphUndoSwapsTheRecordAndItsFlag) {
  // Copies of the record count their sheet, as the window's own reference does.
  auto* graphSheet = new SprdSheet(1, 1);
  // This reference keeps the sheet alive to the end of the test, so that the releases made by the
  // step or by a record do not delete it early.
  ShortRef held(graphSheet);
  graphSheet->SetGraphState(new SprdGraphState(SprdGraphSource()));
  graphSheet->GraphState()->graphKind = 3;
  graphSheet->SetGraphOption(0);
  GraphWindowDouble window(graphSheet);
  // The step is made while the kind is 3 and the flag 0; these are the values that its first run
  // has to bring back.
  auto* step = new SprdGraphUndo(&window);
  step->Register();
  // The step still refers to the record it was given. Without a record of its own, the sheet would
  // write the 5 below into the step's record too, and undo would have nothing older to restore.
  graphSheet->graphRecord.MakeUnique();
  graphSheet->GraphState()->graphKind = 5;
  graphSheet->SetGraphOption(1);
  frame->FocusAction()->Run();
  EXPECT_EQ(graphSheet->GraphState()->graphKind, 3);
  EXPECT_EQ(graphSheet->GraphOption(), 0);
  // The first run left the newer record and flag in the step, so the second run puts 5 and 1 back.
  // Two runs make two installs.
  frame->FocusAction()->Run();
  EXPECT_EQ(graphSheet->GraphState()->graphKind, 5);
  EXPECT_EQ(graphSheet->GraphOption(), 1);
  EXPECT_EQ(window.installs, 2);
  // The step was also given the address of "window", a local of this test, so it must not stay
  // registered after the test returns.
  frame->ReleaseFocusObject(step);  // before the last reference to the sheet goes
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Another application's field that takes ranges: answers the data request with an object
// and keeps what is pasted into it.
class RangeTaker : public UiObject {
 public:
  explicit RangeTaker(const UiRect& rect) : UiObject(rect, 77, 0) {}
  int16_t Message(UiMessage& m) override {
    // The sender passes the address of a pointer, and the new object is handed back through it. A
    // request without an address falls through to the base class.
    if (m.type == 3854 && m.Pointer()) {
      *static_cast<void**>(m.Pointer()) = new ClipTextItem("");
      return 0;
    }
    // The paste message itself carries no text here: it is read from the manager's clipboard item.
    // With no item there, the result is "".
    if (m.type == kUiMsgPaste) {
      MbString text;
      if (ClipItem* item = UiGetObjectManager()->GetClipboardItem()) item->GetText(&text);
      pasted = text.Text();
      return 0;
    }
    return UiObject::Message(m);
  }
  std::string pasted;
};

TEST_F(SprdCommandsTest, PenDraggedInFromAnotherFieldPicksARangeForIt) {
  MakeGrid();
  auto* taker = new RangeTaker(UiRect::Of(0, 200, 159, 210));
  UiGetObjectManager()->Add(taker, false);
  UiGetObjectManager()->SetFocus(grid);
  // The grid gets the focus first and then loses it to the taker, so the range is picked for a
  // field outside the grid.
  UiGetObjectManager()->SetFocus(taker);
  ASSERT_EQ(UiGetObjectManager()->GetInputTarget(), taker);
  // The tool is set by hand, since no press on the grid comes first that could choose one.
  grid->SetTool(new SprdRangePickTool(grid));
  const UiRect b2 = grid->CellRect(2, 2), c4 = grid->CellRect(4, 3);
  UiMessage enter;
  // The pen comes in already down from elsewhere, so the grid gets an enter message and no press.
  // That alone must start the range at B2.
  enter.type = kUiMsgPenEnter;
  enter.SetPoint(UiPoint{static_cast<int16_t>(b2.left + 5), static_cast<int16_t>(b2.top + 3)});
  grid->Message(enter);
  EXPECT_TRUE(grid->PointShown());
  UiMessage move;
  move.type = kUiMsgPenMove;
  move.target = grid;
  move.SetPoint(UiPoint{static_cast<int16_t>(c4.left + 5), static_cast<int16_t>(c4.top + 3)});
  grid->Message(move);
  EXPECT_EQ(std::string(grid->PointRange().ToText().Text()), "B2:C4");
  // A copy of the move, so the target and the point stay the same and only the type changes; the
  // range ends where it was last shown.
  UiMessage up = move;
  up.type = kUiMsgPenUp;
  grid->Message(up);
  // The paste is looked for only after things have settled; the range mark must be gone by then
  // and its text "B2:C4" be in the taker.
  Settle();
  EXPECT_FALSE(grid->PointShown());
  EXPECT_EQ(taker->pasted, "B2:C4");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The window side for drops: what went into the edit line.
class DropOwner : public SprdGridOwner {
 public:
  // Texts are appended, so a second insertion of the same drop would show in the comparison.
  void InsertEditText(const char* text) override { inserted += text; }
  std::string inserted;
};

TEST_F(SprdCommandsTest, MathObjectsPasteAsMatricesOrFallThroughToText) {
  MakeGrid();
  grid->SetCursor(SprdCellRef(2, 2), false);
  std::vector<NodeRef> cells;
  for (const char* t : {"1", "2", "3", "4"}) cells.emplace_back(new TextNode(MbString(t)));
  // The four nodes run row by row: 1 and 2 fill B2 and C2, 3 and 4 fill B3 and C3. The vector is
  // moved in and must not be used again.
  ClipMathItem matrix(NodeRef(new MatrixGrid(std::move(cells), 2, 2)));
  ASSERT_TRUE(grid->PasteData(&matrix, true));
  EXPECT_EQ(Entry(2, 2), "1");
  EXPECT_EQ(Entry(2, 3), "2");
  EXPECT_EQ(Entry(3, 2), "3");
  EXPECT_EQ(Entry(3, 3), "4");
  EXPECT_EQ(std::string(grid->Selection().ToText().Text()), "B2:C3");
  // A math object that is no matrix: its text.
  grid->ClearSelection();
  grid->SetCursor(SprdCellRef(6, 1), false);
  ClipMathItem single(NodeRef(new TextNode(MbString("7"))));
  ASSERT_TRUE(grid->PasteData(&single, true));
  EXPECT_EQ(Entry(6, 1), "7");
  // An object of no format the grid takes pastes nothing and registers no step.
  const FrameRunTarget* before = frame->FocusAction();
  const std::string sheetBefore = Snapshot(*sheet);
  ClipItem nothing;
  EXPECT_FALSE(grid->PasteData(&nothing, true));
  EXPECT_EQ(frame->FocusAction(), before);
  EXPECT_EQ(Snapshot(*sheet), sheetBefore);
}

// Tabs or their absence decide where a drop goes. With tabs the text is split into cells from the
// cursor on; without them it is handed to the owner for the edit line.
TEST_F(SprdCommandsTest, DroppedTextWithTabsFillsCellsOtherTextGoesToTheEditLine) {
  DropOwner owner;
  // Made by hand because this test needs its own owner, which records the text that the grid
  // passes on.
  grid = new SprdGridView(UiRect::Of(0, 0, 159, 119), sheet.get(), &owner);
  UiGetObjectManager()->Add(grid, false);
  grid->SetCursor(SprdCellRef(1, 1), false);
  // Tabs part the columns and the return parts the rows, so the four values fill A1, B1, A2 and
  // B2.
  ClipTextItem row("5\t6\r7\t8");
  grid->DropData(&row);
  EXPECT_EQ(Entry(1, 1), "5");
  EXPECT_EQ(Entry(1, 2), "6");
  EXPECT_EQ(Entry(2, 1), "7");
  EXPECT_EQ(Entry(2, 2), "8");
  grid->SetCursor(SprdCellRef(5, 5), false);
  ClipTextItem word("abc");
  grid->DropData(&word);
  EXPECT_EQ(Entry(5, 5), "") << "a drop stores no plain text";
  EXPECT_EQ(owner.inserted, "abc");
}

}}  // namespace
