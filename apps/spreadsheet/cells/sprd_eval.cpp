// Cell evaluation on an explicit work stack, readiness folds, the state reset, and the
// counted sheet range.
#include "apps/spreadsheet/cells/sprd_eval.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "storage/messages.h"

namespace {

constexpr int kPending = -1;
constexpr int kOpDim = 132;

// The compiler's mark on an entry's root: the formula holds a reference.
bool HasRef(const CasHeapTree* entry) { return (CasHeapFlags(CasHeapRoot(entry)) & kSprdFlagHasRef) != 0; }

bool Ends(int code) { return code == kSprdStateCircular || code == kSprdStateInvalidRef; }

int RefKind(const ExprNode* node) {
  return CasHeapOp(node) == kOpName ? SprdRefNameKindOfBytes(CasHeapNameBytes(node)) : 0;
}

// The spreadsheet function a call node of a heap tree names (0 for none).
int HeapCallFunctionId(const CasHeapTree* tree, const ExprNode* node) {
  if (CasHeapOp(node) != kOpCall || CasHeapArgCount(node) < 2) return kSprdFnNone;
  const ExprNode* name = CasHeapFirst(tree, node);
  const ExprNode* list = CasHeapArg(tree, node, 1);
  if (CasHeapOp(name) != kOpName || CasHeapOp(list) != kOpList) return kSprdFnNone;
  char text[12] = {};
  std::memcpy(text, CasHeapNameBytes(name), 8);
  return SprdLookupFunction(text);
}

// One step of the evaluation: a cell being evaluated, a node whose arguments are folded,
// or a range whose cells are folded.
struct Frame {
  enum Kind : uint8_t { kCell, kNode, kRange } kind;
  uint8_t phase = 0;
  SprdCell* cell = nullptr;
  int a = 0;                      // kCell: the state on entry
  const CasHeapTree* tree = nullptr;
  const ExprNode* node = nullptr;
  uint32_t next = 0;              // kNode: the cell of the next argument
  int result = 0;                 // kNode, kRange: the fold so far
  int16_t r1 = 0, r2 = 0, c2 = 0, row = 0, column = 0;  // kRange: bounds and position
};

// The frames of every evaluation in progress. One stack serves all evaluations: an
// evaluation works only on the frames above those present when it began, so that a nested
// one (should an engine hook start one) leaves the outer frames alone, and a pass does not
// allocate a stack per cell.
std::vector<Frame>& FrameStack() {
  static std::vector<Frame> frames;
  return frames;
}

class Evaluator {
 public:
  Evaluator() : base_(FrameStack().size()) {}
  // Whatever way the evaluation ends, its frames go.
  ~Evaluator() { stack_.resize(base_); }
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // SprdEvalCell of a cell, whatever its state.
  int EvalCell(SprdCell* cell) {
    stack_.push_back(CellFrame(cell));
    return Run();
  }
  int Readiness(const CasHeapTree* tree, const ExprNode* node) {
    const int v = Start(tree, node);
    return v == kPending ? Run() : v;
  }

 private:
  static Frame CellFrame(SprdCell* cell) {
    Frame f{Frame::kCell};
    f.cell = cell;
    return f;
  }

  // Where a pull of a cell can be answered at once: its state; otherwise a cell frame is
  // pushed and kPending answered.
  int Pull(SprdCell* cell) {
    if (!cell) return kSprdStateClean;
    const int s = cell->EvalState();
    if (s == kSprdStateReset || s == kSprdStateDirty) {
      stack_.push_back(CellFrame(cell));
      return kPending;
    }
    if (s == kSprdStateEvaluating) SprdSetCircular(cell);
    return cell->EvalState();
  }

