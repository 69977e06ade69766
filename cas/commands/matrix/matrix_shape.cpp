/*
 * Measures lists and matrices and builds new ones: identity, filled, joined, diagonal, cut out,
 * transposed, or converted to and from lists. A command tests its node, detaches the arguments it
 * needs, brings matrices into a common form through CasPrepareMatrixArg or CasMatrixToRect, and
 * then builds the result. Errors found while the node is whole replace it through
 * CasFailWithError; once arguments are detached, CasErrorFree1 and CasErrorFree2 release the loose
 * trees instead. Results assembled by appending arguments get their numeric flag updated last,
 * since it depends on the finished contents.
 */
#include "cas/commands/matrix/matrix_shape.h"

#include <vector>

#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/core/approximation.h"
#include "cas/core/assist.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpAngleSign = 188;
constexpr int kOpToRect = 194;

// A count as the command answers it: a decimal when the argument held one.
ExprNode* Count(int n, bool decimal) { return decimal ? CasDecimalLeaf(DecimalNumber(n)) : CasIntegerFromInt(n); }

bool IsListOrMatrix(const ExprNode* t) { return t->op == kOpList || t->op == kOpMatrix; }

// A relation result, a list or a matrix: what stands where a number is wanted.
bool IsNotScalar(const ExprNode* t) { return CasIsRelationResult(t) || IsListOrMatrix(t); }

bool HoldsStringOrLogic(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpString || CasIsLogicOp(n); }) ||
         CasContainsBoolOrError(t);
}

// The prepared matrix argument of a one-argument command, or the error node.
ExprNode* TakeMatrix(ExprNode* node, unsigned steps, bool nonRealOnNode) {
  if (nonRealOnNode && CasRefusesNonReal(node)) return CasFailWithError(node, kCasNonReal);
  ExprNode* m = CasTakeFirstArg(node);
  // Preparation may replace m, so it takes its address; on failure m is still owned here and freed
  // with the error.
  if (const int code = CasPrepareMatrixArg(&m, steps)) return CasErrorFree1(m, code);
  return m;
}

// v stays with the caller and the result owns its copies; n = 0 gives a node without arguments.
ExprNode* Copies(const ExprNode* v, int n, int op) {
  std::vector<ExprNode*> items;
  items.reserve(n);
  for (int i = 0; i < n; ++i) items.push_back(CasCopyTree(v));
  ExprNode* out = CasNewNode(op, 0);
  for (ExprNode* e : items) CasAppendArg(out, e);
  CasUpdateNumericFlag(out);
  return out;
}

ExprNode* FilledMatrix(const ExprNode* v, int rows, int columns) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  // Each row is itself a matrix node, so v is copied rows times columns times.
  for (int i = 0; i < rows; ++i) CasAppendArg(m, Copies(v, columns, kOpMatrix));
  CasUpdateNumericFlag(m);
  return m;
}

// fill with a value list and a count list of the same length.
ExprNode* FillPairs(ExprNode* node) {
  // fill({a, b}, {2, 3}) gives {a, a, b, b, b}; a count of 0 adds nothing for its value.
  const ExprNode* values = CasGetArg(node, 0);
  ExprNode* counts = CasGetArg(node, 1);
  if (values->argc != counts->argc) return CasFailWithError(node, kCasDimension);
  ExprNode* out = CasNewNode(kOpList, 0);
  const std::vector<ExprNode*> v = CasArgVector(values);
  int k = 0;
  for (ExprNode* c : CasArgVector(counts)) {
    // Works on a copy, so a decimal count such as 2. passes as the integer 2 while the node stays
    // unchanged.
    ExprNode* exact = CasDecimalsToFractions(CasCopyTree(c));
    const bool integer = exact->op == kOpInteger && !CasIsNegativeNumber(exact);
    // The size is compared as a big integer before conversion, so a count above 32767 becomes a
    // memory error and is never narrowed to an int.
    const bool small = integer && BigIntCompareMagnitudeInt(CasLeafBigInt(exact), 32767) != 1;
    const int n = small ? CasNodeToSmallInt(exact) : 0;
    CasFreeTree(exact);
    if (!integer) return CasErrorFree2(out, node, kCasDomain);
    // The limit covers the whole result: counts of 20000 and 20000 fail at the second, although
    // each alone would fit.
    if (!small || out->argc + n > 32767) return CasErrorFree2(out, node, kCasMemory);
    // v holds pointers into the node, so the node may be freed only after the loop.
    for (int i = 0; i < n; ++i) CasAppendArg(out, CasCopyTree(v[k]));
    ++k;
  }
  CasFreeTree(node);
  CasUpdateNumericFlag(out);
  return out;
}

