// The sheet's block operations (values, pastes, fills, text), row and column insertion and
// deletion, and the recalculation pass.
#include <algorithm>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_eval.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "storage/mcs_image.h"
#include "storage/sys_services.h"

namespace {

// True for a reference leaf or a call of one of the spreadsheet's functions anywhere but
// inside a list.
bool RefersToCells(const CasHeapTree* tree, const ExprNode* node, int depth) {
  // Nesting deeper than 200 counts as holding no reference, which bounds the recursion; such a
  // value is then stored as text.
  if (!node || depth > 200) return false;
  const int op = CasHeapOp(node);
  if (op == kOpName) return SprdRefNameKindOfBytes(CasHeapNameBytes(node)) != 0;
  // Leaves and lists end the descent here, so a reference that stands only inside a list does not
  // turn the value into a formula.
  if (op == kOpList || op <= kOpString || CasHeapArgCount(node) <= 0) return false;
  if (op == kOpCall) {
    // A call keeps its function name as its first argument. A name the spreadsheet does not know
    // is no obstacle: the arguments are still examined below.
    const ExprNode* name = CasHeapFirst(tree, node);
    if (CasHeapOp(name) == kOpName) {
      char text[12] = {};
      const uint8_t* bytes = CasHeapNameBytes(name);
      // Eight name bytes go into a zeroed buffer of twelve, so the text is terminated even when
      // all eight are used.
      for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(bytes[i]);
      if (SprdLookupFunction(text) != kSprdFnNone) return true;
    }
  }
  if (RefersToCells(tree, CasHeapFirst(tree, node), depth + 1)) return true;
  // The first argument hangs on the node itself and the others on a chain of cells. Both the
  // argument count and a zero cell end the walk, so a chain shorter than its count is tolerated.
  uint32_t cell = CasHeapRestCell(node);
  for (int k = 1; k < CasHeapArgCount(node) && cell; ++k) {
    const ExprNode* arg = nullptr;
    uint32_t next = 0;
    if (!CasHeapCell(tree, cell, &arg, &next)) break;
    if (RefersToCells(tree, arg, depth + 1)) return true;
    cell = next;
  }
  return false;
}

// A 1 x 1 matrix's element (a new tree the caller frees), else null.
CasHeapTree* SingleElement(const CasHeapTree* value) {
  // This count covers the rows only; the width is checked further down on the copied row.
  if (CasHeapRootOp(value) != kOpMatrix || CasHeapArgCount(CasHeapRoot(value)) != 1) return nullptr;
  std::vector<CasHeapTree*> rows;
  if (!SprdHeapArgCopies(value, &rows) || rows.size() != 1) {
    SprdFreeHeapTrees(&rows);
    return nullptr;
  }
  std::vector<CasHeapTree*> elements;
  CasHeapTree* element = nullptr;
  if (CasHeapArgCount(CasHeapRoot(rows[0])) == 1 && SprdHeapArgCopies(rows[0], &elements) && elements.size() == 1) {
    element = elements[0];
    // Emptying the vector without freeing it hands the element to the caller; the cleanup below
    // would otherwise free the tree being returned.
    elements.clear();
  }
  SprdFreeHeapTrees(&elements);
  SprdFreeHeapTrees(&rows);
  return element;
}

void SetDirty(SprdCellFormat* cell) { cell->SetEvalState(kSprdStateDirty); }

}  // namespace

bool SprdSheet::SetCellFromValue(int row, int column, const CasHeapTree* given) {
  // A 1 x 1 matrix is unwrapped first, so a matrix holding just 5 is stored as 5 and not as a
  // matrix.
  CasHeapTree* single = SingleElement(given);
  const CasHeapTree* value = single ? single : given;
  bool stored;
  // Only a value that refers to cells is kept as a formula tree. Anything else is formatted to
  // text and entered through SetCellText.
  if (RefersToCells(value, CasHeapRoot(value), 0)) {
    stored = SetCellFormula(row, column, value);
  } else {
    MbString text;
    SprdFormatCellText(value, &text, 0);
    stored = SetCellText(row, column, text.Text(), 2);
  }
  // The value may point into this copy, so it is released only after the cell has been stored.
  if (single) CasFreeTreeWith(single, CasHeapRelease);
  return stored;
}

