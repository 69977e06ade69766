// eigVl and eigVc: the exact path through the characteristic polynomial, the
// hand-over to the numeric method, the cleaning and order of the values, and
// the eigenvectors as null-space vectors of λ·I − M.
#include "cas/commands/matrix/eigen.h"

#include <algorithm>
#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/derivatives/poly_derivative.h"
#include "cas/calculus/dsolve/cubic_roots.h"
#include "cas/algebra/solve_variable.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/commands/matrix/matrix_det.h"
#include "cas/commands/matrix/matrix_grid.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "numtext/decimal_round.h"

namespace {

constexpr int kExactLimit = 6;  // the characteristic polynomial is expanded up to 6×6

bool IsMatrix(const ExprNode* t) { return t && t->op == kOpMatrix && t->argc > 0 && CasFirst(t) && CasFirst(t)->op == kOpMatrix; }

// Every row is a row node of n entries: the shape is checked before any index.
bool IsSquare(const ExprNode* m) {
  for (const ExprNode* row : CasArgVector(m))
    if (!row || row->op != kOpMatrix || row->argc != m->argc) return false;
  return true;
}

bool AllConstant(const ExprNode* m) {
  for (const ExprNode* row : CasArgVector(m))
    for (const ExprNode* e : CasArgVector(row))
      if (!CasIsConstantExpr(e)) return false;
  return true;
}

// The characteristic polynomial's name, which no user variable can have, kept
// in the table of names in use while the polynomial lives.
class CharVariable {
 public:
  CharVariable() : name_(CasNameNode("0X")) { CasFreeTree(CasLockVarName(name_)); }
  ~CharVariable() {
    CasUnlockVarName(name_);
    CasFreeTree(name_);
  }
  CharVariable(const CharVariable&) = delete;
  CharVariable& operator=(const CharVariable&) = delete;
  const ExprNode* get() const { return name_; }

 private:
  ExprNode* name_;
};

const DecimalNumber& Tiny() {  // 1E-6
  static const DecimalNumber t = [] {
    int code = 0;
    return CasBcdDivChecked(DecimalNumber(1), DecimalNumber(1000000), &code);
  }();
  return t;
}

bool NearZeroKind(const DecimalNumber& d, int kind) {
  switch (kind) {
    case 1: return CasBcdNearZero3(d);  // 1E-10
    case 2: return CasBcdNearZero2(d);  // 1E-18
    default: return CasBcdNearZero(d);  // 1E-6
  }
}

// The value of an approximated solution x = v, or null.
const ExprNode* SolutionValue(const ExprNode* s, const ExprNode* x) {
  if (!s || s->op != kOpEqual || s->argc != 2 || !CasTreesEqual(CasGetArg(s, 0), x)) return nullptr;
  return CasGetArg(s, 1);
}

bool IsNumberValue(const ExprNode* v) {
  CasCx z;
  return v && (CasCxFromNode(v, &z) || v->op == kOpInteger || v->op == kOpFraction);
}

// A list of the values of equations x = number; null when one is of another form.
ExprNode* ValuesOf(const ExprNode* solutions, const ExprNode* x) {
  ExprNode* values = CasNewNode(kOpList, 0);
  for (const ExprNode* s : CasArgVector(solutions)) {
    const ExprNode* v = SolutionValue(s, x);
    if (!IsNumberValue(v)) {
      CasFreeTree(values);
      return nullptr;
    }
    CasAppendArg(values, CasCopyTree(v));
  }
  return values;
}

// The list with its first or last element repeated until it has n.
ExprNode* RepeatTo(ExprNode* list, int n, bool last) {
  if (list->argc <= 0) return list;
  ExprNode* e = CasCopyTree(last ? CasLastArg(list) : CasFirst(list));
  while (list->argc < n) CasAppendArg(list, CasCopyTree(e));
  CasFreeTree(e);
  return list;
}

bool HoldsNonReal(const ExprNode* list) {
  for (const ExprNode* e : CasArgVector(list))
    if (e && e->op == kOpComplex) return true;
  return false;
}

// λ·I − M approximated, as a grid.
bool ShiftedGrid(const ExprNode* m, const ExprNode* value, CasCxGrid* out) {
  CasCxGrid a;
  CasCx lambda;
  ExprNode* v = CasApprox(CasCopyTree(value));
  const bool ok = CasCxFromNode(v, &lambda);
  CasFreeTree(v);
  if (!ok || !CasCxGridFromMatrix(m, &a)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a.size(); ++j) a[i][j] = i == j ? CasCxSub(lambda, a[i][j]) : CasCxSub(CasCx{}, a[i][j]);
  *out = std::move(a);
  return true;
}

bool IsTriangular(const ExprNode* m) {
  bool upper = true, lower = true;
  int i = 0;
  for (const ExprNode* row : CasArgVector(m)) {
    int j = 0;
    for (const ExprNode* e : CasArgVector(row)) {
      const bool zero = CasIsNumber(e) && CasIsZero(e);
      if (j < i && !zero) upper = false;
      if (j > i && !zero) lower = false;
      ++j;
    }
    ++i;
  }
  return upper || lower;
}

// The diagonal approximated and sorted (m consumed).
ExprNode* DiagonalValues(ExprNode* m, int n) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int i = 1; i <= n; ++i) CasAppendArg(list, CasApprox(CasMatrixElement(m, i, i)));
  CasFreeTree(m);
  CasUpdateNumericFlag(list);
  return CasSortEigenvalues(list);
}

