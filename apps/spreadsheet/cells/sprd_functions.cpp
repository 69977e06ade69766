// Reference leaves, the current sheet, the reference functions and the replacement of
// references by cell values inside the algebra engine.
#include "apps/spreadsheet/cells/sprd_functions.h"

#include <cstring>

#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "cas/algebra/arith.h"
#include "cas/algebra/equation_commands.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_text.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "storage/sys_services.h"

// Answers the spreadsheet functions and turns cell references into values inside the algebra
// engine. A reference is a name leaf whose bytes hold a tag, a kind and one or two encoded
// corners; cells are read through the current sheet kept in SprdState(), so a caller sets that
// sheet first. SprdEvalFormula copies a formula, checks its references, then resolves them
// bottom-up, while SprdSubstituteRefs either resolves in the same way or replaces references by
// lists or matrices. The evaluation hook answers row, col, count and cellIf when the engine meets
// them itself. Functions that take a non-const tree consume it, and the caller goes on with the
// returned one.
const SprdFunctionEntry SprdFunctionTable[kSprdFunctionCount] = {
    {"cell", kSprdFnCell}, {"range", kSprdFnRange}, {"row", kSprdFnRow},
    {"col", kSprdFnCol},   {"count", kSprdFnCount}, {"cellIf", kSprdFnCellIf},
};

