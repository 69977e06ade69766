/*
 * Computes cross and dot products, unit vectors and angles between vectors, and conjugates
 * expressions. The vector commands take their arguments out of the node, bring matrices to
 * rectangular form and view them through Flatten. The entries it yields are borrowed, so results
 * are built from copies before the operands are freed. The small arithmetic helpers consult the
 * assist mode: when it is on they build unsimplified nodes, and Finish re-evaluates the whole tree
 * afterwards. CasConjugate works by the shape of the tree and leaves non-real constants to
 * ConjugateConstant.
 */
#include "cas/commands/list/vector_commands.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_norms.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpLn = 19;
constexpr int kOpArcCos = 25;
constexpr int kOpConjg = 106;
constexpr int kOpTrn = 131;

// A vector's entries in order and whether it stands as a column.
struct Vector {
  std::vector<ExprNode*> entries;  // borrowed from the matrix
  // Stays false for a single row, and so for a 1 by 1 matrix too.
  bool column = false;
  // The entries may be used only when this is true; a rejected matrix can leave some of them
  // filled in.
  bool valid = false;
};

// One row: that row; several rows of one entry each: a column.
Vector Flatten(const ExprNode* m) {
  Vector v;
  if (!m || m->op != kOpMatrix || m->argc <= 0) return v;
  const ExprNode* first = CasFirst(m);
  if (first->op != kOpMatrix) {
    v.entries = CasArgVector(m);  // a row node on its own
    v.valid = true;
    return v;
  }
  if (m->argc == 1) {
    v.entries = CasArgVector(first);
    v.valid = !v.entries.empty();
    return v;
  }
  v.column = true;
  v.valid = true;
  CasForEachArg(m, [&](const ExprNode* row) {
    // This return leaves only the lambda, so the walk goes on over later rows; valid is not set
    // back to true.
    if (row->op != kOpMatrix || row->argc != 1) {
      v.valid = false;
      return;
    }
    v.entries.push_back(CasFirst(row));
  });
  return v;
}

bool Plain() { return CasGetAssistMode() != 0; }
ExprNode* Mul(ExprNode* a, ExprNode* b) { return Plain() ? CasMakeBinaryPlain(kOpProduct, a, b) : CasMul(a, b); }
ExprNode* Add(ExprNode* a, ExprNode* b) { return Plain() ? CasMakeBinaryPlain(kOpSum, a, b) : CasAdd(a, b); }
ExprNode* Sub(ExprNode* a, ExprNode* b) { return Plain() ? CasMakeBinaryPlain(kOpSubtract, a, b) : CasSub(a, b); }
ExprNode* Finish(ExprNode* t) { return Plain() ? CasReevaluateTree(t) : t; }

ExprNode* Conjg(ExprNode* t) { return CasMakeUnaryEval(kOpConjg, t); }

// a0·conjg(b0) + a1·conjg(b1) + ... of equally long entry lists (borrowed).
ExprNode* InnerProduct(const std::vector<ExprNode*>& a, const std::vector<ExprNode*>& b) {
  ExprNode* sum = nullptr;
  for (size_t i = 0; i < a.size(); ++i) {
    // The second operand is the conjugated one, so swapping the vectors conjugates the result. For
    // real (1, 2) and (3, 4) the terms are 3 and 8, giving 11.
    ExprNode* term = Mul(CasCopyTree(a[i]), Conjg(CasCopyTree(b[i])));
    sum = sum ? Add(sum, term) : term;
  }
  // The sum is not null for vectors that Flatten accepted, as those have at least one entry.
  return Finish(sum);
}

// Takes ownership of the entries; callers holding borrowed ones must copy them first.
ExprNode* RowOf(std::vector<ExprNode*> entries) {
  ExprNode* row = CasNewNode(kOpMatrix, 0);
  for (ExprNode* e : entries) CasAppendArg(row, e);
  CasUpdateNumericFlag(row);
  return row;
}

// A 1 by n matrix of the entries, or n by 1 for a column.
ExprNode* VectorOf(std::vector<ExprNode*> entries, bool column) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  if (column) {
    for (ExprNode* e : entries) CasAppendArg(m, RowOf({e}));
  } else {
    CasAppendArg(m, RowOf(std::move(entries)));
  }
  CasUpdateNumericFlag(m);
  return m;
}

