// Cell evaluation in dependency order: the evaluation states, the evaluation of one cell
// after the cells it reads, circular and invalid references, the readiness of a formula,
// the reset of states before a pass; and the counted sheet range.
//
// A cell pulls its inputs before it is computed. The pulls run on an explicit work stack,
// so that a chain of cells read one from the next (up to the whole sheet) does not deepen
// the C++ stack; the states, values and the order of computations are those of evaluating
// each read cell by recursion at the point where it is read.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"
#include "math2d/widgets/app_document.h"

struct ExprNode;
class SprdSheet;

// Evaluates the cell (its inputs first) and returns its new state.
int SprdEvalCell(SprdCell* cell);
// Null: 1; state 0 or 2: SprdEvalCell; state 3: circular; then the cell's state.
int SprdEvalIfNeeded(SprdCell* cell);
// The cell of the current sheet at the reference's magnitudes (1 without one).
int SprdEvalAt(uint32_t packed);
// State 5 with error 75, or state 6 with error 33, both shown "#REF".
void SprdSetCircular(SprdCell* cell);
void SprdSetInvalidRef(SprdCell* cell);

// Readiness codes: 1 ready, 4 ready and recomputed, 5 waiting, 6 invalid.
int SprdMapWaiting(int state);
int SprdCombineReadiness(int accumulated, int state);
// The readiness of a formula's node; evaluates, when needed, every cell it reads.
int SprdExprReadiness(const CasHeapTree* tree, const ExprNode* node);
int SprdExprReadinessOrReady(const CasHeapTree* tree, const ExprNode* node);
int SprdCellRefReadiness(const ExprNode* node);
int SprdRangeRefReadiness(const ExprNode* node);
// Before a pass: state 2 stays, 5 and 6 become 2, every other state 0.
void SprdResetEvalStates(SprdSheet* sheet);

// The value of a cell computed and stored (a formula with references through
// SprdEvalFormula, any other entry by the cell itself): state 4, or 2 for a break.
void SprdComputeCell(SprdCell* cell);

// A counted reference to one range of one sheet.
class SprdSheetRange {
 public:
  // No sheet, the whole sheet's range.
  SprdSheetRange();
  SprdSheetRange(SprdSheet* sheet, const SprdCellRange& range);
  SprdSheetRange(const SprdSheetRange& other) = default;
  SprdSheetRange& operator=(const SprdSheetRange& other) = default;

  // Holds the new sheet (or none) and releases the old.
  void SetSheet(SprdSheet* sheet);
  SprdSheet* Sheet() const;
  int ClampRow(int row) const;
  int ClampColumn(int column) const;

  SprdCellRange range;

 private:
  DocumentRef sheet_;
};

// The clip item's range moved so that its first corner lies at A1 (a whole-row or
// whole-column component keeps its place).
SprdCellRange SprdClipRangeExtent(const SprdSheetRange& clip);