// det(x·I − M) for a square matrix of constants, expanded in x, by the
// Faddeev-LeVerrier recurrence: M₀ = 0, cₙ = 1, Mₖ = A·Mₖ₋₁ + cₙ₋ₖ₊₁·I,
// cₙ₋ₖ = −tr(A·Mₖ)/k. It needs only products, sums and divisions by
// integers, so the coefficients come out exact and the polynomial never
// holds a quotient of polynomials, as an elimination on x·I − M would.
ExprNode* CharacteristicPolynomial(const ExprNode* m, int n, const ExprNode* x) {
  CasGrid a = CasCopyGrid(m);
  CasGridGuard keepA(a);
  CasGrid mk(n, std::vector<ExprNode*>(n, nullptr));
  CasGridGuard keepM(mk);
  for (auto& row : mk)
    for (ExprNode*& e : row) e = CasMakeZero();
  ExprNode* c = CasMakeOne();  // cₙ₋ₖ₊₁
  ExprNode* poly = CasPow(CasCopyTree(x), CasIntegerFromShort(static_cast<int16_t>(n)));
  for (int k = 1; k <= n; ++k) {
    CasCheckBreak();
    // Mₖ = A·Mₖ₋₁ + c·I, then A·Mₖ for the trace.
    CasGrid next(n, std::vector<ExprNode*>(n, nullptr));
    CasGridGuard keepNext(next);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        ExprNode* s = i == j ? CasCopyTree(c) : CasMakeZero();
        for (int l = 0; l < n; ++l)
          if (!CasIsZero(mk[l][j])) s = CasAdd(s, CasMul(CasCopyTree(a[i][l]), CasCopyTree(mk[l][j])));
        next[i][j] = CasEvalAndExpand(s);
      }
    std::swap(mk, next);
    ExprNode* trace = CasMakeZero();
    for (int i = 0; i < n; ++i)
      for (int l = 0; l < n; ++l)
        if (!CasIsZero(mk[l][i])) trace = CasAdd(trace, CasMul(CasCopyTree(a[i][l]), CasCopyTree(mk[l][i])));
    CasFreeTree(c);
    c = CasEvalAndExpand(CasDiv(CasSub(CasMakeZero(), trace), CasIntegerFromShort(static_cast<int16_t>(k))));
    if (CasIsErrorNode(c)) {
      CasFreeTree(poly);
      return c;
    }
    ExprNode* term = n - k == 0 ? CasCopyTree(c)
                                : CasMul(CasCopyTree(c), CasPow(CasCopyTree(x), CasIntegerFromShort(static_cast<int16_t>(n - k))));
    poly = CasAdd(poly, term);
  }
  CasFreeTree(c);
  return CasEvalAndExpand(poly);
}

}  // namespace