// The two vector arguments of crossP and dotP, checked and made rectangular.
int TakeTwoVectors(ExprNode* node, ExprNode** a, ExprNode** b) {
  // From here the caller owns both arguments, also when an error code is returned, and must free
  // them. Zero means success.
  CasSplitBinary(node, a, b);
  if ((*a)->op != kOpMatrix || (*b)->op != kOpMatrix || CasHasInvalidElement(*a) || CasHasInvalidElement(*b))
    return kCasWrongType;
  *a = CasMatrixToRect(*a);
  *b = CasMatrixToRect(*b);
  return 0;
}

// Constant nodes count as well as names, so a tree with either skips the rectangular expansion in
// CasConjugate.
bool HasVariable(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName || n->op == kOpConst || n->op == kOpConstN; });
}

bool IsTermwise(const ExprNode* t) { return t->op == kOpSum || t->op == kOpProduct; }

// Works because the conjugate of a sum or product is the sum or product of the conjugates.
ExprNode* ConjugateArgs(ExprNode* t) {
  CasMapArgSlots(t, [](ExprNode* a) { return CasConjugate(a); });
  // The mark was earned with the old arguments, so it is cleared before the node is evaluated
  // again.
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasEvalDispatch(t);
}

ExprNode* KeepAsConjg(ExprNode* t) {
  ExprNode* n = CasMakeUnary(kOpConjg, t);
  // Marks conjg(t) as finished, so that it stands as a symbolic result.
  n->flags |= kNodeEvaluated;
  return n;
}

// A tree without names that holds a non-real part, in rectangular form.
ExprNode* ConjugateConstant(ExprNode* t) {
  CasDepthGuard guard;
  if (t->op == kOpComplex && t->argc == 2) {
    ExprNode* re = nullptr;
    ExprNode* im = nullptr;
    CasSplitBinary(t, &re, &im);
    // Rebuilds re + im·i as re + (-1·im)·i: the pair 3, 4 becomes 3 - 4i.
    return CasEval(CasMakeBinary(kOpSum, re, CasMakeBinary(kOpProduct, CasDistributeProduct(CasMakeMinusOne(), im),
                                                           CasMakeI())));
  }
  if (t->op == kOpInfinity || IsTermwise(t)) {
    // Sums and products are handled term by term until the complex pairs inside them are reached;
    // other nodes come back unchanged.
    CasMapArgSlots(t, [](ExprNode* a) { return ConjugateConstant(a); });
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return CasEvalDispatch(t);
  }
  return t;
}

// The norm of an entry list (borrowed) as a row.
ExprNode* NormOf(const std::vector<ExprNode*>& entries) {
  std::vector<ExprNode*> copies;
  for (ExprNode* e : entries) copies.push_back(CasCopyTree(e));
  // A row serves for columns too, since the Frobenius norm depends on the entries and not on their
  // layout.
  return CasFrobeniusNorm(RowOf(copies));
}

bool IsZeroOrInfinite(const ExprNode* s) {
  return (CasIsNumber(s) && CasIsZero(s)) || CasContainsOp(s, kOpInfinity) || s->op == kOpInfinity;
}

// Makes a new node on each call, so that every slot of a result can own one.
ExprNode* Undefined201() { return CasMakeError(kCasUndefined); }

}  // namespace

// Each component is a 2 by 2 minor. For (1, 2, 3) and (4, 5, 6) they are 2·6 - 3·5 = -3, 3·4 - 1·6
// = 6 and 1·5 - 2·4 = -3.
ExprNode* CasCrossProductCore(ExprNode* a, ExprNode* b) {
  const Vector u = Flatten(a);
  const Vector v = Flatten(b);
  const size_t n = u.entries.size();
  if (!u.valid || !v.valid || n != v.entries.size() || n < 2 || n > 3) return CasErrorFree2(a, b, kCasDimension);
  auto e = [](const Vector& w, size_t i) { return CasCopyTree(w.entries[i]); };
  auto minor = [&](size_t i, size_t j) { return Sub(Mul(e(u, i), e(v, j)), Mul(e(u, j), e(v, i))); };
  std::vector<ExprNode*> r;
  if (n == 2) {
    // Two entries are treated as lying in a plane with third component 0, so (1, 2) and (3, 4)
    // give (0, 0, -2).
    r = {CasMakeZero(), CasMakeZero(), minor(0, 1)};
  } else {
    // The index order (2, 0) gives the middle component its sign without a separate negation.
    r = {minor(1, 2), minor(2, 0), minor(0, 1)};
  }
  // The first vector's orientation: two columns, or a column with a row, give a column.
  const bool column = u.column;
  CasFreeTree(a);
  CasFreeTree(b);
  return Finish(VectorOf(std::move(r), column));
}

