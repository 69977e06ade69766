// The step-by-step commands select, cursor, move, insert and completeSqr.
#include "cas/calculus/functions/selection.h"

#include <initializer_list>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/assist.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpSelect = 180;
constexpr int kOpReciprocal = 123;
constexpr int kNotInSet = -99;

bool IsLeaf(const ExprNode* t) { return t->op <= kOpString || t->argc <= 0; }
bool IsSumOrProduct(const ExprNode* t) { return t->op == kOpSum || t->op == kOpProduct; }
bool IsInequality(const ExprNode* t) { return t && CasIsInequalityOp(t->op) && t->argc == 2; }
bool IsSelect(const ExprNode* t) { return t && t->op == kOpSelect; }

ExprNode* Binary(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }

// A node of op with the given arguments (the vector's trees are taken over).
ExprNode* NodeOf(int op, const std::vector<ExprNode*>& args) {
  ExprNode* n = CasNewNode(op, 0);
  for (ExprNode* a : args) CasAppendArg(n, a);
  CasUpdateNumericFlag(n);
  return n;
}

// The argument of a select node, the node freed.
ExprNode* Unwrap(ExprNode* s) {
  ExprNode* t = CasTakeFirstArg(s);
  return t ? t : CasMakeZero();
}

// 1/b as written: a power's exponent negated, b^-1 giving b, anything else b^-1.
ExprNode* Reciprocal(ExprNode* b) {
  if (b->op == kOpPower && b->argc == 2) {
    ExprNode *base = nullptr, *exponent = nullptr;
    CasSplitBinary(b, &base, &exponent);
    if (CasIsMinusOne(exponent)) {
      CasFreeTree(exponent);
      return base;
    }
    return CasMakePowerNode(base, CasMoveNegateTerm(exponent));
  }
  return CasMakePowerNode(b, CasMakeMinusOne());
}

// The imaginary part as a term: i alone for 1, else the product b·i.
ExprNode* ComplexAsSum(ExprNode* z) {
  ExprNode *re = nullptr, *im = nullptr;
  CasSplitBinary(z, &re, &im);
  // 2-4·i becomes 2+(-4)·i, 3+i keeps a bare i, and 0+5·i loses its zero.
  ExprNode* imTerm = CasIsOne(im) ? (CasFreeTree(im), CasMakeI()) : Binary(kOpProduct, im, CasMakeI());
  if (CasIsZero(re)) {
    CasFreeTree(re);
    return imTerm;
  }
  return Binary(kOpSum, re, imTerm);
}

