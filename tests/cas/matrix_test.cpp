// The matrix helpers and the determinant and inverse at function level: the
// tolerant zero tests, the constant test and its strict word, the row order of
// the echelon forms, the shape builders' edges, and exact inverses and
// determinants of random integer matrices against GMP's rationals.
#include <gmpxx.h>

#include <random>
#include <string>
#include <vector>

#include "cas/commands/matrix/matrix_det.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/commands/matrix/matrix_numeric.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "number_test_util.h"
#include "numtext/decimal.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using Rational = std::vector<std::vector<mpq_class>>;

// Each test builds trees inside CasGuarded, most of them through Run, so a raised engine code
// comes back as a value that can be compared and does not leave the test.
class MatrixTest : public PolyTest {
 protected:
  template <class Fn>
  std::string Run(Fn&& fn) {
    // The tree fn returns belongs to Run, which prints and then frees it, so fn must return a tree
    // that nobody else frees. When fn raises, the rest of the lambda is skipped and only the code
    // is reported.
    std::string shown;
    const int code = CasGuarded([&] {
      ExprNode* r = fn();
      // An error tree that was returned reads "ERROR 16", while a code that left through the guard
      // reads "raised 4"; the expected strings depend on the two staying distinct.
      shown = CasIsErrorNode(r) ? "ERROR " + std::to_string(CasFindErrorCode(r)) : Show(r);
      CasFreeTree(r);
    });
    return code ? "raised " + std::to_string(code) : shown;
  }
};

// Writes the bracket form Eval reads and Show prints, so one string serves both as input and as
// expected result. get_str leaves out a denominator of one: a half and a three give [[1/2,3]].
std::string Text(const Rational& m) {
  std::string s = "[";
  for (size_t i = 0; i < m.size(); ++i) {
    s += i ? ",[" : "[";
    for (size_t j = 0; j < m[i].size(); ++j) s += (j ? "," : "") + m[i][j].get_str();
    s += "]";
  }
  return s + "]";
}

// The matrix is square and both bounds are included. Each call moves rng on, so adding or
// reordering calls changes the matrices that follow.
Rational RandomIntegers(std::mt19937& rng, int n, int bound) {
  std::uniform_int_distribution<int> d(-bound, bound);
  Rational m(n, std::vector<mpq_class>(n));
  for (auto& row : m)
    for (auto& e : row) e = d(rng);
  return m;
}

// The inverse by exact Gauss-Jordan elimination; empty when singular.
Rational Inverse(Rational a) {
  const size_t n = a.size();
  Rational inv(n, std::vector<mpq_class>(n));
  for (size_t i = 0; i < n; ++i) inv[i][i] = 1;
  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    while (p < n && a[p][k] == 0) ++p;
    // No row from k down has a nonzero entry in this column, so the matrix has no inverse.
    if (p == n) return {};
    // Every row operation is done on both matrices, which is what turns the identity into the
    // inverse. [[0,2],[1,0]] exchanges its rows, then halves the second, and leaves
    // [[0,1],[1/2,0]].
    std::swap(a[p], a[k]);
    std::swap(inv[p], inv[k]);
    // A copy is needed: the loop sets a[k][k] to 1 at j == k, and the later columns must still be
    // divided by the old pivot.
    const mpq_class s = a[k][k];
    for (size_t j = 0; j < n; ++j) {
      a[k][j] /= s;
      inv[k][j] /= s;
    }
    for (size_t i = 0; i < n; ++i) {
      if (i == k || a[i][k] == 0) continue;
      // Copied for the same reason as the pivot, since a[i][k] becomes zero partway through the
      // loop.
      const mpq_class f = a[i][k];
      for (size_t j = 0; j < n; ++j) {
        a[i][j] -= f * a[k][j];
        inv[i][j] -= f * inv[k][j];
      }
    }
  }
  return inv;
}

// Reduces to upper triangular form and multiplies the pivots, changing the sign at each row
// exchange. For [[0,2],[3,4]] the exchange gives -1 and the pivots are 3 and 2, so the result is
// -6.
mpq_class Determinant(Rational a) {
  const size_t n = a.size();
  mpq_class d = 1;
  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    while (p < n && a[p][k] == 0) ++p;
    if (p == n) return 0;
    if (p != k) {
      std::swap(a[p], a[k]);
      d = -d;
    }
    d *= a[k][k];
    for (size_t i = k + 1; i < n; ++i) {
      const mpq_class f = a[i][k] / a[k][k];
      // Starting at column k is enough, because the entries to its left are already zero in both
      // rows.
      for (size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
    }
  }
  return d;
}