ExprNode* CasDotProductCore(ExprNode* a, ExprNode* b) {
  const Vector u = Flatten(a);
  const Vector v = Flatten(b);
  // Only the lengths must agree; a row may be paired with a column.
  if (!u.valid || !v.valid || u.entries.size() != v.entries.size()) return CasErrorFree2(a, b, kCasDimension);
  ExprNode* r = InnerProduct(u.entries, v.entries);
  CasFreeTree(a);
  CasFreeTree(b);
  return r;
}

ExprNode* CasCrossP(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  if (const int code = TakeTwoVectors(node, &a, &b)) return CasErrorFree2(a, b, code);
  return CasCrossProductCore(a, b);
}

ExprNode* CasDotP(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  if (const int code = TakeTwoVectors(node, &a, &b)) return CasErrorFree2(a, b, code);
  return CasDotProductCore(a, b);
}

ExprNode* CasUnitV(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (CasGetNumericResult()) m = CasApprox(m);
  if (m->op != kOpMatrix) return CasErrorFree1(m, kCasWrongType);
  m = CasMatrixToRect(m);
  if (CasHasInvalidElement(m)) {
    // Freed before CasThrow, which does not come back here when a catch level is open.
    CasFreeTree(m);
    CasThrow(kCasWrongType);
    return CasMakeError(kCasWrongType);  // only with no catch level open
  }
  const Vector v = Flatten(m);
  if (!v.valid) return CasErrorFree1(m, kCasWrongType);
  ExprNode* s = NormOf(v.entries);
  std::vector<ExprNode*> entries;
  // Without a usable norm the result keeps its length and orientation, but each entry is
  // undefined. Otherwise entries are divided by the norm: (3, 4) has norm 5 and gives (3/5, 4/5).
  if (IsZeroOrInfinite(s) || CasIsErrorNode(s)) {
    for (size_t i = 0; i < v.entries.size(); ++i) entries.push_back(Undefined201());
  } else {
    for (ExprNode* e : v.entries)
      entries.push_back(Plain() ? CasMakeBinaryPlain(kOpDivide, CasCopyTree(e), CasCopyTree(s))
                                : CasDiv(CasCopyTree(e), CasCopyTree(s)));
  }
  const bool column = v.column;
  CasFreeTree(s);
  CasFreeTree(m);
  // Built as a row in both cases; a column gets its orientation back through kOpTrn below.
  ExprNode* row = VectorOf(std::move(entries), false);
  if (Plain()) return CasReevaluateTree(column ? CasMakeUnaryEval(kOpTrn, row) : row);
  if (!column) return CasEvalAndExpand(row);
  return CasSimplifyCore(CasEval(CasMakeUnaryEval(kOpTrn, row)));
}

