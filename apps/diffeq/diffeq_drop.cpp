// Dropped and pasted expressions: the rewriting of derivatives, the
// classification of equations and systems, and the canvas's drop and paste.
#include "apps/diffeq/diffeq_drop.h"

#include <cstring>
#include <memory>

#include "apps/diffeq/diffeq_canvas.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/graph/graph_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_variable.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/cas_text.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_handle.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_order.h"
#include "cas/core/variables.h"
#include "math2d/edit/clip_item.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"

namespace {

// Turns pasted or dropped text into something the graph can hold. DropText parses the text and
// hands its tree to DiffEqClassifyEquations, which runs the classification inside the engine's
// guarded frame and reports a kind. The classifier swaps derivative nodes for marked names, so the
// solver can isolate the highest one like an ordinary variable, then renames the result to the
// system's variables. With a kind of 0 to 2 the right sides go into the equation rows; with -1
// DropText looks at the root operator and tries a function figure, initial conditions or plain
// right sides.
constexpr int kFirstDerivative = 93;
constexpr int kThirdDerivative = 95;
// A name may fill all eight bytes without a closing zero, so loops and comparisons on names stop
// at this length as well as at a zero byte.
constexpr int kNameBytes = 8;
constexpr int kLongNameError = 39;

// The application-evaluation flags around one engine step, put back when an
// engine error leaves through it.
class AppEvalScope {
 public:
  explicit AppEvalScope(bool appCall) : appCall_(appCall) {
    if (appCall_) CasSetAppCall(1);
    CasBeginAppEval();
  }
  // Undoes the constructor's steps in reverse order. With appCall_ false the flag is left as it
  // was found.
  ~AppEvalScope() {
    CasEndAppEval();
    if (appCall_) CasSetAppCall(0);
  }
  // A copy would run the destructor twice and end the evaluation twice.
  AppEvalScope(const AppEvalScope&) = delete;
  AppEvalScope& operator=(const AppEvalScope&) = delete;

 private:
  bool appCall_;
};

// The result is computed while scope still lives, so the flags cover the whole CasEval call and
// are put back just before the caller gets the tree.
ExprNode* Evaluate(ExprNode* t, bool appCall) {
  AppEvalScope scope(appCall);
  return CasEval(t);
}

bool IsOp(const ExprNode* n, int op) { return n && n->op == op; }

ExprNode* NewList() { return CasNewNode(kOpList, 0); }

ExprNode* Classify(ExprNode* tree, void* kind) {
  int32_t found = -1;
  // The kind goes into a local first. If an engine error leaves through this call, the caller's
  // variable keeps the -1 it started with.
  ExprNode* result = DiffEqClassifyEquation(tree, &found);
  *static_cast<int32_t*>(kind) = found;
  return result;
}

// The argument i of the root (and its argument j when j is not negative), copied.
struct PartPath {
  int i;
  int j;
};

// Follows i and then j down from the root; indices count from 0. On y = x+1 the path {1, -1} gives
// x+1, and on the matrix [[4,5,6]] the path {0, 2} gives 6. An index past the argument count ends
// in a syntax error instead of a read beyond the node.
ExprNode* TakePart(ExprNode* t, void* argument) {
  const auto* path = static_cast<const PartPath*>(argument);
  ExprNode* n = t;
  for (int k : {path->i, path->j}) {
    if (k < 0) break;
    if (!n || k >= n->argc) CasThrow(kCasSyntax);
    n = CasGetArg(n, k);
  }
  return CasCopyTree(n);
}

ExprHandle Part(const ExprHandle& h, int i, int j = -1) {
  PartPath path{i, j};
  ExprHandle part;
  // Works on a clone, so h keeps its own tree and can be asked for further parts, as the loops in
  // DropText do.
  part.SetTree(CasApplyGuarded(CasCloneHeapTree(h.GetTree(), CasHeapAllocate), &path, TakePart));
  return part;
}

bool IsNameY(const ExprNode* leaf) {
  const uint8_t* name = CasHeapNameBytes(leaf);
  // The second byte must be zero, so names such as y1 do not match.
  return name && name[0] == 'y' && name[1] == 0;
}

// A finite number below 1e7 in magnitude, as the initial values take it.
bool UsableValue(const DecimalNumber& d) {
  if (d.IsSpecial()) return false;
  DecimalNumber limit;
  BcdFromText("10000000", &limit);
  // The comparison is strict and uses the magnitude: 9999999 passes, while 10000000 and -10000000
  // do not.
  return DecAbs(d) < limit;
}

}  // namespace