// The decimal 10^-7 passes only the loose test and 10^-11 also the tight one, while the exact test
// takes neither. The fraction 1/10^9 fails all three although it is smaller than 10^-7, because it
// is not a decimal.
TEST_F(MatrixTest, NearZeroKindsAreStrictBoundsOnDecimalsOnly) {
  struct Case {
    const char* text;
    bool kind0, kind1, kind2;
  } cases[] = {
      {"0", true, true, true},
      {"0.0000001", false, true, false},
      {"1/10^9", false, false, false},
      {"0.000001", false, false, false},  // the bounds are strict
      {"1.ᴇ-11", false, true, true},
      {"x-x", true, true, true},
      {"x", false, false, false},
  };
  for (const Case& c : cases) {
    // rfind with position 0 matches only at the start, so npos means that nothing was raised.
    // Without this check a raise in Eval would skip the three expectations unnoticed.
    ASSERT_EQ(std::string::npos, Run([&] {
                ExprNode* t = Eval(c.text);
                EXPECT_EQ(CasIsNearZero(t, kCasZeroExact), c.kind0) << c.text;
                EXPECT_EQ(CasIsNearZero(t, kCasZeroLoose), c.kind1) << c.text;
                EXPECT_EQ(CasIsNearZero(t, kCasZeroTight), c.kind2) << c.text;
                return t;
              }).rfind("raised", 0)) << c.text;
  }
  // A complex number is near zero only when both parts are: a tiny real part beside one half fails
  // even the loose test.
  ASSERT_EQ(0, CasGuarded([&] {
              DecimalNumber tiny;
              DecimalNumber half;
              BcdSetHalf(&half);
              // Approximated first, since the exact fraction would not count as near zero.
              ExprNode* small = CasApprox(Eval("1/10^12"));
              tiny = CasLeafDecimal(small);
              CasFreeTree(small);
              ExprNode* z = CasComplexNode(tiny, half);
              EXPECT_FALSE(CasIsNearZero(z, kCasZeroLoose));
              CasFreeTree(z);
              z = CasComplexNode(tiny, tiny);
              EXPECT_TRUE(CasIsNearZero(z, kCasZeroTight));
              CasFreeTree(z);
            }));
}

// The strict word narrows the test: factorials, π and roots stop being constant, while matrices of
// integers and fractions still are.
TEST_F(MatrixTest, ConstantTestAndItsStrictWord) {
  struct Case {
    const char* text;
    bool constant, strict;
  } cases[] = {
      {"3!", true, false},      {"π+1", true, false},           {"[[1/2,3/4],[5,6/7]]", true, true},
      {"(-3)!", false, false},  {"x+1", false, false},          {"max(1,2)", false, false},
      {"π", true, false},       {"[[1,2],[3,4]]", true, true},  {"√(2)", true, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, CasGuarded([&] {
                ExprNode* t = Parse(c.text);
                EXPECT_EQ(CasIsConstantExpr(t), c.constant) << c.text;
                {
                  CasConstantStrictScope strict(1);
                  EXPECT_EQ(CasIsConstantExpr(t), c.strict) << c.text;
                }
                // The scope has ended here, so the word must be back at 0.
                EXPECT_EQ(CasGetConstantStrict(), 0);
                CasFreeTree(t);
              }));
  }
}

TEST_F(MatrixTest, ConstantToNumberRefusesLargeTreesWithoutEvaluating) {
  ASSERT_EQ(0, CasGuarded([&] {
              // 1+2+...: a constant of 201 nodes (a sum of 200 leaves).
              ExprNode* sum = CasNewNode(kOpSum, 0);
              for (int i = 0; i < 200; ++i) CasAppendArg(sum, CasIntegerFromInt(i + 1));
              CasUpdateNumericFlag(sum);
              ASSERT_EQ(CasCountNodes(sum), 201);
              // Starts as a non-null dummy, so that the null check below proves the refusal itself
              // clears the result.
              ExprNode* out = reinterpret_cast<ExprNode*>(1);
              EXPECT_FALSE(CasConstantToNumber(sum, &out));
              EXPECT_EQ(out, nullptr);
              // One leaf fewer makes 200 nodes, which is accepted; the limit lies between 200 and
              // 201. The popped leaf belongs to the caller.
              CasFreeTree(CasPopLastArg(sum));
              EXPECT_TRUE(CasConstantToNumber(sum, &out));
              CasFreeTree(out);
              CasFreeTree(sum);
            }));
}

// Rows with a leading entry further left come first, and zero rows go last.
TEST_F(MatrixTest, RowOrderBringsLeadingEntriesUp) {
  EXPECT_EQ(Run([&] { return CasOrderRowsByLeadingEntry(Eval("[[0,1],[0,0],[2,3]]")); }), "[[2,3],[0,1],[0,0]]");
  EXPECT_EQ(Run([&] { return CasOrderRowsByLeadingEntry(Eval("[[0,0],[0,x],[1,0]]")); }), "[[1,0],[0,x],[0,0]]");
  EXPECT_EQ(Run([&] { return CasOrderRowsByLeadingEntry(Eval("[[0,0],[0,0]]")); }), "[[0,0],[0,0]]");
}

