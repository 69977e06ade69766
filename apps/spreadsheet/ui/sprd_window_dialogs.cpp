// What the spreadsheet window does with its dialogs: Goto Cell, Select Range, Column Width,
// Fill Range, Sort, Options, Number Format, Search, Import and Export.
#include <string>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_import_export.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_sort_search.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "apps/spreadsheet/ui/sprd_dialogs.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "cas/applayer/heap_tree.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"

namespace {

// Runs each command in the same order: a starting value is taken from the grid or the sheet, the
// dialog edits it through a pointer, and a cancelled dialog leaves the cells as they were. The
// fills, the column width, Sort and import call SaveUndo after the dialog is accepted and before
// the first change, and give up when it returns false. Search keeps its choices in searchState_,
// so that Search Again can run without a dialog. The results reach the user through the grid's
// cursor or selection, message boxes and the sheet's errorMessage.
constexpr int kMsgNotFound = 1606;
constexpr int kMsgNoData = 1629;
constexpr int kMsgNotAll = 1627;

void ErrorBox(int message) {
  SysMessageBox box;
  box.title = MsgGetText(340);
  box.text = MsgGetText(message);
  SysShowMessageBox(box);
}

// The selection, or the used part of the whole sheet when it is one cell.
SprdCellRange SearchRange(SprdSheet* sheet, SprdCellRange range) {
  // A single selected cell gives 1 * 1 = 1 and widens to the whole sheet, while a selection of 2
  // rows by 1 column gives 2 and keeps its bounds before trimming.
  if (range.RowCount() * range.ColumnCount() == 1) range.WholeSheet();
  sheet->TrimRangeToData(&range);
  return range;
}

}  // namespace

// The cases leave by break, not return, so the status update at the end also follows a cancelled
// dialog, a refused undo and an unknown command.
void SprdWindow::DialogCommand(uint16_t command) {
  if (!grid_ || !sheet_) return;
  switch (command) {
    case 2609: {
      SprdCellRef cell = grid_->CursorCell();
      if (SprdGotoCellDialog(toolLine_, &cell)) grid_->SetCursor(cell, true);
      else grid_->Redraw();
      break;
    }
    case 2608: {
      SprdCellRange range = grid_->SelectionRange();
      if (SprdSelectRangeDialog(toolLine_, &range)) grid_->SelectRange(range);
      else grid_->Redraw();
      break;
    }
    case 2624: {
      SprdCellRange range = grid_->SelectionRange();
      // The width offered is that of the cursor's column, but the accepted one goes to every
      // column from the range's first to its last.
      int width = sheet_->columnFormats.SizeAt(grid_->CursorCell().column);
      if (!SprdColumnWidthDialog(toolLine_, &width, &range)) {
        grid_->Redraw();
        break;
      }
      if (!grid_->SaveUndo()) break;
      SprdSetWidthVisitor visitor(sheet_, width);
      visitor.SetWidth(range.FirstColumn(), range.LastColumn());
      Refresh();
      break;
    }
    case 2607: {
      SprdCellRange range = grid_->SelectionRange();
      std::string formula = editLine_ ? editLine_->Field()->TextString() : "";
      if (!SprdFillRangeDialog(toolLine_, &range, &formula)) {
        Refresh();
        break;
      }
      if (!grid_->SaveUndo()) break;
      // The formula is written for the range's first cell; the fill moves its relative
      // references for each of the others.
      SprdSheet clip(1, 1);
      // The one-cell scratch sheet holds the formula only for this case. For the range B2:B4 and
      // the formula =A2, cell B3 gets =A3 and B4 gets =A4.
      clip.SetCellText(1, 1, formula.c_str(), 2);
      sheet_->FillFromCell(clip, range.First(), range);
      grid_->SetCursor(range.First(), true);
      Refresh();
      break;
    }
    case 2635: {
      SprdCellRange range = SearchRange(sheet_, grid_->SelectionRange());
      bool ascending = true;
      // The key is taken after SearchRange has widened or trimmed the range, so the column first
      // offered lies inside the range to be sorted.
      int key = range.FirstColumn();
      if (SprdSortDialog(toolLine_, &range, &ascending, &key)) Sort(ascending, range, key);
      break;
    }
    case 2623:
      NumberFormatCommand();
      break;
    case 2606: {
      SprdSequence sequence;
      sequence.start = grid_->CursorCell();
      if (!SprdFillSequenceDialog(toolLine_, &sequence)) {
        grid_->Redraw();
        break;
      }
      CasHeapTree* list = nullptr;
      SysBeginBusy();
      // The sequence is worked out as a list before undo is saved or a cell is touched, so a
      // formula that fails leaves the sheet as it was. The busy state ends before an error is
      // shown.
      const int code = SprdEvaluateText(SprdSequenceFormula(sequence), &list);
      SysEndBusy();
      if (code != 0) {
        SprdShowError(code);
        break;
      }
      if (grid_->SaveUndo()) {
        SprdFillListVisitor fill(sheet_, sequence.start, list);
        fill.Fill();
        grid_->SetCursor(sequence.start, true);
        Refresh();
      }
      // The list is released here whether the fill ran or SaveUndo refused it.
      CasHeapRelease(list);
      break;
    }
    default:
      break;
  }
  ShowStatus(true);
}

