// sequence and sumSeq by Neville's scheme on exact expressions.
#include "cas/commands/sequence/sequence.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// Degrees above this are not summed: the scheme would take thousands of
// expansions of long polynomials.
constexpr int kMaxPartialSumDegree = 64;

bool HasInfinity(const ExprNode* t) { return CasContainsOp(t, kOpInfinity); }

// An empty list is turned away here because CasSeqInterpolate takes the first value without
// checking that there is one.
bool IsNonEmptyList(const ExprNode* t) { return t->op == kOpList && t->argc > 0; }

}  // namespace

ExprNode* CasSeqIndexList(int n) {
  // Counting starts at 1, so the k-th value of a plain list belongs to abscissa k: n = 3 gives {1,
  // 2, 3}, and n = 0 an empty list.
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int i = 1; i <= n; ++i) CasAppendArg(list, CasIntegerFromInt(i));
  return list;
}

// Callers tell success from failure by the op of *abscissae; on failure *values and *variable stay
// null. The checks run on borrowed arguments, and the node is taken apart after they have passed,
// so a failure has a single tree to free.
void CasSeqParseArgs(ExprNode* node, ExprNode** abscissae, ExprNode** values, ExprNode** variable) {
  *abscissae = *values = *variable = nullptr;
  // The variable x when none is given, as command text completes the node.
  if (node->argc == 1 || (node->argc == 2 && CasGetArg(node, 1)->op != kOpName)) CasAppendArg(node, CasNameX());
  if (node->argc != 2 && node->argc != 3) {
    *abscissae = CasErrorFree1(node, kCasArgCount);
    return;
  }
  ExprNode* fail = nullptr;
  if (node->argc == 2) {
    const ExprNode* vals = CasGetArg(node, 0);
    const ExprNode* var = CasGetArg(node, 1);
    if (!IsNonEmptyList(vals) || var->op != kOpName) {
      fail = CasMakeError(kCasWrongType);
    } else if (CasContainsTree(var, vals)) {
      // The variable is the point at which the polynomial is built, so data that holds it, such as
      // {x, 2} in x, would mix with the polynomial's own powers.
      fail = CasMakeError(46);
    } else if (HasInfinity(vals)) {
      fail = CasNewNode(kOpUndefinedName, 0);
    }
  } else {
    const ExprNode* xs = CasGetArg(node, 0);
    const ExprNode* vals = CasGetArg(node, 1);
    const ExprNode* var = CasGetArg(node, 2);
    if (!IsNonEmptyList(xs) || !IsNonEmptyList(vals) || var->op != kOpName) {
      fail = CasMakeError(kCasWrongType);
    } else if (xs->argc != vals->argc) {
      fail = CasMakeError(kCasDimension);
    } else if (CasContainsTree(var, xs) || CasContainsTree(var, vals)) {
      fail = CasMakeError(46);
    } else if (HasInfinity(xs) || HasInfinity(vals)) {
      fail = CasNewNode(kOpUndefinedName, 0);
    }
  }
  if (fail) {
    CasFreeTree(node);
    *abscissae = fail;
    return;
  }
  if (node->argc == 2) {
    // The split has to come first, since the index list is as long as the values it hands out.
    CasSplitBinary(node, values, variable);
    *abscissae = CasSeqIndexList((*values)->argc);
    return;
  }
  *abscissae = CasPopFirstArg(node);
  // The pop has left values and variable as the two remaining arguments, which the binary split
  // needs.
  CasSplitBinary(node, values, variable);
}

ExprNode* CasSeqNevilleStep(ExprNode* left, const ExprNode* right, const ExprNode* xl, const ExprNode* xr,
                            const ExprNode* t) {
  // An error in either neighbour becomes the result, the left one first. left is owned and can be
  // returned as it is; right is borrowed and must be copied.
  if (left->op == kOpError) return left;
  if (right->op == kOpError) {
    CasFreeTree(left);
    return CasCopyTree(right);
  }
  ExprNode* d = CasEval(CasSub(CasCopyTree(xl), CasCopyTree(xr)));
  // Equal abscissae would turn the final division into one by zero. A difference that does not
  // evaluate to the integer 0 passes.
  if (d->op == kOpInteger && CasIsZero(d)) {
    CasFreeTree(d);
    CasFreeTree(left);
    return CasMakeError(kCasDomain);
  }
  // left moves into this product and must not be used or freed afterwards. With xl = 1, xr = 2, L
  // = 1, R = 4 the step gives ((t - 2)·1 + (1 - t)·4) / (-1) = 3t - 2, which is 1 at t = 1 and 4
  // at t = 2.
  ExprNode* a = CasEvalAndExpand(CasMul(CasSub(CasCopyTree(t), CasCopyTree(xr)), left));
  ExprNode* b = CasEvalAndExpand(CasMul(CasSub(CasCopyTree(xl), CasCopyTree(t)), CasCopyTree(right)));
  return CasEvalAndExpand(CasDiv(CasAdd(a, b), d));
}