namespace {

constexpr int kOpDim = 132;
constexpr int kOpPiecewise = 206;

// Null for anything but a name leaf; SprdRefNameKindOfBytes reads null as "no reference", so
// callers need no test of their own.
const uint8_t* NameBytes(const ExprNode* node) {
  return node && node->op == kOpName ? CasLeafName(node) : nullptr;
}

// CallList and TakeCallList take this shape for granted: a name first, an argument list second.
bool IsCall(const ExprNode* node) {
  if (!node || node->op != kOpCall || node->argc < 2) return false;
  const ExprNode* name = CasFirst(node);
  const ExprNode* list = CasGetArg(node, 1);
  return name && name->op == kOpName && list && list->op == kOpList;
}

// The call's argument list, still owned by the call.
ExprNode* CallList(const ExprNode* call) { return CasGetArg(call, 1); }

// The list taken out of the call; the call and its name are freed.
ExprNode* TakeCallList(ExprNode* call) {
  ExprNode* list = CallList(call);
  // An integer takes the list's place, so that freeing the call does not free the list handed
  // back.
  CasSetArgAt(call, 1, CasIntegerFromInt(0));
  CasFreeTree(call);
  return list;
}

// Evaluates the elements of a call's list one by one. On an error among them the error
// comes back (the call freed); otherwise null and the call holds the evaluated list.
ExprNode* EvaluateCallArgs(ExprNode* call) {
  ExprNode* list = CallList(call);
  ExprNode* evaluated = list;
  CasMapArgs(&evaluated, CasEval);
  // The pointer tells the outcome: unchanged, the elements were replaced within the same list,
  // which the call still owns; changed, it is the error.
  if (evaluated == list) return nullptr;
  // CasMapArgs freed the list and left a copy of the failing argument.
  CasSetArgAt(call, 1, CasIntegerFromInt(0));
  CasFreeTree(call);
  return evaluated;
}

// Relies on the ids from kSprdFnRow to kSprdFnCellIf being consecutive. SprdEvalHook passes
// whatever is in this span and is not row, col or count to CellIf, so a new id placed between them
// would end there.
bool IsHookFunction(int id) { return id >= kSprdFnRow && id <= kSprdFnCellIf; }

// Reads the position from the reference itself and never the cell's value: for a reference to row
// 5, column 2, row gives 5 and col gives 2. Arguments after the first are ignored.
ExprNode* RowOrColumn(ExprNode* call, int id) {
  const ExprNode* list = CallList(call);
  const ExprNode* first = list->argc >= 1 ? CasFirst(list) : nullptr;
  if (SprdRefNameKind(first) != kSprdRefCell) return CasFailWithError(call, kSprdWrongType);
  SprdCellRef ref;
  if (SprdDecodeRefName(first, &ref) != 0) return CasFailWithError(call, kSprdBadRef);
  const SprdCellRef m = ref.Magnitudes();
  CasFreeTree(call);
  return CasIntegerFromInt(id == kSprdFnRow ? m.row : m.column);
}

// Works from the bounds of the reference alone, so empty cells count too and no cell needs to be
// evaluated.
ExprNode* CountOf(ExprNode* call) {
  const ExprNode* list = CallList(call);
  if (list->argc != 1) return CasFailWithError(call, kSprdWrongType);
  const ExprNode* arg = CasFirst(list);
  const int kind = SprdRefNameKind(arg);
  if (kind == kSprdRefRange) {
    SprdCellRef a;
    SprdCellRef b;
    if (SprdDecodeRangeName(arg, &a, &b) != 0) return CasFailWithError(call, kSprdNotRefArg);
    SprdCellRange range;
    range.SetFromRefs(a, b);
    const int rows = range.RowCount();
    const int columns = range.ColumnCount();
    CasFreeTree(call);
    return CasMul(CasIntegerFromInt(rows), CasIntegerFromInt(columns));
  }
  // Resolve calls this with the argument still unresolved, so a nested row, col, count or cellIf
  // can stand here; it counts as one whatever it would return.
  if (IsHookFunction(SprdCallFunctionId(arg))) {
    CasFreeTree(call);
    return CasIntegerFromInt(1);
  }
  if (kind == kSprdRefCell) {
    if (const int code = SprdCheckRefName(arg)) return CasFailWithError(call, code);
    // A valid one-cell reference counts one cell.
    CasFreeTree(call);
    return CasIntegerFromInt(1);
  }
  return CasFailWithError(call, kSprdNotRefArg);
}

ExprNode* CellIf(ExprNode* call) {
  const ExprNode* list = CallList(call);
  if (list->argc != 3 && list->argc != 4) return CasFailWithError(call, kSprdArgCount);
  // The argument list itself becomes the piecewise node: only its operator changes, and the three
  // or four arguments keep their order.
  ExprNode* piecewise = TakeCallList(call);
  piecewise->op = kOpPiecewise;
  // The flags were those of a list and must not carry over to the new operator.
  piecewise->flags = 0;
  return CasPiecewise(piecewise);
}

// --- Reference resolution ---

// Values of the cells of a range, column by column, skipping cells without a value and
// string values; {0} when none is left.
ExprNode* RangeValues(const SprdCellRef& a, const SprdCellRef& b) {
  // The sheet is used without a test: Resolve leaves a range alone when no sheet is current.
  SprdSheetView* sheet = SprdCurrentSheet();
  SprdCellRange range;
  range.SetFromRefs(a, b);
  sheet->NormalizeRange(&range);
  SprdListBuilder list(kOpList);
  // Bounds beyond the sheet are cut off here. Rows 1 to 2 of columns 1 to 2 are read as (1,1),
  // (2,1), (1,2), (2,2).
  for (int c = range.FirstColumn(); c <= range.LastColumn() && c <= kSprdColumns; ++c) {
    for (int r = range.FirstRow(); r <= range.LastRow() && r <= kSprdRows; ++r) {
      const CasHeapTree* value = sheet->CellValue(r, c);
      if (!value || CasHeapRootOp(value) == kOpString) continue;
      list.Add(CasTreeFromHeap(value));
    }
  }
  if (list.Count() == 0) list.Add(CasIntegerFromInt(0));
  return list.Take();
}

ExprNode* Resolve(ExprNode* t);

// Answers the size of a reference from its bounds, before anything is resolved; resolving first
// would leave only values. The readiness code in sprd_eval.cpp pulls no cells for dim of a
// reference, so the two must stay in step.
ExprNode* DimOfReference(ExprNode* dim) {
  if (dim->argc != 1) return CasFailWithError(dim, kSprdWrongType);
  ExprNode* arg = CasFirst(dim);
  const int kind = SprdRefNameKind(arg);
  if (kind == kSprdRefCell) {
    CasFreeTree(dim);
    SprdListBuilder list(kOpList);
    list.Add(CasIntegerFromInt(1));
    list.Add(CasIntegerFromInt(1));
    return list.Take();
  }
  if (kind == kSprdRefRange) {
    SprdCellRef a;
    SprdCellRef b;
    if (SprdDecodeRangeName(arg, &a, &b) != 0) return CasFailWithError(dim, kSprdBadRef);
    SprdCellRange range;
    range.SetFromRefs(a, b);
    CasFreeTree(dim);
    SprdListBuilder list(kOpList);
    list.Add(CasIntegerFromInt(range.RowCount()));
    list.Add(CasIntegerFromInt(range.ColumnCount()));
    return list.Take();
  }
  if (IsHookFunction(SprdCallFunctionId(arg))) {
    CasFreeTree(dim);
    return CasIntegerFromInt(1);
  }
  // Any other argument is an ordinary expression: its references become values and the engine
  // computes the dimension.
  CasMapArgs(&dim, Resolve);
  if (CasIsErrorNode(dim)) return dim;
  return CasEvalDispatch(dim);
}

// Consumes the tree and returns its value, arguments before the node that holds them. For a sum of
// 2 and a reference to a cell holding 3, the leaf first becomes 3, then the dispatch of the sum
// gives 5.
ExprNode* Resolve(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return t;
  const int kind = SprdRefNameKind(t);
  if (kind == kSprdRefCell) {
    SprdCellRef ref;
    // The corner is decoded into ref before the leaf is freed, as the bytes lie in the leaf.
    const int code = SprdDecodeRefName(t, &ref);
    CasFreeTree(t);
    return code ? CasMakeError(kSprdBadRef) : SprdCellValueCopyAt(ref.Pack());
  }
  if (kind == kSprdRefRange) {
    // Without a sheet a range stays as it is, whereas a single cell reads as 0 through
    // SprdCellValueCopyAt.
    if (!SprdCurrentSheet()) return t;
    SprdCellRef a;
    SprdCellRef b;
    const int code = SprdDecodeRangeName(t, &a, &b);
    CasFreeTree(t);
    return code ? CasMakeError(kSprdBadRef) : RangeValues(a, b);
  }
  if (t->op <= kOpString || t->op == kOpError) return t;
  const int id = SprdCallFunctionId(t);
  // These calls, like dim below, need the reference and not the cell's value, so they are answered
  // before their arguments are resolved. The readiness fold in sprd_eval.cpp pulls no cells for
  // row, col and count; resolving here would read cells that may not be evaluated yet.
  if (id == kSprdFnRow || id == kSprdFnCol) return RowOrColumn(t, id);
  if (id == kSprdFnCount) return CountOf(t);
  if (t->op == kOpDim) return DimOfReference(t);
  if (id == kSprdFnCellIf) {
    // The engine does not know cellIf as a function: its arguments are resolved and the
    // call is answered here, as the evaluation hook answers it.
    ExprNode* list = CallList(t);
    ExprNode* resolved = list;
    CasMapArgs(&resolved, Resolve);
    // A changed pointer means an error replaced the list, which is already freed; the integer put
    // in its slot keeps it from being freed again with the call.
    if (resolved != list) {
      CasSetArgAt(t, 1, CasIntegerFromInt(0));
      CasFreeTree(t);
      return resolved;
    }
    return CellIf(t);
  }
  if (t->argc <= 0) return CasEvalDispatch(t);
  // An error among the arguments replaces the whole node, hence the test before the dispatch.
  CasMapArgs(&t, Resolve);
  if (CasIsErrorNode(t)) return t;
  return CasEvalDispatch(t);
}

// Validates references without reading a cell or evaluating anything. It also reaches references
// inside row, col, count and dim, which Resolve answers without descending into them.
ExprNode* Check(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return t;
  const int kind = SprdRefNameKind(t);
  if (kind == kSprdRefCell) {
    SprdCellRef ref;
    if (SprdDecodeRefName(t, &ref) == 0) return t;
    CasFreeTree(t);
    return CasMakeError(kSprdBadRef);
  }
  if (kind == kSprdRefRange) {
    SprdCellRef a;
    SprdCellRef b;
    if (SprdDecodeRangeName(t, &a, &b) == 0) return t;
    CasFreeTree(t);
    return CasMakeError(kSprdBadRef);
  }
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return t;
  SprdForEachArgSlot(t, [](ExprNode* arg) { return Check(arg); });
  // Lifts an argument's error into the node's place, level by level, so that a bad reference deep
  // in the formula shows at the root, where SprdEvalFormula tests for it.
  CasPropagateArgError(&t);
  return t;
}

// --- Conversions ---

bool Usable(const CasHeapTree* value) {
  // Lists and matrices are refused along with strings and errors, since a cell has to fill a
  // single element. ListElement accepts strings before it gets to this test.
  const int op = CasHeapRootOp(value);
  return value && op != kOpString && op != kOpList && op != kOpMatrix && op != kOpError;
}

// Whether the cell at (row, column) reads as text: a string value, or no value and a text.
bool ReadsAsText(const SprdSheetView* sheet, const CasHeapTree* value, int row, int column) {
  // A value decides alone; the cell's text counts only when there is no value.
  if (value) return CasHeapRootOp(value) == kOpString;
  return !sheet->CellText(row, column).IsEmpty();
}

// A matrix is a kOpMatrix node whose arguments are rows, themselves kOpMatrix nodes; this one is a
// single row holding 0.
ExprNode* ZeroMatrix() {
  SprdListBuilder row(kOpMatrix);
  row.Add(CasIntegerFromInt(0));
  SprdListBuilder matrix(kOpMatrix);
  matrix.Add(row.Take());
  return matrix.Take();
}

ExprNode* Undefined() { return CasMakeError(kCasUndefined); }

// Text outranks empty and is not overwritten by it: an empty cell, a text cell and another empty
// cell leave kSprdStatusText. ConvertLeaf still replaces either by kSprdStatusNothing when no cell
// was usable.
void MarkUnusable(SprdConversion* context, bool text) {
  if (text)
    context->status = kSprdStatusText;
  else if (context->status != kSprdStatusText)
    context->status = kSprdStatusEmpty;
}

// The element a list conversion makes of one cell; *usable tells whether it had a value.
ExprNode* ListElement(const SprdSheetView* sheet, int row, int column, bool* usable) {
  const CasHeapTree* value = sheet ? sheet->CellValue(row, column) : nullptr;
  *usable = true;
  if (value && CasHeapRootOp(value) == kOpString) return CasTreeFromHeap(value);
  if (!value && sheet) {
    // A cell with text but no value enters the list as a string and counts as usable, unlike in
    // the matrix conversion, which puts an undefined element there.
    const MbString text = sheet->CellText(row, column);
    if (!text.IsEmpty()) return CasStringNode(text.Text());
  }
  if (Usable(value)) return CasTreeFromHeap(value);
  *usable = false;
  // The undefined element holds the cell's place, so that the positions of the others do not
  // shift.
  return Undefined();
}

// Consumes the reference leaf and returns a list or a matrix of its cells. The status is written
// only when some cell is unusable or the range is empty; otherwise it keeps the value the context
// came with. A reference that does not decode gives an empty list or the zero matrix.
ExprNode* ConvertLeaf(ExprNode* leaf, int kind, SprdConversion* context) {
  SprdSheetView* sheet = SprdCurrentSheet();
  const bool matrix = context->kind == kSprdConvertMatrix;
  SprdCellRef a;
  SprdCellRef b;
  if (kind == kSprdRefCell) {
    const int code = SprdDecodeRefName(leaf, &a);
    CasFreeTree(leaf);
    if (code != 0) return matrix ? ZeroMatrix() : SprdListBuilder(kOpList).Take();
    const SprdCellRef m = a.Magnitudes();
    if (matrix) {
      if (!sheet) return ZeroMatrix();
      // The decode succeeded, so both magnitudes are at least 1 and within kSprdRows and
      // kSprdColumns; no further bounds test is needed.
      const CasHeapTree* value = sheet->CellValue(m.row, m.column);
      SprdListBuilder row(kOpMatrix);
      if (Usable(value)) {
        row.Add(CasTreeFromHeap(value));
      } else {
        row.Add(Undefined());
        context->status = kSprdStatusNothing;
      }
      SprdListBuilder out(kOpMatrix);
      out.Add(row.Take());
      return out.Take();
    }
    bool usable = false;
    SprdListBuilder out(kOpList);
    out.Add(ListElement(sheet, m.row, m.column, &usable));
    if (!usable) context->status = kSprdStatusNothing;
    return out.Take();
  }
  const int code = SprdDecodeRangeName(leaf, &a, &b);
  CasFreeTree(leaf);
  if (code != 0) return matrix ? ZeroMatrix() : SprdListBuilder(kOpList).Take();
  // The matrix loops call the sheet directly and need one; the list path goes through ListElement,
  // which takes a null sheet as a cell without a value.
  if (matrix && !sheet) return ZeroMatrix();
  SprdCellRange range;
  range.SetFromRefs(a, b);
  if (sheet) sheet->NormalizeRange(&range);
  const int lastRow = range.LastRow() < kSprdRows ? range.LastRow() : kSprdRows;
  const int lastColumn = range.LastColumn() < kSprdColumns ? range.LastColumn() : kSprdColumns;
  bool any = false;
  if (matrix) {
    SprdListBuilder out(kOpMatrix);
    if (range.FirstRow() > lastRow) {
      context->status = kSprdStatusNothing;
      return out.Take();
    }
    // Row by row, because each sheet row becomes a matrix row: two rows by three columns give two
    // rows of three elements. The list below runs down each column instead.
    for (int r = range.FirstRow(); r <= lastRow; ++r) {
      SprdListBuilder row(kOpMatrix);
      for (int c = range.FirstColumn(); c <= lastColumn; ++c) {
        const CasHeapTree* value = sheet->CellValue(r, c);
        if (Usable(value)) {
          row.Add(CasTreeFromHeap(value));
          any = true;
        } else {
          row.Add(Undefined());
          MarkUnusable(context, ReadsAsText(sheet, value, r, c));
        }
      }
      out.Add(row.Take());
    }
    // Replaces the text or empty mark set in the loop, which stands only when at least one cell
    // was usable.
    if (!any) context->status = kSprdStatusNothing;
    return out.Take();
  }
  SprdListBuilder out(kOpList);
  for (int c = range.FirstColumn(); c <= lastColumn; ++c) {
    for (int r = range.FirstRow(); r <= lastRow; ++r) {
      bool usable = false;
      out.Add(ListElement(sheet, r, c, &usable));
      if (usable)
        any = true;
      else
        MarkUnusable(context, false);
    }
  }
  if (!any) context->status = kSprdStatusNothing;
  // An empty range still yields a list with one element, 0, while the status says that nothing was
  // found.
  if (out.Count() == 0) out.Add(CasIntegerFromInt(0));
  return out.Take();
}

// Replaces references in place and evaluates nothing, so the operators around them stay as
// written. Unlike Check it does not lift errors, so undefined elements remain inside the lists and
// matrices.
ExprNode* ConvertTree(ExprNode* t, SprdConversion* context) {
  CasDepthGuard guard;
  if (!t) return t;
  if (const int kind = SprdRefNameKind(t)) return ConvertLeaf(t, kind, context);
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return t;
  SprdForEachArgSlot(t, [context](ExprNode* arg) { return ConvertTree(arg, context); });
  return t;
}

}  // namespace