void SprdWindow::OptionsCommand() {
  if (!grid_) return;
  int bars = grid_->ScrollBarsShown() ? 1 : 0;
  int movement = grid_->CursorMovement();
  if (SprdOptionsDialog(toolLine_, &bars, &movement)) {
    grid_->ApplyOptions(bars, movement);
    grid_->Layout();
  }
  grid_->Redraw();
}

void SprdWindow::NumberFormatCommand() {
  // The setup flags 0 and 1 are the defaults for a cursor cell that has no cell object; an
  // existing cell offers its own format. The accepted format then applies to the whole selection.
  int mode = StupGetFlag(0), digits = StupGetFlag(1);
  const SprdCellRef at = grid_->CursorCell();
  if (const SprdCell* cell = sheet_->CellObjectAt(at.row, at.column)) {
    mode = cell->NumFormat();
    digits = cell->Digits();
  }
  if (!SprdNumberFormatDialog(&mode, &digits, false)) return;
  grid_->SetSelectionNumFormat(mode, digits);
  Refresh();
}

void SprdWindow::Search(bool again) {
  if (!grid_ || !sheet_) return;
  SprdSearchState* state = searchState_.get();
  // Search Again before any accepted search has no state to use and opens the dialog instead.
  if (again && state) {
    state->again = true;
    // Search Again goes on from where the cursor is now, so moving it after a hit changes where
    // the search resumes.
    state->found = grid_->CursorCell();
  } else {
    SprdSearchChoice choice;
    choice.range = SearchRange(sheet_, grid_->SelectionRange());
    if (state) {
      choice.text = state->text;
      choice.matchCase = state->matchCase;
      choice.entireCell = state->entireCell;
      choice.byColumns = state->byColumns;
      choice.inValues = state->inValues;
    }
    // Cancelling returns before the state is made or altered, so the previous search can still be
    // repeated.
    if (!SprdSearchDialog(toolLine_, &choice)) return;
    if (!state) {
      searchState_ = std::make_unique<SprdSearchState>();
      state = searchState_.get();
    }
    state->range = choice.range;
    state->text = choice.text;
    state->matchCase = choice.matchCase;
    state->entireCell = choice.entireCell;
    state->byColumns = choice.byColumns;
    state->inValues = choice.inValues;
    state->found = grid_->CursorCell();
    state->again = false;
  }
  // A new search over B2:D9 starts at B2 wherever the cursor is. Search Again with the cursor on
  // C4 starts at C4, with resume set to 1.
  SprdCellRef start = state->again ? state->found : state->range.First();
  SprdSearchVisitor visitor(sheet_, state->range, start);
  visitor.resume = state->again ? 1 : 0;
  visitor.byColumns = state->byColumns ? 1 : 0;
  visitor.matchCase = state->matchCase ? 1 : 0;
  visitor.matchEntireCell = state->entireCell ? 1 : 0;
  visitor.lookInValues = state->inValues ? 1 : 0;
  const SprdCellRef found = visitor.Search(state->text);
  // Row and column both -1 mean no match; the cursor then stays where it was.
  if (found.row == -1 && found.column == -1) {
    ErrorBox(kMsgNotFound);
    return;
  }
  state->found = found;
  grid_->SetCursor(found, true);
  ShowStatus(true);
}

