// The visitor base with its walks, and the formatting, sizing, clearing, pasting, filling,
// used-range, compacting, recalculating and shifting visitors.
#include "apps/spreadsheet/cells/sprd_visitor.h"

#include <algorithm>
#include <cstdlib>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_eval.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_rewrite.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "storage/sys_services.h"

namespace {

// Walks a range of a sheet and applies one operation to its cells, its column and row formats, or
// both. CellWalk goes column by column, sets row and column, hands each cell to Apply and stores
// the result if writeBack is set; FormatWalk first changes the formats of whole columns or rows,
// then the cells. Concrete visitors supply Apply or ApplyFormat and steer the walk with flags such
// as createMissing and clipToUsed. Cells are shared through handles, so a setter calls MakeUnique
// before changing one. MayGoOn sets stopped on a break or low memory, which ends the cell loops.
constexpr int kProgressAbove = 10;

// The range with positive components, ordered, whole rows and columns widened.
SprdCellRange Positive(const SprdCellRange& range) {
  SprdCellRange r = range;
  r.row1 = static_cast<int16_t>(std::abs(r.row1));
  r.row2 = static_cast<int16_t>(std::abs(r.row2));
  r.column1 = static_cast<int16_t>(std::abs(r.column1));
  r.column2 = static_cast<int16_t>(std::abs(r.column2));
  // Signs must be gone before ordering: rows -5 and 2 become 5 and 2, then 2 to 5.
  r.Normalize();
  return r;
}

bool SameFormat(const SprdCellFormat* a, const SprdCellFormat* b) {
  // Size is left out here; SameWithSize adds it for column formats, where it is the width.
  return a->Bold() == b->Bold() && a->ExprInput() == b->ExprInput() && a->Align() == b->Align() &&
         a->DecimalMode() == b->DecimalMode();
}

bool SameWithSize(const SprdCellFormat* a, const SprdCellFormat* b) {
  return SameFormat(a, b) && a->Size() == b->Size();
}

// The merged format of a cell at the crossing of a column format and a row format.
void Merge(SprdCellFormat* cell, const SprdCellFormat* column, const SprdCellFormat* row) {
  cell->SetBold(column->Bold() || row->Bold());
  // The column's alignment wins over the row's, and 0 means none: column 0 with row 2 gives 2. If
  // both are 0 the cell keeps its own.
  if (column->Align() != 0) {
    cell->SetAlign(column->Align());
  } else if (row->Align() != 0) {
    cell->SetAlign(row->Align());
  }
  // Decimal mode is only ever switched off here; a cell that has it off keeps it off even if both
  // formats have it on.
  if (!column->DecimalMode() || !row->DecimalMode()) cell->SetDecimalMode(false);
  cell->SetDigits(column->Digits());
  cell->SetNumFormat(column->NumFormat());
  cell->SetExprInput(column->ExprInput() || row->ExprInput());
}

bool HasEntryOrText(const SprdCellFormat* format) {
  // The format lists hold plain formats as well, so the cast is made only after IsCell.
  const SprdCell* cell = format && format->IsCell() ? static_cast<const SprdCell*>(format) : nullptr;
  return cell && cell->Kind() != kSprdCellEmpty;
}

}  // namespace

bool SprdMoveCellRefs(SprdCell* cell, int rowDelta, int columnDelta) {
  if (!cell || cell->Kind() != kSprdCellFormula || !SprdContainsRef(cell->Entry())) return false;
  SprdRefShift shift;
  shift.area.WholeSheet();
  shift.rowDelta = static_cast<int16_t>(rowDelta);
  shift.columnDelta = static_cast<int16_t>(columnDelta);
  // The rewrite works on a clone, so a formula without a moved reference is left untouched and the
  // clone is freed.
  CasHeapTree* moved = SprdMoveRefs(CasCloneHeapTree(cell->Entry(), CasHeapAllocate), &shift);
  if (!shift.changed) {
    if (moved) CasFreeTreeWith(moved, CasHeapRelease);
    return false;
  }
  // The evaluation state is put back after the new tree is set, so moving references does not
  // change whether the cell counts as dirty. SprdPasteCellVisitor relies on this.
  const int state = cell->EvalState();
  cell->SetFormulaTree(moved);
  cell->SetEvalState(state);
  return true;
}