// --- Function table ---

int SprdLookupFunction(const char* name) {
  if (!name) return kSprdFnNone;
  for (const SprdFunctionEntry& entry : SprdFunctionTable)
    if (CasTextEqualNoCase(name, entry.name)) return entry.id;
  return kSprdFnNone;
}

int SprdCallFunctionId(const ExprNode* node) {
  if (!IsCall(node)) return kSprdFnNone;
  // The name field is eight bytes and need not end in a zero; the zeroed twelve-byte buffer
  // terminates a name that fills all eight.
  char name[12] = {};
  std::memcpy(name, CasLeafName(CasFirst(node)), 8);
  return SprdLookupFunction(name);
}

ExprNode* SprdCallArgs(ExprNode* node) {
  if (!IsCall(node)) return CasFailWithError(node, kSprdNotRefArg);
  return TakeCallList(node);
}

// --- Reference leaves ---

int SprdRefNameKindOfBytes(const uint8_t* name) {
  if (!name || name[0] != kSprdRefTag) return 0;
  return name[1] == kSprdRefCell || name[1] == kSprdRefRange ? name[1] : 0;
}

// One signed byte of column, then a signed 16-bit row, high byte first: 02 00 05 is column 2, row
// 5, and a row of FF FE is -2. The result is stored even when a code is returned, and ref may be
// null. Limits are tested before zero, so column 0 with a row off the sheet gives kSprdBadValue,
// not kSprdBadRef.
int SprdDecodeRefBytes(const uint8_t* three, SprdCellRef* ref) {
  const int column = static_cast<int8_t>(three[0]);
  const int row = static_cast<int16_t>((three[1] << 8) | three[2]);
  if (ref) *ref = SprdCellRef(row, column);
  if (column < -kSprdColumns || column > kSprdColumns || row < -kSprdRows || row > kSprdRows) return kSprdBadValue;
  if (column == 0 || row == 0) return kSprdBadRef;
  return 0;
}

