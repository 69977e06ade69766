// LU, QR, eigenvalues and eigenvectors at function level: reconstructions of
// random integer matrices (exact for LU, to 1E-9 for QR), eigenvectors of
// random general matrices, the order and cleaning of eigenvalue lists, the
// repeated-root repair, the null-space fillings, the numeric method's sweep
// limit, the stores of the commands and the settings they hold.
#include <gmpxx.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "bigint_gmp.h"
#include "cas/commands/matrix/eigen.h"
#include "cas/commands/matrix/eigen_numeric.h"
#include "cas/commands/matrix/lu_qr.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/variables.h"
#include "number_test_util.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using number_test::Approx;
using Complex = std::complex<long double>;
using IntMatrix = std::vector<std::vector<long>>;

// Operator codes for the command nodes the tests build by hand. CasLU and CasQR take the whole
// node, with the matrix and both target names, so the tests need an op to put on it.
constexpr int kOpLU = 162, kOpQR = 163;

// A matrix is an outer kOpMatrix node whose arguments are rows, themselves kOpMatrix nodes. The
// numeric flag is refreshed after the arguments are appended, on each row first and on the outer
// node last.
ExprNode* MatrixOf(const IntMatrix& a) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  for (const auto& row : a) {
    ExprNode* r = CasNewNode(kOpMatrix, 0);
    for (long v : row) CasAppendArg(r, number_test::Int(v));
    CasUpdateNumericFlag(r);
    CasAppendArg(m, r);
  }
  CasUpdateNumericFlag(m);
  return m;
}

// Entries lie from -bound to bound, both ends included. Rows and columns must be at least 1, as
// each serves as a divisor for a random index.
IntMatrix RandomMatrix(std::mt19937& rng, int rows, int columns, int bound) {
  std::uniform_int_distribution<int> entry(-bound, bound);
  IntMatrix a(rows, std::vector<long>(columns));
  for (auto& row : a)
    for (long& v : row) v = entry(rng);
  // Now and then a zero column or row, so that the pivots vanish.
  if (rng() % 4 == 0)
    for (auto& row : a) row[rng() % columns] = 0;
  // About one call in four clears a whole row, which makes a square matrix singular.
  if (rng() % 4 == 0) {
    auto& row = a[rng() % rows];
    std::fill(row.begin(), row.end(), 0);
  }
  return a;
}

// Recurses through a fraction's two arguments, so 3/4 becomes Exact(3) / Exact(4). The op check is
// an EXPECT because ASSERT can't be used in a function that returns a value.
mpq_class Exact(const ExprNode* e) {
  if (e->op == kOpInteger) {
    mpz_class v;
    bigint_gmp::ToMpz(v.get_mpz_t(), CasLeafBigInt(e));
    return mpq_class(v);
  }
  EXPECT_EQ(e->op, kOpFraction);
  mpq_class q(Exact(CasGetArg(e, 0)) / Exact(CasGetArg(e, 1)));
  q.canonicalize();
  return q;
}

// The width comes from row 0, so every row must have at least that many entries. Entries other
// than integers and fractions fail inside Exact.
std::vector<std::vector<mpq_class>> ExactGrid(const ExprNode* m) {
  std::vector<std::vector<mpq_class>> g(m->argc);
  for (int i = 0; i < m->argc; ++i)
    for (int j = 0; j < CasGetArg(m, 0)->argc; ++j) g[i].push_back(Exact(CasGetArg(CasGetArg(m, i), j)));
  return g;
}

// The same walk as ExactGrid, for results with roots, decimals or complex parts, which can only be
// compared within a tolerance.
std::vector<std::vector<Complex>> ApproxGrid(const ExprNode* m) {
  std::vector<std::vector<Complex>> g(m->argc);
  for (int i = 0; i < m->argc; ++i)
    for (int j = 0; j < CasGetArg(m, 0)->argc; ++j) g[i].push_back(Approx(CasGetArg(CasGetArg(m, i), j)));
  return g;
}