TEST_F(MatrixTest, ShapeBuildersAtTheirEdges) {
  // The number names the first column dropped, not how many are kept: 2 keeps one column, 5 lies
  // past the width and keeps all, and 1 would keep none and is an error.
  EXPECT_EQ(Run([&] { return CasKeepLeadingColumns(Eval("[[1,2],[3,4]]"), 5); }), "[[1,2],[3,4]]");
  EXPECT_EQ(Run([&] { return CasKeepLeadingColumns(Eval("[[1,2],[3,4]]"), 2); }), "[[1],[3]]");
  EXPECT_EQ(Run([&] { return CasKeepLeadingColumns(Eval("[[1,2],[3,4]]"), 1); }), "ERROR 16");
  EXPECT_EQ(Run([&] { return CasKeepLeadingRows(Eval("[[1,2],[3,4]]"), 2); }), "[[1,2]]");
  EXPECT_EQ(Run([&] { return CasScalarMatrix(CasNameX(), 3); }), "[[x,0,0],[0,x,0],[0,0,x]]");
  EXPECT_EQ(Run([&] { return CasTranspose(Eval("[[1,2,3]]")); }), "[[1],[2],[3]]");
  EXPECT_EQ(Run([&] {
              ExprNode* m = Eval("[[1,2,3],[4,5,6],[7,8,9]]");
              // Leaves out row 2 and column 3. The source matrix stays with the caller, which
              // therefore frees it.
              ExprNode* r = CasMatrixMinor(m, 2, 3);
              CasFreeTree(m);
              return r;
            }),
            "[[1,2],[7,8]]");
  EXPECT_EQ(Run([&] {
              ExprNode* m = Eval("[[1,2],[3,4]]");
              ExprNode* r = CasMatrixColumnToList(m, 3);
              CasFreeTree(m);
              return r;
            }),
            "ERROR 16");
  EXPECT_EQ(Run([&] {
              ExprNode* m = Eval("[[1,2,3],[4,5,6]]");
              // These helpers change m in place. The column exchange gives [[3,2,1],[6,5,4]], and
              // the row exchange then puts 6,5,4 on top.
              CasSwapColumns(m, 1, 3);
              CasSwapRows(m, 1, 2);
              CasPrependZeroColumn(m);
              return m;
            }),
            "[[0,6,5,4],[0,3,2,1]]");
  // The position counts from one: the block's corner lands on row 2, column 2, and replaces 5 and
  // 6.
  EXPECT_EQ(Run([&] { return CasPasteBlock(Eval("[[7,8]]"), Eval("[[1,2,3],[4,5,6]]"), 2, 2); }), "[[1,2,3],[4,7,8]]");
}

TEST_F(MatrixTest, InverseOfSmallAndSingularMatrices) {
  // A singular matrix gives the value Undefined, whereas one that is not square gives an error
  // tree.
  EXPECT_EQ(Run([&] { return CasInverseMatrix(Eval("[[1,2],[2,4]]")); }), "Undefined");
  EXPECT_EQ(Run([&] { return CasInverseMatrix(Eval("[[2]]")); }), "[[1/2]]");
  EXPECT_EQ(Run([&] { return CasInverseMatrix(Eval("[[1,2,3],[4,5,6],[7,8,9]]")); }), "Undefined");
  EXPECT_EQ(Run([&] { return CasInverseMatrix(Eval("[[1,2,3],[4,5,6]]")); }), "ERROR 9");
  // Pivots by size: rows 3, then 3 again, change places, and the column
  // exchanges of the inverse must be undone last first.
  EXPECT_EQ(Run([&] { return CasInverseMatrix(Eval("[[0,0,1],[1,0,0],[0,1,0]]")); }), "[[0,1,0],[0,0,1],[1,0,0]]");
}

TEST_F(MatrixTest, InverseOfConstantsWithPiAndADecimalIsApproximated) {
  ASSERT_EQ(0, CasGuarded([&] {
              ExprNode* inv = CasInverseMatrix(Eval("[[π,1,0],[0,1,0],[0,0.5,1]]"));
              ASSERT_TRUE(CasIsMatrix(inv));
              EXPECT_TRUE(CasMatrixHasDecimal(inv));
              ExprNode* first = CasMatrixElement(inv, 1, 1);
              // The op is asserted first because the next line reads the leaf as a decimal.
              ASSERT_EQ(first->op, kOpDecimal);
              EXPECT_NEAR(number_test::DecimalValue(CasLeafDecimal(first)), 1 / 3.14159265358979, 1e-9);
              CasFreeTree(first);
              CasFreeTree(inv);
              // Without a decimal it stays exact: cofactors over the determinant π.
              inv = CasInverseMatrix(Eval("[[π,1,0],[0,1,0],[0,1,1]]"));
              EXPECT_FALSE(CasMatrixHasDecimal(inv));
              CasFreeTree(inv);
            }));
}