int SprdRefNameKind(const ExprNode* node) { return SprdRefNameKindOfBytes(NameBytes(node)); }

// The inverse of SprdDecodeRefBytes, keeping the low 24 bits: 0x00020005 becomes 02 00 05. A value
// outside the signed 24-bit range, such as 0x01000005, gets column 0, which the decoder refuses,
// instead of silently turning into another cell.
void SprdEncodeRef(uint32_t packed, uint8_t out[3]) {
  const auto value = static_cast<int32_t>(packed);
  const bool fits = value >= -0x800000 && value <= 0x7FFFFF;
  out[0] = fits ? static_cast<uint8_t>((packed >> 16) & 0xFF) : 0;
  out[1] = static_cast<uint8_t>((packed >> 8) & 0xFF);
  out[2] = static_cast<uint8_t>(packed & 0xFF);
}

ExprNode* SprdRefNameFromRef(uint32_t packed) {
  ExprNode* leaf = CasLetterNameNode(static_cast<char>(kSprdRefTag));
  uint8_t* name = CasLeafName(leaf);
  name[1] = kSprdRefCell;
  SprdEncodeRef(packed, name + 2);
  return leaf;
}

// The tag, the kind and two corners of three bytes fill all eight name bytes: the first corner
// starts at byte 2, the second at byte 5.
ExprNode* SprdRefNameFromRange(const SprdCellRange& range) {
  ExprNode* leaf = CasLetterNameNode(static_cast<char>(kSprdRefTag));
  uint8_t* name = CasLeafName(leaf);
  name[1] = kSprdRefRange;
  SprdEncodeRef(range.First().Pack(), name + 2);
  SprdEncodeRef(range.Second().Pack(), name + 5);
  return leaf;
}

