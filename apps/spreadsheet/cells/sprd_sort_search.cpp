// Range scans, the search's matching rules and the sort with its cycle moves.
#include "apps/spreadsheet/cells/sprd_sort_search.h"

#include <algorithm>
#include <cstdlib>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/expr_node.h"
#include "numtext/decimal_arith.h"
#include "numtext/mbtext.h"

namespace {

// A scan over ten positions or fewer shows no progress; Sort does not consult this limit.
constexpr int kProgressAbove = 10;

const SprdCell* AsCell(const SprdCellFormat* format) {
  // An entry that holds only a format yields null, just like a missing one, so callers treat both
  // as empty.
  return format && format->IsCell() ? static_cast<const SprdCell*>(format) : nullptr;
}

bool KeepFlag(const SprdCell* cell) {
  return cell->Entry() && (CasHeapFlags(CasHeapRoot(cell->Entry())) & kNodeKeep);
}

}  // namespace

// --- Scans ---

SprdScanVisitor::SprdScanVisitor(SprdSheet* sheet, const SprdCellRange& given) : SprdCellVisitor(sheet), range(given) {
  createMissing = 0;
}

void SprdScanVisitor::Scan() {
  if (!SprdMemoryOk()) return;
  // The work is done on a copy: signs are dropped, corners ordered and the area cut to the used
  // part, while range keeps what the caller gave.
  SprdCellRange r = range;
  r.row1 = static_cast<int16_t>(std::abs(r.row1));
  r.row2 = static_cast<int16_t>(std::abs(r.row2));
  r.column1 = static_cast<int16_t>(std::abs(r.column1));
  r.column2 = static_cast<int16_t>(std::abs(r.column2));
  r.Normalize();
  sheet->ClipToUsed(&r);
  // Outer lines and the cells along them: rows and columns, or columns and rows.
  const int outerFirst = byColumns ? r.column1 : r.row1;
  const int outerLast = byColumns ? r.column2 : r.row2;
  const int innerFirst = byColumns ? r.row1 : r.column1;
  const int innerLast = byColumns ? r.row2 : r.column2;
  int outer = outerFirst;
  int inner = innerFirst;
  if (!resume) {
    done = 0;
    // Counts positions, not cells, since empty ones advance done too. The lower bounds of 0 cover
    // a range that clipping has left empty.
    total = std::max(0, outerLast - outerFirst + 1) * std::max(0, innerLast - innerFirst + 1);
  } else {
    // Resuming starts one step after the last position. By columns over rows 1 to 5, a last hit at
    // row 5 of column 2 continues at row 1 of column 3.
    outer = byColumns ? column : row;
    inner = (byColumns ? row : column) + 1;
    if (inner > innerLast || inner < innerFirst) {
      inner = innerFirst;
      ++outer;
    }
    // A step that cannot move visits nothing.
    if (outer > outerLast || outer < outerFirst) outer = kSprdColumns + 1;
  }
  if (showProgress && total > kProgressAbove) {
    if (SprdProgress* progress = SprdCurrentProgress()) {
      progress->Show();
      progressShown_ = true;
    }
  } else {
    showProgress = 0;
  }
  bool first = true;
  for (int o = outer; o <= outerLast && !stopped; ++o) {
    // Only the first outer line may start in the middle; the later ones begin at innerFirst.
    for (int i = first ? inner : innerFirst; i <= innerLast && !stopped; ++i) {
      SetProgress(done, total);
      ++done;
      const int rr = byColumns ? i : o;
      const int cc = byColumns ? o : i;
      SprdCellHandle cell(sheet->CellAt(rr, cc));
      if (!cell.Get()) continue;
      // The position is set before Apply runs, so a hit returns with row and column naming the
      // matching cell.
      row = static_cast<int16_t>(rr);
      column = static_cast<int16_t>(cc);
      Apply(cell);
      if (found) {
        // Cleared at once so that the next resumed scan does not stop on the old hit.
        found = 0;
        Finish();
        return;
      }
      MayGoOn(cell.Get());
    }
    first = false;
  }
  // A scan that was stopped ends here too and reports no position.
  row = -1;
  column = -1;
  Finish();
}

// --- Search ---

SprdSearchVisitor::SprdSearchVisitor(SprdSheet* sheet, const SprdCellRange& given, const SprdCellRef& start)
    : SprdScanVisitor(sheet, given) {
  showProgress = 1;
  // The search runs down each column before moving right. The start position matters only once
  // resume is set; otherwise the scan begins at the corner of the range.
  byColumns = 1;
  row = start.row;
  column = start.column;
}