ExprNode* CasSnapEigenvalues(ExprNode* list) {
  list = CasApprox(list);
  if (!list || list->op != kOpList) return list;
  CasMapArgSlots(list, [](ExprNode* e) -> ExprNode* {
    CasCx z;
    if (!CasCxFromNode(e, &z)) return e;
    if (e->op == kOpComplex) {
      const bool smallRe = CasBcdNearZero(z.re);
      if (!CasBcdNearZero(z.im)) {
        if (!smallRe) return e;
        CasFreeTree(e);
        return CasComplexNode(DecimalNumber(), z.im);
      }
      z.im = DecimalNumber();
      if (smallRe) z.re = DecimalNumber();
    }
    // 3.0000004 becomes 3 while 2.9999996 stays: only the fraction below the
    // value is looked at.
    DecimalNumber frac = z.re;
    BcdFracPart(&frac);
    if (!CasBcdIsZero(frac) && CasBcdNearZero(frac)) BcdIntPart(&z.re);
    CasFreeTree(e);
    return CasDecimalLeaf(z.re);
  });
  CasUpdateNumericFlag(list);
  return list;
}

namespace {

struct SortKey {
  DecimalNumber re, im;
  bool complex = false;
  int infinity = 0;  // +1 plus infinity, -1 minus infinity
  bool comparable = false;
};

SortKey KeyOf(const ExprNode* e) {
  SortKey k;
  CasCx z;
  if (CasCxFromNode(e, &z)) {
    k = {z.re, z.im, e->op == kOpComplex, 0, true};
  } else if (CasIsPlusInfinity(e)) {
    k.infinity = 1;
  } else if (CasIsMinusInfinity(e)) {
    k.infinity = -1;
  } else if (e && (e->op == kOpInteger || e->op == kOpFraction)) {
    ExprNode* d = CasApprox(CasCopyTree(e));
    if (d && d->op == kOpDecimal) k = {CasLeafDecimal(d), DecimalNumber(), false, 0, true};
    CasFreeTree(d);
  }
  return k;
}

// The earlier element a goes after the later one b.
bool GoesAfter(const SortKey& a, const SortKey& b) {
  if (a.infinity == -1 || b.infinity == 1) return a.infinity != b.infinity;
  if (!a.comparable || !b.comparable) return false;
  if (CasBcdLess(a.re, b.re)) return true;
  if (!CasBcdEqual(a.re, b.re)) return false;
  if (a.complex && !b.complex) return true;
  return a.complex && b.complex && CasBcdLess(a.im, b.im);
}

}  // namespace

ExprNode* CasSortEigenvalues(ExprNode* list) {
  if (!list || list->op != kOpList) return list;
  std::vector<ExprNode*> items = CasTakeArgVector(list);
  std::vector<SortKey> keys;
  for (const ExprNode* e : items) keys.push_back(KeyOf(e));
  // An exchange sort that starts again after every exchange, so equal and
  // non-comparable elements keep their order.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < items.size() && !again; ++i)
      for (size_t j = i + 1; j < items.size() && !again; ++j)
        if (GoesAfter(keys[i], keys[j])) {
          std::swap(items[i], items[j]);
          std::swap(keys[i], keys[j]);
          again = true;
        }
  }
  CasFreeTree(list);
  ExprNode* sorted = CasNewNode(kOpList, 0);
  for (ExprNode* e : items) CasAppendArg(sorted, e);
  CasUpdateNumericFlag(sorted);
  return sorted;
}

ExprNode* CasCheckRootMultiplicity(ExprNode* solutions, const ExprNode* e, const ExprNode* x, int kind) {
  ExprNode* out = CasNewNode(kOpList, 0);
  if (!solutions || solutions->op != kOpList) {
    CasFreeTree(solutions);
    return out;
  }
  for (const ExprNode* s : CasArgVector(solutions)) {
    CasAppendArg(out, CasCopyTree(s));
    const ExprNode* v = SolutionValue(s, x);
    if (!v) continue;
    ExprNode* d = CasCopyTree(e);
    for (int order = 1; order <= kExactLimit; ++order) {
      d = CasPolyDerivative(d, x);
      if (!d || !CasContainsTree(x, d)) break;
      ExprNode* at = CasApprox(CasSubstituteAndReeval(CasCopyTree(d), x, v));
      CasCx z;
      const bool vanishes = CasCxFromNode(at, &z) && NearZeroKind(z.re, kind) && NearZeroKind(z.im, kind);
      CasFreeTree(at);
      if (!vanishes) break;
      CasAppendArg(out, CasCopyTree(s));
    }
    CasFreeTree(d);
  }
  CasFreeTree(solutions);
  CasUpdateNumericFlag(out);
  return out;
}