bool SprdShiftCellRefs(SprdCell* cell, const SprdRefShift& given) {
  if (!cell || cell->Kind() != kSprdCellFormula || !SprdContainsRef(cell->Entry())) return false;
  // A private copy with changed reset makes the answer apply to this cell alone and leaves the
  // caller's shift as it was.
  SprdRefShift shift = given;
  shift.changed = 0;
  CasHeapTree* shifted = SprdShiftRefs(CasCloneHeapTree(cell->Entry(), CasHeapAllocate), &shift);
  if (!shift.changed) {
    if (shifted) CasFreeTreeWith(shifted, CasHeapRelease);
    return false;
  }
  cell->SetFormulaTree(shifted);
  return true;
}

// --- SprdCellVisitor ---

SprdCellVisitor::~SprdCellVisitor() {
  // Covers a walk that never reached Finish; Finish resets the flag, so the display is not hidden
  // twice.
  if (progressShown_) {
    if (SprdProgress* progress = SprdCurrentProgress()) progress->Hide();
  }
}

void SprdCellVisitor::Walk(const SprdCellRange&) {}

void SprdCellVisitor::Apply(SprdCellHandle&) {}

void SprdCellVisitor::ApplyFormat(SprdCellHandle&) {}

void SprdCellVisitor::VisitCell(int r, int c, bool create) {
  SprdCellHandle cell(sheet->CellAt(r, c));
  if (!cell.Get()) {
    // Creation needs both the caller's consent and the visitor's own createMissing.
    if (!create || !createMissing) return;
    cell.Assign(sheet->NewCellAt(r, c));
  }
  ApplyFormat(cell);
  // Stored again because ApplyFormat may have put a separate copy into the handle through
  // MakeUnique.
  sheet->SetCell(r, c, cell.Get());
}

void SprdCellVisitor::VisitColumnFormat(int c, bool create) {
  SprdCellHandle format(sheet->columnFormats.At(c));
  if (!format.Get()) {
    if (!create || !createMissing) return;
    format.Assign(sheet->NewFormat());
  }
  ApplyFormat(format);
  sheet->modified = 1;
  sheet->columnFormats.Set(c, format.Get());
}

void SprdCellVisitor::VisitRowFormat(int r, bool create) {
  SprdCellHandle format(sheet->rowFormats.At(r));
  if (!format.Get()) {
    if (!create || !createMissing) return;
    SprdCellFormat* made = sheet->NewFormat();
    // A new row format needs the row height as its size; a new column format keeps the size
    // NewFormat gives it.
    made->SetSize(SprdSheet::kRowHeight);
    format.Assign(made);
  }
  ApplyFormat(format);
  sheet->modified = 1;
  sheet->rowFormats.Set(r, format.Get());
}

void SprdCellVisitor::WalkWholeSheet() {
  SprdCellRange range;
  range.WholeSheet();
  Walk(range);
}

void SprdCellVisitor::WalkColumns(int first, int last) {
  SprdCellRange range;
  range.row1 = 1;
  range.row2 = kSprdRows;
  range.column1 = static_cast<int16_t>(first);
  range.column2 = static_cast<int16_t>(last);
  Walk(range);
}

void SprdCellVisitor::WalkRows(int first, int last) {
  SprdCellRange range;
  range.row1 = static_cast<int16_t>(first);
  range.row2 = static_cast<int16_t>(last);
  range.column1 = 1;
  range.column2 = kSprdColumns;
  Walk(range);
}

void SprdCellVisitor::Finish() {
  if (progressShown_) {
    if (SprdProgress* progress = SprdCurrentProgress()) progress->Hide();
    progressShown_ = false;
  }
  // Formats may have been set beyond the used area, so it is extended at the end of each walk.
  sheet->GrowUsedToFormats();
}