void SprdSheet::PutValues(int row, int column, const CasHeapTree* value) {
  const int op = CasHeapRootOp(value);
  // A single value fills one cell. Otherwise lines run down and their elements run across:
  // {{1,2},{3,4}} put at row 5, column 2 fills (5,2), (5,3), (6,2) and (6,3).
  if (op != kOpList && op != kOpMatrix) {
    SetCellFromValue(row, column, value);
    return;
  }
  std::vector<CasHeapTree*> lines;
  SprdHeapArgCopies(value, &lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int r = row + static_cast<int>(i);
    if (r > kSprdRows) {
      errorMessage = kSprdMsgOutside;
      break;
    }
    const CasHeapTree* line = lines[i];
    // The engine keeps a matrix's rows as matrices; a list's rows are lists.
    const int lineOp = CasHeapRootOp(line);
    // A matrix found as a line of a list is not spread out; it goes whole into the first column
    // through the other branch.
    if (lineOp == kOpList || (op == kOpMatrix && lineOp == kOpMatrix)) {
      std::vector<CasHeapTree*> elements;
      SprdHeapArgCopies(line, &elements);
      for (size_t j = 0; j < elements.size(); ++j) {
        const int c = column + static_cast<int>(j);
        if (c > kSprdColumns) {
          errorMessage = kSprdMsgOutside;
          break;
        }
        SetCellFromValue(r, c, elements[j]);
      }
      SprdFreeHeapTrees(&elements);
      // A list stops at the first line that is too wide. A matrix goes on, with each of its rows
      // cut at the last column.
      if (errorMessage == kSprdMsgOutside && op == kOpList) break;
    } else {
      SetCellFromValue(r, column, line);
    }
  }
  SprdFreeHeapTrees(&lines);
}

void SprdSheet::PasteBlock(const SprdSheet& clip, const SprdCellRef& origin, const SprdCellRef& target) {
  // The signs of a reference are dropped here, because only the positions matter for placing the
  // block.
  const SprdCellRef at = target.Magnitudes();
  const SprdCellRef from = origin.Magnitudes();
  int rows = clip.usedRows;
  int columns = clip.usedColumns;
  // A block that overhangs is cut and reported, not refused. With the target on row kSprdRows - 1
  // and five rows in the clip, rows becomes 2.
  if (at.row - 1 + rows >= kSprdRows + 1) {
    errorMessage = kSprdMsgOutside;
    rows = kSprdRows - (at.row - 1);
  }
  if (at.column - 1 + columns > kSprdColumns) {
    errorMessage = kSprdMsgOutside;
    columns = kSprdColumns - (at.column - 1);
  }
  // The origin is where the clip was taken from and serves only to shift references: a block
  // copied from row 2 to row 5 gives a row delta of 3. The clip's own cells are numbered from 1.
  const int rowDelta = at.row - from.row;
  const int columnDelta = at.column - from.column;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const int tr = at.row + r - 1;
      const int tc = at.column + c - 1;
      if (const SprdCellFormat* source = clip.CellAt(r, c)) {
        SprdCellFormat* copy = source->Clone();
        // The clone arrives with the state it had in the clip; marking it dirty makes its value
        // due for evaluation at the new place.
        copy->SetEvalState(kSprdStateDirty);
        if (copy->IsCell()) SprdMoveCellRefs(static_cast<SprdCell*>(copy), rowDelta, columnDelta);
        SetCell(tr, tc, copy);
      } else if (CellAt(tr, tc)) {
        // A gap in the clip must still overwrite what the target holds, so an empty cell with the
        // clip's format replaces it. Where both sides have nothing, nothing is created.
        auto* empty = new SprdCell();
        empty->CopyFormat(*clip.FormatAt(r, c));
        empty->SetErrorEntry(false);
        empty->SetEvalState(kSprdStateDirty);
        SetCell(tr, tc, empty);
      }
    }
  }
  NotifyChanged();
}

void SprdSheet::FillFromCell(const SprdSheet& clip, const SprdCellRef& origin, const SprdCellRange& target) {
  SprdCellHandle source(clip.CellAt(1, 1));
  // A clip without a cell at (1,1) still fills the target, using a newly made cell as the source.
  if (!source.Get()) source.Assign(clip.NewCellAt(1, 1));
  SprdPasteCellVisitor visitor(this, target.First(), origin.Magnitudes(), source.Get(), true);
  visitor.Walk(target);
}

