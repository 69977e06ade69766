// The references of a compiled formula rewritten: moved with a copied formula, shifted
// with inserted or deleted rows and columns, and turned back into the text the user wrote.
#pragma once

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"

// Each takes the formula and returns the one to keep: the same object when no leaf was
// replaced (shift->changed left as it was), else a new tree (the given one freed) with
// shift->changed set. Null stays null. The work on leaves runs under a guarded call.
//
// Relative movement by (rowDelta, columnDelta): only relative components move, one that
// leaves the sheet becomes 0 (the formula then reads an invalid reference).
CasHeapTree* SprdMoveRefs(CasHeapTree* tree, SprdRefShift* shift);
// Structural shift: every leaf that AdjustRef or AdjustRange alters.
CasHeapTree* SprdShiftRefs(CasHeapTree* tree, SprdRefShift* shift);

// The display form of a formula: strings escaped as the formula language writes them, a
// cell leaf as a name leaf of its text ($B$7, A?), a range leaf as a text node (A1:B2). A
// new heap tree; the given one stays the caller's. Null gives null.
CasHeapTree* SprdFormulaToText(const CasHeapTree* tree);
