// Statistics of a cell range: the columns read and checked, copied into three temporary
// lists of "system", the calculation run on them and the result window opened; and what the
// statistics application reads of an open sheet (StatSheetHost).
#include <cstdio>
#include <string>
#include <vector>

#include "apps/graph/stat_graph_plot.h"
#include "apps/main/window_classes.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_globals.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_message.h"

namespace {

// The three names below are fixed, so a run uses the same variables of this folder as the run
// before it. StatRunScope deletes them at the end.
constexpr char kSystem[] = "system";
constexpr char kXList[] = "SprdXLST";
constexpr char kYList[] = "SprdYLST";
constexpr char kFreqList[] = "SprdFREQ";
constexpr uint8_t kRealElement = 1;
// These codes are what RunStatistics returns, with 0 for success. RepeatStatistics passes them on
// to SysShowError unchanged, next to the codes that come from StatCalc itself.
constexpr int kErrBreak = 1;
constexpr int kErrArgument = 8;
constexpr int kErrDimension = 9;
constexpr int kErrReference = 33;
constexpr int kStatOpenResults = 3210;
// The tool bar's control whose signal 8 makes a scatter graph and opens the statistics on it.
constexpr uint16_t kScatterStatsControl = 2640;

// Deletes the temporary lists and ends the busy state, whatever way the run ends.
class StatRunScope {
 public:
  // The destructor ends the busy state begun here, so the early returns of RunStatistics need no
  // cleanup of their own.
  StatRunScope() { SysBeginBusy(); }
  ~StatRunScope() {
    // Also runs when the lists were not created yet, for example after a column failed its test.
    for (const char* name : {kXList, kYList, kFreqList}) McsDeleteVariable(kSystem, name);
    SysEndBusy();
  }
  // A copy would delete the lists and end the busy state a second time.
  StatRunScope(const StatRunScope&) = delete;
  StatRunScope& operator=(const StatRunScope&) = delete;
};

// One column checked: its count of numbers and whether its first row held one.
int TestColumn(const SprdSheet& sheet, int column, int firstRow, int lastRow, int* count, bool* firstIsNumber) {
  *count = 0;
  *firstIsNumber = false;
  for (int row = firstRow; row <= lastRow; ++row) {
    // Asked once per row, so that a long column can be broken off.
    if (SysPendingInterrupt() != 0) return kErrBreak;
    const SprdCell* cell = sheet.CellObjectAt(row, column);
    // Empty cells are passed over without counting, so a column may be shorter than the range.
    if (!cell) continue;
    if (cell->IsNumeric()) {
      // A numeric cell without a number value spoils the column, even in the first row.
      if (!cell->HasNumberValue()) return kErrArgument;
      ++*count;
      if (row == firstRow) *firstIsNumber = true;
      continue;
    }
    // Only a heading may be something else, and it must say something.
    if (row != firstRow || !cell->HasContent()) return kErrArgument;
  }
  // A column of empty cells passes as well, with a count of 0.
  return 0;
}

// ToCells and ToHost translate between the cell engine's range and the plain one that
// StatSheetHost deals in.
SprdCellRange ToCells(const SprdRange& r) {
  SprdCellRange range;
  range.Set(r.row1, r.column1, r.row2, r.column2);
  return range;
}

SprdRange ToHost(const SprdCellRange& r) {
  return SprdRange{r.row1, r.column1, r.row2, r.column2};
}

// The range a text names, corners sorted and made positive; false for none.
bool ParseRangeOf(const char* text, SprdCellRange* range) {
  if (!text) return false;
  const char* stop = nullptr;
  SprdCellRef first, second;
  const int status = ParseRangeText(text, &stop, &first, &second);
  // The text was read to its end but the second reference lacks a row or a column: the first one
  // then stands for both corners, giving a range of one cell.
  if (status == kSprdParseEnd && first.row != 0 && first.column != 0 && (second.row == 0 || second.column == 0)) {
    second = first;
  } else if (status != kSprdParseEnd) {
    // One reference alone.
    SprdCellRef one;
    if (ParseRefText(text, &stop, &one) != kSprdParseEnd) return false;
    first = second = one;
  }
  // Drops the signs first, so that the test below finds only a missing row or column, which is 0.
  first = first.Magnitudes();
  second = second.Magnitudes();
  if (first.row < 1 || first.column < 1 || second.row < 1 || second.column < 1) return false;
  range->SetFromRefs(first, second);
  // A range typed from its far corner, such as D9:B2, becomes B2:D9, so callers can loop from
  // first to last.
  range->SortCorners();
  return true;
}

}  // namespace