void SprdSheet::PasteMatrixObject(const CasHeapTree* matrix, int row, int column) {
  std::vector<CasHeapTree*> lines;
  // Any other kind of tree leaves lines empty, and nothing is pasted.
  if (CasHeapRootOp(matrix) == kOpMatrix || CasHeapRootOp(matrix) == kOpList) SprdHeapArgCopies(matrix, &lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int r = row + static_cast<int>(i);
    if (r > kSprdRows) {
      errorMessage = kSprdMsgOutside;
      break;
    }
    std::vector<CasHeapTree*> elements;
    if (CasHeapRootOp(lines[i]) == kOpList) {
      SprdHeapArgCopies(lines[i], &elements);
    } else {
      // A line that is no list counts as one element. It is cloned so that elements and lines each
      // own their trees and both can be freed at the end.
      elements.push_back(CasCloneHeapTree(lines[i], CasHeapAllocate));
    }
    for (size_t j = 0; j < elements.size(); ++j) {
      const int c = column + static_cast<int>(j);
      if (c > kSprdColumns) {
        errorMessage = kSprdMsgOutside;
        break;
      }
      MbString text;
      SprdFormatCellText(elements[j], &text, 0);
      SetCellText(r, c, text.Text(), 2);
    }
    SprdFreeHeapTrees(&elements);
  }
  SprdFreeHeapTrees(&lines);
}

void SprdSheet::PasteText(const char* text, int row, int column) {
  if (!text || row < 1 || column < 1) return;
  int r = row;
  int c = column;
  std::string field;
  // Writes the pending field and empties it. An empty field leaves its target cell as it was: "1",
  // tab, tab, "3" pasted at column 2 writes columns 2 and 4 and leaves column 3 alone.
  auto store = [&] {
    if (!field.empty() && c <= kSprdColumns && r <= kSprdRows) {
      MbString f(field.c_str());
      SprdConvertExponents(&f);
      SetCellText(r, c, f.Text(), 1);
    }
    field.clear();
  };
  for (const char* p = text;; ++p) {
    if (*p == '\0') {
      // The last field has no separator after it, so the end of the text has to store it.
      store();
      break;
    }
    if (*p == '\t') {
      store();
      ++c;
    } else if (*p == '\r') {
      store();
      ++r;
      // A carriage return closes the row, and the next one starts again at the column of the
      // paste, not at column 1.
      c = column;
      if (r > kSprdRows) break;
    } else if (c <= kSprdColumns) {
      // Characters beyond the last column are dropped while tabs and row ends are still followed,
      // so the next row lands correctly.
      field.push_back(*p);
    }
  }
}

// --- Rows and columns ---

void SprdSheet::ShiftAllRefs(SprdRefShift* shift) {
  SprdShiftVisitor visitor(this, *shift);
  // References live in existing cells only, so the walk need not create any.
  visitor.createMissing = 0;
  visitor.WalkWholeSheet();
}

void SprdSheet::InsertRows(const SprdCellRange& given) {
  SprdCellRange range = given;
  // Whatever columns were selected, the insertion covers whole rows.
  range.column1 = 0;
  range.column2 = kSprdColumns;
  const int first = range.FirstRow();
  int n = range.RowCount();
  // Used rows are not pushed off the sheet. The user is told, and as many rows as fit are still
  // inserted: with two rows free, a request for five inserts two.
  if (usedRows + n >= kSprdRows + 1) {
    if (SprdSheetListener* listener = SprdCurrentListener()) listener->ErrorBox(kSprdMsgNoInsert);
    n = kSprdRows - usedRows;
    if (n <= 0) return;
  }
  SprdRefShift shift;
  shift.area.Set(first, 0, first + n - 1, kSprdColumns);
  shift.rowDelta = static_cast<int16_t>(n);
  // References are rewritten while the cells still stand at their old positions; the storage moves
  // afterwards.
  ShiftAllRefs(&shift);
  // Inserting below the used part moves no stored cells, so only the references needed attention
  // and usedRows stays.
  if (first <= usedRows) {
    rowFormats.InsertEmpty(first, n);
    rowFormats.Truncate(kSprdRows + 1);
    for (int c = 1; c <= columns_.Count(); ++c) {
      if (SprdCellVector* vector = ColumnVector(c)) {
        // Column vectors count from 0, so row first sits at first - 1, while rowFormats is indexed
        // by the row number itself and has one slot more.
        vector->InsertEmpty(first - 1, n);
        vector->Truncate(kSprdRows);
      }
    }
    usedRows += n;
  }
  NotifyChanged();
}

