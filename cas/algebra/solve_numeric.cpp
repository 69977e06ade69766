// Numeric solving: a polynomial of degree 1 to 30 in the variable alone goes
// to the polynomial root finder; anything else, and every request with a
// start value, to the iterative equation solver of the applications.
#include "cas/algebra/solve_numeric.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/numeric_roots.h"
#include "cas/core/approximation.h"
#include "cas/core/decimal_results.h"
#include "cas/core/heap_image.h"
#include "cas/core/numeric_services.h"
#include "cas/core/number_leaves.h"
#include "cas/core/stored_expr.h"
#include "numtext/decimal_func.h"
#include "cas/core/variables.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/collect.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

namespace {

// Error code for an equation that cannot be solved. When the polynomial root finder returns it,
// the fallback moves on to the iterative solver; other errors from that finder go to the caller.
constexpr int kCantSolve = 27;
// Decimal exponent beyond which a root of the unbounded retry is discarded.
constexpr int kFarOut = 99;

// The degree of e in x when e is a polynomial in x whose coefficients hold
// no other name, else 0.
int PolynomialDegree(const ExprNode* e, const ExprNode* x) {
  if (!CasIsPolynomialIn(e, x)) return 0;
  bool other = false;
  CasFindNode(e, [&](const ExprNode* n) {
    other = other || (n->op == kOpName && !CasTreesEqual(n, x));
    return other;
  });
  if (other) return 0;
  ExprNode* terms = CasCollectInVariable(CasCopyTree(e), x);
  // A failed collection counts as degree 0, so the caller takes the iterative route instead of
  // reporting that error.
  const int degree = CasIsErrorNode(terms) ? 0 : CasPolyExprDegree(terms);
  CasFreeTree(terms);
  return degree;
}

}  // namespace

// Consumes node on every path. The polynomial route needs just the equation and the variable; the
// iterative one needs all five arguments, so a two-argument request that is no suitable polynomial
// ends with code 27.
ExprNode* CasSolveNumericFallback(ExprNode* node) {
  if (!node || node->argc < 2) return CasErrorFree1(node, kCantSolve);
  const ExprNode* e = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  if (x->op != kOpName) return CasErrorFree1(node, kCantSolve);
  const int degree = PolynomialDegree(e, x);
  if (degree >= 1 && degree <= kCasMaxNumericDegree) {
    // The finder works on a copy because node must stay whole for the iterative attempt below. The
    // last argument asks for real roots only when complex results are off.
    ExprNode* roots = CasNumericRoots(CasCopyTree(e), x, degree, !CasGetComplexAllowed());
    if (!CasIsErrorCode(roots, kCantSolve)) {
      CasFreeTree(node);
      CasSetNumericNotice(0);
      return roots;
    }
    CasFreeTree(roots);
  }
  if (node->argc != 5) return CasErrorFree1(node, kCantSolve);
  ExprNode* roots = CasSolveNumeric(node);
  if (!roots || roots->op != kOpList) return roots;
  // Scanning an unbounded range, the solver can reach values so far out that
  // both sides of the equation underflow to 0 (2^x = 3^(x-1) near -1E299):
  // such a point is no root.
  ExprNode* kept = CasNewNode(kOpList, 0);
  for (ExprNode* r : CasTakeArgVector(roots)) {
    DecimalNumber d;
    const ExprNode* v = r->op == kOpEqual ? CasGetArg(r, 1) : nullptr;
    // Drops a root only when its value converts to a finite decimal with an exponent above 99:
    // 1E99 stays, -1E299 goes. An element that is no equation, or whose value does not convert, is
    // kept.
    if (v && CasNodeToDecimalCode(v, &d) == 0 && BcdClassify(&d) == kDecimalFinite &&
        BcdGetExponent(&d) > kFarOut)
      CasFreeTree(r);
    else
      CasAppendArg(kept, r);
  }
  CasFreeTree(roots);
  return kept;
}

