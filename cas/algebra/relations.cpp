// Relations. Each handler refuses malformed relations first, then decides
// what it can: strings by their text, exact sides by the sign of their
// difference, anything else through CasCompareSides, which never consumes.
#include "cas/algebra/relations.h"

#include "cas/algebra/complex_forms.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// CasEqual exempts trees holding this op from its truth and logic test, since the conditions
// inside a piecewise may contain logic operators.
constexpr int kOpPiecewise = 206;
// The largest difference, in nodes, for which CasCompareSides tries the
// trigonometric-to-exponential rewrite; larger ones are evaluated as they are.
constexpr int kMaxCompareNodes = 30;

// A truth value comes in two shapes: an operator leaf, or the error node that Verdict builds. Both
// have to be recognised.
bool IsTruthValue(const ExprNode* n) {
  return n->op == kOpTrue || n->op == kOpFalse || CasIsErrorCode(n, kCasTrue) || CasIsErrorCode(n, kCasFalse);
}

bool AnyTruthOrLogic(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return IsTruthValue(n) || CasIsLogicOp(n); });
}

bool HoldsInfinity(const ExprNode* t) { return CasContainsOp(t, kOpInfinity); }
bool HoldsError(const ExprNode* t) { return CasContainsOp(t, kOpError); }
bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }
bool HoldsNameOrConstant(const ExprNode* t) { return CasContainsOp3(t, kOpName, kOpConst, kOpConstN); }

// Verdicts travel as error nodes, so a caller testing for kOpError catches a decided relation as
// well as a real error. The node is consumed; pointers to its sides are dead afterwards.
ExprNode* Verdict(ExprNode* node, int code) {
  CasFreeTree(node);
  return CasMakeError(code);
}

ExprNode* AsWritten(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// a - b evaluated and expanded (nothing consumed).
ExprNode* ExpandedDifference(const ExprNode* a, const ExprNode* b) {
  return CasEvalAndExpand(CasSub(CasCopyTree(a), CasCopyTree(b)));
}

// The result is the sign class of a - b that HoldsForSign reads: 3 against 5 gives -2, hence class
// 2.
int ExactSign(const ExprNode* a, const ExprNode* b) {
  ExprNode* d = ExpandedDifference(a, b);
  const int s = CasSignOf(d);
  CasFreeTree(d);
  return s;
}

// The sign of a constant sum from its first term and the rest: 3 when the two
// parts cancel to within 1E-10 of each other.
int SignOfSplitSum(ExprNode* r) {
  ExprNode* f = CasCopyTree(CasFirst(r));
  ExprNode* g = nullptr;
  if (r->argc == 2) {
    g = CasCopyTree(CasGetArg(r, 1));
  } else {
    ExprNode* rest = CasCopyTree(r);
    CasRemoveFirstArg(rest);
    // The copy inherits the mark of the full sum. With a term removed it is a different sum, so
    // the mark must go before CasEval.
    rest->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    g = CasEval(rest);
  }
  const int sf = CasSignOf(f), sg = CasSignOf(g);
  int code = 3;
  // The parts decide only when both signs are known and nonzero; a part of class 0 or 3 leaves the
  // answer at 3.
  if (sf == 0 || sg == 0) {
    code = 3;
  } else if (sf == 1 && sg == 1) {
    code = 1;
  } else if (sf == 2 && sg == 2) {
    code = 2;
  } else if ((sf == 1 && sg == 2) || (sf == 2 && sg == 1)) {
    ExprNode* p = sf == 1 ? f : g;
    ExprNode* n = sf == 1 ? g : f;
    // For opposite signs, n/p + 1 equals (n + p)/p, and p is positive, so it has the sign of the
    // sum while measuring it relative to p. With p = 5 and n = -3 it is 0.4, code 1; with p = 3
    // and n = -5 it is about -0.67, code 2.
    ExprNode* t = CasApprox(CasAdd(CasDiv(CasCopyTree(n), CasCopyTree(p)), CasMakeOne()));
    if (t && CasIsZero(t)) {
      code = 0;
    } else if (t && t->op == kOpDecimal) {
      const DecimalNumber v = CasLeafDecimal(t);
      // A nonzero value too close to zero keeps code 3, because rounding could have produced it.
      if (!CasBcdNearZero3(v)) code = CasBcdSignum(v) > 0 ? 1 : 2;
    }
    CasFreeTree(t);
  }
  CasFreeTree(f);
  CasFreeTree(g);
  return code;
}

}  // namespace