ExprNode* DiffEqDerivativeName(const ExprNode* v, int32_t k, bool marked) {
  // Room for the mark, eight name bytes, the digit and a closing zero: 11 of the 12 bytes at most.
  // A name that is too long is therefore built in full before the length check refuses it.
  char text[kNameBytes + 4] = {};
  int n = 0;
  if (marked) text[n++] = 'd';
  const uint8_t* name = CasLeafName(v);
  for (int i = 0; i < kNameBytes && name[i]; ++i) text[n++] = static_cast<char>(name[i]);
  // One character holds the digit; the callers here pass k from 0 to 3. For y, k = 2 and marked
  // this makes dy3; k = 0 unmarked makes y1.
  text[n++] = static_cast<char>('1' + k);
  if (n > kNameBytes) CasThrow(kLongNameError);
  return CasNameNode(text);
}

// The result points into equation and is not a copy, so it must be copied before that tree is
// freed. For x' = x+y and the name x it is the node x+y.
const ExprNode* DiffEqFindDerivativeEquation(const ExprNode* equation, const char* name) {
  if (!IsOp(equation, kOpEqual) || equation->argc != 2) return nullptr;
  const ExprNode* left = CasGetArg(equation, 0);
  if (!IsOp(left, kFirstDerivative) || left->argc != 1) return nullptr;
  const ExprNode* v = CasGetArg(left, 0);
  if (!IsOp(v, kOpName)) return nullptr;
  if (CasStrCompareN(reinterpret_cast<const char*>(CasLeafName(v)), name, kNameBytes) != 0) return nullptr;
  return CasGetArg(equation, 1);
}

ExprNode* DiffEqReplaceDerivatives(ExprNode* t, int32_t* order, ExprNode** holder) {
  CasDepthGuard guard;
  if (!t || t->op <= 4 || t->argc == 0) return t;
  // The three derivative operators are consecutive, so the order follows from the operator: 95 -
  // 93 + 1 = 3. A derivative of something other than a bare name is not replaced; the walk goes on
  // into its argument.
  if (t->op >= kFirstDerivative && t->op <= kThirdDerivative && t->argc == 1 && IsOp(CasFirst(t), kOpName)) {
    const int32_t k = t->op - kFirstDerivative + 1;
    ExprNode* name = DiffEqDerivativeName(CasFirst(t), k, true);
    // A tree returned by the lock is not needed here and is freed at once.
    if (ExprNode* refused = CasLockVarName(name)) CasFreeTree(refused);
    // Strictly greater, so among derivatives of equal order the first one met supplies the
    // variable. It is copied because t, which owns it, is freed below.
    if (k > *order) {
      if (*holder) CasFreeTree(*holder);
      *holder = CasCopyTree(CasFirst(t));
      *order = k;
    }
    CasFreeTree(t);
    return name;
  }
  // A child may come back as a different node, so the links are stored again even where nothing
  // changed.
  t->first = CasRefOf(DiffEqReplaceDerivatives(CasFirst(t), order, holder));
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c))
    c->arg = CasRefOf(DiffEqReplaceDerivatives(CasCellArg(c), order, holder));
  return t;
}