class EigenTest : public PolyTest {
 protected:
  // The base set-up runs first, so the angle unit chosen here is the one each test starts with. A
  // test that changes it, as the settings test does, can't affect the next one.
  void SetUp() override {
    PolyTest::SetUp();
    CasSetAngleUnit(1);
  }
  // Makes the three arguments of LU and QR in their fixed order: matrix, first factor's name,
  // second factor's name. The matrix becomes part of the node, and the tests don't free either
  // after passing the node to a command.
  ExprNode* Command(int op, ExprNode* m, const char* first, const char* second) {
    ExprNode* node = CasNewNode(op, 0);
    CasAppendArg(node, m);
    CasAppendArg(node, CasNameNode(first));
    CasAppendArg(node, CasNameNode(second));
    return node;
  }
  // A failed recall is turned into text such as "code 1", so one string comparison can check
  // either a variable's content or its absence. The recalled tree is the caller's to free.
  std::string Stored(const char* name) {
    int code = 0;
    bool local = false;
    ExprNode* t = CasRecallVariableTree(name, nullptr, &code, &local);
    if (code) return "code " + std::to_string(code);
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  }
};

TEST_F(EigenTest, LuOfRandomIntegerMatricesReconstructsTheReorderedRowsExactly) {
  std::mt19937 rng(67);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + static_cast<int>(rng() % 6);
    const IntMatrix a = RandomMatrix(rng, n, n, 9);
    ExprNode* ordered = CasOrderRowsByLeadingEntry(MatrixOf(a));
    ExprNode* l = nullptr;
    // The decomposition gets a copy, and the ordered matrix is freed separately at the end of the
    // round. U is the return value and L comes back through the pointer.
    ExprNode* u = CasLUDecompose(CasCopyTree(ordered), &l, n);
    ASSERT_FALSE(CasIsErrorNode(u)) << round;
    // The decomposition may exchange rows again: compare with L·U's rows
    // as a multiset of the input's rows.
    const auto lg = ExactGrid(l), ug = ExactGrid(u);
    std::vector<std::vector<mpq_class>> product(n, std::vector<mpq_class>(n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // On the diagonal 1 is expected and above it 0. Below it the entry is compared with
        // itself, so any multiplier is accepted there.
        EXPECT_EQ(lg[i][j], i == j ? 1 : (j > i ? 0 : lg[i][j])) << "L not unit lower triangular, round " << round;
        if (j < i) { EXPECT_EQ(ug[i][j], 0) << "U not upper triangular, round " << round; }
        for (int k = 0; k < n; ++k) product[i][j] += lg[i][k] * ug[k][j];
      }
    std::vector<std::vector<mpq_class>> rows;
    for (const auto& row : a) rows.emplace_back(row.begin(), row.end());
    for (const auto& row : product) {
      auto it = std::find(rows.begin(), rows.end(), row);
      ASSERT_NE(it, rows.end()) << "L·U has a row that M lacks, round " << round;
      // Each match is used up, so repeated rows are counted: two equal rows in the product need
      // two equal rows in M. Both sides have n rows, so when every product row finds a partner the
      // product is a reordering of M.
      rows.erase(it);
    }
    CasFreeTree(ordered);
    CasFreeTree(l);
    CasFreeTree(u);
  }
}