ExprNode* CasNumericEigenvalues(ExprNode* matrix, int n) {
  const bool wasAllowed = CasGetComplexAllowed() != 0;
  ExprNode* values;
  {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    CasSwitchScope<CasGetAssistMode, CasSetAssistMode> assist(0);
    CasSwitchScope<CasGetAngleUnit, CasSetAngleUnit> radians(1);
    ExprNode* a = CasApprox(matrix);
    CasCxGrid grid;
    const bool numbers = CasCxGridFromMatrix(a, &grid);
    CasFreeTree(a);
    values = numbers ? CasSnapEigenvalues(CasHessenbergQrEigen(grid, n)) : CasNewNode(kOpList, 0);
  }
  if (!wasAllowed && HoldsNonReal(values)) return CasErrorFree1(values, kCasNonReal);
  return values->argc > 0 ? CasSortEigenvalues(values) : values;
}

ExprNode* CasEigenvalues(ExprNode* m, int n) {
  if (!IsMatrix(m)) return CasErrorFree1(m, kCasWrongType);
  if (!IsSquare(m) || n != m->argc) return CasErrorFree1(m, kCasDimension);
  if (!AllConstant(m)) return CasErrorFree1(m, kCasWrongType);
  if (n == 1) {
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, CasApprox(CasMatrixElement(m, 1, 1)));
    CasFreeTree(m);
    CasUpdateNumericFlag(list);
    return list;
  }
  if (n > kExactLimit) {
    // Beyond 6×6 the polynomial is not expanded: a triangular matrix gives its
    // diagonal, any other takes the numeric method.
    if (!IsTriangular(m)) return CasNumericEigenvalues(m, n);
    return DiagonalValues(m, n);
  }
  CharVariable var;
  const ExprNode* x = var.get();
  ExprNode* e = CharacteristicPolynomial(m, n, x);
  if (CasIsErrorNode(e)) {
    CasFreeTree(m);
    return e;
  }
  // Equal to the product of x − aᵢᵢ (a triangular matrix, for one): the diagonal.
  ExprNode* diagonal = CasMakeOne();
  for (int i = 1; i <= n; ++i) diagonal = CasMul(diagonal, CasSub(CasCopyTree(x), CasMatrixElement(m, i, i)));
  ExprNode* g = CasEvalAndExpand(CasSub(CasCopyTree(e), CasEvalAndExpand(diagonal)));
  const bool triangular = CasIsNumber(g) && CasIsZero(g);
  CasFreeTree(g);
  if (triangular) {
    CasFreeTree(e);
    return DiagonalValues(m, n);
  }
  const bool wasAllowed = CasGetComplexAllowed() != 0;
  ExprNode* values = nullptr;
  {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    ExprNode* solutions = CasSolveForVariable(CasDecimalsToFractions(CasCopyTree(e)), x);
    if (CasIsErrorNode(solutions)) {
      CasFreeTree(e);
      CasFreeTree(m);
      return solutions;
    }
    solutions = CasApprox(solutions);
    if (solutions && solutions->op == kOpList) {
      if (n == 3) solutions = CasCubicRoots(solutions, e, x);
      if (n >= 4 && solutions->argc == 1 && !SolutionValue(CasFirst(solutions), x)) {
        CasFreeTree(solutions);
        solutions = nullptr;
      } else if (n >= 4 && solutions->argc != n && solutions->argc != 1) {
        ExprNode* repaired = nullptr;
        for (int kind = 1; kind <= 3 && !repaired; ++kind) {
          ExprNode* r = CasCheckRootMultiplicity(CasCopyTree(solutions), e, x, kind);
          if (r->argc == n) {
            repaired = r;
          } else {
            CasFreeTree(r);
          }
        }
        CasFreeTree(solutions);
        solutions = repaired;
      }
    }
    if (solutions && solutions->op == kOpList) values = ValuesOf(solutions, x);
    CasFreeTree(solutions);
    // One solution stands for an n-fold root; of two of a cubic, the second is the double one.
    if (values && values->argc > 0 && values->argc < n && (values->argc == 1 || (n == 3 && values->argc == 2)))
      values = RepeatTo(values, n, true);
    if (values && values->argc != n) {
      CasFreeTree(values);
      values = nullptr;
    }
    if (values) values = CasSnapEigenvalues(values);
  }
  CasFreeTree(e);
  if (!values) return CasNumericEigenvalues(m, n);
  CasFreeTree(m);
  if (!wasAllowed && HoldsNonReal(values)) return CasErrorFree1(values, kCasNonReal);
  return CasSortEigenvalues(values);
}