bool SprdCellVisitor::MayGoOn(SprdCellFormat* format) {
  SprdCell* cell = format && format->IsCell() ? static_cast<SprdCell*>(format) : nullptr;
  // A cell whose value is a break stops the walk even when stopOnBreak is off.
  if ((stopOnBreak && SysPendingInterrupt() != 0) || (cell && SprdIsBreak(cell->Value()))) {
    // The interrupted cell is marked dirty and the sheet incomplete, so the unfinished calculation
    // is not taken for a result. The low-memory stop below sets neither mark.
    if (format) format->SetEvalState(kSprdStateDirty);
    sheet->recalcIncomplete = 1;
    stopped = 1;
    return false;
  }
  if (!SprdMemoryOk()) {
    stopped = 1;
    return false;
  }
  return true;
}

void SprdCellVisitor::ShowProgress(int64_t cells) {
  if (!showProgress) return;
  // Ten cells or fewer show no progress, eleven do. A small walk also switches showProgress off
  // for later walks of the same visitor.
  if (cells <= kProgressAbove) {
    showProgress = 0;
    return;
  }
  if (SprdProgress* progress = SprdCurrentProgress()) {
    progress->Show();
    progressShown_ = true;
  }
}

void SprdCellVisitor::SetProgress(int64_t done, int64_t total) {
  if (!progressShown_ || total <= 0) return;
  // The product is formed in 64 bits and narrowed only as a percentage: 50 of 200 gives 25.
  if (SprdProgress* progress = SprdCurrentProgress()) progress->Set(static_cast<int>(done * 100 / total));
}

void SprdCellVisitor::CellWalk(const SprdCellRange& given) {
  SprdCellRange range = Positive(given);
  int lastRow = range.row2;
  int lastColumn = range.column2;
  // Clipping bounds only the far end. A range starting beyond the used area gets zero rows or
  // columns, and the loops do not run.
  if (clipToUsed) {
    lastRow = std::min<int>(lastRow, sheet->usedRows);
    lastColumn = std::min<int>(lastColumn, sheet->usedColumns);
  }
  const int rows = std::max(0, lastRow - range.row1 + 1);
  const int columns = std::max(0, lastColumn - range.column1 + 1);
  const int64_t total = static_cast<int64_t>(rows) * columns;
  ShowProgress(total);
  int64_t done = 0;
  for (int c = range.column1; c <= lastColumn && !stopped; ++c) {
    SprdCellVector* vector = sheet->ColumnVector(c);
    if (!vector) {
      // A column without storage is created only if new cells will also be written back.
      if (createMissing && writeBack) {
        vector = sheet->EnsureColumnVector(c);
      } else {
        // Skipped rows still count as done, otherwise the percentage would lag behind.
        done += rows;
        continue;
      }
    }
    for (int r = range.row1; r <= lastRow && !stopped; ++r) {
      SetProgress(done, total);
      ++done;
      // Set before Apply because the paste, fill and used-range visitors read their position from
      // here.
      row = static_cast<int16_t>(r);
      column = static_cast<int16_t>(c);
      // Row r lies at index r - 1 of the column vector, while the format lists are indexed by the
      // row or column number itself.
      SprdCellFormat* stored = vector->At(r - 1);
      if (!stored && !createMissing) continue;
      SprdCellHandle cell(stored);
      if (!cell.Get()) cell.Assign(sheet->NewCellAt(r, c));
      Apply(cell);
      if (writeBack) {
        // The pointer is unchanged when Apply altered nothing or worked in place. After MakeUnique
        // or Assign it differs, and SetCell has to store the new cell.
        if (cell.Get() == vector->At(r - 1)) {
          // The same cell back in its place: only the marks of a store.
          sheet->modified = 1;
          sheet->changedSinceShow = 1;
        } else {
          sheet->SetCell(r, c, cell.Get());
          // Fetched again since SetCell may have changed the column's storage.
          vector = sheet->ColumnVector(c);
        }
      }
      // The return value is not needed: a stop sets stopped, which both loops test. The current
      // cell has been stored by then.
      MayGoOn(cell.Get());
    }
  }
  Finish();
}

