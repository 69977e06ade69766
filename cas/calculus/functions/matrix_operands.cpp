// Matrix operands of functions and arithmetic.
#include "cas/calculus/functions/matrix_operands.h"

#include <vector>

#include "cas/algebra/expand.h"
#include "cas/algebra/relations.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/commands/matrix/matrix_det.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/eigen.h"
#include "cas/commands/matrix/matrix_shape.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpEigVl = 160;

bool IsMatrix(const ExprNode* t) { return t && t->op == kOpMatrix; }
bool HasRows(const ExprNode* t) { return IsMatrix(t) && t->argc > 0; }

// Compares the row count with the length of the first row alone; CasMatrixFunction and
// CasIsDiagonalMatrix test the other rows themselves.
bool IsSquare(const ExprNode* m) {
  if (!HasRows(m)) return false;
  const ExprNode* first = CasFirst(m);
  return IsMatrix(first) && first->argc == m->argc;
}

int ColumnCount(const ExprNode* m) {
  const ExprNode* first = CasFirst(m);
  return IsMatrix(first) ? first->argc : 1;
}

bool IsPlainConstant(const ExprNode* t) { return CasIsConstantExpr(t) && !CasContainsSpecialFunction(t); }

ExprNode* Dispatch(int op, ExprNode* a, ExprNode* b) { return CasEvalDispatch(CasMakeBinary(op, a, b)); }

// Every row (or entry) r of m replaced by op(r, s) or op(s, r), dispatched.
ExprNode* EachRow(ExprNode* m, const ExprNode* s, int op, bool scalarFirst) {
  // s is only borrowed: each step gets a copy and the caller frees the original. A row is a matrix
  // node itself, so the dispatched operator meets a matrix again one level down, as
  // 2·[[1,2],[3,4]] turns into 2·[1,2] and 2·[3,4].
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  for (ExprNode* r : CasTakeArgVector(m)) {
    ExprNode* v = scalarFirst ? Dispatch(op, CasCopyTree(s), r) : Dispatch(op, r, CasCopyTree(s));
    CasAppendArg(out, v);
  }
  CasFreeTree(m);
  CasUpdateNumericFlag(out);
  if (const int code = CasFindErrorCode(out)) return CasErrorFree1(out, code);
  return out;
}

// Rows of two matrices combined pairwise (sums) or, under any other
// operator, entry by entry; 9 when their counts differ.
ExprNode* Pairwise(ExprNode* a, ExprNode* b, int op) {
  if (a->argc != b->argc) return CasErrorFree2(a, b, kCasDimension);
  std::vector<ExprNode*> left = CasTakeArgVector(a), right = CasTakeArgVector(b);
  CasFreeTree(b);
  for (size_t i = 0; i < left.size(); ++i) {
    // Sums leave rows to the dispatcher, while other operators descend here. A length mismatch
    // between two inner rows comes back as an error entry and is lifted to the top by the search
    // below.
    const bool rows = op != kOpSum && IsMatrix(left[i]) && IsMatrix(right[i]);
    CasAppendArg(a, rows ? Pairwise(left[i], right[i], op) : Dispatch(op, left[i], right[i]));
  }
  CasUpdateNumericFlag(a);
  if (const int code = CasFindErrorCode(a)) return CasErrorFree1(a, code);
  return a;
}

// Builds each entry as the dispatched sum of a(i,k)·b(k,j), k from 1 to inner. A 2×3 matrix times
// a 3×1 matrix has n = 2, inner = 3 and m = 1; the result keeps nested rows even with one column.
// Both operands are freed only after the last entry is built.
ExprNode* Product(ExprNode* a, ExprNode* b) {
  if (!HasRows(a)) return CasErrorFree2(a, b, kCasWrongType);
  if (ColumnCount(a) != b->argc) return CasErrorFree2(a, b, kCasDimension);
  const int n = a->argc, inner = ColumnCount(a), m = ColumnCount(b);
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  for (int i = 1; i <= n; ++i) {
    ExprNode* row = CasNewNode(kOpMatrix, 0);
    for (int j = 1; j <= m; ++j) {
      ExprNode* sum = nullptr;
      for (int k = 1; k <= inner; ++k) {
        ExprNode* p = Dispatch(kOpProduct, CasMatrixElement(a, i, k), CasMatrixElement(b, k, j));
        sum = sum ? Dispatch(kOpSum, sum, p) : p;
      }
      CasAppendArg(row, sum);
    }
    CasUpdateNumericFlag(row);
    CasAppendArg(out, row);
  }
  CasFreeTree(a);
  CasFreeTree(b);
  CasUpdateNumericFlag(out);
  if (const int code = CasFindErrorCode(out)) return CasErrorFree1(out, code);
  return out;
}