// Rewrites a tree bottom-up so that differences and quotients turn into sums and products: a-b
// becomes a+(-b), a/b becomes a·b^-1. Children come first because a parent's rewriting takes their
// finished forms. The rewritten ops are left alone when their argument count is not the expected
// one.
ExprNode* NormalizeNode(ExprNode* t) {
  if (IsLeaf(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [](ExprNode* a) { return NormalizeNode(a); });
  ExprNode *a = nullptr, *b = nullptr;
  switch (t->op) {
    case kOpSubtract:
      if (t->argc != 2) break;
      CasSplitBinary(t, &a, &b);
      t = Binary(kOpSum, a, CasMoveNegateTerm(b));
      break;
    case kOpDivide:
      if (t->argc != 2) break;
      CasSplitBinary(t, &a, &b);
      t = Binary(kOpProduct, a, Reciprocal(b));
      break;
    case kOpReciprocal:
      if (t->argc != 1) break;
      t = Reciprocal(CasTakeFirstArg(t));
      break;
    case kOpComplex:
      if (t->argc == 2) t = ComplexAsSum(t);
      break;
    default:
      break;
  }
  // Flattening makes the selection a direct argument of one long sum or product: (a-b)+c ends as
  // a+(-b)+c with three terms, and MoveOnce can then move it past all of them.
  if (IsSumOrProduct(t)) CasFlattenSameOp(t);
  return t;
}

int CountSelections(const ExprNode* t) {
  int count = 0;
  CasFindNode(t, [&](const ExprNode* n) {
    if (IsSelect(n)) ++count;
    return false;
  });
  return count;
}

// The path from the root to the first select node: nodes[i] holds nodes[i+1]
// as its argument index[i+1].
struct SelectionPath {
  // Ordered from the root to the select node itself. Argument index[i] of nodes[i] is nodes[i+1],
  // so index is one shorter than nodes: x+select(y) = 3 gives nodes {relation, sum, select} and
  // index {0, 1}.
  std::vector<ExprNode*> nodes;
  std::vector<int> index;
};

// Looks at a node's own arguments before descending. Each subtree is searched with a fresh path,
// so a failed branch leaves nothing behind in the caller's path.
bool FindPath(ExprNode* t, SelectionPath* path) {
  if (IsLeaf(t)) return false;
  CasDepthGuard guard;
  const std::vector<ExprNode*> args = CasArgVector(t);
  for (size_t k = 0; k < args.size(); ++k)
    if (IsSelect(args[k])) {
      path->nodes.push_back(t);
      path->nodes.push_back(args[k]);
      path->index.push_back(static_cast<int>(k));
      return true;
    }
  for (size_t k = 0; k < args.size(); ++k) {
    SelectionPath below;
    if (FindPath(args[k], &below)) {
      path->nodes.push_back(t);
      path->index.push_back(static_cast<int>(k));
      path->nodes.insert(path->nodes.end(), below.nodes.begin(), below.nodes.end());
      path->index.insert(path->index.end(), below.index.begin(), below.index.end());
      return true;
    }
  }
  return false;
}

// Puts n in the place of path level `level` (the root when level is 0).
ExprNode* PutAt(ExprNode* root, const SelectionPath& path, size_t level, ExprNode* n) {
  // At level 0 the old root has been taken apart, so the caller has to go on with the returned
  // tree. At deeper levels the parent's slot is overwritten, and the former occupant must already
  // be freed or detached.
  if (level == 0) return n;
  CasSetArgAt(path.nodes[level - 1], path.index[level - 1], n);
  return root;
}

// A negated term -u or a negative number: what adding it back means.
bool IsNegatedTerm(const ExprNode* t) {
  return (t->op == kOpNegate && t->argc == 1) || CasIsNegativeNumber(t);
}

// R op⁻¹ t for a term t taken from a node of op: R - t, or R + u for t = -u;
// R / t, or R·u for t = u^-1.
ExprNode* UndoOnOtherSide(ExprNode* other, ExprNode* t, int op) {
  if (op == kOpSum) {
    // x+(-3) = 7 gives 7+3 on the other side, x+3 = 7 gives 7-3, both left as written.
    if (IsNegatedTerm(t)) return Binary(kOpSum, other, CasMoveNegateTerm(t));
    return Binary(CasInverseOpOf(kOpSum), other, t);
  }
  if (t->op == kOpPower && t->argc == 2 && CasIsMinusOne(CasGetArg(t, 1)))
    return Binary(kOpProduct, other, Reciprocal(t));
  return Binary(CasInverseOpOf(kOpProduct), other, t);
}

// What is left of P when the argument at k is taken out: the other argument
// of two, or a node of P's op with the others (P's shell freed, its argument
// at k returned through taken).
ExprNode* MoveSplit(ExprNode* p, int k, ExprNode** taken) {
  std::vector<ExprNode*> args = CasTakeArgVector(p);
  const int op = p->op;
  CasFreeTree(p);
  *taken = args[k];
  args.erase(args.begin() + k);
  if (args.size() == 1) {
    // Taking a out of a-b leaves -b, and taking a out of a/b leaves 1/b; with k = 1 the remaining
    // a needs no change.
    if (op == kOpSubtract && k == 0) return CasMoveNegateTerm(args[0]);
    if (op == kOpDivide && k == 0) return Reciprocal(args[0]);
    return args[0];
  }
  return NodeOf(op, args);
}

// P with the selected argument at k unwrapped and placed last (n = 1) or first.
ExprNode* MoveToEnd(ExprNode* p, int k, int n) {
  // With b selected in a·b·c, n = 1 gives a·c·b and n = -1 gives b·a·c.
  std::vector<ExprNode*> args = CasTakeArgVector(p);
  const int op = p->op;
  CasFreeTree(p);
  ExprNode* t = Unwrap(args[k]);
  args.erase(args.begin() + k);
  if (n == 1) args.push_back(t);
  else args.insert(args.begin(), t);
  return NodeOf(op, args);
}

// The sides of a relation of op rebuilt (the old relation's shell freed).
ExprNode* Relation(int op, ExprNode* left, ExprNode* right) { return Binary(op, left, right); }

enum class Step { kDone, kAgain };

// One move of the selection in e (consumed through *e). kAgain when a fold
// changed the tree and the move must run once more on it.
Step MoveOnce(ExprNode** root, int n) {
  // Finds the selection s, its parent P and its grandparent G, then tries the cases in turn: s is
  // a whole side of a relation, a sign or power around s is folded into it, s is a term or factor
  // of P, s is the body of a negated side. Where none applies, the selection marks are stripped
  // and the expression stays. n = 2 moves from left to right across the relation, n = -2 from
  // right to left, and 1 or -1 within P.
  ExprNode* e = *root;
  SelectionPath path;
  if (!FindPath(e, &path)) {
    CasFreeTree(e);
    *root = CasMakeError(kCasWrongType);
    return Step::kDone;
  }
  const size_t sLevel = path.nodes.size() - 1;
  const size_t pLevel = sLevel - 1;
  ExprNode* s = path.nodes[sLevel];
  ExprNode* p = path.nodes[pLevel];
  const int sIdx = path.index[pLevel];
  ExprNode* g = pLevel > 0 ? path.nodes[pLevel - 1] : nullptr;
  const int pIdx = pLevel > 0 ? path.index[pLevel - 1] : -1;
  const bool assist = CasGetAssistMode() != 0;

  if (CasIsRelation(p) && p->argc == 2) {
    // A relation whose side is itself an inequality is a chain such as a < b < c, and moving a
    // side of it is refused.
    if (IsInequality(CasGetArg(p, 0)) || IsInequality(CasGetArg(p, 1))) {
      CasFreeTree(e);
      *root = CasMakeError(kCasWrongType);
      return Step::kDone;
    }
    // The whole side crosses as a subtraction and leaves 0 behind: select(x+1) = 5 with n = 2
    // gives 0 = 5-(x+1), and 5 = select(x) with n = -2 gives 5-x = 0. Subtracting keeps the
    // direction of an inequality.
    if ((sIdx == 0 && n == 2) || (sIdx == 1 && n == -2)) {
      ExprNode *left = nullptr, *right = nullptr;
      const int op = p->op;
      CasSplitBinary(p, &left, &right);
      ExprNode* rebuilt = sIdx == 0 ? Relation(op, CasMakeZero(), Binary(kOpSubtract, right, Unwrap(left)))
                                    : Relation(op, Binary(kOpSubtract, left, Unwrap(right)), CasMakeZero());
      *root = PutAt(e, path, pLevel, rebuilt);
      return Step::kDone;
    }
    *root = CasStripSelections(e);
    return Step::kDone;
  }

  // Folds: a selected term under a -1 or a negation, a selected factor under
  // a reciprocal power, takes the sign or the power inside the selection.
  if (g) {
    // Outside Assist mode the fold looks for the product (-1)·u, in Assist mode for a negation
    // node: a+(-1)·select(u) becomes a+select(-u).
    const bool minusOneTimes = !assist && g->op == kOpSum && p->op == kOpProduct && p->argc == 2 &&
                               CasIsMinusOne(CasGetArg(p, 0)) && sIdx == 1;
    const bool negation = assist && (g->op == kOpSum || g->op == kOpProduct) && p->op == kOpNegate;
    const bool reciprocal = assist && g->op == kOpProduct && p->op == kOpPower && p->argc == 2 && sIdx == 0 &&
                            CasIsMinusOne(CasGetArg(p, 1));
    if (minusOneTimes || negation || reciprocal) {
      // A zero goes into the slot so that freeing P does not take the selection with it.
      CasSetArgAt(p, sIdx, CasMakeZero());
      CasFreeTree(p);
      ExprNode* t = Unwrap(s);
      t = reciprocal ? CasMakePowerNode(t, CasMakeMinusOne()) : CasMoveNegateTerm(t);
      *root = PutAt(e, path, pLevel, CasMakeUnaryPlain(kOpSelect, t));
      // The path now points at freed nodes, so CasMove normalizes the tree and searches it again
      // before the next step.
      return Step::kAgain;
    }
  }

  const bool gRelation = g && CasIsRelation(g) && g->argc == 2;
  if (IsSumOrProduct(p)) {
    if (n == 1 || n == -1) {
      *root = PutAt(e, path, pLevel, MoveToEnd(p, sIdx, n));
      return Step::kDone;
    }
    // A term crosses only if its sum or product is itself a side of the relation, and only away
    // from the side it stands on.
    const bool across = gRelation && ((n == 2 && pIdx == 0) || (n == -2 && pIdx == 1));
    if (!across) {
      *root = CasStripSelections(e);
      return Step::kDone;
    }
    bool flip = false;
    if (p->op == kOpProduct && IsInequality(g)) {
      // A factor may cross an inequality only with a known sign, 1 for positive and 2 for
      // negative; otherwise the new direction would be unknown and the tree just loses its marks.
      // select(-2)·x < 6 gives x > 6/(-2).
      const int sign = CasSignOf(CasFirst(s));
      if (sign != 1 && sign != 2) {
        *root = CasStripSelections(e);
        return Step::kDone;
      }
      // Dividing both sides by a negative factor reverses the order.
      flip = sign == 2;
    }
    const int pOp = p->op;
    ExprNode* taken = nullptr;
    // Detach P from G before splitting it.
    CasSetArgAt(g, pIdx, CasMakeZero());
    ExprNode* rest = MoveSplit(p, sIdx, &taken);
    ExprNode* t = Unwrap(taken);
    ExprNode *left = nullptr, *right = nullptr;
    int op = g->op;
    CasSplitBinary(g, &left, &right);
    // One side of G is now the zero put in above; it is freed and replaced by the rest of P.
    // x+select(3) = 7 with n = 2 ends as x = 7-3.
    if (pIdx == 0) {
      CasFreeTree(left);
      left = rest;
      right = UndoOnOtherSide(right, t, pOp);
    } else {
      CasFreeTree(right);
      right = rest;
      left = UndoOnOtherSide(left, t, pOp);
    }
    if (flip) op = CasFlipInequalityOp(op);
    *root = PutAt(e, path, pLevel - 1, Relation(op, left, right));
    return Step::kDone;
  }

  // A selected body under a negation crosses by being added: -select(x) = 5 with n = 2 gives 0 =
  // 5+x. No factor is divided out, so an inequality keeps its direction.
  if (p->op == kOpNegate && gRelation && ((n == 2 && pIdx == 0) || (n == -2 && pIdx == 1))) {
    CasSetArgAt(g, pIdx, CasMakeZero());
    CasSetArgAt(p, 0, CasMakeZero());
    CasFreeTree(p);
    ExprNode* t = Unwrap(s);
    ExprNode *left = nullptr, *right = nullptr;
    const int op = g->op;
    CasSplitBinary(g, &left, &right);
    CasFreeTree(pIdx == 0 ? left : right);
    ExprNode* rebuilt = pIdx == 0 ? Relation(op, CasMakeZero(), Binary(kOpSum, right, t))
                                  : Relation(op, Binary(kOpSum, left, t), CasMakeZero());
    *root = PutAt(e, path, pLevel - 1, rebuilt);
    return Step::kDone;
  }
  *root = CasStripSelections(e);
  return Step::kDone;
}

// Compares whole leaves instead of converting t, so large integers cannot overflow and a decimal 2
// does not match.
bool IsSmallInteger(const ExprNode* t, int v) {
  if (t->op != kOpInteger) return false;
  ExprNode* leaf = CasIntegerFromInt(v);
  const bool equal = CasTreesEqual(t, leaf);
  CasFreeTree(leaf);
  return equal;
}

int SmallIntegerIn(const ExprNode* t, std::initializer_list<int> set) {
  for (int v : set)
    if (IsSmallInteger(t, v)) return v;
  return kNotInSet;
}

bool IsRefusedNode(const ExprNode* n) {
  if (CasIsRelation(n) || CasIsLogicOp(n)) return true;
  switch (n->op) {
    case kOpString:
    case kOpList:
    case kOpMatrix:
    case kOpTrue:
    case kOpFalse:
      return true;
    default:
      break;
  }
  return CasIsErrorCode(n, kCasNoSolution) || CasIsErrorCode(n, kCasIdentity) || CasIsErrorCode(n, kCasTrue) ||
         CasIsErrorCode(n, kCasFalse);
}

// side op x as written (Assist mode), re-evaluated without simplification.
ExprNode* AsWritten(int k, ExprNode* side, ExprNode* x) {
  // The position in the table is insert's k: 0 adds, 1 subtracts, 2 multiplies, 3 divides and 4
  // raises to a power.
  static constexpr int kOps[] = {kOpSum, kOpSubtract, kOpProduct, kOpDivide, kOpPower};
  ExprNode* n = k == 4 ? CasMakePowerNode(side, x) : Binary(kOps[k], side, x);
  return CasReevaluateTree(n);
}

ExprNode* Combined(int k, ExprNode* a, ExprNode* x) {
  static constexpr int kOps[] = {kOpSum, kOpSubtract, kOpProduct, kOpDivide, kOpPower};
  return CasEvalAssistOff(Binary(kOps[k], a, x));
}

}  // namespace