int SprdDecodeRefName(const ExprNode* node, SprdCellRef* ref) {
  const uint8_t* name = NameBytes(node);
  if (SprdRefNameKindOfBytes(name) != kSprdRefCell) return kSprdNotRef;
  return SprdDecodeRefBytes(name + 2, ref);
}

// Both corners are decoded and stored even if the first one fails; when both fail, the first one's
// code is returned.
int SprdDecodeRangeName(const ExprNode* node, SprdCellRef* first, SprdCellRef* second) {
  const uint8_t* name = NameBytes(node);
  if (SprdRefNameKindOfBytes(name) != kSprdRefRange) return kSprdNotRef;
  SprdCellRef a;
  SprdCellRef b;
  const int codeA = SprdDecodeRefBytes(name + 2, &a);
  const int codeB = SprdDecodeRefBytes(name + 5, &b);
  if (first) *first = a;
  if (second) *second = b;
  return codeA ? codeA : codeB;
}

// Folds every decoding failure, off the sheet or zero, into kSprdBadRef.
int SprdCheckRefName(const ExprNode* node) {
  if (SprdRefNameKind(node) != kSprdRefCell) return kSprdWrongType;
  SprdCellRef ref;
  return SprdDecodeRefName(node, &ref) ? kSprdBadRef : 0;
}