// Checks the columns, copies their numbers into the temporary lists, runs StatCalc on them and
// shows the stored results. The return value is 0 or an error code, and showing the error is left
// to the caller.
int SprdWindow::RunStatistics(const SprdCellRange& given, int kind) {
  // Range and kind are remembered before the checks, because RepeatStatistics runs again with
  // exactly these.
  statRange_ = given;
  statKind_ = static_cast<int16_t>(kind);
  if (!sheet_) return kErrDimension;
  SprdCellRange range = given;
  range.SortCorners();
  const int columns = range.ColumnCount();
  // Kind 1 takes values and optional frequencies. The other kinds take y alone, x and y, or x, y
  // and frequencies.
  if (kind == 1 ? (columns < 1 || columns > 2) : (columns < 1 || columns > 3)) return kErrDimension;
  // Opened only after the shape checks, so a range of the wrong width returns without touching the
  // lists or the busy state.
  StatRunScope scope;
  const int firstRow = range.FirstRow(), lastRow = range.LastRow(), firstColumn = range.FirstColumn();
  const int tested = (kind == 1 && columns == 1) ? 1 : columns;
  int count = 0;
  bool anyFirstNumber = false;
  for (int c = 0; c < tested; ++c) {
    int n = 0;
    bool firstIsNumber = false;
    if (const int code = TestColumn(*sheet_, firstColumn + c, firstRow, lastRow, &n, &firstIsNumber)) return code;
    // The first column sets the count of numbers and the others must match it.
    if (c == 0) count = n;
    else if (n != count) return kErrDimension;
    anyFirstNumber = anyFirstNumber || firstIsNumber;
  }
  // One number in the first row makes that row data; otherwise it is taken as headings. With a
  // text in A1 and numbers in A2 to A4, count is 3 and reading starts at row 2.
  const int dataRow = anyFirstNumber ? firstRow : firstRow + 1;
  // The three lists are made for every kind, at the same length, even when the frequencies or the
  // x values go unused.
  for (const char* name : {kXList, kYList, kFreqList})
    if (McsCreateList(kSystem, name, sizeof(DecimalNumber), static_cast<uint32_t>(count), kRealElement) != kMcsOk)
      return 4;
  // Where each selected column goes.
  const char* targets[3] = {kXList, nullptr, nullptr};
  if (kind == 1) {
    targets[1] = kFreqList;
  } else if (columns == 1) {
    targets[0] = kYList;
  } else {
    targets[1] = kYList;
    targets[2] = kFreqList;
  }
  // A single column of another kind than 1 holds y values, and the x list is filled with 1, 2, 3
  // and so on.
  const bool counting = kind != 1 && columns == 1;
  uint32_t index = 0;
  for (int row = dataRow; row <= lastRow; ++row) {
    if (SysPendingInterrupt() != 0) return kErrBreak;
    // A row with an empty first column is skipped without moving index, so the lists have no holes
    // where the sheet has blank rows.
    if (!sheet_->CellObjectAt(row, firstColumn)) continue;
    for (int c = 0; c < columns && c < 3; ++c) {
      const SprdCell* cell = sheet_->CellObjectAt(row, firstColumn + c);
      if (!cell || !targets[c]) continue;
      const DecimalNumber value = cell->ValueAsNumber();
      McsSetListElement(kSystem, targets[c], sizeof value, index, kRealElement, &value);
    }
    if (counting) {
      const DecimalNumber position(static_cast<int32_t>(index + 1));
      McsSetListElement(kSystem, kXList, sizeof position, index, kRealElement, &position);
    }
    ++index;
  }
  const bool frequencies = (kind == 1 && columns == 2) || (kind != 1 && columns == 3);
  StatCalc calc;
  calc.SetXList(kSystem, kXList, false);
  if (kind != 1) calc.SetYList(kSystem, kYList, false);
  if (frequencies) calc.SetFreq(kSystem, kFreqList, false, false);
  else calc.SetFreq(nullptr, nullptr, true, false);
  calc.SetKind(kind, false);
  if (const uint16_t code = calc.Run(true)) {
    calc.DeleteWorkLists();
    return code;
  }
  // The results are stored while the work lists still exist, and the code is looked at only after
  // the lists are deleted, so a failed store cleans up too.
  const uint16_t stored = calc.StoreResults();
  calc.DeleteWorkLists();
  if (stored != 0) return stored;
  // The window is fed from the stored results read back here, not from calc.
  StatCalcParams params;
  if (params.Load() != 0) return kErrReference;
  int shown = params.kind;
  if (shown == 3 && StupGetFlag(51) == 1) shown = 14;
  // The scope ends after this call: the temporary lists still exist while the window opens and are
  // gone when the function returns.
  SprdShowStatResults(kStatOpenResults, params, shown, 0);
  return 0;
}