ExprNode* CasSelect(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  return CasTakeFirstArg(node);
}

ExprNode* CasCursor(ExprNode* node) {
  if (node->argc < 1) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  if (node->argc == 1) return CasTakeFirstArg(node);
  ExprNode* first = CasPopFirstArg(node);
  CasFreeTree(node);
  return first;
}

// Sum and subtraction undo each other, as do product and division; a negation is undone by adding
// and a reciprocal by multiplying. Other ops come back as they are.
int CasInverseOpOf(int op) {
  switch (op) {
    case kOpProduct:
      return kOpDivide;
    case kOpSum:
      return kOpSubtract;
    case kOpNegate:
    case kOpSubtract:
      return kOpSum;
    case kOpDivide:
    case kOpReciprocal:
      return kOpProduct;
    default:
      return op;
  }
}

// Negates a term without evaluating it, in a short written form: numbers change sign, -u gives u,
// 3·x gives -3·x, (-1)·x·y gives x·y, and anything else is wrapped in a negation node.
ExprNode* CasMoveNegateTerm(ExprNode* t) {
  if (t->op == kOpFraction && t->argc == 2) {
    // The sign goes to the numerator, unless only the denominator carries one.
    ExprNode *num = nullptr, *den = nullptr;
    CasSplitBinary(t, &num, &den);
    // Exactly one part changes sign: 3/(-4) becomes 3/4, 3/4 becomes (-3)/4, and (-3)/(-4) becomes
    // 3/(-4).
    if (CasIsNegativeNumber(den) && !CasIsNegativeNumber(num)) den = CasNegateNumber(den);
    else num = CasNegateNumber(num);
    return CasMakeBinary(kOpFraction, num, den);
  }
  if (t->op == kOpInteger || t->op == kOpDecimal || t->op == kOpComplex) return CasNegateNumber(t);
  if (t->op == kOpNegate && t->argc == 1) return CasTakeFirstArg(t);
  if (t->op == kOpProduct && t->argc >= 2 && CasIsNumber(CasFirst(t))) {
    ExprNode* lead = CasPopFirstArg(t);
    if (CasIsMinusOne(lead)) {
      CasFreeTree(lead);
      if (t->argc == 1) return CasTakeFirstArg(t);
      return t;
    }
    CasPrependArg(t, CasMoveNegateTerm(lead));
    return t;
  }
  return CasMakeUnaryPlain(kOpNegate, t);
}