TEST_F(EigenTest, QrOfRandomIntegerMatricesIsOrthonormalTimesUpperTriangular) {
  std::mt19937 rng(68);
  for (int round = 0; round < 30; ++round) {
    // Rows and columns are drawn separately, so tall, wide and square matrices all can occur.
    const int r = 1 + static_cast<int>(rng() % 4), c = 1 + static_cast<int>(rng() % 4);
    const IntMatrix a = RandomMatrix(rng, r, c, 5);
    ExprNode* node = Command(kOpQR, MatrixOf(a), "q", "r");
    ExprNode* result = CasQR(node);
    // The command itself returns only kOpDone. The factors are read back from the variables q and
    // r, which every round overwrites.
    ASSERT_EQ(result->op, kOpDone) << round << ": " << Show(result);
    CasFreeTree(result);
    int code = 0;
    bool local = false;
    ExprNode* q = CasRecallVariableTree("q", nullptr, &code, &local);
    ExprNode* rr = CasRecallVariableTree("r", nullptr, &code, &local);
    // This is the full form of the decomposition: for an r by c matrix, Q is r by r and R is r by
    // c, even when M has fewer columns than rows.
    ASSERT_EQ(q->argc, r);
    ASSERT_EQ(rr->argc, r);
    const auto qg = ApproxGrid(q), rg = ApproxGrid(rr);
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < c; ++j) {
        Complex s = 0;
        for (int k = 0; k < r; ++k) s += qg[i][k] * rg[k][j];
        EXPECT_LT(std::abs(s - Complex(a[i][j])), 1e-9L) << "Q·R differs from M, round " << round;
        // Below the diagonal R must hold a true zero; a small rounding remainder within the
        // tolerance of the product check wouldn't pass.
        if (i > j) { EXPECT_TRUE(CasIsZero(CasGetArg(CasGetArg(rr, i), j))) << "R not upper triangular, round " << round; }
      }
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < r; ++j) {
        Complex s = 0;
        // The inner product of columns i and j of Q, with the first one conjugated: 1 is expected
        // for a column with itself and 0 for two different columns.
        for (int k = 0; k < r; ++k) s += std::conj(qg[k][i]) * qg[k][j];
        EXPECT_LT(std::abs(s - Complex(i == j ? 1 : 0)), 1e-9L) << "QᴴQ is not I, round " << round << " Q=" << Show(q);
      }
    CasFreeTree(q);
    CasFreeTree(rr);
  }
}

TEST_F(EigenTest, EigenvectorsOfRandomGeneralMatricesSatisfyTheirEquations) {
  std::mt19937 rng(69);
  // A random real matrix can have conjugate pairs of eigenvalues, which Real mode refuses.
  CasSetComplexAllowed(1);
  for (int round = 0; round < 24; ++round) {
    const int n = 2 + static_cast<int>(rng() % 7);  // 2 to 8: both paths
    const IntMatrix a = RandomMatrix(rng, n, n, 9);
    ExprNode* values = CasEigenvalues(MatrixOf(a), n);
    ASSERT_EQ(values->op, kOpList) << round << ": " << Show(values);
    // A repeated eigenvalue has to be listed as often as it occurs, so the list is always n long.
    // The vector check below relies on this when it pairs column j with value j.
    ASSERT_EQ(values->argc, n) << round << ": " << Show(values);
    ExprNode* vectors = CasEigenvectors(MatrixOf(a), CasCopyTree(values), 0);
    ASSERT_EQ(vectors->op, kOpMatrix) << Show(vectors);
    const auto v = ApproxGrid(vectors);
    // The largest absolute entry, but at least 1, makes the residual bound relative to the matrix.
    // With entries up to 9 the bound is at most 9E-8.
    long double scale = 1;
    for (const auto& row : a)
      for (long x : row) scale = std::max<long double>(scale, std::abs(x));
    for (int j = 0; j < n; ++j) {
      const Complex lambda = Approx(CasGetArg(values, j));
      long double length = 0;
      for (int i = 0; i < n; ++i) length += std::norm(v[i][j]);
      // Unit length is checked first because a zero column would satisfy the eigenvalue equation
      // for any lambda.
      EXPECT_NEAR(static_cast<double>(length), 1.0, 1e-9) << round;
      for (int i = 0; i < n; ++i) {
        Complex av = 0;
        for (int k = 0; k < n; ++k) av += static_cast<long double>(a[i][k]) * v[k][j];
        // Each component of A·v - lambda·v has to vanish within the scaled bound.
        EXPECT_LT(std::abs(av - lambda * v[i][j]), 1e-8L * scale) << "round " << round << " column " << j;
      }
    }
    CasFreeTree(values);
    CasFreeTree(vectors);
  }
}

TEST_F(EigenTest, ValuesSortDescendingWithARealBeforeAComplexOfEqualRealPart) {
  CasSetComplexAllowed(1);
  ExprNode* list = CasNewNode(kOpList, 0);
  using number_test::Cx;
  using number_test::Dec;
  // The real part 2 occurs three times, with the plain 2 between the conjugates, so the sort has
  // to move it ahead of 2+ⅈ.
  for (ExprNode* e : {Dec("-1"), Cx(Dec("2"), Dec("1")), Dec("2"), Cx(Dec("2"), Dec("-1")), Dec("3")}) CasAppendArg(list, e);
  ExprNode* sorted = CasSortEigenvalues(list);
  EXPECT_EQ(Show(sorted), "{3,2,2+ⅈ,2-ⅈ,-1}");
  CasFreeTree(sorted);
}