ExprNode* DiffEqClassifyEquation(ExprNode* tree, int32_t* kind) {
  *kind = -1;
  // The work is done on a copy, because tree itself must be returned untouched when no kind is
  // found.
  ExprNode* copy = CasCopyTree(tree);
  if (IsOp(copy, kOpList) && copy->argc == 2) {
    const ExprNode* first = CasGetArg(copy, 0);
    const ExprNode* second = CasGetArg(copy, 1);
    const ExprNode* f = DiffEqFindDerivativeEquation(first, "x");
    const ExprNode* g = DiffEqFindDerivativeEquation(second, "y");
    // The two equations may come in either order, but the result has the x' side first: {y' = x,
    // x' = -y} gives {-y, x}.
    if (!f) {
      f = DiffEqFindDerivativeEquation(second, "x");
      g = DiffEqFindDerivativeEquation(first, "y");
    }
    if (f && g) {
      ExprNode* system = NewList();
      // f and g point into copy, so they are copied into the list before copy is freed.
      CasAppendArg(system, CasCopyTree(f));
      CasAppendArg(system, CasCopyTree(g));
      CasFreeTree(copy);
      CasFreeTree(tree);
      *kind = 2;
      return system;
    }
  }
  int32_t n = 0;
  ExprNode* v = nullptr;
  // copy is given up to the rewriting and the evaluation; from here on e is the tree to free.
  ExprNode* e = Evaluate(DiffEqReplaceDerivatives(copy, &n, &v), false);
  ExprNode* result = nullptr;
  if (n >= 1 && v) {
    ExprNode* top = DiffEqDerivativeName(v, n, true);
    if (IsOp(e, kOpList) && e->argc == 1) e = CasTakeFirstArg(e);
    if (IsOp(e, kOpEqual)) e = CasEquationToExpr(e);
    ExprNode* solutions = Evaluate(CasSolveForVariable(e, top), true);
    // The solver has taken e; clearing it keeps the cleanup at the end from freeing it again.
    e = nullptr;
    const ExprNode* first = IsOp(solutions, kOpList) && solutions->argc > 0 ? CasGetArg(solutions, 0) : nullptr;
    // A single solution must have the highest derivative alone on its left. On failure the empty
    // list leaves kind at -1.
    if (!IsOp(first, kOpEqual) || (solutions->argc == 1 && !CasTreesEqual(CasGetArg(first, 0), top))) {
      result = NewList();
    } else {
      for (int32_t i = 1; i <= n; ++i) {
        ExprNode* marked = DiffEqDerivativeName(v, i, true);
        ExprNode* plain = DiffEqDerivativeName(v, i, false);
        CasReplaceTree(&solutions, marked, plain);
        CasFreeTree(marked);
        CasFreeTree(plain);
      }
      result = NewList();
      // A first-order equation keeps its variable's name. For y'' + y = 0 the solver gives dy3 =
      // -y; the loop appends y2, y becomes y1, and the list ends as {y2, -y1}, the right sides of
      // y1' and y2'.
      if (n > 1) {
        for (int32_t i = 1; i < n; ++i) CasAppendArg(result, DiffEqDerivativeName(v, i, false));
        ExprNode* y1 = DiffEqDerivativeName(v, 0, false);
        CasReplaceTree(&solutions, v, y1);
        CasFreeTree(y1);
      }
      // When there are several solutions, the first one is used.
      CasAppendArg(result, CasCopyTree(CasGetArg(CasGetArg(solutions, 0), 1)));
    }
    CasFreeTree(solutions);
    CasFreeTree(top);
    if (result->argc == 1) *kind = 1;
    if (result->argc > 1) *kind = 0;
  }
  if (v) CasFreeTree(v);
  if (e) CasFreeTree(e);
  if (*kind == -1) {
    if (result) CasFreeTree(result);
    return tree;
  }
  CasFreeTree(tree);
  return result;
}

CasHeapTree* DiffEqClassifyEquations(CasHeapTree* tree, int32_t* kind) {
  *kind = -1;
  if (!tree) return tree;
  // x and y are held before the guarded call and released after it. Because that call returns an
  // error tree instead of leaving, the release is reached on failure too.
  CasHoldXY();
  int32_t found = -1;
  CasHeapTree* result = CasApplyGuarded(tree, &found, Classify);
  CasReleaseNames();
  // An engine error leaves the kind of a step that never finished.
  *kind = CasHeapRootOp(result) == kOpList ? found : -1;
  return result;
}

// ---- the canvas's drop and paste ----------------------------------------------

bool DiffEqCanvas::DropExpression(ClipItem* source) {
  if (!source || !source->HasFormat(kClipText)) return false;
  MbString text;
  source->GetText(&text);
  return DropText(text);
}