int CasFalseVerdictCode() { return CasGetSymbolicBlock() ? kCasFalse : kCasNoSolution; }
ExprNode* CasFalseVerdict() { return CasMakeError(CasFalseVerdictCode()); }

// CasEqual and CasNotEqual ask this before splitting non-real sides into parts; a tree with such
// an operator goes to CasCompareSides instead.
bool CasContainsSpecialFunction(const ExprNode* t) {
  // Integrals, sums and products, limits, gamma-like and other functions the
  // engine keeps unevaluated: their value is not known to the comparisons.
  return CasFindNode(t, [](const ExprNode* n) {
    switch (n->op) {
      case kOpIntegral:
      case kOpLim:
      case kOpProductSign:
      case kOpSummationSign:
      case kOpDiff:
        return true;
      default:
        return false;
    }
  });
}

int CasCompareSides(const ExprNode* a, const ExprNode* b) {
  // Identical trees are equal without any arithmetic, except when they hold infinity: infinity
  // minus itself is not zero, so those go through the infinity branch or the error branch.
  if (CasTreesEqual(a, b) && !HoldsInfinity(a)) return 0;
  ExprNode* d = CasSub(CasCopyTree(a), CasCopyTree(b));
  const bool error = HoldsError(d), infinity = HoldsInfinity(d);
  // A difference that is not constant, such as x - 2, has no single sign and stays undecided.
  // Errors and infinities are let past because they have their own branches below.
  if (!error && !infinity && !CasIsConstantExpr(d)) {
    CasFreeTree(d);
    return 3;
  }
  if (CasInAppEval() && CasIsZero(d)) {
    CasFreeTree(d);
    return 0;
  }
  if (error) {
    CasFreeTree(d);
    if (CasSignOf(a) == 1 && CasCompareWithOneNumeric(b) == 2) return 1;
    if (CasSignOf(a) == 2 && CasCompareWithOneNumeric(b) == 1) return 2;
    return 3;
  }
  if (infinity) {
    const bool named = HoldsName(a) || HoldsName(b);
    // With a name present the infinite difference proves nothing, so the answer is 3. Otherwise
    // infinity against 5 leaves plus infinity, code 1, and 5 against infinity leaves minus
    // infinity, code 2.
    const int code = named ? 3 : CasIsPlusInfinity(d) ? 1 : CasIsMinusInfinity(d) ? 2 : 3;
    CasFreeTree(d);
    return code;
  }
  if (CasCountNodes(d) <= kMaxCompareNodes) {
    bool changed = false;
    // The rewrite works on a copy, so d survives if the exponential form turns out to be an error
    // or still holds a complex number.
    ExprNode* rewritten = CasTrigToExpMap(CasCopyTree(d), &changed);
    if (changed) {
      rewritten = CasEvalAndExpand(rewritten);
      if (rewritten->op != kOpError && !CasContainsOp(rewritten, kOpComplex)) {
        CasFreeTree(d);
        d = rewritten;
        // d owns this tree now; clearing the pointer keeps the free below from releasing it.
        rewritten = nullptr;
      }
    }
    CasFreeTree(rewritten);
  }
  // d is consumed here, and r is the only tree left to free.
  ExprNode* r = CasEvalAndExpand(d);
  int code = 3;
  if (CasIsExactValue(r)) {
    code = CasSignOf(r);
  } else if (r->op == kOpSum && r->argc >= 2) {
    code = SignOfSplitSum(r);
  } else {
    // The last resort is a decimal value, trusted for its sign only when it is clearly away from
    // zero; anything that does not become a decimal stays undecided.
    ExprNode* v = CasApprox(CasCopyTree(r));
    if (v && v->op == kOpDecimal && !CasBcdNearZero3(CasLeafDecimal(v)))
      code = CasBcdSignum(CasLeafDecimal(v)) > 0 ? 1 : 2;
    CasFreeTree(v);
  }
  CasFreeTree(r);
  return code;
}