// A real a little larger in magnitude than an integer drops to it: 3.0000004 gives 3 and
// -3.0000004 gives -3, while 2.9999996 stays. A real or imaginary part of 1E-9 beside a larger one
// is dropped, and if both are that small the value becomes 0.
TEST_F(EigenTest, SnappingKeepsIntegersAndRealsWithinTheBoundFromBelowOnly) {
  CasSetComplexAllowed(1);
  struct Case {
    const char* re;
    const char* im;
    const char* out;
  } cases[] = {
      {"3.0000004", nullptr, "3"}, {"2.9999996", nullptr, "2.9999996"}, {"-3.0000004", nullptr, "-3"},
      {"2", "0.000000001", "2"},   {"0.000000001", "3", "3·ⅈ"},        {"0.000000001", "0.000000001", "0"},
      {"0.5", "0.25", "0.5+0.25·ⅈ"},
  };
  for (const Case& c : cases) {
    // A null imaginary part builds a plain decimal leaf, so the real cases don't pass through a
    // complex node.
    ExprNode* value = c.im ? number_test::Cx(number_test::Dec(c.re), number_test::Dec(c.im)) : number_test::Dec(c.re);
    ExprNode* snapped = CasSnapEigenvalues(CasMakeUnary(kOpList, value));
    EXPECT_EQ(Show(CasGetArg(snapped, 0)), c.out) << c.re;
    CasFreeTree(snapped);
  }
}

TEST_F(EigenTest, RepeatedRootsAreListedOncePerVanishingDerivative) {
  ExprNode* x = CasNameNode("x");
  ExprNode* e = Eval("expand((x-1)^3*(x-2))");
  // At 1 the polynomial and its first two derivatives vanish while the third is -6, so 1 is listed
  // three times. At 2 the first derivative is already 1, so 2 is listed once. The polynomial and
  // the variable are reused by the later calls and freed only at the end.
  ExprNode* found = CasCheckRootMultiplicity(Eval("{x=1.,x=2.}"), e, x, 1);
  EXPECT_EQ(Show(found), "{x=1,x=1,x=1,x=2}");
  CasFreeTree(found);
  // Off by 1E-8, the second derivative (6E-8) vanishes under the loosest bound only.
  ExprNode* near = CasCheckRootMultiplicity(Eval("{x=1.00000001}"), e, x, 1);
  // With h = 1E-8 the first derivative, 4h^3 - 3h^2, is about -3E-16 and counts as zero, which
  // gives the second entry. The next derivative doesn't pass at setting 1 but does at setting 3,
  // which gives the third.
  EXPECT_EQ(near->argc, 2);
  CasFreeTree(near);
  near = CasCheckRootMultiplicity(Eval("{x=1.00000001}"), e, x, 3);
  EXPECT_EQ(near->argc, 3);
  CasFreeTree(near);
  CasFreeTree(e);
  CasFreeTree(x);
}

TEST_F(EigenTest, NullSpaceVectorsDifferForEachRepetitionWhenTwoComponentsAreFree) {
  auto grid = [](std::initializer_list<std::initializer_list<int>> rows) {
    CasCxGrid g;
    for (auto row : rows) {
      std::vector<CasCx> r;
      for (int v : row) r.push_back(CasCxReal(DecimalNumber(v)));
      g.push_back(r);
    }
    return g;
  };
  // Prints the real parts as integers only, which suits the small whole-number vectors expected
  // here.
  auto shown = [](const std::vector<CasCx>& v) {
    std::string s;
    for (const CasCx& z : v) s += std::to_string(z.re.ToIntSaturated()) + " ";
    return s;
  };
  int run = 0, free = 0;
  // Rank 1 in 3 columns: two free components.
  const CasCxGrid b = grid({{1, 1, 1}, {2, 2, 2}, {0, 0, 0}});
  // Both vectors solve x + y + z = 0, the only independent row of b: -2 + 1 + 1 and 0 + 1 - 1. The
  // fourth argument, 0 or 1, is the repetition, and the second vector isn't a multiple of the
  // first.
  EXPECT_EQ(shown(CasNullSpaceVector(b, &run, 1, 0, &free)), "-2 1 1 ");
  EXPECT_EQ(free, 2);
  EXPECT_EQ(shown(CasNullSpaceVector(b, &run, 1, 1, &free)), "0 1 -1 ");
  // A vanishing B gives the unit vectors in turn.
  const CasCxGrid zero = grid({{0, 0}, {0, 0}});
  EXPECT_EQ(shown(CasNullSpaceVector(zero, &run, 1, 0, &free)), "1 0 ");
  EXPECT_EQ(shown(CasNullSpaceVector(zero, &run, 1, 1, &free)), "0 1 ");
  // One free component: a repetition (a defective eigenvalue) gets the same vector.
  const CasCxGrid one = grid({{0, 1}, {0, 0}});
  EXPECT_EQ(shown(CasNullSpaceVector(one, &run, 1, 0, &free)), "1 0 ");
  EXPECT_EQ(shown(CasNullSpaceVector(one, &run, 1, 1, &free)), "1 0 ");
}