bool DiffEqCanvas::DropText(const MbString& text) {
  if (!graph_ || text.ByteLength() == 0) return false;
  ExprHandle h(text, 1);
  if (!h.IsValid()) return false;
  int32_t kind = -1;
  // The handle gives its tree away and takes the result back, so the old tree has one owner
  // throughout.
  h.SetTree(DiffEqClassifyEquations(h.TakeTree(), &kind));
  if (!h.IsValid()) return false;
  bool accepted = false;
  if (kind == -1) {
    const CasHeapTree* tree = h.GetTree();
    const ExprNode* root = CasHeapRoot(tree);
    const int op = CasHeapOp(root);
    const int count = CasHeapArgCount(root);
    if (op == kOpEqual && count == 2 && IsNameY(CasHeapArg(tree, root, 0))) {
      auto* figure = new GeoFunctionFigure(Part(h, 1).ToText());
      const ShortRef hold(figure);
      accepted = graph_->AddFigure(figure);
    } else if (op == kOpMatrix && count > 0 && CasHeapArgCount(CasHeapArg(tree, root, 0)) > 0) {
      // A row supplies at most one value more than the set's count: with a count of 2 a row of
      // five columns uses the first three. A shorter row leaves the remaining values as the
      // condition was created.
      const int32_t values = graph_->CurrentSet()->Count() + 1;
      for (int r = 0; r < count; ++r) {
        auto condition = std::make_unique<DiffEqInitialCondition>(graph_->InitialList().HorizontalPosition(),
                                                                  graph_->InitialList().VerticalPosition());
        const int columns = CasHeapArgCount(CasHeapArg(tree, root, r));
        for (int i = 0; i < columns && i < values; ++i) {
          const DecimalNumber d = Part(h, r, i).GetNumber();
          if (UsableValue(d)) condition->SetValue(i, d);
        }
        condition->SetState(DiffEqInitialCondition::kOn);
        graph_->AddObject(std::move(condition), false);
      }
      accepted = true;
    } else if (op == kOpList && count > 0) {
      // A plain list is read as the right sides of a system. One relation or logical element in it
      // puts kind back to -1 and the drop is refused.
      kind = 0;
      for (int i = 0; i < count; ++i)
        if (CasIsListRelationOrLogic(CasHeapArg(tree, root, i))) kind = -1;
    } else {
      // Anything else becomes the right side of one first-order equation, wrapped in a list for
      // the common code below. An empty list also arrives here; taken is then 1 against 0 listed,
      // and the drop is refused.
      kind = 1;
      if (op != kOpList) h = h.Apply1(kOpList);
    }
  }
  if (h.IsValid() && kind >= 0 && kind <= 2) {
    const int listed = CasHeapArgCount(CasHeapRoot(h.GetTree()));
    int32_t taken = kind == 0 ? listed : (kind == 1 ? 1 : 2);
    if (taken > kDiffEqDropMaxEquations) taken = kDiffEqDropMaxEquations;
    if (taken > 0 && taken <= listed) {
      if (graph_->Kind() != kind) graph_->SetKind(kind);
      for (int32_t i = 0; i < taken; ++i) {
        ExprHandle element = Part(h, i);
        // An equation is cut down to one side: the right one when the left is a bare name,
        // otherwise the left one. So x = 3 stores 3, and x^2 = 3 stores x^2.
        if (element.RootOp() == kOpEqual) {
          const ExprNode* left = CasHeapArg(element.GetTree(), CasHeapRoot(element.GetTree()), 0);
          element = Part(element, CasHeapOp(left) == kOpName ? 1 : 0);
        }
        // Kept as entered, as the editor keeps equations: the system's names y1 ... yn
        // are variables of the solver, not values to look up now.
        graph_->SetEquationExpression(i, ExprHandle(element.ToText(), 0));
        graph_->SetEquationSelected(i, true);
      }
      // A dropped system replaces the one there was.
      if (kind == 0)
        for (int32_t extra = graph_->CurrentSet()->Count() - taken; extra > 0; --extra) graph_->ClearEquation(taken);
      accepted = true;
    }
  }
  if (!accepted) return false;
  PostToWindow(kRefreshCommand);
  PostToWindow(kRefreshEditorCommand);
  return true;
}

bool DiffEqCanvas::Paste() {
  MbString text;
  if (!GraphTakeDroppedText(this, &text) || !DropText(text)) return false;
  // The refresh commands DropText has just posted are worked off before the focus moves to the
  // canvas.
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
  UiSetFocus(this);
  return true;
}