// Every element of a listToMat argument may become a matrix entry.
bool PlainElements(const ExprNode* list) {
  bool ok = true;
  // The walk visits every element, but once ok is false the remaining tests are skipped.
  CasForEachArg(list, [&](const ExprNode* e) { ok = ok && !CasHasInvalidElement(e) && !IsNotScalar(e); });
  return ok;
}

}  // namespace

// A matrix with an angle sign is accepted only as a vector of 2 or 3 entries, as a row or a
// column, and is converted to rectangular form; any other shape is a domain error.
ExprNode* CasMatrixLiteral(ExprNode* node) {
  if (CasIsMatrix(node)) {
    if (HoldsStringOrLogic(node)) return CasFailWithError(node, kCasWrongType);
    if (CasContainsOp(node, kOpAngleSign)) {
      const int rows = node->argc;
      const int columns = CasFirst(node)->argc;
      const bool vector = CasIsRectangularMatrix(node) && ((rows == 1 && (columns == 2 || columns == 3)) ||
                                                           (columns == 1 && (rows == 2 || rows == 3)));
      if (!vector) return CasFailWithError(node, kCasDomain);
      // Marked as evaluated before it is wrapped, because CasMakeUnaryEval evaluates the
      // conversion at once and the literal's own handling is done.
      node->flags |= kNodeEvaluated;
      return CasMakeUnaryEval(kOpToRect, node);
    }
  }
  // Clears the flag even when all entries are numbers, so CasConstantToNumber answers false for
  // the literal. The cast brings the int that ~ yields back to the width of the flags.
  node->flags &= static_cast<uint8_t>(~kNodeNumeric);
  return node;
}

// A list answers its length and a matrix the list {rows, columns}. One decimal in a 3 by 2 matrix
// makes both counts decimals, {3., 2.}.
ExprNode* CasDim(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasMatrixHasListElement(CasFirst(node))) return CasFailWithError(node, kCasWrongType);
  if (CasRefusesNonReal(CasFirst(node))) return CasFailWithError(node, kCasNonReal);
  ExprNode* a = CasTakeFirstArg(node);
  if (a->op == kOpList) {
    // An empty list answers exact 0 without being asked for decimals.
    ExprNode* r = a->argc == 0 ? CasMakeZero() : Count(a->argc, CasListHasDecimal(a));
    CasFreeTree(a);
    return r;
  }
  if (!CasIsMatrix(a)) return CasErrorFree1(a, kCasWrongType);
  a = CasMatrixToRect(a);
  // Tested after the conversion, since the counts below are read from the converted matrix.
  if (!CasIsRectangularMatrix(a)) return CasErrorFree1(a, kCasDimension);
  const bool decimal = CasMatrixHasDecimal(a);
  ExprNode* r = CasNewNode(kOpList, 0);
  CasAppendArg(r, Count(CasMatrixRowCount(a), decimal));
  CasAppendArg(r, Count(CasMatrixColumnCount(a), decimal));
  CasFreeTree(a);
  CasUpdateNumericFlag(r);
  return r;
}

namespace {

ExprNode* RowOrColumnCount(ExprNode* node, bool rows) {
  ExprNode* m = TakeMatrix(node, kCasPrepMatrix | kCasPrepElements | kCasPrepAngle, true);
  // TakeMatrix has already released the node and the matrix, so its error node is handed straight
  // on.
  if (CasIsErrorNode(m)) return m;
  ExprNode* r = Count(rows ? CasMatrixRowCount(m) : CasMatrixColumnCount(m), CasMatrixHasDecimal(m));
  CasFreeTree(m);
  return r;
}

}  // namespace

ExprNode* CasRowDim(ExprNode* node) { return RowOrColumnCount(node, true); }
ExprNode* CasColDim(ExprNode* node) { return RowOrColumnCount(node, false); }