namespace {

constexpr int kNoRoot = 18;
constexpr int kOpSin = 21, kOpTan = 23;
constexpr int kOpFinance = 239;
constexpr int kDecimalErrorKind = 240;
// The equation solver hands back at most ten roots.
constexpr int kMaxRoots = 10;

// The decimal of a start value or bound: an approximated number, an
// infinity for a bound, a convertible special result for the start value.
bool NumericArgument(const ExprNode* a, bool start, DecimalNumber* d) {
  ExprNode* v = CasApprox(CasCopyTree(a));
  bool ok = v && !CasIsErrorNode(v) && CasNodeToDecimalCode(v, d) == 0;
  if (ok) {
    const DecimalKind k = BcdClassify(d);
    ok = k == kDecimalFinite || (!start && (k == kDecimalPlusInfinity || k == kDecimalMinusInfinity));
  }
  if (!ok && start) ok = CasSpecialResultToDecimal(a, d) != 0;
  CasFreeTree(v);
  return ok;
}

bool SmallIntIn(const ExprNode* t, std::initializer_list<int> values) {
  const int v = CasNodeToSmallInt(t);
  for (int x : values)
    if (v == x) return true;
  return false;
}

// Gives 2 for a finance form, else 1 when sin, cos or tan occurs, else 0. Finance is tested first
// and wins when both are present; that test can also reset the work variable.
int EquationKind(const ExprNode* e) {
  if (CasIsFinanceSolveForm(e)) return 2;
  bool trig = false;
  CasFindNode(e, [&](const ExprNode* n) { return trig = trig || (n->op >= kOpSin && n->op <= kOpTan); });
  return trig ? 1 : 0;
}

}  // namespace

bool CasIsFinanceSolveForm(const ExprNode* t) {
  bool clearWork = false;
  const bool found = CasFindNode(t, [&](const ExprNode* n) {
    if (n->op != kOpFinance || n->argc < 2) return false;
    const int form = CasNodeToSmallInt(CasGetArg(n, 0));
    const ExprNode* item = CasGetArg(n, 1);
    if (form == 98) return SmallIntIn(item, {0, 2, 3, 4, 5, 7, 9, 11, 12, 13, 14, 15});
    // clearWork becomes true only together with a match, which ends the search. The reset waits
    // until the walk is over and depends on the first matching node: a form 98 met first leaves
    // the work variable alone.
    return form == 99 && (clearWork = SmallIntIn(item, {0, 2, 3, 4, 5, 7}));
  });
  if (found && clearWork) CasSetWorkVar(0);
  return found;
}

bool CasHasOtherSymbols(const ExprNode* t) {
  // Without recursion: a tree read from outside may be deep. Integrands with
  // their variable replaced are copies, given back at the end.
  std::vector<const ExprNode*> pending;
  std::vector<ExprNode*> owned;
  if (t) pending.push_back(t);
  bool found = false;
  while (!pending.empty() && !found) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    if (n->op == kOpName || n->op == kOpConst || n->op == kOpConstN) {
      found = true;
    } else if (n->op <= kOpString || n->argc <= 0) {
      continue;
    } else if (n->op == kOpIntegral && n->argc >= 2 && CasGetArg(n, 1)->op == kOpName) {
      ExprNode* integrand = CasCopyTree(CasFirst(n));
      CasSubstitute(&integrand, CasGetArg(n, 1), CasMakeZero(), false);
      // pending holds bare pointers into this copy, so it must live until the loop has ended, also
      // when a symbol is found early.
      owned.push_back(integrand);
      pending.push_back(integrand);
      for (int i = 2; i < n->argc; ++i) pending.push_back(CasGetArg(n, i));
    } else {
      if (const ExprNode* a = CasFirst(n)) pending.push_back(a);
      for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
        if (const ExprNode* a = CasCellArg(c)) pending.push_back(a);
    }
  }
  for (ExprNode* o : owned) CasFreeTree(o);
  return found;
}

bool CasDependsOnOtherSymbols(const ExprNode* e, const ExprNode* x) {
  ExprNode* copy = CasCopyTree(e);
  CasSubstitute(&copy, x, CasMakeZero(), false);
  const bool other = CasHasOtherSymbols(copy);
  CasFreeTree(copy);
  return other;
}