  // The readiness of a node: its code, or kPending with a frame pushed.
  int Start(const CasHeapTree* tree, const ExprNode* node) {
    if (!node) return kSprdStateClean;
    const int kind = RefKind(node);
    if (kind == kSprdRefCell) {
      SprdCellRef ref;
      if (SprdDecodeRefBytes(CasHeapNameBytes(node) + 2, &ref) != 0) return kSprdStateInvalidRef;
      SprdSheetView* sheet = SprdCurrentSheet();
      if (!sheet) return kSprdStateClean;
      const SprdCellRef m = ref.Magnitudes();
      return Pull(sheet->CellForEvaluation(m.row, m.column));
    }
    if (kind == kSprdRefRange) {
      SprdSheetView* sheet = SprdCurrentSheet();
      if (!sheet) return kSprdStateInvalidRef;
      SprdCellRef a;
      SprdCellRef b;
      const uint8_t* name = CasHeapNameBytes(node);
      if (SprdDecodeRefBytes(name + 2, &a) != 0 || SprdDecodeRefBytes(name + 5, &b) != 0)
        return kSprdStateInvalidRef;
      SprdCellRange range;
      range.SetFromRefs(a.Magnitudes(), b.Magnitudes());
      range.Normalize();
      Frame f{Frame::kRange};
      f.r1 = range.row1;
      f.r2 = range.row2;
      f.c2 = range.column2;
      f.row = range.row1;
      f.column = range.column1;
      f.result = kSprdStateClean;
      stack_.push_back(f);
      return kPending;
    }
    const int op = CasHeapOp(node);
    if (op <= kOpString || CasHeapArgCount(node) <= 0) return kSprdStateClean;
    const int id = HeapCallFunctionId(tree, node);
    if (id == kSprdFnRow || id == kSprdFnCol || id == kSprdFnCount) return kSprdStateClean;
    if (op == kOpDim && RefKind(CasHeapFirst(tree, node)) != 0) return kSprdStateClean;
    Frame f{Frame::kNode};
    f.tree = tree;
    f.node = node;
    stack_.push_back(f);
    return kPending;
  }

  // Runs the frames from the top of the stack down to the one that was on top when Run
  // began; answers the value of that frame.
  int Run() {
    const size_t base = stack_.size() - 1;
    int value = kPending;  // the value of the frame that completed last
    for (;;) {
      const size_t top = stack_.size() - 1;
      const int out = Step(top, value);
      if (out == kPending) {
        value = kPending;
        continue;
      }
      stack_.pop_back();
      if (top == base) return out;
      value = out;
    }
  }

  // Steps the frame at index i with the value of its child (kPending when none came
  // back); its completion value, or kPending when it pushed a child.
  int Step(size_t i, int v) {
    switch (stack_[i].kind) {
      case Frame::kCell: return StepCell(i, v);
      case Frame::kNode: return StepNode(i, v);
      default: return StepRange(i, v);
    }
  }

  int StepCell(size_t i, int v) {
    SprdCell* cell = stack_[i].cell;
    if (stack_[i].phase == 0) {
      const int a = cell->EvalState();
      stack_[i].a = a;
      const CasHeapTree* entry = cell->Entry();
      if (!entry) {
        cell->SetEvalState(a == kSprdStateReset ? kSprdStateClean : a == kSprdStateDirty ? kSprdStateEvaluated : a);
        return cell->EvalState();
      }
      if (!HasRef(entry)) {
        if (a == kSprdStateDirty) {
          SprdComputeCell(cell);
        } else {
          cell->SetEvalState(a == kSprdStateReset ? kSprdStateClean : a);
        }
        return cell->EvalState();
      }
      cell->SetEvalState(kSprdStateEvaluating);
      stack_[i].phase = 1;
      v = Start(entry, CasHeapRoot(entry));
      if (v == kPending) return kPending;
    }
    const int a = stack_[i].a;
    if (v == kSprdStateCircular) {
      SprdSetCircular(cell);
    } else if (v == kSprdStateInvalidRef) {
      SprdSetInvalidRef(cell);
    } else if (v != kSprdStateEvaluated && a != kSprdStateDirty) {
      cell->SetEvalState(v);
    } else {
      SprdComputeCell(cell);
    }
    return cell->EvalState();
  }