SprdCellRef SprdSearchVisitor::Search(const MbString& wanted) {
  // Apply takes only a cell, so the wanted text travels through this member.
  text = wanted;
  Scan();
  return SprdCellRef(row, column);
}

void SprdSearchVisitor::Apply(SprdCellHandle& handle) {
  const SprdCell* cell = AsCell(handle.Get());
  if (!cell) return;
  MbString shown;
  if (lookInValues) {
    cell->DisplayText(&shown);
  } else {
    cell->EditText(&shown);
  }
  MbString wanted = text;
  // Both sides are copies, so raising the case changes neither the cell nor the stored text.
  if (!matchCase) {
    shown.ToUpper();
    wanted.ToUpper();
  }
  const int have = shown.CharCount();
  const int need = wanted.CharCount();
  // Equal lengths leave one possible position, so a plain comparison decides. An empty wanted text
  // passes the loop below at its first position and so matches, unless the entire cell is asked
  // for.
  if (matchEntireCell || have == need) {
    if (shown == wanted) found = 1;
    return;
  }
  if (have < need) return;
  // Positions are characters, not bytes. Four characters searched for two are tried at 0, 1 and 2.
  for (int at = 0; at <= have - need; ++at) {
    bool same = true;
    for (int k = 0; k < need && same; ++k) same = shown.CharAt(at + k) == wanted.CharAt(k);
    if (same) {
      found = 1;
      return;
    }
  }
}

// --- Sort ---

SprdSortVisitor::SprdSortVisitor(SprdSheet* sheet, const SprdCellRange& given, bool ascending, int key)
    : SprdScanVisitor(sheet, given), order(ascending ? 1 : -1), keyColumn(key) {
  showProgress = 0;
  byColumns = 1;
  SprdCellRange& r = range;
  // A single selected cell stands for its whole column.
  if (r.row1 == r.row2 && r.column1 == r.column2) {
    r.row1 = 1;
    r.row2 = kSprdRows;
  }
  if (r.CoversAllRows() || r.CoversAllColumns() || r.row1 == 0) {
    const bool allColumns = r.CoversAllColumns();
    r.Normalize();
    r.row1 = 1;
    // Whole rows or columns are cut to the used part, but at least one row remains.
    r.row2 = static_cast<int16_t>(std::max(1, std::min<int>(sheet->usedRows, kSprdRows)));
    if (allColumns) {
      r.column1 = 1;
      r.column2 = static_cast<int16_t>(std::max(1, std::min<int>(sheet->usedColumns, kSprdColumns)));
    }
    if (keyColumn == 0) keyColumn = r.column1;
  }
  r.row1 = static_cast<int16_t>(std::abs(r.row1));
  r.row2 = static_cast<int16_t>(std::abs(r.row2));
  r.column1 = static_cast<int16_t>(std::abs(r.column1));
  r.column2 = static_cast<int16_t>(std::abs(r.column2));
  r.Normalize();
}

int SprdSortVisitor::Compare(int a, int b) const {
  const int key = keyColumn > range.column2 ? 0 : keyColumn;
  // Row numbers a and b count from 1 within the range, so 1 is the range's first row.
  const SprdCell* x = AsCell(sheet->CellAt(range.row1 - 1 + a, key));
  const SprdCell* y = AsCell(sheet->CellAt(range.row1 - 1 + b, key));
  const int kx = x ? x->Kind() : kSprdCellEmpty;
  const int ky = y ? y->Kind() : kSprdCellEmpty;
  // Empty keys go last whichever the order.
  if (kx == kSprdCellEmpty) return ky != kSprdCellEmpty ? 1 : 0;
  // Returning before the order factor is applied is what keeps empty keys at the end in a
  // descending sort.
  if (ky == kSprdCellEmpty) return -1;
  int result = 0;
  if (kx == kSprdCellText && ky == kSprdCellText) {
    MbString tx;
    MbString ty;
    x->ValueText(&tx);
    y->ValueText(&ty);
    result = std::clamp(MbStrCompare(tx.Text(), ty.Text()), -1, 1);
  } else if (kx == kSprdCellText) {
    // Text ranks after every other non-empty kind in ascending order; the factor at the end
    // reverses this when descending.
    result = 1;
  } else if (ky == kSprdCellText) {
    result = -1;
  } else if (x->HasNumberValue() && y->HasNumberValue()) {
    const DecimalNumber nx = x->ValueAsNumber();
    const DecimalNumber ny = y->ValueAsNumber();
    const BcdCompareResult c = BcdCompare(&nx, &ny);
    // BcdCompare answers with codes: 2 means the first number is smaller, 4 that it is larger, and
    // the rest count as equal here.
    result = c == 2 ? -1 : c == 4 ? 1 : 0;
  } else if (KeepFlag(x) && KeepFlag(y)) {
    MbString tx;
    MbString ty;
    x->ValueText(&tx);
    y->ValueText(&ty);
    result = std::clamp(MbStrCompare(tx.Text(), ty.Text()), -1, 1);
  } else if (KeepFlag(x) != KeepFlag(y)) {
    // Between two values without a common number form, the one with the flag comes later.
    result = KeepFlag(x) ? 1 : -1;
  }
  return result * order;
}