namespace {

// The refusals every relation handler shares; true when *node holds the result.
bool RefuseSides(ExprNode** node) {
  // On refusal the relation is consumed and *node becomes the error, so the caller must return it
  // at once and fetch its side pointers only after a false answer.
  ExprNode* n = *node;
  n->flags &= static_cast<uint8_t>(~kNodeNumeric);
  if (n->argc != 2 || !CasGetArg(n, 0) || !CasGetArg(n, 1)) {
    // A side missing in its cell is a damaged stored expression.
    *node = CasFailWithError(n, n->argc > 2 ? kCasSyntax : kCasInternal);
    return true;
  }
  // Only the fact of the refusal matters: the returned tree is freed and the relation fails with
  // the wrong-type error.
  if (ExprNode* refused = CasCheckFinanceListArgs(CasGetArg(n, 0), CasGetArg(n, 1))) {
    CasFreeTree(refused);
    *node = CasFailWithError(n, kCasWrongType);
    return true;
  }
  return false;
}

// The real parts of both sides compared, then the imaginary parts: 1 when a
// pair differs, 0 when both pairs are equal, 3 when that is not decided.
int CompareParts(const ExprNode* a, const ExprNode* b) {
  // An undecided real part does not end the loop, since differing imaginary parts settle the
  // matter alone. For 2 + 3·i against 2 + 5·i the first pass gives 0, the second finds 3 - 5 = -2
  // and returns 1.
  int outcome = 0;
  for (int k = 0; k < 2; ++k) {
    ExprNode* x = k == 0 ? CasReExpr(CasCopyTree(a)) : CasImExpr(CasCopyTree(a));
    ExprNode* y = k == 0 ? CasReExpr(CasCopyTree(b)) : CasImExpr(CasCopyTree(b));
    int code;
    if (CasIsErrorNode(x) || CasIsErrorNode(y)) {
      code = 3;
    } else if (CasIsExactValue(x) && CasIsExactValue(y)) {
      code = ExactSign(x, y) == 0 ? 0 : 1;
    } else {
      code = CasCompareSides(x, y);
    }
    CasFreeTree(x);
    CasFreeTree(y);
    // Parts are only tested for equality, so greater and smaller both count as different.
    if (code == 1 || code == 2) return 1;
    if (code != 0) outcome = 3;
  }
  return outcome;
}

}  // namespace