// Entries a + b·i of decimals whose b is rounding noise (below 1E-10 of the
// larger of 1 and |a|) become a: the complex eigenvalues of a real matrix
// leave such parts in f(M).
ExprNode* DropRoundingImaginaryParts(ExprNode* m) {
  for (ExprNode* row : CasArgVector(m)) {
    if (!IsMatrix(row)) continue;
    CasMapArgSlots(row, [](ExprNode* e) -> ExprNode* {
      CasCx z;
      if (!e || e->op != kOpComplex || !CasCxFromNode(e, &z)) return e;
      // For a = 250 the bound is 250/10^10 = 2.5E-8; for a = 0.001 the scale is raised to 1 and
      // the bound is 1E-10, so a tiny real part does not make the test stricter.
      DecimalNumber scale = CasCxAbs(CasCxReal(z.re));
      if (CasBcdLess(scale, DecimalNumber(1))) scale = DecimalNumber(1);
      int code = 0;
      const DecimalNumber bound = CasBcdDivChecked(scale, DecimalNumber(1000000) * DecimalNumber(10000), &code);
      if (!CasBcdLess(CasCxAbs(CasCxReal(z.im)), bound)) return e;
      CasFreeTree(e);
      return CasDecimalLeaf(z.re);
    });
    CasUpdateNumericFlag(row);
  }
  CasUpdateNumericFlag(m);
  return m;
}

// M with g applied to its eigenvalues: D = diag(g(λ)), the result P·D·P⁻¹
// (for a diagonal M, I·D·I approximated to decimals). g builds one value.
template <typename G>
ExprNode* Diagonalise(ExprNode* m, G g) {
  const int n = m->argc;
  // A diagonal matrix has its eigenvalues on the diagonal, so no eigenvectors are sought and
  // repeated values do no harm here.
  if (CasIsDiagonalMatrix(m)) {
    ExprNode* d = CasEvalAndExpand(CasDiagonalList(m));
    if (CasIsErrorNode(d)) return d;
    ExprNode* diag = CasScalarMatrix(CasMakeZero(), n);
    for (int i = 1; i <= n; ++i) {
      ExprNode* value = g(CasCopyTree(CasGetArg(d, i - 1)));
      CasSetMatrixElement(diag, value, i, i);
    }
    CasFreeTree(d);
    CasUpdateNumericFlag(diag);
    if (const int code = CasFindErrorCode(diag)) return CasErrorFree1(diag, code);
    ExprNode* one = CasScalarMatrix(CasMakeOne(), n);
    ExprNode* r = Dispatch(kOpProduct, Dispatch(kOpProduct, CasCopyTree(one), diag), one);
    return CasApprox(r);
  }
  // The eigenvalues of a real matrix may be complex while f(M) is real (e to
  // a rotation's generator): the work runs with non-real values allowed, and
  // only a result that stays non-real is refused where they are not.
  const bool wasAllowed = CasGetComplexAllowed() != 0;
  ExprNode* r;
  {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    ExprNode* values = CasEvalAndExpand(CasEvalDispatch(CasMakeUnary(kOpEigVl, CasCopyTree(m))));
    if (!values || values->op != kOpList) {
      CasFreeTree(values);
      return CasErrorFree1(m, kCasUndefined);
    }
    // The same value list goes to CasEigenvectors and fills the diagonal: column i of P must
    // belong to the eigenvalue whose g(λ) stands at place (i, i), or P·D·P⁻¹ would mix the pairs.
    ExprNode* p = CasEvalAndExpand(CasEigenvectors(CasCopyTree(m), CasCopyTree(values), 1));
    CasFreeTree(m);
    // Too few independent eigenvectors leave P without an inverse, as with [[1,1],[0,1]], whose
    // double eigenvalue 1 has a single direction. A failed eigenvector search is caught here too,
    // since an error node is not a square matrix.
    if (CasIsSingularMatrix(p)) {
      CasFreeTree(values);
      return CasErrorFree1(p, kCasUndefined);
    }
    ExprNode* diag = CasScalarMatrix(CasMakeZero(), n);
    for (int i = 1; i <= n && i <= values->argc; ++i) CasSetMatrixElement(diag, g(CasCopyTree(CasGetArg(values, i - 1))), i, i);
    CasFreeTree(values);
    // The inverse is taken from a copy before the product below consumes p.
    ExprNode* inverse = CasInverseMatrix(CasCopyTree(p));
    r = Dispatch(kOpProduct, Dispatch(kOpProduct, p, diag), inverse);
  }
  // The earlier setting is back in force here. Where it allowed complex values the result is
  // returned as it is, rounding parts included.
  if (wasAllowed || CasIsErrorNode(r)) return r;
  // Noise has to go before the test for non-real entries, which would otherwise refuse a matrix
  // that is real but for rounding.
  r = DropRoundingImaginaryParts(r);
  if (CasHasNonRealPart(r)) return CasErrorFree1(r, kCasNonReal);
  return r;
}