void SprdShowStatResults(int command, StatCalcParams params, int shown, int focus) {
  // The window opener builds the window empty: the calculation is handed to it afterwards.
  if (!AppOpenWindowThroughHook(command, shown, focus)) return;
  // Only this by-value copy takes the kind shown, so the caller's parameters keep theirs.
  params.kind = shown;
  StatWindowSetCalcKind(&params, 0);
}

// Recalculates for a result window in the other pane, and does nothing unless statRepeat_ is 1 and
// a run has been remembered.
void SprdWindow::RepeatStatistics(bool force) {
  AppFrame* frame = Frame();
  if (!frame || statRepeat_ != 1) return;
  AppWindow* other = frame->OtherPane(this);
  if (!other || other->type != kResultWindow) return;
  if (statKind_ == 0) return;
  // Without force, an active graph window is left undisturbed.
  if (!force && frame->Active() && frame->Active()->type == kGraphWindow) return;
  if (const int code = RunStatistics(statRange_, statKind_)) {
    SysShowError(code, 0);
    SoftKeyboardHide();
    // Switched off after a failure, or the same error box would come back at each later call.
    statRepeat_ = 0;
  }
}

// ---------------------------------------------------------------------------
// StatSheetHost

SprdRange SprdWindow::Selection() const {
  return grid_ ? ToHost(grid_->SelectionRange()) : SprdRange{};
}

void SprdWindow::MoveCursor(int row, int column) {
  if (grid_) grid_->SetCursor(SprdCellRef(row, column), true);
  ShowStatus(true);
}

bool SprdWindow::PasteText(const char* text) {
  if (!grid_ || !sheet_ || !text || !*text) return false;
  // Undo is saved before the first cell changes. If that fails, the sheet stays as it was.
  if (!grid_->SaveUndo()) return false;
  const SprdCellRef at = grid_->CursorCell();
  const std::string t = text;
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}') {
    // A list: its elements fill cells downwards from the cursor.
    std::vector<std::string> items;
    std::string item;
    // Commas inside brackets belong to an element: {1,max(2,3),4} gives the three items 1,
    // max(2,3) and 4.
    int depth = 0;
    // Runs from the second character to the last but one, leaving out the outer braces.
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      const char ch = t[i];
      if (ch == '{' || ch == '(' || ch == '[') ++depth;
      if (ch == '}' || ch == ')' || ch == ']') --depth;
      if (ch == ',' && depth == 0) {
        items.push_back(item);
        item.clear();
      } else {
        item += ch;
      }
    }
    // The last element has no comma after it. An empty list {} therefore yields one empty item.
    items.push_back(item);
    // Elements that would fall below the last row of the sheet are dropped.
    for (size_t i = 0; i < items.size() && at.row + static_cast<int>(i) <= kSprdRows; ++i)
      sheet_->SetCellText(at.row + static_cast<int>(i), at.column, items[i].c_str(), 2);
  } else {
    sheet_->PasteText(text, at.row, at.column);
  }
  // The text comes from the statistics result window's Paste, which goes on pasting: running
  // the statistics again would build that window anew under it.
  Refresh(false);
  return true;
}