// An entry of values stands for the polynomial through c - b + 1 neighbouring abscissae, starting
// at its own index. Joining entries i and i + 1 therefore spans abscissae i to i + c - b + 1: with
// c = 3 the first pass pairs 0 with 1 and 1 with 2, the second pairs 0 with 2.
ExprNode* CasSeqNevillePass(const ExprNode* abscissae, ExprNode* values, const ExprNode* t) {
  const int b = values->argc;
  const int c = abscissae->argc;
  ExprNode* next = CasNewNode(kOpList, 0);
  for (int i = 0; i + 1 < b; ++i) {
    CasCheckBreak();
    // The step consumes its left value, while the list still owns entry i and is freed as a whole
    // after the loop.
    ExprNode* left = CasCopyTree(CasGetArg(values, i));
    CasAppendArg(next, CasSeqNevilleStep(left, CasGetArg(values, i + 1), CasGetArg(abscissae, i),
                                         CasGetArg(abscissae, i + c - b + 1), t));
  }
  CasFreeTree(values);
  return next;
}

ExprNode* CasSeqInterpolate(ExprNode* abscissae, ExprNode* values, ExprNode* t) {
  while (values->argc > 1) values = CasSeqNevillePass(abscissae, values, t);
  CasFreeTree(abscissae);
  // One polynomial is left after n - 1 passes over n values. An error met on the way was carried
  // along by CasSeqNevilleStep and skips the collecting.
  ExprNode* p = CasTakeFirstArg(values);
  if (p->op != kOpError) p = CasCollectExpand(CasEvalAndExpand(p), t);
  CasFreeTree(t);
  return p;
}

ExprNode* CasSeqPartialSums(ExprNode* term, ExprNode* name, ExprNode* var) {
  if (CasIsSignedInfinity(term)) {
    CasFreeTree(name);
    CasFreeTree(var);
    return term;
  }
  int d = CasDegreeIn(term, name);
  // A negative degree is handled like that of a constant, which still gets two points.
  if (d < 0) d = 0;
  if (d > kMaxPartialSumDegree) {
    CasFreeTree(term);
    CasFreeTree(name);
    CasFreeTree(var);
    return CasNewNode(kOpLimitMarker, 0);
  }
  ExprNode* xs = CasNewNode(kOpList, 0);
  ExprNode* sums = CasNewNode(kOpList, 0);
  ExprNode* running = CasMakeZero();
  // The sums of a polynomial of degree d form one of degree d + 1, which d + 2 points fix. For the
  // term k, d is 1 and the sums at 1, 2, 3 are 1, 3, 6, giving x²/2 + x/2.
  for (int i = 1; i <= d + 2; ++i) {
    CasCheckBreak();
    ExprNode* index = CasIntegerFromInt(i);
    ExprNode* ti = CasCopyTree(term);
    CasSubstituteReeval2(&ti, name, index);
    running = CasAdd(running, ti);
    // index was lent to the substitution and is handed over to xs here, so it is not freed. sums
    // gets a copy because running keeps growing.
    CasAppendArg(xs, index);
    CasAppendArg(sums, CasCopyTree(running));
  }
  CasFreeTree(running);
  CasFreeTree(term);
  CasFreeTree(name);
  return CasSeqInterpolate(xs, sums, var);
}

namespace {

// The steps sequence and sumSeq share: null with the parts filled, or the result.
ExprNode* PrepareSequence(ExprNode* node, ExprNode** xs, ExprNode** vals, ExprNode** var) {
  // Both checks need the whole node, so they must run before CasSeqParseArgs takes it apart.
  if (CasAnyNode(node, CasIsRelationResult)) return CasFailWithError(node, kCasWrongType);
  if (CasCheckCalculusArgs(&node)) return node;
  CasSeqParseArgs(node, xs, vals, var);
  if ((*xs)->op == kOpError || (*xs)->op == kOpUndefinedName) return *xs;
  return nullptr;
}

}  // namespace

ExprNode* CasSequence(ExprNode* node) {
  ExprNode *xs, *vals, *var;
  if (ExprNode* settled = PrepareSequence(node, &xs, &vals, &var)) return settled;
  return CasEval(CasDecimalZeroToInt(CasSeqInterpolate(xs, vals, var)));
}

ExprNode* CasSumSeq(ExprNode* node) {
  ExprNode *xs, *vals, *var;
  if (ExprNode* settled = PrepareSequence(node, &xs, &vals, &var)) return settled;
  ExprNode* term = CasSeqInterpolate(xs, vals, CasCopyTree(var));
  if (term->op == kOpError) {
    CasFreeTree(var);
    return term;
  }
  // One letter serves as summation index and as upper bound. They do not clash, because the index
  // is replaced by numbers before the polynomial in the bound is built.
  return CasEval(CasDecimalZeroToInt(CasSeqPartialSums(term, CasCopyTree(var), var)));
}