ExprNode* CasAngle(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  if (CasRefusesNonReal(node)) return CasFailWithError(node, kCasNonReal);
  if (CasHasInvalidElement(CasFirst(node)) || CasHasInvalidElement(CasGetArg(node, 1))) {
    CasFreeTree(node);
    CasThrow(kCasWrongType);
    return CasMakeError(kCasWrongType);  // only with no catch level open
  }
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  CasSplitBinary(node, &a, &b);
  if (a->op == kOpMatrix) a = CasMatrixToRect(a);
  if (b->op == kOpMatrix) b = CasMatrixToRect(b);
  const Vector u = Flatten(a);
  const Vector v = Flatten(b);
  if (!u.valid || !v.valid) return CasErrorFree2(a, b, kCasWrongType);
  if (u.entries.size() != v.entries.size()) return CasErrorFree2(a, b, kCasDimension);
  // The results below show the coding: 0 is degrees, 1 is radians and 2 is gradians.
  const int unit = CasGetAngleUnit();
  bool equal = true;
  for (size_t i = 0; i < u.entries.size(); ++i) equal = equal && CasTreesEqual(u.entries[i], v.entries[i]);
  ExprNode* result = nullptr;
  // Equal vectors enclose the angle zero without any arccosine, unless their norm is zero or an
  // error, or an unsigned infinity occurs, which leaves no direction. Checking a alone is enough,
  // as both have the same entries.
  if (equal) {
    ExprNode* s = NormOf(u.entries);
    const bool undefined = CasFindNode(a, [](const ExprNode* n) { return CasIsUnsignedInfinity(n); }) ||
                           (CasIsNumber(s) && CasIsZero(s)) || CasIsErrorNode(s);
    CasFreeTree(s);
    result = undefined ? Undefined201() : CasMakeZero();
  } else {
    std::vector<ExprNode*> sum;
    // Opposite vectors cancel: (1, 2) and (-1, -2) sum to (0, 0) with norm 0, so the answer is a
    // half turn in the current unit.
    for (size_t i = 0; i < u.entries.size(); ++i) sum.push_back(CasAdd(CasCopyTree(u.entries[i]), CasCopyTree(v.entries[i])));
    ExprNode* opposite = CasFrobeniusNorm(RowOf(sum));
    const bool straight = CasIsNumber(opposite) && CasIsZero(opposite);
    CasFreeTree(opposite);
    if (straight) {
      result = unit == 0 ? CasMake180() : unit == 1 ? CasMakePi() : CasIntegerFromInt(200);
    } else {
      ExprNode* cosine = CasDiv(InnerProduct(u.entries, v.entries), CasMul(NormOf(u.entries), NormOf(v.entries)));
      {
        // The braces confine radian mode to the arccosine, because the conversions below expect
        // radians. For (1, 0) and (0, 1) the cosine is 0, the arccosine π/2, and times 180/π that
        // is 90 degrees.
        CasSwitchScope<CasGetAngleUnit, CasSetAngleUnit> radians(1);
        result = CasMakeUnaryEval(kOpArcCos, CasEval(cosine));
      }
      if (unit == 0) result = CasMul(result, CasDiv(CasMake180(), CasMakePi()));
      if (unit == 2) result = CasMul(result, CasDiv(CasIntegerFromInt(200), CasMakePi()));
    }
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return result;
}

ExprNode* CasConjg(ExprNode* node) {
  // On true, node already holds the finished result.
  if (CasCheckUnaryArgRel(&node)) return node;
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  return CasConjugate(CasTakeFirstArg(node));
}

// Consumes t. Equations are conjugated side by side, while other relations, lists and matrices are
// type errors. The order of the tests matters: special functions are settled before the switch on
// the operator, and the tests for variables come after it.
ExprNode* CasConjugate(ExprNode* t) {
  CasDepthGuard guard;
  if (t->op == kOpEqual && t->argc == 2) {
    ExprNode* l = nullptr;
    ExprNode* r = nullptr;
    CasSplitBinary(t, &l, &r);
    return CasEvalDispatch(CasMakeBinary(kOpEqual, CasConjugate(l), CasConjugate(r)));
  }
  if (CasIsRelationResult(t) || t->op == kOpList || t->op == kOpMatrix) return CasErrorFree1(t, kCasWrongType);
  const bool complex = CasGetComplexAllowed() != 0;
  if (CasContainsSpecialFunction(t)) return complex ? KeepAsConjg(t) : t;
  switch (t->op) {
    case kOpPower: {
      ExprNode* base = nullptr;
      ExprNode* exponent = nullptr;
      CasSplitBinary(t, &base, &exponent);
      if (base->op == kOpE) return CasPow(base, Conjg(exponent));  // ln(e) is 1
      // Uses a^b = e^(b·ln a), so the conjugate is e^(conjg(ln a)·conjg(b)).
      ExprNode* lnBase = Conjg(CasMakeUnaryEval(kOpLn, base));
      return CasPow(CasMakeE(), CasMul(lnBase, Conjg(exponent)));
    }
    case 15:
    case 21:
    case 22:
    case 23:
    case 27:
    case 28:
    case 29: {
      // Saved first, because CasTakeFirstArg consumes t. For these operators the conjugate moves
      // inside, onto the argument.
      const int op = t->op;
      return CasMakeUnaryEval(op, Conjg(CasTakeFirstArg(t)));
    }
    case 16:
    case 17:
    case 171:
    case 172:
      return t;
    case kOpConjg:
      // Two conjugations cancel, so the inner expression is the answer.
      return CasTakeFirstArg(t);
    default:
      break;
  }
  if (HasVariable(t)) {
    if (IsTermwise(t)) return ConjugateArgs(t);
    // Outside complex mode, or with a nonzero item 37 mode, an expression with variables is taken
    // as real and returned unchanged.
    return complex && CasGetItem37Mode() == 0 ? KeepAsConjg(t) : t;
  }
  if (!CasHasNonRealPart(t)) return t;
  // Expansion comes first because ConjugateConstant looks for complex pairs only at the top or
  // inside sums, products and infinities.
  return ConjugateConstant(CasPairToValue(CasComplexExpandTree(t)));
}
