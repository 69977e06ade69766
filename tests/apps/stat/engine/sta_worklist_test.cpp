// Work-list arithmetic: element-wise operations in place, totals and means with their list
// checks, and the matrix product's work matrix.
#include "apps/stat/engine/sta_worklist.h"

#include <gtest/gtest.h>

#include "apps/stat/engine/sta_checks.h"
#include "stat_work_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using StaWorkListTest = StatWorkTest;

// These are only names. Each test makes the lists or matrices it needs behind them, with c as the
// usual result.
const StatListRef kA{"main", "a"}, kB{"main", "b"}, kC{"main", "c"};

TEST_F(StaWorkListTest, ElementWiseOperationsMayWriteIntoAnOperand) {
  MakeList("a", {"1.5", "-2", "3"});
  MakeList("b", {"2", "4", "0.5"});
  MakeList("c", {"0", "0", "0"});
  ASSERT_EQ(StaListAdd(3, kA, kB, kC), 0);
  EXPECT_EQ(ListValues("main", "c"), (std::vector<double>{3.5, 2, 3.5}));
  ASSERT_EQ(StaListSubtract(3, kA, kB, kC), 0);
  EXPECT_EQ(ListValues("main", "c"), (std::vector<double>{-0.5, -6, 2.5}));
  // With n = 2 the third element keeps 2.5 from the subtraction before.
  ASSERT_EQ(StaListSquare(2, kA, kC), 0);  // only the first n elements
  EXPECT_EQ(ListValues("main", "c"), (std::vector<double>{2.25, 4, 2.5}));
  // Here a is operand and result at once, so each element must be read before its place is
  // written: 1.5·2, -2·4, 3·0.5.
  ASSERT_EQ(StaListMultiply(3, kA, kB, kA), 0);
  EXPECT_EQ(ListValues("main", "a"), (std::vector<double>{3, -8, 1.5}));
  ASSERT_EQ(StaListSquare(3, kB, kB), 0);
  EXPECT_EQ(ListValues("main", "b"), (std::vector<double>{4, 16, 0.25}));

  // Elements past the end, of another kind or in a missing list cannot be read as reals.
  EXPECT_EQ(StaListAdd(4, kA, kB, kC), kStaInsufficientMemory);
  const ComplexDecimal z = {N("1"), N("1")};
  // Only the third element of b becomes complex, so the addition fails on its last step, not on
  // its first.
  ASSERT_EQ(McsSetListElement("main", "b", 24, 2, 2, &z), kMcsOk);
  EXPECT_EQ(StaListAdd(3, kA, kB, kC), kStaInsufficientMemory);
  EXPECT_EQ(StaListAdd(1, kA, {"main", "none"}, kC), kStaInsufficientMemory);
  // Even an addition of two elements has to notice an interruption installed with a count of 2.
  InterruptAfter::Install(2);
  EXPECT_EQ(StaListAdd(2, kA, kA, kC), kStaBreak);
}

TEST_F(StaWorkListTest, TotalsAndMeansCheckTheirList) {
  MakeList("a", {"1", "2", "3", "4"});
  DecimalNumber out;
  ASSERT_EQ(StaListTotal("main", "a", &out), 0);
  EXPECT_EQ(D(out), 10);
  ASSERT_EQ(StaListMean("main", "a", &out), 0);
  EXPECT_EQ(D(out), 2.5);

  ASSERT_EQ(McsCreateList("main", "empty", 12, 0, 1), kMcsOk);
  MakeList("cplx", {"1", "2"});
  const ComplexDecimal z = {N("1"), N("1")};
  ASSERT_EQ(McsSetListElement("main", "cplx", 24, 1, 2, &z), kMcsOk);
  MakeList("expr", {"1", "2"});
  const uint8_t stored[4] = {4, 0, 0, 0};
  ASSERT_EQ(McsSetListElement("main", "expr", 4, 0, 18, stored), kMcsOk);
  const std::pair<const char*, uint16_t> cases[] = {{"empty", kStaIncorrectArgument},
                                                     {"cplx", kStaDomain},
                                                     {"expr", kStaIncorrectArgument},
                                                     {"none", kStaUndefinedVariable}};
  // Unlike the element-wise operations, which report each unreadable operand as insufficient
  // memory, these check the list first and name the reason. The code is both returned and stored
  // in the result, replacing the value of the call before.
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(StaListTotal("main", name, &out), code) << name;
    EXPECT_EQ(BcdGetError(&out), code) << name;
    EXPECT_EQ(StaListMean("main", name, &out), code) << name;
    EXPECT_EQ(BcdGetError(&out), code) << name;
  }
  InterruptAfter::Install(3);
  EXPECT_EQ(StaListMean("main", "a", &out), kStaBreak);
  EXPECT_EQ(BcdGetError(&out), kStaBreak);
}

TEST_F(StaWorkListTest, MatrixProductReplacesItsResult) {
  MakeMatrix("a", 2, 3, {"1", "2", "3", "4", "5", "6"});
  MakeMatrix("b", 3, 1, {"1", "0", "-1"});
  // The result starts as a list and ends as a 2 by 1 matrix: 1 + 0 - 3 = -2 and 4 + 0 - 6 = -2.
  MakeList("c", {"9"});  // replaced, whatever it was
  ASSERT_EQ(StaMatrixProduct({"main", "a"}, {"main", "b"}, kC, kStaProductReal), 0);
  EXPECT_EQ(MatrixValues("main", "c"), (std::vector<double>{-2, -2}));
  // Complex mode over reals gives 12-byte reals.
  ASSERT_EQ(StaMatrixProduct({"main", "a"}, {"main", "b"}, kC, kStaProductComplex), 0);
  EXPECT_EQ(MatrixValues("main", "c"), (std::vector<double>{-2, -2}));
  EXPECT_TRUE(WorkLeft().empty());

  // B shorter than A's columns; an element of another kind; a missing operand; a break.
  MakeMatrix("short", 2, 1, {"1", "2"});
  // A has three columns and this B only two rows, so the third factor of a sum cannot be read.
  EXPECT_EQ(StaMatrixProduct({"main", "a"}, {"main", "short"}, kC, kStaProductReal), kStaInsufficientMemory);
  const ComplexDecimal z = {N("1"), N("1")};
  // The middle element of B becomes complex, which the real mode cannot read.
  ASSERT_EQ(McsSetMatrixElement("main", "b", 24, 1, 0, 2, &z), kMcsOk);
  EXPECT_EQ(StaMatrixProduct({"main", "a"}, {"main", "b"}, kC, kStaProductReal), kStaInsufficientMemory);
  EXPECT_EQ(StaMatrixProduct({"main", "none"}, {"main", "b"}, kC, kStaProductReal), kStaInsufficientMemory);
  // The complex mode is used because B now holds a complex element; in real mode the call would
  // fail on that element and not show the break.
  InterruptAfter::Install(1);
  EXPECT_EQ(StaMatrixProduct({"main", "a"}, {"main", "b"}, kC, kStaProductComplex), kStaBreak);
  EXPECT_TRUE(WorkLeft().empty());
  // The product is built in a work matrix and C is replaced only once it is complete. The -2, -2
  // seen here date from the last successful call.
  EXPECT_EQ(MatrixValues("main", "c"), (std::vector<double>{-2, -2}));  // C stays on failure
}

}}  // namespace
