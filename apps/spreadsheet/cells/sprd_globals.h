// The cell engine's globals in one place: the current sheet through which the algebra
// engine reads cell values, and the hooks the cell engine has installed; with a test reset.
#pragma once

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"
#include "ui/mb_string.h"

class SprdCell;

// What the formulas read of a sheet: the value and the display text of the cell at a
// position (magnitudes, 1..999 and 1..64). The sheet store implements it.
class SprdSheetView {
 public:
  virtual ~SprdSheetView() = default;
  // The cell's value tree, kept by the sheet (not a copy); null for no cell or no value.
  virtual const CasHeapTree* CellValue(int row, int column) const = 0;
  // The cell's display text; empty for no cell or no text.
  virtual MbString CellText(int row, int column) const = 0;
  // Brings a range read by a formula onto the sheet before its cells are walked.
  virtual void NormalizeRange(SprdCellRange* range) const { range->Normalize(); }
  // The cell object at a position for evaluation in place; null when there is none or the
  // view keeps no cell objects.
  virtual SprdCell* CellForEvaluation(int /*row*/, int /*column*/) { return nullptr; }
};

class SprdProgress;
class SprdSheetListener;

struct SprdGlobals {
  SprdSheetView* currentSheet = nullptr;
  bool hooksInstalled = false;  // the display formatter and the string-leaf maker
  SprdProgress* progress = nullptr;
  SprdSheetListener* listener = nullptr;
  // Told of every cell whose formula the engine computes, in order (a record of the
  // evaluation order for whoever watches it; none by default).
  void (*computeObserver)(const SprdCell* cell) = nullptr;
};

SprdGlobals& SprdState();
// Forgets the current sheet and takes back the hooks SprdInstallHooks put in place.
void SprdResetState();