void SprdCellVisitor::FormatWalk(const SprdCellRange& given) {
  // Taken from the range as given, before Positive rewrites it. All rows means whole columns, all
  // columns means whole rows.
  const bool wide = given.CoversAllRows();
  const bool high = given.CoversAllColumns();
  bool whole = false;
  if (wide && high) {
    SprdCellHandle format(sheet->defaultCell);
    ApplyFormat(format);
    // With the whole sheet selected the default format carries the change, so below only existing
    // column and row formats are updated and no new ones made.
    sheet->defaultCell = format;
    whole = true;
  }
  const SprdCellRange range = Positive(given);
  const bool create = !whole && createMissing;
  if (wide) {
    // When formats may be created, each selected column gets one; otherwise going past the used
    // columns would gain nothing.
    const int last = create ? range.column2 : std::min<int>(range.column2, sheet->usedColumns);
    for (int c = range.column1; c <= last; ++c) {
      VisitColumnFormat(c, !whole);
      // Must follow VisitColumnFormat, since the merge reads the column format just stored.
      if (create) MergeColumnCrossings(c);
    }
  }
  if (high) {
    const int last = create ? range.row2 : std::min<int>(range.row2, sheet->usedRows);
    for (int r = range.row1; r <= last; ++r) {
      VisitRowFormat(r, !whole);
      if (create) MergeRowCrossings(r);
    }
  }
  const uint8_t savedCreate = createMissing;
  const uint8_t savedClip = clipToUsed;
  // Whole lines already have their format, so only existing cells in the used area need changing.
  // A plain block has no such format: setting bold on two rows by two columns visits four cells
  // and creates the missing ones.
  createMissing = !(wide || high);
  clipToUsed = !createMissing;
  CellWalk(range);
  // The flags are the walk's own: a visitor used again starts from its settings.
  createMissing = savedCreate;
  clipToUsed = savedClip;
}

void SprdCellVisitor::MergeColumnCrossings(int c) {
  const SprdCellFormat* columnFormat = sheet->columnFormats.At(c);
  if (!columnFormat) return;
  // Where a formatted row meets this column neither format alone is enough, so the crossing gets a
  // cell of its own with the merged format. Counting starts at 1, as slot 0 stands for no row.
  for (int r = 1; r < sheet->rowFormats.Count(); ++r) {
    const SprdCellFormat* rowFormat = sheet->rowFormats.At(r);
    if (!rowFormat) continue;
    SprdCellHandle cell(sheet->CellAt(r, c));
    if (!cell.Get()) cell.Assign(sheet->NewCellAt(r, c));
    // Without its own copy, the merge would also change whatever else shares this cell.
    cell.MakeUnique();
    Merge(cell.Get(), columnFormat, rowFormat);
    sheet->SetCell(r, c, cell.Get());
  }
}

void SprdCellVisitor::MergeRowCrossings(int r) {
  const SprdCellFormat* rowFormat = sheet->rowFormats.At(r);
  if (!rowFormat) return;
  for (int c = 1; c < sheet->columnFormats.Count(); ++c) {
    const SprdCellFormat* columnFormat = sheet->columnFormats.At(c);
    // Columns without a format need no crossing cell; the row format alone covers them.
    if (!columnFormat) continue;
    SprdCellHandle cell(sheet->CellAt(r, c));
    if (!cell.Get()) cell.Assign(sheet->NewCellAt(r, c));
    cell.MakeUnique();
    Merge(cell.Get(), columnFormat, rowFormat);
    sheet->SetCell(r, c, cell.Get());
  }
}

void SprdCellVisitor::ReapplyFormats(const SprdCellRange& given, bool rows) {
  const SprdCellRange range = Positive(given);
  SprdSizeList& list = rows ? sheet->rowFormats : sheet->columnFormats;
  const int first = rows ? range.row1 : range.column1;
  const int last = rows ? range.row2 : range.column2;
  for (int i = first; i <= last; ++i) {
    SprdCellHandle format(list.At(i));
    // Only existing formats are passed to ApplyFormat; gaps in the list stay gaps.
    if (!format.Get()) continue;
    ApplyFormat(format);
    if (writeBack) {
      list.Set(i, format.Get());
      sheet->modified = 1;
    }
  }
}