bool CasIsRefusedCommandArg(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return IsRefusedNode(n); });
}

// A relation is allowed at the top alone; its sides are searched like any other argument, so a
// chain of relations is still refused.
bool CasIsRefusedInsertTarget(const ExprNode* t) {
  if (CasIsRelation(t) && t->argc == 2)
    return CasIsRefusedCommandArg(CasGetArg(t, 0)) || CasIsRefusedCommandArg(CasGetArg(t, 1));
  return CasIsRefusedCommandArg(t);
}

ExprNode* CasStripSelections(ExprNode* t) {
  if (!t) return t;
  while (IsSelect(t) && t->argc >= 1) t = Unwrap(t);
  if (IsLeaf(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [](ExprNode* a) { return CasStripSelections(a); });
  return t;
}

ExprNode* CasMoveNormalize(ExprNode* t) { return t ? NormalizeNode(t) : t; }

bool CasFindSelection(ExprNode* t, ExprNode** selected, ExprNode** parent) {
  SelectionPath path;
  if (!t || !FindPath(t, &path)) return false;
  *selected = path.nodes.back();
  *parent = path.nodes[path.nodes.size() - 2];
  return true;
}

// Checks the arguments while the node is whole, then takes the expression out and alternates
// CasMoveNormalize with MoveOnce. Exactly one selection is required, and not at the root, where it
// would have no parent to move in.
ExprNode* CasMove(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  const ExprNode* count = CasGetArg(node, 1);
  if (CasIsRefusedCommandArg(count)) return CasFailWithError(node, kCasWrongType);
  const int n = SmallIntegerIn(count, {-2, -1, 1, 2});
  if (n == kNotInSet) return CasFailWithError(node, kCasDomain);
  const ExprNode* e = CasGetArg(node, 0);
  if (IsSelect(e) || CasIsErrorNode(e) || CountSelections(e) != 1) return CasFailWithError(node, kCasWrongType);
  const ExprNode* sel = nullptr;
  CasFindNode(e, [&](const ExprNode* x) { return IsSelect(x) ? (sel = x, true) : false; });
  if (sel->argc != 1 || CasIsRefusedCommandArg(CasFirst(sel))) return CasFailWithError(node, kCasWrongType);
  CasSetArgAt(node, 0, CasMakeZero());
  ExprNode* root = const_cast<ExprNode*>(e);
  CasFreeTree(node);
  // Each fold removes one sign or power around the selection, so the loop
  // ends; the bound only guards against a tree that keeps producing them.
  for (int round = 0; round < 64; ++round) {
    root = CasMoveNormalize(root);
    if (MoveOnce(&root, n) == Step::kDone) return root;
  }
  return CasStripSelections(root);
}

ExprNode* CasInsert(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasArgCount);
  const ExprNode* target = CasGetArg(node, 0);
  const ExprNode* kArg = CasGetArg(node, 1);
  const ExprNode* x = CasGetArg(node, 2);
  if (CasIsRefusedInsertTarget(target) || CasIsRefusedCommandArg(kArg) || CasIsRefusedCommandArg(x))
    return CasFailWithError(node, kCasWrongType);
  const int k = SmallIntegerIn(kArg, {0, 1, 2, 3, 4});
  if (k == kNotInSet) return CasFailWithError(node, kCasDomain);
  ExprNode* e = CasPopFirstArg(node);
  // Popping the target moved the others up one place: k is now argument 0 and the value argument
  // 1.
  ExprNode* value = CasCopyTree(CasGetArg(node, 1));
  CasFreeTree(node);
  const bool assist = CasGetAssistMode() != 0;
  if (CasIsRelation(e) && e->argc == 2) {
    // The combination is tried on copies, because e is returned unchanged when it fails or is no
    // longer a relation, and Assist mode builds its own sides from e and value.
    ExprNode* a = CasCopyTree(e);
    ExprNode* v = CasCopyTree(value);
    if (assist) {
      CasClearEvaluated(a);
      CasClearEvaluated(v);
    }
    ExprNode* combined = Combined(k, a, v);
    if (CasIsErrorNode(combined) || !CasIsRelation(combined)) {
      CasFreeTree(combined);
      CasFreeTree(value);
      return e;
    }
    if (!assist) {
      CasFreeTree(e);
      CasFreeTree(value);
      return combined;
    }
    // Only the operator of the evaluated relation is kept, so a reversal of direction found there
    // carries over to the sides written out below.
    const int op = combined->op;
    CasFreeTree(combined);
    ExprNode *left = nullptr, *right = nullptr;
    CasSplitBinary(e, &left, &right);
    ExprNode* newLeft = AsWritten(k, left, CasCopyTree(value));
    ExprNode* newRight = AsWritten(k, right, value);
    return Relation(op, newLeft, newRight);
  }
  if (!assist) return Combined(k, e, value);
  return AsWritten(k, e, value);
}