ExprNode* CasEqual(ExprNode* node) {
  if (!node || node->op != kOpEqual) return node;
  if (RefuseSides(&node)) return node;
  ExprNode* a = CasGetArg(node, 0);
  ExprNode* b = CasGetArg(node, 1);
  if (CasIsRelationResult(a) || CasIsRelationResult(b)) return CasFailWithError(node, kCasSyntax);
  // This has to precede CasPropagateArgError: truth values can be error nodes, and would otherwise
  // be passed on as argument errors instead of giving a syntax error.
  if (!CasContainsOp(node, kOpPiecewise) && AnyTruthOrLogic(node)) return CasFailWithError(node, kCasSyntax);
  if (a->op == kOpString || b->op == kOpString) {
    if (a->op != b->op) return CasFailWithError(node, kCasWrongType);
    // The code is computed from the borrowed texts before Verdict runs and frees the node that
    // owns them.
    return Verdict(node, CasStrCompare(CasLeafText(a), CasLeafText(b)) == 0 ? kCasTrue : kCasNoSolution);
  }
  if (CasPropagateArgError(&node)) return node;
  if (CasGetAssistMode()) return AsWritten(node);
  if (CasIsExactValue(a) && CasIsExactValue(b)) {
    // A true equation such as 2 = 2 becomes "true" only while the symbolic block is set; otherwise
    // it stays as written.
    if (ExactSign(a, b) == 0) return CasGetSymbolicBlock() ? Verdict(node, kCasTrue) : AsWritten(node);
    return Verdict(node, CasFalseVerdictCode());
  }
  // Splitting into real and imaginary parts needs non-real sides whose values are fully known.
  // Real sides, and sides with names, constants or special functions, are judged by their
  // difference.
  if (!CasHasNonRealPart(node) || HoldsNameOrConstant(node) || CasContainsSpecialFunction(node)) {
    const int code = CasCompareSides(a, b);
    // Only a decided difference refutes the equation. Codes 0 and 3 both leave it standing.
    return code == 1 || code == 2 ? Verdict(node, kCasNoSolution) : AsWritten(node);
  }
  if (CompareParts(a, b) == 1) return Verdict(node, kCasNoSolution);
  return AsWritten(node);
}

ExprNode* CasNotEqual(ExprNode* node) {
  if (!node || node->op != kOpNotEqual) return node;
  if (RefuseSides(&node)) return node;
  if (AnyTruthOrLogic(node)) return CasFailWithError(node, kCasSyntax);
  ExprNode* a = CasGetArg(node, 0);
  ExprNode* b = CasGetArg(node, 1);
  if (a->op == kOpString) {
    if (b->op != kOpString) return CasFailWithError(node, kCasWrongType);
    return Verdict(node, CasStrCompare(CasLeafText(a), CasLeafText(b)) != 0 ? kCasTrue : kCasNoSolution);
  }
  if (b->op == kOpString) return CasFailWithError(node, kCasWrongType);
  if (CasPropagateArgError(&node)) return node;
  // CasEqual consumes its argument, so it gets a copy turned into an equation; node is still
  // needed for the answer.
  ExprNode* equation = CasCopyTree(node);
  equation->op = kOpEqual;
  equation = CasEqual(equation);
  if (equation->op == kOpError) {
    // An equation without solution means that the sides differ, so the inequality holds and stays
    // as written.
    if (CasIsErrorCode(equation, kCasNoSolution)) {
      CasFreeTree(equation);
      return AsWritten(node);
    }
    CasFreeTree(node);
    return equation;
  }
  CasFreeTree(equation);
  if (CasGetAssistMode()) return AsWritten(node);
  // Exact sides get here only if the equation survived, which means their difference was 0: 2 ≠ 2
  // has no solution.
  if (CasIsExactValue(a) && CasIsExactValue(b)) return Verdict(node, kCasNoSolution);
  if (CasHasNonRealPart(node) && !HoldsNameOrConstant(node) && !CasContainsSpecialFunction(node)) {
    // Differing parts already ended at the equation test, so what remains is to tell equal parts
    // from undecided ones.
    if (CompareParts(a, b) == 0) return Verdict(node, kCasNoSolution);
    return AsWritten(node);
  }
  return CasCompareSides(a, b) == 0 ? Verdict(node, kCasNoSolution) : AsWritten(node);
}