  int StepNode(size_t i, int v) {
    if (stack_[i].phase == 0) {
      stack_[i].phase = 1;
      stack_[i].next = CasHeapRestCell(stack_[i].node);
      v = Start(stack_[i].tree, CasHeapFirst(stack_[i].tree, stack_[i].node));
      if (v == kPending) return kPending;
    }
    if (stack_[i].phase == 1) {
      stack_[i].result = v;  // the first argument's code as it is
      stack_[i].phase = 2;
    } else {
      Fold(&stack_[i].result, v);
    }
    while (!Ends(stack_[i].result) && stack_[i].next != 0) {
      const ExprNode* arg = nullptr;
      uint32_t next = 0;
      if (!CasHeapCell(stack_[i].tree, stack_[i].next, &arg, &next)) break;
      stack_[i].next = next;
      v = Start(stack_[i].tree, arg);
      if (v == kPending) return kPending;
      Fold(&stack_[i].result, v);
    }
    return stack_[i].result;
  }

  static void Fold(int* result, int v) {
    const int c = SprdMapWaiting(v);
    if (*result != c && (Ends(c) || *result == kSprdStateClean)) *result = c;
  }

  int StepRange(size_t i, int v) {
    if (stack_[i].phase == 1) {
      stack_[i].result = SprdCombineReadiness(stack_[i].result, v);
      if (Ends(stack_[i].result)) return stack_[i].result;
    }
    stack_[i].phase = 1;
    SprdSheetView* sheet = SprdCurrentSheet();
    while (stack_[i].column <= stack_[i].c2) {
      const int r = stack_[i].row;
      const int c = stack_[i].column;
      if (stack_[i].row < stack_[i].r2) {
        ++stack_[i].row;
      } else {
        stack_[i].row = stack_[i].r1;
        ++stack_[i].column;
      }
      v = Pull(sheet ? sheet->CellForEvaluation(r, c) : nullptr);
      if (v == kPending) return kPending;
      stack_[i].result = SprdCombineReadiness(stack_[i].result, v);
      if (Ends(stack_[i].result)) return stack_[i].result;
    }
    return stack_[i].result;
  }

  std::vector<Frame>& stack_ = FrameStack();
  size_t base_;
};

void ResetState(SprdCellFormat* cell) {
  const int s = cell->EvalState();
  if (s == kSprdStateDirty) return;
  cell->SetEvalState(s == kSprdStateCircular || s == kSprdStateInvalidRef ? kSprdStateDirty : kSprdStateReset);
}

void SetRefError(SprdCell* cell, int state, int code) {
  if (cell->EvalState() == state) return;
  cell->SetEvalState(state);
  cell->SetValue(CasMakeErrorTree(code));
  cell->SetEvalState(state);
}

}  // namespace

int SprdEvalCell(SprdCell* cell) {
  if (!cell) return kSprdStateClean;
  Evaluator evaluator;
  return evaluator.EvalCell(cell);
}

int SprdEvalIfNeeded(SprdCell* cell) {
  if (!cell) return kSprdStateClean;
  const int s = cell->EvalState();
  if (s == kSprdStateReset || s == kSprdStateDirty) return SprdEvalCell(cell);
  if (s == kSprdStateEvaluating) SprdSetCircular(cell);
  return cell->EvalState();
}

int SprdEvalAt(uint32_t packed) {
  SprdSheetView* sheet = SprdCurrentSheet();
  if (!sheet) return kSprdStateClean;
  const SprdCellRef m = SprdCellRef::Unpack(packed).Magnitudes();
  if (m.row > kSprdRows || m.column > kSprdColumns) return kSprdStateClean;
  return SprdEvalIfNeeded(sheet->CellForEvaluation(m.row, m.column));
}