ExprNode* CasEigVl(ExprNode* node) {
  if (!node || node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (CasIsErrorNode(m)) return m;
  if (CasHasInvalidElement(m)) {
    CasFreeTree(m);
    CasThrow(kCasWrongType);
    return CasMakeError(kCasWrongType);  // only with no catch level open
  }
  return CasEigenvalues(m, IsMatrix(m) ? m->argc : 0);
}

ExprNode* CasEigVc(ExprNode* node) {
  if (!node || node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* m = CasTakeFirstArg(node);
  if (CasIsErrorNode(m)) return m;
  if (!IsMatrix(m) || CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  ExprNode* copy = CasCopyTree(m);
  ExprNode* values = CasEigenvalues(m, m->argc);
  if (CasIsErrorNode(values) || !values || values->op != kOpList) {
    CasFreeTree(copy);
    return values;
  }
  if (values->argc == 0) return CasErrorFree2(values, copy, 27);
  if (values->argc == 1) {
    CasFreeTree(values);
    CasFreeTree(copy);
    ExprNode* one = CasNewNode(kOpMatrix, 0);
    CasAppendArg(one, CasMakeUnary(kOpMatrix, CasMakeOne()));
    CasUpdateNumericFlag(one);
    return one;
  }
  return CasEigenvectors(copy, values, 0);
}

std::vector<CasCx> CasNullSpaceVector(const CasCxGrid& b, int* runCounter, int kind, int repeat, int* freeCount) {
  const int n = static_cast<int>(b.size());
  if (repeat >= 2 && *freeCount < 2) repeat = 0;
  *freeCount = 0;
  if (n == 0) return {};
  if (n == 1) return {CasCxReal(DecimalNumber(1))};
  // Gauss-Jordan with the largest pivot of each column; an entry counts as zero
  // below the kind's bound times the largest entry of B, so the rank drop of a
  // matrix made singular by an approximated eigenvalue is seen at any scale.
  DecimalNumber scale(1);
  for (const auto& row : b)
    for (const CasCx& e : row)
      if (CasBcdGreater(CasCxAbs(e), scale)) scale = CasCxAbs(e);
  int code = 0;
  DecimalNumber bound = CasBcdMulChecked(scale, Tiny(), &code);
  if (kind == 2) bound = CasBcdDivChecked(bound, DecimalNumber(10000), &code);
  std::vector<int> pivotCols;
  CasCxGrid r;
  for (int attempt = 0; attempt < 2; ++attempt) {
    r = b;
    pivotCols.clear();
    DecimalNumber smallest;
    bool first = true;
    int row = 0;
    for (int col = 0; col < n && row < n; ++col) {
      int best = row;
      for (int i = row + 1; i < n; ++i)
        if (CasBcdGreater(CasCxAbs(r[i][col]), CasCxAbs(r[best][col]))) best = i;
      const DecimalNumber size = CasCxAbs(r[best][col]);
      if (!CasBcdGreaterEqual(size, bound)) continue;
      if (first || CasBcdLess(size, smallest)) smallest = size;
      first = false;
      std::swap(r[best], r[row]);
      const CasCx pivot = r[row][col];
      for (int j = col; j < n; ++j) r[row][j] = CasCxDiv(r[row][j], pivot);
      for (int i = 0; i < n; ++i) {
        if (i == row || CasCxIsZero(r[i][col])) continue;
        const CasCx t = r[i][col];
        for (int j = col; j < n; ++j) r[i][j] = CasCxSub(r[i][j], CasCxMul(t, r[row][j]));
      }
      pivotCols.push_back(col);
      ++row;
    }
    if (static_cast<int>(pivotCols.size()) < n) break;
    // No rank drop seen: the eigenvalue is further off than the bound allows,
    // so the weakest pivot's column is taken as the free one.
    bound = CasBcdMulChecked(smallest, DecimalNumber(2), &code);
  }
  std::vector<bool> isPivot(n, false);
  for (int c : pivotCols) isPivot[c] = true;
  std::vector<int> freeCols;
  for (int c = 0; c < n; ++c)
    if (!isPivot[c]) freeCols.push_back(c);
  *freeCount = static_cast<int>(freeCols.size());
  std::vector<CasCx> v(n);
  if (pivotCols.empty()) {  // B vanishes: the unit vectors in turn
    v[*runCounter % n] = CasCxReal(DecimalNumber(1));
    ++*runCounter;
    return v;
  }
  for (int c : freeCols) v[c] = CasCxReal(DecimalNumber(1));
  // A repetition with two or more free components: the `repeat` last free
  // components are −1, so each repetition gets an independent vector.
  if (repeat >= 1 && freeCols.size() >= 2)
    for (int k = 0; k < repeat && k < static_cast<int>(freeCols.size()); ++k)
      v[freeCols[freeCols.size() - 1 - k]] = CasCxReal(DecimalNumber(-1));
  for (size_t p = 0; p < pivotCols.size(); ++p) {
    CasCx sum{};
    for (int c : freeCols) sum = CasCxAdd(sum, CasCxMul(r[p][c], v[c]));
    v[pivotCols[p]] = CasCxSub(CasCx{}, sum);
  }
  return v;
}

ExprNode* CasEigenvectors(ExprNode* matrix, ExprNode* eigenvalues, int raw) {
  if (!IsMatrix(matrix) || !IsSquare(matrix) || !eigenvalues || eigenvalues->op != kOpList) {
    CasFreeTree(eigenvalues);
    return CasErrorFree1(matrix, kCasWrongType);
  }
  ExprNode* approx = CasApprox(CasCopyTree(matrix));
  CasFreeTree(matrix);
  const int n = approx->argc;
  std::vector<std::vector<CasCx>> columns;
  int runCounter = 0, freeCount = 0, repeat = 0;
  const ExprNode* previous = nullptr;
  for (const ExprNode* value : CasArgVector(eigenvalues)) {
    CasCheckBreak();
    repeat = previous && CasTreesEqual(previous, value) ? repeat + 1 : 0;
    previous = value;
    CasCxGrid b;
    if (!ShiftedGrid(approx, value, &b)) {
      CasFreeTree(eigenvalues);
      return CasErrorFree1(approx, kCasWrongType);
    }
    std::vector<CasCx> v = CasNullSpaceVector(b, &runCounter, 1, repeat, &freeCount);
    if (!raw) {
      DecimalNumber length{};
      int code = 0;
      for (const CasCx& z : v) length = CasBcdAddChecked(length, CasCxAbs2(z), &code);
      const DecimalNumber norm = CasBcdSqrtChecked(length, &code);
      if (code == 0 && !CasBcdIsZero(norm))
        for (CasCx& z : v) z = CasCxDiv(z, CasCxReal(norm));
    }
    columns.push_back(std::move(v));
  }
  CasFreeTree(eigenvalues);
  CasFreeTree(approx);
  ExprNode* out = CasNewNode(kOpMatrix, 0);
  for (int i = 0; i < n; ++i) {
    ExprNode* row = CasNewNode(kOpMatrix, 0);
    for (const auto& column : columns) CasAppendArg(row, CasCxToNode(column[i]));
    CasUpdateNumericFlag(row);
    CasAppendArg(out, row);
  }
  CasUpdateNumericFlag(out);
  return out;
}
