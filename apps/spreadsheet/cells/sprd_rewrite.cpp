// Moving, shifting and showing the references of a formula.
#include "apps/spreadsheet/cells/sprd_rewrite.h"

#include <string>

#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"

namespace {

using LeafFn = ExprNode* (*)(ExprNode* leaf, SprdRefShift* shift);

// Pairs the handler for reference leaves with the shift it applies, so that moving and shifting
// share one traversal. It lives on the stack of RewriteHeap while the guarded call runs.
struct Walk {
  SprdRefShift* shift;
  LeafFn leaf;
};

// Depth-first rewrite. References go to the handler before the test for nodes without arguments,
// which would return them untouched. The handler may free the node it was given, so the caller
// must go on with the returned pointer.
ExprNode* Rewrite(ExprNode* t, const Walk& walk) {
  CasDepthGuard guard;
  if (!t) return t;
  if (SprdRefNameKind(t) != 0) return walk.leaf(t, walk.shift);
  if (t->op <= kOpString || t->argc <= 0) return t;
  SprdForEachArgSlot(t, [&walk](ExprNode* arg) { return Rewrite(arg, walk); });
  return t;
}

// Copies signs and zeros as they stand. SprdCellRange::Set would sort the corners and widen zeros
// to whole rows or columns.
SprdCellRange RangeOf(const SprdCellRef& a, const SprdCellRef& b) {
  SprdCellRange r;
  r.row1 = a.row;
  r.column1 = a.column;
  r.row2 = b.row;
  r.column2 = b.column;
  return r;
}

// Moving by (2, 1) turns B5 into C7 and $B5 into $B7, since only the positive components follow
// the offset.
ExprNode* MoveLeaf(ExprNode* leaf, SprdRefShift* shift) {
  SprdCellRef a;
  SprdCellRef b;
  if (SprdRefNameKind(leaf) == kSprdRefCell) {
    if (SprdDecodeRefName(leaf, &a) != 0) return leaf;
    a.MoveRelative(shift->rowDelta, shift->columnDelta);
    // Set for every leaf that decodes, even one with two absolute components whose text stays the
    // same. WouldReplace answers by the same rule for moves.
    shift->changed = 1;
    CasFreeTree(leaf);
    return SprdRefNameFromRef(a.Pack());
  }
  if (SprdDecodeRangeName(leaf, &a, &b) != 0) return leaf;
  a.MoveRelative(shift->rowDelta, shift->columnDelta);
  b.MoveRelative(shift->rowDelta, shift->columnDelta);
  shift->changed = 1;
  CasFreeTree(leaf);
  return SprdRefNameFromRange(RangeOf(a, b));
}

ExprNode* ShiftLeaf(ExprNode* leaf, SprdRefShift* shift) {
  SprdCellRef a;
  SprdCellRef b;
  if (SprdRefNameKind(leaf) == kSprdRefCell) {
    // AdjustRef runs only on a decoded reference and records the change in the shift itself, so
    // nothing is set here.
    if (SprdDecodeRefName(leaf, &a) != 0 || !shift->AdjustRef(&a)) return leaf;
    CasFreeTree(leaf);
    return SprdRefNameFromRef(a.Pack());
  }
  if (SprdDecodeRangeName(leaf, &a, &b) != 0) return leaf;
  SprdCellRange range = RangeOf(a, b);
  if (!shift->AdjustRange(&range)) return leaf;
  CasFreeTree(leaf);
  return SprdRefNameFromRange(range);
}

// Whether a walk of the heap tree would replace any leaf (decided on copies, nothing
// recorded), so that a formula nothing touches stays the same object.
SprdRefShift* g_probe = nullptr;
// The search hands WouldReplace nothing but a node, so the kind of walk and the shift reach it
// through these two variables, set just before the search.
bool g_probeMove = false;

bool WouldReplace(const ExprNode* node) {
  const uint8_t* name = CasHeapNameBytes(node);
  const int kind = SprdRefNameKindOfBytes(name);
  if (kind == 0) return false;
  SprdCellRef a;
  SprdCellRef b;
  if (kind == kSprdRefCell) {
    // The first reference is read from byte 2 of the name and a range's second corner from byte 5.
    if (SprdDecodeRefBytes(name + 2, &a) != 0) return false;
    if (g_probeMove) return true;
    // AdjustRef sets changed on the shift it runs on. Asking a copy keeps the caller's shift as it
    // was.
    SprdRefShift probe = *g_probe;
    return probe.AdjustRef(&a);
  }
  if (SprdDecodeRefBytes(name + 2, &a) != 0 || SprdDecodeRefBytes(name + 5, &b) != 0) return false;
  if (g_probeMove) return true;
  SprdRefShift probe = *g_probe;
  SprdCellRange range = RangeOf(a, b);
  return probe.AdjustRange(&range);
}

// Searches first, then rewrites a clone and frees the original only once the result is known to be
// good. On every failure the caller gets its own tree back, unmoved.
CasHeapTree* RewriteHeap(CasHeapTree* tree, SprdRefShift* shift, LeafFn leaf, bool move) {
  if (!tree) return nullptr;
  g_probe = shift;
  g_probeMove = move;
  const bool any = SprdHeapAnyNode(tree, WouldReplace);
  g_probe = nullptr;
  if (!any) return tree;
  CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
  if (!copy) return tree;
  // The leaves record their change in this copy, and it reaches the caller's shift only after
  // success.
  SprdRefShift work = *shift;
  Walk walk{&work, leaf};
  SprdBreakRequestKeep keep;
  CasHeapTree* out = SprdApplyGuarded(copy, &walk, [](ExprNode* t, void* argument) {
    return Rewrite(t, *static_cast<Walk*>(argument));
  });
  if (!out || CasHeapRootOp(out) == kOpError) {
    // The engine could not do it (a break, no memory): the formula stays as it was rather
    // than becoming an error.
    if (out) CasFreeTreeWith(out, CasHeapRelease);
    return tree;
  }
  CasFreeTreeWith(tree, CasHeapRelease);
  shift->changed = work.changed;
  return out;
}

// --- Display form ---

std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // A byte from 0xE0 on is taken as the first of a two-byte character and copied with its
    // partner, so a second byte equal to a backslash or quote gets no escape. Testing p[1] keeps a
    // lone last byte from carrying the loop past the terminator.
    if (c >= 0xE0 && p[1]) {
      out.push_back(*p++);
      out.push_back(*p);
      continue;
    }
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(*p);
  }
  return out;
}