TEST_F(MatrixTest, InverseOfSymbolicTwoByTwo) {
  // The entries of the inverse are fractions over a*d-b*c, so the product shows as the identity
  // only after simplification.
  EXPECT_EQ(Run([&] {
              ExprNode* inv = CasInverseMatrix(Eval("[[a,b],[c,d]]"));
              // Multiplied back it is the identity.
              ExprNode* m = Eval("[[a,b],[c,d]]");
              ExprNode* p = CasEval(CasMakeBinary(kOpProduct, m, inv));
              return CasSimplifyEntry(p);  // entries over one denominator
            }),
            "[[1,0],[0,1]]");
}

TEST_F(MatrixTest, ExactInversesAgreeWithRationalElimination) {
  std::mt19937 rng(67);
  int checked = 0;
  for (int trial = 0; trial < 40; ++trial) {
    // Sizes run through 3, 4 and 5.
    const int n = 3 + trial % 3;
    const Rational m = RandomIntegers(rng, n, 6);
    const Rational inv = Inverse(m);
    const std::string expected = inv.empty() ? "Undefined" : Text(inv);
    // Comparing text is exact here, since both sides write fractions in lowest terms.
    EXPECT_EQ(Run([&] { return CasInverseMatrix(Eval(Text(m))); }), expected) << Text(m);
    EXPECT_EQ(Run([&] { return CasDeterminant(Eval(Text(m))); }), Determinant(m).get_str()) << Text(m);
    checked += !inv.empty();
  }
  // Guards against a run in which mostly singular matrices were compared.
  EXPECT_GT(checked, 30);
}

TEST_F(MatrixTest, DeterminantMethodsAgreeAcrossTheSixBySixBorder) {
  std::mt19937 rng(4);
  for (int trial = 0; trial < 10; ++trial) {
    const Rational m = RandomIntegers(rng, 4, 9);
    Rational bordered(6, std::vector<mpq_class>(6));
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) bordered[i][j] = i < 4 && j < 4 ? m[i][j] : mpq_class(i == j ? 1 : 0);
    const std::string small = Run([&] { return CasDeterminant(Eval(Text(m))); });
    EXPECT_EQ(small, Determinant(m).get_str());
    EXPECT_EQ(Run([&] { return CasDeterminant(Eval(Text(bordered))); }), small);
  }
}

TEST_F(MatrixTest, FractionFreeEliminationReportsSignAndSingularity) {
  ASSERT_EQ(0, CasGuarded([&] {
              int singular = 0;
              int sign = 0;
              ExprNode* m = CasBareissEliminate(Eval("[[0,1,1],[1,0,1]]"), 2, 3, &singular, &sign, kCasZeroExact, true);
              EXPECT_EQ(singular, 0);
              // One row exchange brings the 1 up, hence the sign -1.
              EXPECT_EQ(sign, -1);
              EXPECT_EQ(Show(m), "[[1,0,1],[0,1,1]]");
              CasFreeTree(m);
              m = CasBareissEliminate(Eval("[[0,1,1],[0,2,1],[0,3,1]]"), 3, 3, &singular, &sign, kCasZeroExact, true);
              // The first column is zero throughout, and with the stop flag that ends the
              // elimination as singular.
              EXPECT_EQ(singular, 1);
              CasFreeTree(m);
              // Without the stop flag a zero column is passed over by a column
              // exchange, put back at the end.
              m = CasBareissEliminate(Eval("[[0,1,1],[0,2,3],[0,0,1]]"), 3, 3, &singular, &sign, kCasZeroExact, false);
              EXPECT_EQ(singular, 0);
              // The 1 in the second row is 1*3-2*1. The zero column is back in first place, and
              // singular stayed 0 in this call despite it.
              EXPECT_EQ(Show(m), "[[0,1,1],[0,0,1],[0,0,1]]");
              CasFreeTree(m);
            }));
}

TEST_F(MatrixTest, EngineMemoryOverflowLeavesThroughTheGuard) {
  // A 60 by 60 determinant of random digits does not fit the default engine memory.
  std::mt19937 rng(9);
  const Rational m = RandomIntegers(rng, 60, 9);
  // Run also covers the parsing of the text, so the code may be raised at any point from there to
  // the determinant.
  EXPECT_EQ(Run([&] { return CasDeterminant(Eval(Text(m))); }), "raised 4");
}

}}  // namespace