// Turns a·v²+b·v+c into a·(v+m)²+(4ac-b²)/(4a) with m = b/(2a). For 2x²+12x+7, m = 12/2/2 = 3 and
// the constant is (56-144)/8 = -11, so the result is 2·(x+3)²-11. An expression that is not a
// quadratic polynomial in v comes back as it was given.
ExprNode* CasCompleteSqr(ExprNode* node, int flag) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  const ExprNode* x = CasGetArg(node, 1);
  if (CasIsRefusedCommandArg(CasFirst(node)) || x->op != kOpName) {
    // flag decides how refused input ends: 0 gives back the expression, any other value an error.
    // A flag of 0 also adds an expansion before the polynomial test.
    if (flag == 0) {
      ExprNode* first = CasPopFirstArg(node);
      CasFreeTree(node);
      return first;
    }
    return CasFailWithError(node, kCasWrongType);
  }
  ExprNode *e = nullptr, *v = nullptr;
  CasSplitBinary(node, &e, &v);
  ExprNode* copy = CasEval(CasCopyTree(e));
  if (flag == 0) copy = CasEval(CasMakeUnary(kOpExpand, copy));
  const bool polynomial = !CasIsErrorNode(copy) && CasContainsTree(v, copy) && CasIsPolynomialInVar(copy, v);
  if (!polynomial) {
    CasFreeTree(copy);
    CasFreeTree(v);
    return e;
  }
  ExprNode* list = CasCollectInVariable(copy, v);
  // The list holds pairs of exponent and coefficient with the leading one first, so an exponent 2
  // in front means a quadratic.
  const bool quadratic = list->op == kOpList && list->argc >= 1 && CasFirst(list)->op == kOpList &&
                         CasFirst(list)->argc == 2 && IsSmallInteger(CasFirst(CasFirst(list)), 2);
  if (!quadratic) {
    CasFreeTree(list);
    CasFreeTree(v);
    return e;
  }
  CasFreeTree(e);
  const std::vector<ExprNode*> pairs = CasArgVector(list);
  auto coeff = [](const ExprNode* pair) { return CasCopyTree(CasGetArg(pair, 1)); };
  ExprNode* a = coeff(pairs[0]);
  ExprNode* b = nullptr;
  ExprNode* c = nullptr;
  if (pairs.size() >= 3) {
    b = coeff(pairs[1]);
    c = coeff(pairs[2]);
  } else if (pairs.size() == 2) {
    // With two pairs one term is missing: x²+9 has the second exponent 0 and sets c = 9, x²+6x has
    // exponent 1 and sets b = 6. The missing coefficient becomes 0.
    if (IsSmallInteger(CasGetArg(pairs[1], 0), 1)) b = coeff(pairs[1]);
    else c = coeff(pairs[1]);
  }
  CasFreeTree(list);
  if (!b) b = CasMakeZero();
  if (!c) c = CasMakeZero();
  const bool assist = CasGetAssistMode() != 0;
  ExprNode* m = CasEvalAssistOff(CasDiv(CasDiv(CasCopyTree(b), CasIntegerFromShort(2)), CasCopyTree(a)));
  // (4ac - b²) / (4a)
  ExprNode* constant = CasEvalAssistOff(
      CasDiv(CasSub(CasMul(CasMul(CasIntegerFromShort(4), CasCopyTree(a)), c), CasPow(b, CasIntegerFromShort(2))),
             CasMul(CasIntegerFromShort(4), CasCopyTree(a))));
  if (!assist) {
    ExprNode* square = CasMul(a, CasPow(CasAdd(v, m), CasIntegerFromShort(2)));
    return CasAdd(square, constant);
  }
  // Assist mode writes the square out of plain nodes and leaves out what adds nothing: v alone for
  // m = 0, no factor for a = 1, a negation for a = -1 and no constant term when it is 0.
  ExprNode* inner = CasIsZero(m) ? (CasFreeTree(m), v) : CasMakeBinaryPlain(kOpSum, v, m);
  ExprNode* square = CasMakePowerNode(inner, CasIntegerFromShort(2));
  if (CasIsMinusOne(a)) {
    CasFreeTree(a);
    square = CasMakeUnaryPlain(kOpNegate, square);
  } else if (!CasIsOne(a)) {
    square = CasMakeBinaryPlain(kOpProduct, a, square);
  } else {
    CasFreeTree(a);
  }
  ExprNode* result = square;
  if (CasIsZero(constant)) CasFreeTree(constant);
  else result = CasMakeBinaryPlain(kOpSum, square, constant);
  result->flags |= kNodeKeep;
  return result;
}