// Multiplies a copy by A count-1 times: A^3 is (A·A)·A, and A^-2 is the inverse of A·A. The
// exponent is borrowed, the matrix consumed. MatrixPower lets through magnitudes up to 32767 only,
// which is what makes the 16-bit conversion hold.
ExprNode* IntegerPower(ExprNode* a, const ExprNode* e) {
  const int16_t n = BigIntToShort(CasLeafBigInt(e));
  if (n == 0) {
    ExprNode* det = CasEvalAndExpand(CasDeterminant(CasCopyTree(a)));
    // A^0 is the identity only for a matrix not known to be singular; a determinant that stays
    // symbolic counts as nonzero.
    const bool singular = CasIsNumber(det) && CasIsZero(det);
    CasFreeTree(det);
    const int size = a->argc;
    if (singular) return CasErrorFree1(a, kCasUndefined);
    CasFreeTree(a);
    return CasScalarMatrix(CasMakeOne(), size);
  }
  const int count = n < 0 ? -static_cast<int>(n) : n;
  ExprNode* r = CasCopyTree(a);
  for (int i = 1; i < count; ++i) {
    CasCheckBreak();
    r = Dispatch(kOpProduct, r, CasCopyTree(a));
    if (CasIsErrorNode(r)) break;
  }
  CasFreeTree(a);
  if (n < 0 && !CasIsErrorNode(r)) r = CasInverseMatrix(r);
  return r;
}

ExprNode* MatrixPower(ExprNode* a, ExprNode* b) {
  if (!IsSquare(a)) return CasErrorFree2(a, b, kCasDimension);
  // Integers up to 32767 in magnitude are multiplied out, so the entries may hold names. Larger
  // integers and all other exponents need eigenvalues, and with them constants only.
  if (CasNumberKind(b) == kOpInteger && !BigIntIsSpecial(CasLeafBigInt(b)) && BigIntCompareMagnitudeInt(CasLeafBigInt(b), 32767) != 1) {
    ExprNode* r = IntegerPower(a, b);
    CasFreeTree(b);
    return r;
  }
  if (!IsPlainConstant(a) || !IsPlainConstant(b)) return CasErrorFree2(a, b, kCasDomain);
  // b is captured by pointer and copied for each eigenvalue, so it is freed only after Diagonalise
  // returns.
  ExprNode* r = Diagonalise(a, [b](ExprNode* x) { return CasEval(CasMakeBinary(kOpPower, x, CasCopyTree(b))); });
  CasFreeTree(b);
  return r;
}

}  // namespace

// Off the diagonal only a number leaf equal to zero is accepted; an expression that would simplify
// to zero is not evaluated first.
bool CasIsDiagonalMatrix(const ExprNode* t) {
  if (!IsSquare(t)) return false;
  for (int i = 0; i < t->argc; ++i) {
    const ExprNode* row = CasGetArg(t, i);
    if (!IsMatrix(row) || row->argc != t->argc) return false;
    for (int j = 0; j < row->argc; ++j) {
      const ExprNode* e = CasGetArg(row, j);
      if (i != j && !(CasIsNumber(e) && CasIsZero(e))) return false;
    }
  }
  return true;
}

// Also true for a matrix that is not square and for a determinant that ends in an error, so a
// false answer means the determinant was computed and is not the number zero.
bool CasIsSingularMatrix(const ExprNode* t) {
  if (!IsSquare(t)) return true;
  ExprNode* det = CasEvalAndExpand(CasDeterminant(CasCopyTree(t)));
  const bool singular = CasIsErrorNode(det) || (CasIsNumber(det) && CasIsZero(det));
  CasFreeTree(det);
  return singular;
}

ExprNode* CasCopyOperand(const ExprNode* t, int) { return CasCopyTree(t); }