void SprdSetCircular(SprdCell* cell) { SetRefError(cell, kSprdStateCircular, kSprdCircular); }

void SprdSetInvalidRef(SprdCell* cell) { SetRefError(cell, kSprdStateInvalidRef, kSprdBadRef); }

int SprdMapWaiting(int state) {
  return state == kSprdStateReset || state == kSprdStateDirty || state == kSprdStateEvaluating ? kSprdStateCircular
                                                                                             : state;
}

int SprdCombineReadiness(int accumulated, int state) {
  const int mapped = SprdMapWaiting(state);
  if (accumulated != mapped && !Ends(mapped) && accumulated != kSprdStateClean) return accumulated;
  return mapped;
}

int SprdExprReadiness(const CasHeapTree* tree, const ExprNode* node) {
  Evaluator evaluator;
  return evaluator.Readiness(tree, node);
}

int SprdExprReadinessOrReady(const CasHeapTree* tree, const ExprNode* node) {
  return node ? SprdExprReadiness(tree, node) : kSprdStateClean;
}

int SprdCellRefReadiness(const ExprNode* node) {
  if (RefKind(node) != kSprdRefCell) return kSprdStateInvalidRef;
  return SprdExprReadiness(nullptr, node);
}

int SprdRangeRefReadiness(const ExprNode* node) {
  if (RefKind(node) != kSprdRefRange) return kSprdStateInvalidRef;
  return SprdExprReadiness(nullptr, node);
}

void SprdResetEvalStates(SprdSheet* sheet) {
  SprdSheetView* previous = SprdSetCurrentSheet(sheet);
  SprdFunctionVisitor visitor(sheet, ResetState);
  visitor.WalkWholeSheet();
  SprdSetCurrentSheet(previous);
}

void SprdComputeCell(SprdCell* cell) {
  const CasHeapTree* entry = cell->Entry();
  CasHeapTree* value = HasRef(entry) ? SprdEvalFormula(entry) : cell->EntryTree();
  if (void (*observer)(const SprdCell*) = SprdState().computeObserver) observer(cell);
  cell->SetEvalState(kSprdStateEvaluated);
  // A break leaves the cell dirty (the set-value operation sets it back).
  cell->SetValue(value);
}

// --- SprdSheetRange ---

SprdSheetRange::SprdSheetRange() { range.WholeSheet(); }

SprdSheetRange::SprdSheetRange(SprdSheet* sheet, const SprdCellRange& r) : range(r), sheet_(sheet) {
  range.Normalize();
}

void SprdSheetRange::SetSheet(SprdSheet* sheet) { sheet_ = sheet; }

SprdSheet* SprdSheetRange::Sheet() const { return static_cast<SprdSheet*>(sheet_.Get()); }

int SprdSheetRange::ClampRow(int row) const {
  const int used = Sheet() ? Sheet()->usedRows : 0;
  if (row < used) return used;
  return std::min(row, range.RowCount());
}

int SprdSheetRange::ClampColumn(int column) const {
  const int used = Sheet() ? Sheet()->usedColumns : 0;
  if (column < used) return used;
  return std::min(column, range.ColumnCount());
}

SprdCellRange SprdClipRangeExtent(const SprdSheetRange& clip) {
  SprdCellRange copy = clip.range;
  const int rowShift = copy.row1 == 0 ? 0 : 1 - std::abs(static_cast<int>(copy.row1));
  const int columnShift = copy.column1 == 0 ? 0 : 1 - std::abs(static_cast<int>(copy.column1));
  copy.Normalize();
  SprdCellRef first = copy.First();
  SprdCellRef second = copy.Second();
  first.MoveRelative(rowShift, columnShift);
  second.MoveRelative(rowShift, columnShift);
  copy.row1 = first.row;
  copy.column1 = first.column;
  copy.row2 = second.row;
  copy.column2 = second.column;
  return copy;
}