// --- The format setters ---

void SprdSetBoldVisitor::ApplyFormat(SprdCellHandle& format) {
  // Returning early on an equal value avoids a needless copy, and CellWalk then sees the same
  // pointer. The other setters follow the same pattern.
  if (!format.Get() || format.Get()->Bold() == value_) return;
  format.MakeUnique();
  format.Get()->SetBold(value_);
}

void SprdSetAlignVisitor::ApplyFormat(SprdCellHandle& format) {
  if (!format.Get() || format.Get()->Align() == value_) return;
  format.MakeUnique();
  format.Get()->SetAlign(value_);
}

void SprdSetNumFormatVisitor::ApplyFormat(SprdCellHandle& format) {
  if (!format.Get() || (format.Get()->Digits() == digits_ && format.Get()->NumFormat() == format_)) return;
  format.MakeUnique();
  format.Get()->SetDigits(digits_);
  format.Get()->SetNumFormat(format_);
  // The display text depends on both values, so it is renewed only after both are set, and only
  // for numeric cells.
  if (SprdCell* cell = format.AsCell(); cell && cell->IsNumeric()) cell->UpdateDisplayText();
}

void SprdSetDecimalModeVisitor::ApplyFormat(SprdCellHandle& format) {
  if (!format.Get() || format.Get()->DecimalMode() == value_) return;
  format.MakeUnique();
  format.Get()->SetDecimalMode(value_);
  // The decimal mode affects evaluation, so a cell with an entry has to be calculated again.
  if (SprdCell* cell = format.AsCell(); cell && cell->Entry()) cell->SetEvalState(kSprdStateDirty);
}

void SprdSetExprInputVisitor::ApplyFormat(SprdCellHandle& format) {
  if (!format.Get() || format.Get()->ExprInput() == value_) return;
  format.MakeUnique();
  format.Get()->SetExprInput(value_);
  SprdCell* cell = format.AsCell();
  if (!cell || cell->Kind() == kSprdCellEmpty) return;
  // An entry marked to be kept as it is only gets the new mode and is not entered again.
  if (cell->Entry() && (CasHeapFlags(CasHeapRoot(cell->Entry())) & kNodeKeep)) return;
  // After a break the new mode stays set, but re-entering is skipped so that no further
  // calculation starts.
  if (SysPendingInterrupt() != 0 || SprdIsBreak(cell->Value())) return;
  cell->Reenter();
}

void SprdSetWidthVisitor::ApplyFormat(SprdCellHandle& format) {
  // Width 0 means no width was given and leaves the format alone; larger widths are capped at 80.
  if (!format.Get() || width_ == 0) return;
  format.MakeUnique();
  format.Get()->SetSize(std::min(width_, 80));
}

void SprdSetWidthVisitor::SetWidth(int first, int last) {
  if (width_ != 0) {
    // Limited to existing columns: first 0 starts at column 1.
    for (int c = std::max(first, 1); c <= std::min(last, kSprdColumns); ++c) {
      VisitColumnFormat(c, true);
      MergeColumnCrossings(c);
    }
  }
  Finish();
}

void SprdSetWidthVisitor::FitWidth(const SprdCellRange& given) {
  SprdCellRange range = Positive(given);
  sheet->ClipToUsed(&range);
  for (int c = range.column1; c <= range.column2; ++c) {
    int widest = 0;
    for (int r = range.row1; r <= range.row2; ++r) {
      const SprdCellFormat* format = sheet->CellAt(r, c);
      if (HasEntryOrText(format)) widest = std::max(widest, static_cast<const SprdCell*>(format)->TextWidth());
    }
    // A column with no text in the range keeps its width instead of shrinking to nothing.
    if (widest == 0) continue;
    // ApplyFormat reads width_, so it has to be set for each column before the format is visited.
    width_ = std::min(widest, 80);
    VisitColumnFormat(c, true);
  }
}

// --- Clearing, pasting, filling, used range ---

void SprdClearVisitor::Apply(SprdCellHandle& handle) {
  // Empty cells are passed over, so cleared becomes true only if something was really removed.
  if (!HasEntryOrText(handle.Get())) return;
  handle.MakeUnique();
  handle.AsCell()->Clear();
  cleared = true;
}