void SprdSheet::DeleteRows(const SprdCellRange& given) {
  SprdCellRange range = given;
  const int first = range.FirstRow();
  const int n = range.RowCount();
  SprdRefShift shift;
  shift.area.Set(first, 0, first + n - 1, kSprdColumns);
  // A negative delta tells the shift that the rows of the area disappear.
  shift.rowDelta = static_cast<int16_t>(-n);
  ShiftAllRefs(&shift);
  if (first <= usedRows) {
    // Only rows in use have storage to remove. With usedRows 10, deleting rows 8 to 12 removes
    // three and leaves usedRows at 7.
    const int removed = std::min(n, usedRows - first + 1);
    rowFormats.Remove(first, removed);
    for (int c = 1; c <= columns_.Count(); ++c)
      if (SprdCellVector* vector = ColumnVector(c)) vector->Remove(first - 1, removed);
    usedRows = std::max(0, usedRows - removed);
  }
  EnsureOneCell();
  NotifyChanged();
}

void SprdSheet::InsertColumns(const SprdCellRange& given) {
  const int first = given.FirstColumn();
  int n = given.ColumnCount();
  // The same limit as for rows: the columns that fit are inserted after the message, and none when
  // the sheet is full.
  if (usedColumns + n > kSprdColumns) {
    if (SprdSheetListener* listener = SprdCurrentListener()) listener->ErrorBox(kSprdMsgNoInsert);
    n = kSprdColumns - usedColumns;
    if (n <= 0) return;
  }
  SprdRefShift shift;
  shift.area.Set(0, first, kSprdRows, first + n - 1);
  shift.columnDelta = static_cast<int16_t>(n);
  ShiftAllRefs(&shift);
  if (first <= usedColumns) {
    columnFormats.InsertEmpty(first, n);
    columnFormats.Truncate(kSprdColumns + 1);
    // The list may be shorter than usedColumns. New entries are null, which stands for a column
    // without cells, and an insertion past the end of the list needs none.
    if (first - 1 < columns_.Count()) columns_.InsertAt(first - 1, nullptr, n);
    while (columns_.Count() > kSprdColumns) {
      // The list holds plain pointers, so a vector is deleted before its entry is dropped.
      delete static_cast<SprdCellVector*>(columns_.At(columns_.Count() - 1));
      columns_.RemoveAt(columns_.Count() - 1);
    }
    usedColumns += n;
  }
  NotifyChanged();
}

void SprdSheet::DeleteColumns(const SprdCellRange& given) {
  const int first = given.FirstColumn();
  const int n = given.ColumnCount();
  SprdRefShift shift;
  shift.area.Set(0, first, kSprdRows, first + n - 1);
  shift.columnDelta = static_cast<int16_t>(-n);
  ShiftAllRefs(&shift);
  if (first <= usedColumns) {
    const int removed = std::min(n, usedColumns - first + 1);
    columnFormats.Remove(first, removed);
    // The vectors are freed before RemoveAt discards their pointers. The list can end before the
    // last used column, hence the bound here and the smaller count below.
    for (int c = first; c < first + removed && c <= columns_.Count(); ++c)
      delete static_cast<SprdCellVector*>(columns_.At(c - 1));
    if (first - 1 < columns_.Count())
      columns_.RemoveAt(first - 1, std::min(removed, columns_.Count() - (first - 1)));
    usedColumns = std::max(0, usedColumns - removed);
  }
  EnsureOneCell();
  NotifyChanged();
}

// --- Recalculation ---

void SprdSheet::SetAllDirty() {
  // This only marks the cells and announces the change; evaluation is left to Recalculate.
  SprdFunctionVisitor visitor(this, SetDirty);
  visitor.WalkWholeSheet();
  NotifyChanged();
}

void SprdSheet::Recalculate() {
  SysBeginBusy();
  // When recalcIncomplete is set, the states cannot tell which values are current, so everything
  // is marked dirty. Otherwise resetting the states is enough.
  if (recalcIncomplete) {
    SprdFunctionVisitor dirty(this, SetDirty);
    dirty.WalkWholeSheet();
  } else {
    SprdResetEvalStates(this);
  }
  // Cleared before the walk, so that a value set during the walk survives it.
  recalcIncomplete = 0;
  // The sheet is made current for the duration of the evaluation, and the previous one is put back
  // afterwards so that nested use leaves no trace.
  SprdSheetView* previous = SprdSetCurrentSheet(this);
  SprdRecalcVisitor visitor(this);
  visitor.createMissing = 0;
  // A break request may end the walk early.
  visitor.stopOnBreak = 1;
  visitor.showProgress = 1;
  visitor.WalkWholeSheet();
  SprdSetCurrentSheet(previous);
  recalcPending = 0;
  McsTestAndClearAppChangeBit(kWindow);
  SysEndBusy();
}