void SprdWindow::SetCellEntryLayout(bool on) {
  AppFrame* frame = Frame();
  AppWindow* user = frame ? frame->Active() : nullptr;
  // The sheet's own line shows the keypad while a reference is typed in it.
  if (user && user != this) SprdSetBarKeypad(user->GetToolBar(), on);
}

void SprdWindow::PostToolSignal() {
  UiMessage m;
  // The control number is shifted by 16 to leave room for the signal number, here 8. Queueing the
  // message means that the window handles it later, not inside this call.
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + kScatterStatsControl * 16 + 8);
  m.target = this;
  m.source = this;
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
}

// With a null range this only tests the text. On failure *range is left alone.
bool SprdWindow::ParseRange(const char* text, SprdRange* range) const {
  SprdCellRange parsed;
  if (!ParseRangeOf(text, &parsed)) return false;
  if (range) *range = ToHost(parsed);
  return true;
}

bool SprdWindow::NarrowToData(SprdRange* range) const {
  if (!sheet_ || !range) return false;
  SprdCellRange cells = ToCells(*range);
  // A true result from FindDataRange counts as failure here, and the caller's range then stays
  // unchanged.
  if (sheet_->FindDataRange(&cells)) return false;
  *range = ToHost(cells);
  return true;
}

std::string SprdWindow::RangeText(const SprdRange& range) const { return ToCells(range).ToText().Text(); }

std::string SprdWindow::CellText(int row, int column) const {
  return SprdCellRef(row, column).ToText().Text();
}

// Returns the number of values copied, -1 for a column with a gap, and 0 for a bad range, a list
// that could not be created or a column without numbers.
int32_t SprdWindow::CopyColumnToList(const char* rangeText, int n, const char* folder) {
  SprdCellRange range;
  if (!sheet_ || !ParseRangeOf(rangeText, &range) || range.ColumnCount() != 1 || range.RowCount() < 1) return 0;
  char name[16];
  // Only the last two digits of n count: 7 and 107 both name cells07.
  std::snprintf(name, sizeof name, "cells%02u", static_cast<unsigned>(n) % 100u);
  const int column = range.FirstColumn();
  std::vector<DecimalNumber> values;
  // Empty cells before the first number and after the last one are no gap.
  bool gap = false;
  for (int row = range.FirstRow(); row <= range.LastRow(); ++row) {
    const SprdCell* cell = sheet_->CellObjectAt(row, column);
    const bool number = cell && cell->HasNumberValue();
    if (!number) {
      // Set only once a number has been read. For empty, 4, 5, empty it ends true without harm,
      // but a further number after that makes the result -1.
      gap = !values.empty();
      continue;
    }
    if (gap) return -1;
    values.push_back(cell->ValueAsNumber());
  }
  // Created after the whole column has passed, so a gap leaves no list behind.
  if (McsCreateList(folder, name, sizeof(DecimalNumber), static_cast<uint32_t>(values.size()), kRealElement) !=
      kMcsOk)
    return 0;
  for (size_t i = 0; i < values.size(); ++i)
    McsSetListElement(folder, name, sizeof(DecimalNumber), static_cast<uint32_t>(i), kRealElement, &values[i]);
  return static_cast<int32_t>(values.size());
}

// Writes one bracketed group per row: a block with 1, 2 above 3, 4 becomes [[1,2],[3,4]].
std::string SprdWindow::RangeToMatrixText(const char* rangeText) {
  SprdCellRange range;
  if (!sheet_ || !ParseRangeOf(rangeText, &range) || range.IsEmpty()) return "";
  std::string text = "[";
  for (int row = range.FirstRow(); row <= range.LastRow(); ++row) {
    if (row != range.FirstRow()) text += ",";
    text += "[";
    for (int column = range.FirstColumn(); column <= range.LastColumn(); ++column) {
      if (column != range.FirstColumn()) text += ",";
      if (const SprdCell* cell = sheet_->CellObjectAt(row, column))
        text += MbString::FromNumber(cell->ValueAsNumber()).Text();
    }
    text += "]";
  }
  return text + "]";
}