SprdPasteCellVisitor::SprdPasteCellVisitor(SprdSheet* sheet, const SprdCellRef& anchor, const SprdCellRef& source,
                                           SprdCellFormat* cell, bool copy)
    : SprdCellVisitor(sheet), anchor_(anchor), source_(source), cell_(cell), copy_(copy) {
  // Pasting must reach cells beyond the used area, so the walk is not clipped.
  clipToUsed = 0;
  stopOnBreak = 1;
}

void SprdPasteCellVisitor::Apply(SprdCellHandle& handle) {
  const SprdCell* source = cell_.AsCell();
  if (!source) return;
  // Read before Assign replaces the target. Unless copy_ is set, an existing target keeps its own
  // entry mode and only the rest comes from the source.
  const bool exprInput = handle.Get() ? handle.Get()->ExprInput() : source->ExprInput();
  SprdCellFormat* copy = source->Clone();
  if (!copy_) copy->SetExprInput(exprInput);
  handle.Assign(copy);
  SprdCell* cell = handle.AsCell();
  // Set before the references move; SprdMoveCellRefs puts this state back after it replaces the
  // formula.
  cell->SetEvalState(kSprdStateDirty);
  // A source in row 2 pasted into row 5 moves its references by 3 rows.
  SprdMoveCellRefs(cell, row - source_.row, column - source_.column);
}

SprdFillListVisitor::SprdFillListVisitor(SprdSheet* sheet, const SprdCellRef& start, const CasHeapTree* list)
    : SprdCellVisitor(sheet), start_(start.Magnitudes()) {
  clipToUsed = 0;
  stopOnBreak = 1;
  // Anything but a list, or a list that could not be copied, places no elements.
  if (CasHeapRootOp(list) == kOpList && SprdHeapArgCopies(list, &elements_))
    count_ = static_cast<int>(elements_.size());
}

SprdFillListVisitor::~SprdFillListVisitor() { SprdFreeHeapTrees(&elements_); }

void SprdFillListVisitor::Fill() {
  if (count_ > 0) {
    // Only the rows the list needs; whether it fitted follows from its count.
    SprdCellRange range;
    range.row1 = start_.row;
    range.column1 = start_.column;
    // Three elements from row 5 fill rows 5 to 7. Taking the minimum before the cast keeps the
    // result within the sheet's rows.
    range.row2 = static_cast<int16_t>(std::min(start_.row + count_ - 1, kSprdRows));
    range.column2 = start_.column;
    CellWalk(range);
  }
  // A list that is too long still fills the rows down to the last one; the message reports the
  // elements left over.
  if (static_cast<int>(start_.row) + count_ - 1 > kSprdRows) sheet->errorMessage = 1504;
}

void SprdFillListVisitor::Apply(SprdCellHandle& handle) {
  const int index = row - start_.row;
  // Guards the element access below, since the position comes from the walk.
  if (index >= count_) return;
  handle.MakeUnique();
  SprdCell* cell = handle.AsCell();
  if (!cell) return;
  cell->SetExprInput(true);
  cell->SetFromTree(elements_[static_cast<size_t>(index)]);
  ++placed_;
}

SprdUsedRangeVisitor::SprdUsedRangeVisitor(SprdSheet* sheet, const SprdCellRange& range)
    : SprdCellVisitor(sheet), given(range), result(range) {
  createMissing = 0;
  wholeLines = range.CoversAllRows() || range.CoversAllColumns();
}

void SprdUsedRangeVisitor::Apply(SprdCellHandle& handle) {
  // A plain block is not narrowed unless always is set; only whole rows or columns are reduced to
  // what they contain.
  if (!(wholeLines || always) || !HasEntryOrText(handle.Get())) return;
  const SprdCellRef here(row, column);
  if (!found) {
    // The first filled cell replaces the given range and later ones extend it: entries at row 7
    // column 1 and row 2 column 3 give rows 2 to 7, columns 1 to 3.
    result.row1 = result.row2 = row;
    result.column1 = result.column2 = column;
    found = true;
  } else {
    result.ExtendTo(here);
  }
}