ExprNode* CasIdent(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (IsNotScalar(CasFirst(node))) return CasFailWithError(node, kCasWrongType);
  // ident(3.) is accepted because the decimal turns into the integer 3; 3.5 turns into a fraction
  // and is a domain error.
  ExprNode* n = CasDecimalsToFractions(CasTakeFirstArg(node));
  if (n->op != kOpInteger) return CasErrorFree1(n, kCasDomain);
  const int size = CasNodeToSmallInt(n);
  CasFreeTree(n);
  // Nothing is owned any more at this point, so a bare error node is enough.
  if (size < 1) return CasMakeError(kCasDomain);
  return CasScalarMatrix(CasMakeOne(), size);
}

// The second argument decides the form: a list gives a list of its length or the paired form, a
// matrix gives a matrix of its shape, and a number gives a list of that length or, with a third
// argument, a matrix.
ExprNode* CasFill(ExprNode* node) {
  if (node->argc != 2 && node->argc != 3) return CasFailWithError(node, kCasArgCount);
  if (CasRefusesNonReal(node)) return CasFailWithError(node, kCasNonReal);
  // Done before the arguments are fetched, so that second points at the normalised argument.
  CasArgIsInteger(node, 1);
  const ExprNode* v = CasGetArg(node, 0);
  const ExprNode* second = CasGetArg(node, 1);
  if (CasMatrixHasListElement(second)) return CasFailWithError(node, kCasWrongType);
  if (second->op == kOpList) {
    if (node->argc == 3) return CasFailWithError(node, kCasArgCount);
    if (v->op == kOpList) return FillPairs(node);
    // Only the length of the second list counts: fill(7, {1, 2, 3}) gives {7, 7, 7}. v belongs to
    // the node, so here and below the node is freed after the copies are made.
    ExprNode* r = Copies(v, second->argc, kOpList);
    CasFreeTree(node);
    return r;
  }
  if (CasIsMatrix(second)) {
    if (node->argc == 3) return CasFailWithError(node, kCasArgCount);
    if (CasIsRelationResult(v)) return CasFailWithError(node, kCasWrongType);
    if (!CasIsRectangularMatrix(second)) return CasFailWithError(node, kCasDimension);
    ExprNode* r = FilledMatrix(v, CasMatrixRowCount(second), CasMatrixColumnCount(second));
    CasFreeTree(node);
    return r;
  }
  // Catches a matrix node that CasIsMatrix did not accept.
  if (second->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  if (node->argc == 2) {
    if (IsNotScalar(second)) return CasFailWithError(node, kCasWrongType);
    if (second->op != kOpInteger || CasSignOf(second) != 1) return CasFailWithError(node, kCasDomain);
    // The sign is known to be positive here, so comparing magnitudes is enough: 32767 passes and
    // 32768 is a memory error.
    if (BigIntCompareMagnitudeInt(CasLeafBigInt(second), 32767) == 1) return CasFailWithError(node, kCasMemory);
    ExprNode* r = Copies(v, CasNodeToSmallInt(second), kOpList);
    CasFreeTree(node);
    return r;
  }
  if (IsNotScalar(second) || IsNotScalar(CasGetArg(node, 2))) return CasFailWithError(node, kCasWrongType);
  // The third argument is normalised only after lists, matrices and relation results are ruled
  // out, and it is fetched after that.
  CasArgIsInteger(node, 2);
  const ExprNode* third = CasGetArg(node, 2);
  if (second->op != kOpInteger || third->op != kOpInteger) return CasFailWithError(node, kCasDomain);
  // The whole node is searched, so a string inside the value is refused as well. This comes after
  // the integer test, so a non-integer size reports a domain error first.
  if (CasIsRelationResult(v) || HoldsStringOrLogic(node)) return CasFailWithError(node, kCasWrongType);
  const int rows = CasNodeToSmallInt(second);
  const int columns = CasNodeToSmallInt(third);
  if (rows < 1 || columns < 1) return CasFailWithError(node, kCasDomain);
  ExprNode* r = FilledMatrix(v, rows, columns);
  CasFreeTree(node);
  return r;
}

ExprNode* CasAugment(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  CasSplitBinary(node, &a, &b);
  int rows = 0;
  int columns = 0;
  // An argument that is not a matrix node but has dimensions is evaluated first. Only the answer
  // of the check matters; the rows and columns it writes are not used.
  if (a->op != kOpMatrix && CasCheckDimensions(a, &rows, &columns)) a = CasEval(a);
  if (b->op != kOpMatrix && CasCheckDimensions(b, &rows, &columns)) b = CasEval(b);
  if (CasRefusesNonReal(a) || CasRefusesNonReal(b)) return CasErrorFree2(a, b, kCasNonReal);
  if (a->op != b->op || CasMatrixHasListElement(a) || CasMatrixHasListElement(b)) return CasErrorFree2(a, b, kCasWrongType);
  if (a->op == kOpList) {
    // Joining with an empty list returns the other list as it is, without the length test.
    if (b->argc == 0) {
      CasFreeTree(b);
      return a;
    }
    if (a->argc == 0) {
      CasFreeTree(a);
      return b;
    }
    // Tested before joining, while both lists are still separate and can be freed by the error.
    if (a->argc + b->argc > 32767) return CasErrorFree2(a, b, kCasMemory);
    a = CasJoinArgs(a, b);
    CasUpdateNumericFlag(a);
    return a;
  }
  if (!CasIsMatrix(a) || !CasIsMatrix(b)) return CasErrorFree2(a, b, kCasWrongType);
  if (!CasIsRectangularMatrix(a) || !CasIsRectangularMatrix(b) || a->argc != b->argc)
    return CasErrorFree2(a, b, kCasDimension);
  a = CasMatrixToRect(a);
  b = CasMatrixToRect(b);
  // The shapes are tested again because the grids are joined row by row from the converted
  // matrices, and right must have a row for each row of left.
  if (!CasIsRectangularMatrix(a) || !CasIsRectangularMatrix(b) || a->argc != b->argc)
    return CasErrorFree2(a, b, kCasDimension);
  CasGrid left = CasTakeGrid(a);
  CasGrid right = CasTakeGrid(b);
  if (left[0].size() + right[0].size() > 32767) {
    // No guard holds these grids, so both must be freed by hand before the error is returned.
    CasFreeGrid(left);
    CasFreeGrid(right);
    return CasMakeError(kCasMemory);
  }
  for (size_t i = 0; i < left.size(); ++i)
    for (ExprNode*& e : right[i]) {
      // Entries move without copying: rows 1, 2 joined with rows 3, 4 give 1 3 and 2 4. Each
      // emptied slot is set to null, so that only left owns the entry.
      left[i].push_back(e);
      e = nullptr;
    }
  return CasGridToMatrix(left);
}

ExprNode* CasDiag(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasRefusesNonReal(node)) return CasFailWithError(node, kCasNonReal);
  ExprNode* m = CasTakeFirstArg(node);
  if (CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  if (const int code = CasPrepareMatrixArg(&m, kCasPrepEvalMatrix | kCasPrepNonReal)) return CasErrorFree1(m, code);
  // Only a square matrix has a diagonal here; 2 by 3 is a dimension error.
  if (CasMatrixColumnCount(m) != m->argc) return CasErrorFree1(m, kCasDimension);
  ExprNode* list = CasDiagonalList(m);
  // Relabelling the list turns it into a matrix row, which the new node then wraps: rows 1 2 and 3
  // 4 give the 1 by 2 matrix 1 4.
  list->op = kOpMatrix;
  ExprNode* r = CasNewNode(kOpMatrix, 0);
  CasAppendArg(r, list);
  CasUpdateNumericFlag(r);
  return r;
}

ExprNode* CasSubMat(ExprNode* node) {
  if (node->argc < 1 || node->argc > 5) return CasFailWithError(node, kCasArgCount);
  if (CasRefusesNonReal(node)) return CasFailWithError(node, kCasNonReal);
  // With the matrix taken out, the remaining arguments 0 to 3 are the limits themselves.
  ExprNode* m = CasPopFirstArg(node);
  const int code = CasPrepareMatrixArg(&m, kCasPrepEvalMatrix | kCasPrepNonReal | kCasPrepElements);
  if (code) return CasErrorFree2(m, node, code);
  // Without limits the whole matrix is the answer.
  if (node->argc == 0) {
    CasFreeTree(node);
    return CasMatrixToRect(m);
  }
  // r1, c1, r2, c2 in the order they are written.
  int index[4] = {1, 1, CasMatrixRowCount(m), CasMatrixColumnCount(m)};
  bool refused = false;
  bool notInteger = false;
  for (int k = 0; k < node->argc; ++k) {
    CasArgIsInteger(node, k);
    const ExprNode* a = CasGetArg(node, k);
    // Faults are collected over all limits before any is reported, so a wrong type outranks a
    // non-integer even when it stands later.
    if (IsNotScalar(a)) refused = true;
    if (a->op != kOpInteger) notInteger = true;
  }
  if (refused || notInteger) return CasErrorFree2(m, node, refused ? kCasWrongType : kCasDomain);
  // Limits left out keep their defaults: on a 3 by 4 matrix, subMat(M, 2) takes rows 2 to 3 and
  // columns 1 to 4.
  for (int k = 0; k < node->argc; ++k) index[k] = CasNodeToSmallInt(CasGetArg(node, k));
  CasFreeTree(node);
  const int r1 = index[0], c1 = index[1], r2 = index[2], c2 = index[3];
  // This also catches a start beyond the last row when the end is left out: row 4 of a three-row
  // matrix gives 4 > 3.
  if (r1 > r2 || c1 > c2 || r1 < 1 || c1 < 1) return CasErrorFree1(m, kCasDomain);
  m = CasMatrixToRect(m);
  return CasSubMatrixRange(m, r1, r2, c1, c2);
}

ExprNode* CasTrn(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  // The invalid-element test runs before preparation, so its wrong-type error comes ahead of any
  // other error in the matrix.
  if (CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  if (const int code = CasPrepareMatrixArg(&m, kCasPrepEvalMatrix | kCasPrepNonReal | kCasPrepAngle))
    return CasErrorFree1(m, code);
  return CasTranspose(m);
}

ExprNode* CasMatToList(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  if (CasRefusesNonReal(node)) return CasFailWithError(node, kCasNonReal);
  ExprNode* m = CasPopFirstArg(node);
  // Errors of the matrix win: the column number is read only when the matrix is in order. It is
  // argument 0 now that the matrix has been taken out.
  int code = CasHasInvalidElement(m) ? kCasWrongType : CasPrepareMatrixArg(&m, kCasPrepEvalMatrix | kCasPrepNonReal);
  int k = 0;
  if (!code) code = CasIndexArg(node, 0, &k, kCasDomain);
  // The node is finished with on both paths, so it is freed before the code is tested.
  CasFreeTree(node);
  if (code) return CasErrorFree1(m, code);
  m = CasMatrixToRect(m);
  ExprNode* r = CasMatrixColumnToList(m, k);
  CasFreeTree(m);
  return r;
}

// Each list becomes a column: listToMat({1, 2}, {3, 4}) gives the rows 1 3 and 2 4.
ExprNode* CasListToMat(ExprNode* node) {
  const ExprNode* l1 = node->argc > 0 ? CasFirst(node) : nullptr;
  if (!l1 || l1->op != kOpList || l1->argc == 0 || IsNotScalar(CasFirst(l1)) ||
      CasFindNode(node, [](const ExprNode* n) { return n->op == kOpString; }))
    return CasErrorFree1(node, kCasWrongType);
  // The first list sets the row count, and every other list must match it.
  const int rows = l1->argc;
  int code = 0;
  CasForEachArg(node, [&](const ExprNode* l) {
    // The walk cannot be left early, so later lists are passed over and the first error stays.
    if (code) return;
    if (l->op != kOpList || l->argc == 0)
      code = kCasWrongType;
    else if (!PlainElements(l))
      code = kCasWrongType;
    else if (l->argc != rows)
      code = kCasDimension;
  });
  if (code) return CasErrorFree1(node, code);
  CasGrid columns;
  for (ExprNode* l : CasTakeArgVector(node)) {
    // The elements move into the grid, which leaves l an empty shell to free; the node is emptied
    // the same way and freed after the loop.
    columns.push_back(CasTakeArgVector(l));
    CasFreeTree(l);
  }
  CasFreeTree(node);
  CasGrid g(rows);
  for (auto& column : columns)
    for (int i = 0; i < rows; ++i) {
      // Reading column by column while appending to the rows does the transposition; no entry is
      // copied.
      g[i].push_back(column[i]);
      column[i] = nullptr;
    }
  return CasGridToMatrix(g);
}

ExprNode* CasDiagonalList(ExprNode* matrix) {
  ExprNode* list = CasNewNode(kOpList, 0);
  int i = 0;
  for (ExprNode* row : CasArgVector(matrix)) {
    // Stops where a row is too short, so 2 by 3 and 3 by 2 matrices both give two entries.
    if (row->op != kOpMatrix || i >= row->argc) break;
    CasAppendArg(list, CasCopyTree(CasGetArg(row, i++)));
  }
  // The list holds copies, so the matrix can be freed whole.
  CasFreeTree(matrix);
  CasUpdateNumericFlag(list);
  return list;
}