ExprNode* CasMatrixFunction(ExprNode* node) {
  if (!node || node->argc != 1) return node;
  const int op = node->op;
  ExprNode* m = CasTakeFirstArg(node);
  if (!HasRows(m)) return CasErrorFree1(m, kCasWrongType);
  if (!IsSquare(m)) return CasErrorFree1(m, kCasDimension);
  for (const ExprNode* row : CasArgVector(m))
    if (!IsMatrix(row) || row->argc != m->argc) return CasErrorFree1(m, kCasDimension);
  if (!IsPlainConstant(m)) return CasErrorFree1(m, kCasDomain);
  CasDepthGuard guard;
  // In the eigenvalue branch the function maps over the whole list at once.
  return Diagonalise(m, [op](ExprNode* x) { return CasEvalDispatch(CasMakeUnary(op, x)); });
}

// Sorts the pair by which operand is a matrix. A scalar times M works row by row, a scalar to the
// power M by diagonalisation, M to a scalar power through MatrixPower, and two matrices go to
// Product or Pairwise. A number plus a matrix is a type error, as is a relation as the other
// operand.
ExprNode* CasMatrixArith(ExprNode* node, int) {
  if (!node || node->argc != 2) return node;
  CasDepthGuard guard;
  const int op = node->op;
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  if (!IsMatrix(a)) {
    if ((op == kOpProduct || op == kOpPower) && HasRows(b)) {
      if (CasIsRelation(a)) return CasErrorFree2(a, b, kCasWrongType);
      if (op == kOpProduct) {
        ExprNode* r = EachRow(b, a, kOpProduct, true);
        CasFreeTree(a);
        return r;
      }
      if (!IsSquare(b)) return CasErrorFree2(a, b, kCasDimension);
      if (!IsPlainConstant(a) || !IsPlainConstant(b)) return CasErrorFree2(a, b, kCasDomain);
      ExprNode* r = Diagonalise(b, [a](ExprNode* x) { return CasEval(CasMakeBinary(kOpPower, CasCopyTree(a), x)); });
      CasFreeTree(a);
      return r;
    }
    return CasErrorFree2(a, b, kCasWrongType);
  }
  if (!IsMatrix(b)) {
    if (!HasRows(a) || op == kOpSum) return CasErrorFree2(a, b, kCasWrongType);
    if (CasIsRelation(b)) return CasErrorFree2(a, b, kCasWrongType);
    if (op == kOpPower) return MatrixPower(a, b);
    ExprNode* r = EachRow(a, b, op, false);
    CasFreeTree(b);
    return r;
  }
  if (!HasRows(a)) return CasErrorFree2(a, b, kCasWrongType);
  if (op == kOpProduct) return Product(a, b);
  if (op == kOpPower) return CasErrorFree2(a, b, kCasWrongType);
  return Pairwise(a, b, op);
}

ExprNode* CasThreadOverMatrices(ExprNode* node, int containerOp) {
  if (!node) return node;
  if (node->argc <= 0) return CasFailWithError(node, kCasDomain);
  if (node->argc == 1) return node;
  const int op = node->op;
  if (node->argc == 2) return CasMatrixArith(node, containerOp);
  // The matrices folded in their order; the other arguments, which commute
  // with them, evaluated together and applied last.
  ExprNode* acc = nullptr;
  std::vector<ExprNode*> others;
  // For A·2·B·x the loop leaves acc = A·B and others = {2, x}; then rest = 2·x and the result is
  // (2·x)·(A·B). In a sum a leftover non-matrix meets the type error of CasMatrixArith at the end.
  while (node->argc > 0) {
    ExprNode* a = CasPopFirstArg(node);
    if (!IsMatrix(a)) {
      others.push_back(a);
    } else if (!acc) {
      acc = a;
    } else if (CasIsErrorNode(acc)) {
      CasFreeTree(a);
    } else {
      acc = CasMatrixArith(CasMakeBinary(op, acc, a), containerOp);
    }
  }
  if (others.empty() || CasIsErrorNode(acc)) {
    for (ExprNode* a : others) CasFreeTree(a);
    CasFreeTree(node);
    return acc;
  }
  for (ExprNode* a : others) CasAppendArg(node, a);
  CasUpdateNumericFlag(node);
  ExprNode* rest = node->argc == 1 ? CasTakeFirstArg(node) : CasEvalDispatch(node);
  if (CasIsErrorNode(rest)) {
    CasFreeTree(acc);
    return rest;
  }
  return CasMatrixArith(CasMakeBinary(op, rest, acc), containerOp);
}