// --- Compacting ---

void SprdCompactVisitor::Compact() {
  if (!SprdMemoryOk()) return;
  found_ = false;
  largestRow_ = 0;
  // Going from right to left lets trailing columns lose their formats until the first one that
  // must stay sets found_; columns left of it are kept. The row pass needs largestRow_ from this
  // loop.
  for (int c = std::min<int>(sheet->usedColumns, kSprdColumns); c >= 1; --c) VisitColumnFormat(c, false);
  const SprdCellFormat* standard = sheet->defaultCell.Get();
  int last = largestRow_;
  // Rows up to largestRow_ still hold cells, so only formats below them can be dropped.
  for (int r = std::min<int>(sheet->usedRows, kSprdRows); r > largestRow_; --r) {
    const SprdCellFormat* format = sheet->rowFormats.At(r);
    if (!format || SameFormat(format, standard)) continue;
    last = r;
    break;
  }
  // Slot 0 is unused, so keeping row 9 takes 10 entries.
  sheet->rowFormats.Truncate(last + 1);
  Finish();
}

void SprdCompactVisitor::VisitColumnFormat(int c, bool) {
  const SprdCellFormat* standard = sheet->defaultCell.Get();
  const SprdCellFormat* columnFormat = sheet->columnFormats.At(c);
  SprdCellVector* vector = sheet->ColumnVector(c);
  if (vector) {
    int last = 0;
    for (int r = vector->Count(); r >= 1; --r) {
      const SprdCellFormat* cell = vector->At(r - 1);
      if (!cell) continue;
      const SprdCellFormat* rowFormat = sheet->rowFormats.At(r);
      bool differs;
      if (rowFormat) {
        // Where a row format exists, a cell is dispensable only if it matches that format and also
        // the column's, if there is one.
        differs = !SameFormat(cell, rowFormat) || (columnFormat && !SameFormat(cell, columnFormat));
      } else {
        differs = !SameFormat(cell, columnFormat ? columnFormat : standard);
      }
      if (HasEntryOrText(cell) || differs) {
        last = r;
        break;
      }
    }
    if (last > 0) {
      largestRow_ = std::max(largestRow_, last);
      // The count equals the last row kept, because row r lies at index r - 1.
      vector->Truncate(last);
      found_ = true;
      return;
    }
    // No cell needs keeping, but the column itself stays if a column to its right does, or if its
    // own format or width differs from the default.
    if (found_ || (columnFormat && !SameWithSize(columnFormat, standard))) {
      vector->Clear();
      found_ = true;
      return;
    }
  } else {
    if (columnFormat && !SameWithSize(columnFormat, standard)) {
      found_ = true;
      return;
    }
    if (found_) return;
  }
  // Reached only right of all kept columns, with a format equal to the default. The test keeps Set
  // from being called past the end of the list.
  if (c < sheet->columnFormats.Count()) sheet->columnFormats.Set(c, nullptr);
}

// --- Evaluation and shifting ---

void SprdRecalcVisitor::Apply(SprdCellHandle& handle) { SprdEvalIfNeeded(handle.AsCell()); }

void SprdShiftVisitor::Apply(SprdCellHandle& handle) {
  SprdCell* cell = handle.AsCell();
  if (!cell || cell->Kind() != kSprdCellFormula || !SprdContainsRef(cell->Entry())) return;
  // local.changed answers for this cell, while shift.changed stays set once any cell in the walk
  // has changed.
  SprdRefShift local = shift;
  local.changed = 0;
  CasHeapTree* shifted = SprdShiftRefs(CasCloneHeapTree(cell->Entry(), CasHeapAllocate), &local);
  if (!local.changed) {
    if (shifted) CasFreeTreeWith(shifted, CasHeapRelease);
    return;
  }
  shift.changed = 1;
  // The shared cell is separated only when a reference really changed, so formulas the shift does
  // not touch cause no copy.
  handle.MakeUnique();
  handle.AsCell()->SetFormulaTree(shifted);
}