ExprNode* ToText(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return t;
  if (t->op == kOpString) {
    const char* text = CasLeafText(t);
    if (!text || !*text) return t;
    // The text belongs to the node, so the escaped copy must exist before the node is freed.
    const std::string escaped = Escaped(text);
    CasFreeTree(t);
    return CasStringNode(escaped.c_str());
  }
  const int kind = SprdRefNameKind(t);
  if (kind == kSprdRefCell) {
    SprdCellRef a;
    SprdDecodeRefName(t, &a);
    CasFreeTree(t);
    return CasNameNode(a.ToText().Text());
  }
  if (kind == kSprdRefRange) {
    SprdCellRef a;
    SprdCellRef b;
    SprdDecodeRangeName(t, &a, &b);
    CasFreeTree(t);
    // Each corner keeps its own dollar signs and the corners are not sorted, so the text follows
    // the stored order.
    MbString text = a.ToText();
    text.AppendCStr(":");
    text.Append(b.ToText());
    return CasTextNode(text.Text());
  }
  if (t->op <= kOpString || t->argc <= 0) return t;
  SprdForEachArgSlot(t, ToText);
  return t;
}

}  // namespace

// The flag must agree with the handler: true makes the search count every decodable reference, as
// MoveLeaf replaces them all.
CasHeapTree* SprdMoveRefs(CasHeapTree* tree, SprdRefShift* shift) { return RewriteHeap(tree, shift, MoveLeaf, true); }

CasHeapTree* SprdShiftRefs(CasHeapTree* tree, SprdRefShift* shift) {
  return RewriteHeap(tree, shift, ShiftLeaf, false);
}

CasHeapTree* SprdFormulaToText(const CasHeapTree* tree) {
  if (!tree) return nullptr;
  CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
  // An error tree rather than null, because null stands for a cell without a formula.
  if (!copy) return CasMakeErrorTree(kCasMemory);
  SprdBreakRequestKeep keep;
  return SprdApplyGuarded(copy, nullptr, [](ExprNode* t, void*) { return ToText(t); });
}