// --- The current sheet ---

SprdSheetView* SprdCurrentSheet() { return SprdState().currentSheet; }

// Returns the sheet that was current so that the caller can put it back, as SprdResetEvalStates
// does after its walk.
SprdSheetView* SprdSetCurrentSheet(SprdSheetView* sheet) {
  SprdSheetView* previous = SprdState().currentSheet;
  SprdState().currentSheet = sheet;
  return previous;
}

const CasHeapTree* SprdCellValueAt(uint32_t packed) {
  SprdSheetView* sheet = SprdCurrentSheet();
  if (!sheet) return nullptr;
  const SprdCellRef m = SprdCellRef::Unpack(packed).Magnitudes();
  // A reference off the sheet reads as no cell; the sheet is never asked about it.
  if (m.row > kSprdRows || m.column > kSprdColumns) return nullptr;
  return sheet->CellValue(m.row, m.column);
}

// Tries the value, then the text as a string, then 0, so a formula reading an empty cell computes
// with 0.
ExprNode* SprdCellValueCopyAt(uint32_t packed) {
  if (const CasHeapTree* value = SprdCellValueAt(packed)) return CasTreeFromHeap(value);
  SprdSheetView* sheet = SprdCurrentSheet();
  const SprdCellRef m = SprdCellRef::Unpack(packed).Magnitudes();
  // The missing value may also mean a reference off the sheet, so the bounds are tested again
  // before the text is asked for.
  if (sheet && m.row <= kSprdRows && m.column <= kSprdColumns) {
    const MbString text = sheet->CellText(m.row, m.column);
    if (!text.IsEmpty()) return CasStringNode(text.Text());
  }
  return CasIntegerFromInt(0);
}