void SprdSortVisitor::Sort() {
  const int n = range.RowCount();
  if (n <= 0) return;
  std::vector<int16_t> positions(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) positions[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  const int columns = range.ColumnCount();
  if (SprdProgress* progress = SprdCurrentProgress()) {
    progress->Show();
    progressShown_ = true;
  }
  // Each of the n - 1 insertions counts 50 and each cell 1. Three rows by two columns give 3 * 52
  // - 50 = 106, which is 2 * 50 + 6.
  total = n * (columns + 50) - 50;
  done = 0;
  for (int i = 2; i <= n; ++i) {
    done += 50;
    SetProgress(done, total);
    const int16_t c = positions[static_cast<size_t>(i)];
    int j = i;
    // An insertion sort that passes only strictly greater rows, so rows with equal keys keep their
    // order.
    while (j > 1 && Compare(positions[static_cast<size_t>(j - 1)], c) >= 1) {
      positions[static_cast<size_t>(j)] = positions[static_cast<size_t>(j - 1)];
      --j;
    }
    positions[static_cast<size_t>(j)] = c;
  }
  // Where each row goes.
  sorted_.assign(static_cast<size_t>(n) + 1, 0);
  // Turns "which row stands at place k" into "where does row r go". Keys 30, 10, 20 give positions
  // 2, 3, 1 and therefore targets 3, 1, 2.
  for (int k = 1; k <= n; ++k) sorted_[static_cast<size_t>(positions[static_cast<size_t>(k)])] = static_cast<int16_t>(k);
  currentColumn_ = 0;
  for (int c = range.column1; c <= range.column2 && !stopped; ++c) {
    // Apply uses up the permutation as it moves cells, so each column starts with a fresh copy.
    working_ = sorted_;
    currentColumn_ = c;
    for (int r = 1; r <= n && !stopped; ++r) {
      done += 1;
      SetProgress(done, total);
      // The row is either in its place already or was moved as part of an earlier cycle.
      if (working_[static_cast<size_t>(r)] == r) continue;
      row = static_cast<int16_t>(range.row1 - 1 + r);
      column = static_cast<int16_t>(c);
      SprdCellHandle cell(sheet->CellAt(row, column));
      Apply(cell);
    }
  }
  // Moved cells are dirty, and formulas elsewhere may refer to them, so the sheet is evaluated
  // once after all moves.
  sheet->Recalculate();
  Finish();
  sorted_.clear();
  working_.clear();
}

void SprdSortVisitor::Apply(SprdCellHandle& start) {
  const int first = range.row1 - 1;
  int from = row - first;
  SprdCellHandle carried = start;
  // Follow the cycle: each cell goes to its target row, the one found there goes on.
  while (working_[static_cast<size_t>(from)] != from) {
    const int to = working_[static_cast<size_t>(from)];
    // Marking the row as settled ends the cycle on return to its start. Targets 3, 1, 2 from row 1
    // move 1 to 3, 3 to 2 and 2 to 1.
    working_[static_cast<size_t>(from)] = static_cast<int16_t>(from);
    // Taken before SetCell overwrites that place; otherwise the next cell of the cycle would be
    // lost.
    SprdCellHandle displaced(sheet->CellAt(first + to, currentColumn_));
    if (carried.Get()) {
      // The cell may be shared with its old place, so it gets its own copy before its state and
      // references change.
      carried.MakeUnique();
      carried.Get()->SetEvalState(kSprdStateDirty);
      if (SprdCell* cell = carried.AsCell()) SprdMoveCellRefs(cell, to - from, 0);
    }
    // An empty place is carried as null and stored like a cell, so gaps move along with their
    // rows.
    sheet->SetCell(first + to, currentColumn_, carried.Get());
    carried = displaced;
    from = to;
  }
}
