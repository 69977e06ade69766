// Decimal dust removed from computed coefficients, and the wide sign tests.
#include "cas/algebra/clean_decimals.h"

#include <gtest/gtest.h>

#include "cas/algebra/sign_wide.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using CleanDecimalsTest = EngineTest;

// Builds small expression trees by hand inside a guarded engine run, hands them to the decimal
// cleaner or to the wide sign tests, and compares the answers with fixed text and flags. Both
// tests demand 0 from Run, so a raised error fails them even when the checks before it passed.
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }

TEST_F(CleanDecimalsTest, DustBelowTheToleranceGoes) {
  ASSERT_EQ(Run([] {
              // Two rows bracket the tolerance: 3e-11 is dropped and 2e-09 stays. Inside a tree a
              // dropped decimal counts as an exact 0, which turns 3 + 1e-14 into the integer 3 and
              // x times 1e-14 into 0.
              const struct {
                ExprNode* in;
                const char* out;
                bool changed;
              } kRows[] = {
                  {Dec("0.0000000000001"), "0", true},
                  {Dec("-0.00000000003"), "0", true},
                  {Dec("0.000000002"), "~2e-09", false},  // above the tolerance: a value, not dust
                  {Cx(Dec("2.5"), Dec("0.000000000001")), "~2.5", true},
                  {Cx(Dec("0.000000000001"), Dec("0.000000000001")), "0", true},
                  {Cx(Int(1), Int(2)), "(1,2)", false},
                  {Bin(kOpSum, Int(3), Dec("0.00000000000001")), "3", true},
                  {Bin(kOpProduct, CasNameNode("x"), Dec("0.00000000000001")), "0", true},
              };
              for (const auto& row : kRows) {
                // Reset for each row, so that a true left by the row before cannot stand in for
                // this one.
                bool changed = false;
                ExprNode* r = CasCleanDecimals(row.in, &changed);
                EXPECT_EQ(Show(r), row.out);
                EXPECT_EQ(changed, row.changed) << row.out;
                // The input is given away to the cleaner; the result is what the test frees.
                CasFreeTree(r);
              }
            }),
            0);
}

TEST_F(CleanDecimalsTest, WideSigns) {
  ASSERT_EQ(Run([] {
              ExprNode* negPiSquared = Bin(kOpProduct, Int(-1), Bin(kOpPower, CasMakePi(), Int(2)));
              EXPECT_TRUE(CasIsKnownNegativeWide(negPiSquared));
              EXPECT_FALSE(CasIsKnownPositiveWide(negPiSquared));
              ExprNode* complex = Cx(Int(-2), Int(3));  // judged by its real part
              EXPECT_TRUE(CasIsKnownNegativeWide(complex));
              EXPECT_FALSE(CasIsKnownPositiveWide(complex));
              // The base is complex with real part 2, and its square root, about 1.46 + 0.34i,
              // counts as positive.
              ExprNode* power = Bin(kOpPower, Cx(Int(2), Int(1)), Frac(1, 2));
              EXPECT_TRUE(CasIsKnownPositiveWide(power));
              ExprNode* name = CasNameNode("a");
              EXPECT_FALSE(CasIsKnownPositiveWide(name));
              EXPECT_FALSE(CasIsKnownNegativeWide(name));
              ExprNode* sum = Bin(kOpSum, Int(-1), CasMakePi());  // negated: 1 − π, sign open
              EXPECT_FALSE(CasIsKnownNegativeWide(sum));
              for (ExprNode* t : {negPiSquared, complex, power, name, sum}) CasFreeTree(t);
            }),
            0);
}

}}  // namespace