// --- Evaluation ---

ExprNode* SprdEvalHook(ExprNode* node) {
  // Null means the node is not handled here and remains untouched. Any other answer replaces the
  // node, which is then already consumed.
  if (!node || node->op < kOpFraction) return nullptr;
  const int id = SprdCallFunctionId(node);
  if (!IsHookFunction(id)) return nullptr;
  if (ExprNode* failed = EvaluateCallArgs(node)) return failed;
  switch (id) {
    case kSprdFnRow:
    case kSprdFnCol: return RowOrColumn(node, id);
    case kSprdFnCount: return CountOf(node);
    default: return CellIf(node);
  }
}

// Both hooks are saved before either is changed. While the scope lives, the engine calls
// SprdEvalHook and has no dispatch hook; as the destructor restores what it found, scopes may
// nest.
SprdEvalHookScope::SprdEvalHookScope() : evalHook_(CasGetEvalHook()), dispatchHook_(CasGetDispatchHook()) {
  CasSetEvalHook(SprdEvalHook);
  CasSetDispatchHook(nullptr);
}

SprdEvalHookScope::~SprdEvalHookScope() {
  CasSetEvalHook(evalHook_);
  CasSetDispatchHook(dispatchHook_);
}

ExprNode* SprdRefsToValues(ExprNode* tree) { return Resolve(tree); }

ExprNode* SprdCheckRefs(ExprNode* tree) { return Check(tree); }

CasHeapTree* SprdEvalFormula(const CasHeapTree* tree) {
  if (!tree) return nullptr;
  // The work consumes its tree, and the one passed in is the cell's stored formula, so it runs on
  // a copy.
  CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
  if (!copy) return CasMakeErrorTree(kCasMemory);
  return SprdApplyGuarded(copy, nullptr, [](ExprNode* t, void*) {
    // All references are checked before the first is resolved, so one bad reference ends the
    // formula before any part of it is computed.
    t = SprdCheckRefs(t);
    if (CasIsErrorNode(t)) return t;
    return SprdRefsToValues(t);
  });
}

CasHeapTree* SprdGuardedCall(char* text, SprdTextFn fn, void* context) {
  SprdBreakRequestKeep keep;
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame([&] { return fn(text, context); }, CasHeapAllocate, &code);
  // A nonzero code means the call did not complete; its error tree is returned in place of the
  // result.
  return code ? CasMakeErrorTree(code) : out;
}

CasHeapTree* SprdSubstituteRefs(const CasHeapTree* tree, SprdConversion* context) {
  if (!tree) return nullptr;
  CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
  if (!copy) return CasMakeErrorTree(kCasMemory);
  return SprdApplyGuarded(copy, context, [](ExprNode* t, void* argument) {
    auto* ctx = static_cast<SprdConversion*>(argument);
    // The plain kind computes the whole formula, without the check pass of SprdEvalFormula, and
    // reports an error result as kSprdStatusNothing. Other kinds only convert the references:
    // kSprdConvertMatrix into matrices, the rest into lists.
    if (ctx->kind == kSprdConvertPlain) {
      t = SprdRefsToValues(t);
      if (CasIsErrorNode(t)) ctx->status = kSprdStatusNothing;
      return t;
    }
    return ConvertTree(t, ctx);
  });
}