TEST_F(EigenTest, TheNumericMethodEndsOnACyclicPermutation) {
  // The Francis sweep leaves a cyclic shift unchanged; the exceptional step
  // and the sweep limit end the work, and every value found is a 7th root of 1.
  CasCxGrid p(7, std::vector<CasCx>(7));
  // Column i has its 1 in row i + 1, and column 6 wraps round to row 0. Seven applications give
  // the identity, so every eigenvalue satisfies z^7 = 1. The matrix is already in upper Hessenberg
  // form.
  for (int i = 0; i < 7; ++i) p[(i + 1) % 7][i] = CasCxReal(DecimalNumber(1));
  ExprNode* values = CasHessenbergQrEigen(p, 7);
  // Fewer than seven values are accepted, because the sweep limit may stop the work before all are
  // found.
  EXPECT_LE(values->argc, 7);
  for (int k = 0; k < values->argc; ++k) EXPECT_NEAR(static_cast<double>(std::abs(std::pow(Approx(CasGetArg(values, k)), 7) - 1.0L)), 0.0, 1e-8);
  CasFreeTree(values);
}

TEST_F(EigenTest, TheNumericMethodPutsItsSettingsBackWhenAnErrorLeavesIt) {
  // These values are what the checks below look for after each failure. Unit 0 differs from the 1
  // set in SetUp.
  CasSetAngleUnit(0);
  CasSetComplexAllowed(0);
  // Entries near the decimal limit overflow in the reduction's squares.
  ExprNode* m = Eval("[[1.,2.,1],[3.,1,4],[1,5.,9]]");
  // Element indices start at 1 here. Every entry of the evaluated matrix is replaced: the largest
  // decimal on the diagonal, its negative elsewhere.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) CasSetMatrixElement(m, CasDecimalLeaf(i == j ? CasDecimalLargest() : CasBcdNegate(CasDecimalLargest())), i, j);
  // Run returns the code of the error that leaves the call, so the free inside the lambda is
  // reached only if the call succeeds.
  const int code = Run([&] { CasFreeTree(CasNumericEigenvalues(m, 3)); });
  EXPECT_EQ(code, 15);
  EXPECT_EQ(CasGetAngleUnit(), 0);
  EXPECT_EQ(CasGetComplexAllowed(), 0);
  // And in Real mode a complex pair is refused after the settings are back.
  ExprNode* rotation = Eval("[[0,-1,0,0,0,0,0],[1,0,0,0,0,0,0],[0,0,2,1,0,0,0],[0,0,1,2,0,0,0],[0,0,0,0,3,0,1],[0,0,0,0,0,4,0],[0,0,0,0,1,0,5]]");
  ExprNode* refused = CasEigenvalues(rotation, 7);
  EXPECT_TRUE(CasIsErrorNode(refused)) << Show(refused);
  EXPECT_EQ(CasFindErrorCode(refused), 17);
  EXPECT_EQ(CasGetAngleUnit(), 0);
  CasFreeTree(refused);
}