// Order matters here: the checks and conversions read node's arguments, e and x point into node,
// and node is freed only once the solver has run and the name is copied.
ExprNode* CasSolveNumeric(ExprNode* node) {
  if (!node || node->argc != 5 || CasGetArg(node, 1)->op != kOpName) return CasErrorFree1(node, kCasSyntax);
  if (CasIsAppCall()) return CasErrorFree1(node, kCantSolve);
  DecimalNumber start, lower, upper;
  if (!NumericArgument(CasGetArg(node, 2), true, &start) || !NumericArgument(CasGetArg(node, 3), false, &lower) ||
      !NumericArgument(CasGetArg(node, 4), false, &upper))
    return CasErrorFree1(node, kCasWrongType);
  const ExprNode* e = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  const int16_t complexMode = CasGetComplexAllowed() ? 2 : 1;
  const int16_t angleUnit = static_cast<int16_t>(CasGetAngleUnit());
  const bool integral = CasContainsOp(e, kOpIntegral);
  const int kind = EquationKind(e);
  // The tolerance is 1 scaled by ten to the power -10, that is 1E-10.
  DecimalNumber tolerance(1);
  BcdScale10(&tolerance, -10);
  DecimalNumber roots[kMaxRoots];
  int32_t count = 0;
  uint16_t status;
  {
    const CasHeapImage f(CasCopyTree(e));
    const CasHeapImage zero(CasMakeZero());
    const CasHeapImage variable(CasCopyTree(x));
    // An equation with an integral goes to the bounded solver, which fills one root; count is then
    // 1 on status 0 and 0 otherwise. Other equations can yield several roots, and the solver sets
    // count itself.
    if (integral) {
      DecimalNumber left, right;
      status = static_cast<uint16_t>(CasNumSolveBounded(0, f.get(), zero.get(), variable.get(), &lower, &upper,
                                                        angleUnit, complexMode, &start, &roots[0], &left, &right,
                                                        &tolerance));
      count = status == 0 ? 1 : 0;
    } else {
      status = CasNumSolveEquation(f.get(), zero.get(), variable.get(), &lower, &upper, angleUnit, complexMode,
                                   &start, roots, &count, &tolerance, kind);
    }
  }
  ExprNode* name = CasCopyTree(x);
  CasFreeTree(node);
  // A node returned by the lock is only freed; it does not stop the solve.
  if (ExprNode* refused = CasLockVarName(name)) CasFreeTree(refused);
  // Statuses 3, 14 and 16 keep their code, no root becomes an empty list, and the rest, apart from
  // memory, turn into code 27. Each exit frees the name copy.
  switch (status) {
    case 0: break;
    case kCasMemory: CasFreeTree(name); CasThrow(kCasMemory); return CasMakeError(kCasMemory);
    case 3: case 14: case 16: CasFreeTree(name); return CasMakeError(status);
    case kNoRoot: CasFreeTree(name); return CasNewNode(kOpList, 0);
    default: CasFreeTree(name); return CasMakeError(kCantSolve);
  }
  CasSetNumericNotice(1);
  // Status 0 can still come with an error stored in the first decimal. Its code becomes the
  // result, and the notice set just above is withdrawn.
  if (count > 0 && BcdClassify(&roots[0]) == kDecimalErrorKind) {
    CasSetNumericNotice(0);
    CasFreeTree(name);
    return CasMakeError(BcdGetError(&roots[0]));
  }
  ExprNode* out = CasNewNode(kOpList, 0);
  for (int32_t i = 0; i < count && i < kMaxRoots; ++i) {
    int code = 0;
    ExprNode* value = CasNodeFromDecimalValue(roots[i], nullptr, &code);
    // A root that has no node form is left out; the others still reach the list.
    if (!value) continue;
    CasAppendArg(out, CasMakeBinary(kOpEqual, CasCopyTree(name), value));
  }
  CasFreeTree(name);
  return out;
}
