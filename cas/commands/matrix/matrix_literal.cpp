/*
 * Checks parsed trees for well-formed matrix literals, reads and replaces single matrix entries,
 * and decides whether an expression is built of numbers alone. The literal check walks the whole
 * tree and passes it on to the angle operator check if no error code came up. The number test
 * depends on one strict word shared by its callers, so whoever sets it has to put the old value
 * back.
 */
#include "cas/commands/matrix/matrix_literal.h"

#include "cas/commands/convert/angle_operators.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"

namespace {

int constantStrict = 0;

constexpr int kOpDms = 189;

// 0 for a valid matrix literal, else the code of its fault.
int MatrixLiteralFault(const ExprNode* m) {
  // The first fault in row order decides the code: after a first row of 2 entries, a row of 3
  // gives the dimension code and a plain number the wrong type code.
  const ExprNode* first = CasFirst(m);
  if (first->op != kOpMatrix) return 0;  // one row
  for (const ExprCell* c = CasRest(m); c; c = CasCellNext(c)) {
    const ExprNode* row = CasCellArg(c);
    if (row->op != kOpMatrix) return kCasWrongType;
    if (row->argc != first->argc) return kCasDimension;
  }
  return 0;
}

ExprCell* CellOf(const ExprNode* n, int k) {
  ExprCell* c = CasRest(n);
  for (int i = 1; i < k && c; ++i) c = CasCellNext(c);
  return c;
}

// Matrix literals below t, each row of one length and of matrix rows.
ExprNode* CheckMatrixLiterals(ExprNode* t) {
  CasDepthGuard guard;
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return t;
  if (t->op == kOpMatrix) {
    if (const int fault = MatrixLiteralFault(t)) return CasErrorFree1(t, fault);
  }
  ExprNode* checked = CheckMatrixLiterals(CasFirst(t));
  // The result goes back into its slot even when unchanged, because a faulty literal is freed and
  // replaced by an error node.
  t->first = CasRefOf(checked);
  if (CasIsErrorNode(checked) && CasFindErrorCode(checked) != 0) {
    // The error node now belongs to t and goes when t is freed, so it is copied first. Each level
    // above repeats this until the error is the whole result.
    ExprNode* copy = CasCopyTree(checked);
    CasFreeTree(t);
    return copy;
  }
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) {
    checked = CheckMatrixLiterals(CasCellArg(c));
    c->arg = CasRefOf(checked);
    if (CasIsErrorNode(checked) && CasFindErrorCode(checked) != 0) {
      ExprNode* copy = CasCopyTree(checked);
      CasFreeTree(t);
      return copy;
    }
  }
  return t;
}

}  // namespace

ExprNode* CasCheckLiteral(ExprNode* t) {
  t = CheckMatrixLiterals(t);
  if (CasIsErrorNode(t) && CasFindErrorCode(t) != 0) return t;
  return CasCheckAngleOperators(t);
}

ExprNode* CasMatrixElement(const ExprNode* matrix, int row, int column) {
  return CasCopyTree(CasGetArg(CasGetArg(matrix, row - 1), column - 1));
}

ExprNode* CasSetMatrixElement(ExprNode* matrix, ExprNode* value, int row, int column) {
  ExprNode* line = CasGetArg(matrix, row - 1);
  if (column == 1) {
    CasFreeTree(CasFirst(line));
    line->first = CasRefOf(value);
  } else if (ExprCell* cell = CellOf(line, column - 1)) {
    // For column 3, CellOf gets 2 and steps once from the cell of column 2. The old entry is freed
    // before its slot is overwritten, so value must not be part of it.
    CasFreeTree(CasCellArg(cell));
    cell->arg = CasRefOf(value);
  }
  CasUpdateNumericFlag(line);
  CasUpdateNumericFlag(matrix);
  return matrix;
}

bool CasIsConstantExpr(const ExprNode* x) {
  CasDepthGuard guard;
  switch (x->op) {
    case kOpInteger:
    case kOpDecimal:
    case kOpFraction:
      return true;
    case kOpPi:
    case kOpE:
      return constantStrict == 0;
    case kOpFactorial:
      if (constantStrict) return false;
      // Only a literal non-negative integer counts: 5! is constant, while (2+1)! is not, since the
      // argument is not evaluated here.
      return x->argc == 1 && CasFirst(x)->op == kOpInteger && !CasIsNegativeNumber(CasFirst(x));
    case kOpNone:
    case kOpName:
    case kOpString:
    case kOpImaginary:
    case kOpInfinity:
    case kOpError:
    case kOpConst:
    case kOpConstN:
    case 99:   // max
    case 102:  // min
    case 115:  // mod
    case kOpDms:
      return false;
    default:
      break;
  }
  if (x->argc <= 0) return false;
  // In strict mode only a matrix node may have its arguments looked at, so 2+3 is constant
  // normally but not under strict, while a matrix of plain numbers passes both ways.
  if (constantStrict && x->op != kOpMatrix) return false;
  if (!CasIsConstantExpr(CasFirst(x))) return false;
  for (const ExprCell* c = CasRest(x); c; c = CasCellNext(c))
    if (!CasIsConstantExpr(CasCellArg(c))) return false;
  return true;
}

void CasSetConstantStrict(int strict) { constantStrict = strict; }
int CasGetConstantStrict() { return constantStrict; }