namespace {

// The values match the normalised result of a text comparison, which lets CasInequality compare
// the two directly.
int Direction(int op) { return op == kOpLess || op == kOpLessEqual ? -1 : 1; }
bool NonStrict(int op) { return op == kOpLessEqual || op == kOpGreaterEqual; }

// Whether R holds for a - b of the given sign class (0, 1, 2; 3 unknown).
bool HoldsForSign(int op, int sign) {
  switch (op) {
    case kOpLess: return sign == 2;
    case kOpGreater: return sign == 1;
    case kOpLessEqual: return sign == 2 || sign == 0;
    case kOpGreaterEqual: return sign == 1 || sign == 0;
    default: return false;
  }
}

// A chain x R1 y R z: both relations evaluated, the outer ends compared.
ExprNode* Chain(ExprNode* node, bool innerOnLeft) {
  // With innerOnLeft the node is (x R1 y) R z, otherwise x R (y R1 z). Both sides are detached
  // before the node is freed, and the operator is read first.
  const int op = node->op;
  ExprNode* left = CasPopFirstArg(node);
  ExprNode* right = CasPopFirstArg(node);
  CasFreeTree(node);
  ExprNode* inner = innerOnLeft ? left : right;
  ExprNode* other = innerOnLeft ? right : left;
  // Both relations must point the same way, and only one side may be a relation: 1 < x ≤ 5 passes,
  // 1 < x > 5 is a syntax error.
  if (Direction(inner->op) != Direction(op) || CasIsInequalityOp(other->op)) {
    CasFreeTree(inner);
    CasFreeTree(other);
    return CasMakeError(kCasSyntax);
  }
  // x R1 y R z: the outer relation y R z; x R (y R1 z): the outer x R y.
  ExprNode* x = CasCopyTree(CasGetArg(inner, 0));
  ExprNode* z = CasCopyTree(CasGetArg(inner, 1));
  // The outer relation takes ownership of other and gets its own copy of the middle term, because
  // inner and outer are consumed separately.
  ExprNode* outer = innerOnLeft ? CasMakeBinary(op, CasCopyTree(CasGetArg(inner, 1)), other)
                                : CasMakeBinary(op, other, CasCopyTree(CasGetArg(inner, 0)));
  // The ends are copied out now, since evaluating the two relations below consumes them.
  ExprNode* ends0 = innerOnLeft ? x : CasCopyTree(CasGetArg(outer, 0));
  ExprNode* ends1 = innerOnLeft ? CasCopyTree(CasGetArg(outer, 1)) : z;
  if (innerOnLeft) CasFreeTree(z);
  else CasFreeTree(x);
  const int innerOp = inner->op;
  ExprNode* innerValue = CasInequality(inner);
  ExprNode* outerValue = CasInequality(outer);
  ExprNode* first = innerOnLeft ? innerValue : outerValue;
  ExprNode* second = innerOnLeft ? outerValue : innerValue;
  ExprNode* result = nullptr;
  // An error node from either half, a false verdict included, becomes the result of the whole
  // chain; the inner half is asked first.
  if (innerValue->op == kOpError) {
    result = CasCopyTree(innerValue);
  } else if (outerValue->op == kOpError) {
    result = CasCopyTree(outerValue);
  } else {
    // The end that should be smaller is subtracted from the one that should be larger. For 1 < x <
    // 5 that is 4 and both halves are kept; for 5 < x < 1 it is -4 and the chain is false.
    ExprNode* s = Direction(op) > 0 ? CasSub(CasCopyTree(ends0), CasCopyTree(ends1))
                                    : CasSub(CasCopyTree(ends1), CasCopyTree(ends0));
    const int sign = CasSignOf(s);
    CasFreeTree(s);
    if (sign == 2) {
      result = CasFalseVerdict();
    } else if (sign == 0) {
      // Equal ends leave one possible value, and only if neither relation is strict: 3 ≤ x ≤ 3
      // becomes x = 3, while 3 < x ≤ 3 is false.
      if (NonStrict(op) && NonStrict(innerOp)) {
        ExprNode* middle = innerOnLeft ? CasGetArg(first, 1) : CasGetArg(second, 0);
        ExprNode* end = innerOnLeft ? CasGetArg(second, 1) : CasGetArg(first, 0);
        result = CasMakeBinary(kOpEqual, CasCopyTree(middle), CasCopyTree(end));
        result->flags |= kNodeEvaluated;
      } else {
        result = CasFalseVerdict();
      }
    } else {
      result = CasMakeBinary(kOpAnd, first, second);
      result->flags |= kNodeEvaluated;
      // The conjunction owns both halves now, so the frees below must not touch them.
      first = second = nullptr;
    }
  }
  CasFreeTree(first);
  CasFreeTree(second);
  CasFreeTree(ends0);
  CasFreeTree(ends1);
  return result;
}

}  // namespace