TEST_F(EigenTest, LuAndQrStoreNothingWhenTheyRefuse) {
  // The name l starts with a value and u doesn't exist, so the checks after the refusals catch
  // both an overwritten variable and a newly created one.
  ASSERT_EQ(CasStoreValueAs(number_test::Int(5), "l"), 0);
  // Infinity, Undefined and errors in M are refused before any store.
  ExprNode* m = Eval("[[1,2],[3,4]]");
  CasSetMatrixElement(m, CasMakeInfinity(), 2, 2);
  ExprNode* r = CasLU(Command(kOpLU, m, "l", "u"));
  EXPECT_EQ(CasFindErrorCode(r), 16);
  CasFreeTree(r);
  m = Eval("[[1,2],[3,4]]");
  CasSetMatrixElement(m, CasNewNode(kOpUndefinedName, 0), 1, 1);
  // QR is given the same two names as LU, so one pair of checks covers the refusals of both
  // commands.
  r = CasQR(Command(kOpQR, m, "l", "u"));
  EXPECT_EQ(CasFindErrorCode(r), 16);
  CasFreeTree(r);
  // Rows of unequal length never reach an index.
  m = Eval("[[1,2],[3,4]]");
  // The second row becomes longer than the first; further down it becomes shorter. Both shapes
  // must be refused with the same code.
  CasAppendArg(CasGetArg(m, 1), number_test::Int(5));
  r = CasLU(Command(kOpLU, m, "l", "u"));
  EXPECT_EQ(CasFindErrorCode(r), 9);
  CasFreeTree(r);
  m = Eval("[[1,2],[3,4]]");
  CasPopLastArg(CasGetArg(m, 1));
  r = CasQR(Command(kOpQR, m, "l", "u"));
  EXPECT_EQ(CasFindErrorCode(r), 9);
  CasFreeTree(r);
  EXPECT_EQ(Stored("l"), "5");
  EXPECT_EQ(Stored("u"), "code 1");
  // A succeeding one replaces both.
  r = CasLU(Command(kOpLU, Eval("[[1,2],[3,4]]"), "l", "u"));
  EXPECT_EQ(r->op, kOpDone);
  CasFreeTree(r);
  // The multiplier is 3/1 = 3 and the last pivot 4 - 3·2 = -2. The factors show M's rows in their
  // given order, with no exchange.
  EXPECT_EQ(Stored("l"), "[[1,0],[3,1]]");
  EXPECT_EQ(Stored("u"), "[[1,2],[0,-2]]");
}

TEST_F(EigenTest, AFailingSecondStoreKeepsTheFirstFactor) {
  ASSERT_EQ(CasStoreValueAs(number_test::Int(7), "u"), 0);
  char folder[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(folder);
  // The value 7 has to be stored before the lock, since the lock is what makes the later store to
  // u fail.
  ASSERT_EQ(McsLockVariable(folder, "u"), kMcsOk);
  ExprNode* r = CasLU(Command(kOpLU, Eval("[[1,2],[3,4]]"), "l", "u"));
  EXPECT_TRUE(CasIsErrorNode(r)) << Show(r);
  EXPECT_NE(CasFindErrorCode(r), 0);
  CasFreeTree(r);
  // The first factor is stored before the second is tried and isn't undone when that fails, so l
  // holds the new L while u keeps its old value.
  EXPECT_EQ(Stored("l"), "[[1,0],[3,1]]");
  EXPECT_EQ(Stored("u"), "7");
}

TEST_F(EigenTest, QrCompletesAVanishingColumnAndPutsTheMovedColumnBack) {
  // The first column is zero and the third is twice the second, so M supplies just one direction,
  // (1, 1), of length √2. Q's second column has to be made up as a unit vector orthogonal to it.
  ExprNode* r = CasQR(Command(kOpQR, Eval("[[0,1,2],[0,1,2]]"), "q", "r"));
  ASSERT_EQ(r->op, kOpDone) << Show(r);
  CasFreeTree(r);
  EXPECT_EQ(Stored("q"), "[[2^(1/2)/2,2^(1/2)/2],[2^(1/2)/2,-2^(1/2)/2]]");
  // The zero column is back in first place. The others are multiples of Q's first column by √2 and
  // 2√2, and the second row is zero because M has rank 1.
  EXPECT_EQ(Stored("r"), "[[0,2^(1/2),2·2^(1/2)],[0,0,0]]");
}

}}  // namespace