void SprdWindow::Sort(bool ascending, const SprdCellRange& range, int keyColumn) {
  // SaveUndo stands last, so it is not called without a grid and a sheet. DialogCommand passes a
  // range and key already accepted in the dialog.
  if (!grid_ || !sheet_ || !grid_->SaveUndo()) return;
  SprdSortVisitor visitor(sheet_, range, ascending, keyColumn);
  visitor.Sort();
  grid_->Recalculate();
  Notify();
  ShowStatus(true);
}

void SprdWindow::ImportCommand() {
  if (!grid_ || !sheet_) return;
  SprdCellRef cell = grid_->CursorCell();
  std::string name;
  if (!SprdImportDialog(toolLine_, &cell, &name)) return;
  if (!grid_->SaveUndo()) return;
  SprdImportJob job;
  job.text = name.c_str();
  job.row = cell.row;
  job.column = cell.column;
  job.sheet = sheet_;
  // Any code but 0 is an error. The refresh still runs, so that cells written before the failure
  // are shown.
  if (const int code = job.Run()) {
    SprdShowError(code);
    Refresh();
    return;
  }
  SprdCellRange filled;
  // The job reports two corners of what it wrote; they are put in order before First is used for
  // the cursor.
  filled.SetFromRefs(job.written1, job.written2);
  filled.SortCorners();
  GridAfterChange();
  grid_->SelectRange(filled);
  grid_->SetCursor(filled.First(), false);
  ShowStatus(true);
}

void SprdWindow::ExportCommand() {
  if (!grid_ || !sheet_) return;
  SprdCellRange range = grid_->SelectionRange();
  std::string folder, name;
  int type = 0;
  if (!SprdExportDialog(toolLine_, &range, &folder, &name, &type)) return;
  // The export reads the cells through the current sheet, only for its own run.
  struct CurrentSheet {
    explicit CurrentSheet(SprdSheet* sheet) : previous(SprdSetCurrentSheet(sheet)) {}
    // The destructor restores the previous current sheet on each way out, including the early
    // return when there is no data.
    ~CurrentSheet() { SprdSetCurrentSheet(previous); }
    SprdSheetView* previous;
  } current(sheet_);
  // A true result means the range holds no data. Otherwise the export uses the range as this call
  // leaves it.
  if (sheet_->FindDataRange(&range)) {
    sheet_->errorMessage = kMsgNoData;
    Notify();
    return;
  }
  SprdExportJob job;
  job.source = range;
  job.folder = folder.c_str();
  job.name = name.c_str();
  job.kind = type;
  job.status = 2;
  switch (job.Run()) {
    case 0:
      ErrorBox(1624);
      break;
    case 1:
      // Result 1 sets the message and then shares the path of result 2: the exported range is
      // selected and Notify runs.
      sheet_->errorMessage = kMsgNotAll;
      [[fallthrough]];
    case 2:
      grid_->SelectRange(range);
      Notify();
      break;
    case 3:
      ErrorBox(1630);
      break;
    case 4:
      ErrorBox(2114);
      break;
    default:
      // Other results end in a request for 2 to the power 40, or 1,099,511,627,776, in place of a
      // message box of this function.
      EnsureFreeMemory(1LL << 40, true, true);
      break;
  }
}