ExprNode* CasInequality(ExprNode* node) {
  if (!node || !CasIsInequalityOp(node->op)) return node;
  if (RefuseSides(&node)) return node;
  ExprNode* a = CasGetArg(node, 0);
  ExprNode* b = CasGetArg(node, 1);
  auto equalityKind = [](const ExprNode* s) { return s->op == kOpEqual || s->op == kOpNotEqual; };
  // Inequalities are not refused as sides, because a chain arrives in that form; equations, logic
  // and truth values are.
  if (equalityKind(a) || equalityKind(b) || CasFindNode(node, [](const ExprNode* n) {
        return CasIsLogicOp(n) || IsTruthValue(n);
      }))
    return CasFailWithError(node, kCasSyntax);
  if (CasPropagateArgError(&node)) return node;
  // Chains skip this test because each half returns through this handler and is tested there.
  if (!CasIsInequalityOp(a->op) && !CasIsInequalityOp(b->op) && a->op != kOpString && b->op != kOpString &&
      CasHasNonRealPart(node)) {
    if (!CasGetComplexAllowed()) return CasFailWithError(node, kCasNonReal);
    // With complex numbers allowed, a side is refused only if its approximation still holds a
    // complex number; sides written with i whose value turns out real go on.
    for (const ExprNode* side : {a, b}) {
      ExprNode* v = CasApprox(CasCopyTree(side));
      const bool complex = v && CasContainsOp(v, kOpComplex);
      CasFreeTree(v);
      if (complex) return CasFailWithError(node, kCasDomain);
    }
  }
  if (CasIsInequalityOp(a->op)) return Chain(node, true);
  if (CasIsInequalityOp(b->op)) return Chain(node, false);
  if (a->op == kOpString || b->op == kOpString) {
    if (a->op != b->op) return CasFailWithError(node, kCasWrongType);
    const int c = CasStrCompare(CasLeafText(a), CasLeafText(b));
    const int m = c < 0 ? -1 : c > 0 ? 1 : 0;
    // For "a" ≤ "b" the comparison gives m = -1, equal to the direction of ≤, so it holds; equal
    // texts satisfy only the non-strict relations.
    const bool holds = m == Direction(node->op) || (NonStrict(node->op) && m == 0);
    return Verdict(node, holds ? kCasTrue : kCasNoSolution);
  }
  if (CasGetAssistMode()) return AsWritten(node);
  if (CasHasNonRealPart(node)) return AsWritten(node);
  // A true relation between exact sides stays as written, so 2 < 3 is returned unchanged and only
  // a false one becomes a verdict.
  if (CasIsExactValue(a) && CasIsExactValue(b))
    return HoldsForSign(node->op, ExactSign(a, b)) ? AsWritten(node) : Verdict(node, CasFalseVerdictCode());
  const int c = CasCompareSides(a, b);
  // A relation fails only on a decided contradiction; code 3 matches no case and leaves it as
  // written. Equality refutes the strict relations alone.
  bool fails = false;
  switch (node->op) {
    case kOpLess: fails = c == 0 || c == 1; break;
    case kOpGreater: fails = c == 0 || c == 2; break;
    case kOpLessEqual: fails = c == 1; break;
    case kOpGreaterEqual: fails = c == 2; break;
  }
  return fails ? Verdict(node, CasFalseVerdictCode()) : AsWritten(node);
}
