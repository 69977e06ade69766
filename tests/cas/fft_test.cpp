// The transform's pieces below the example tables: the exact quarter turns of
// the twiddle factor and its error, and the matrix forms taken as lists.
#include <gtest/gtest.h>

#include "cas/commands/numeric/fft.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "engine_fixture.h"
#include "numtext/decimal_round.h"

namespace { inline namespace TLX_UNITY_ID {

class FftTest : public EngineTest {};

DecimalNumber D(int n) {
  DecimalNumber d;
  BcdFromInt(n, &d);
  return d;
}

TEST_F(FftTest, QuarterTurnsAreExactInBothDirections) {
  struct Case {
    int n, k, direction, re, im;
  };
  // x = 1 + 2i.
  const Case cases[] = {
      {4, 0, 0, 1, 2},    // unchanged
      {8, 4, 0, -1, -2},  // half turn
      {4, 1, 0, 2, -1},   // times -i
      {4, 1, 1, -2, 1},   // times i
      {4, 3, 0, -2, 1},   // three quarters forward: times i
      {8, 6, 1, 2, -1},   // three quarters back: times -i
  };
  for (const Case& c : cases) {
    ComplexDecimal out{};
    ASSERT_EQ(Run([&] { out = CasFftTwiddle({D(1), D(2)}, c.n, c.k, c.direction); }), 0);
    EXPECT_TRUE(CasBcdEqual(out.re, D(c.re)) && CasBcdEqual(out.im, D(c.im))) << c.n << " " << c.k << " " << c.direction;
  }
  EXPECT_EQ(Run([&] { CasFftTwiddle({D(1), D(2)}, 0, 1, 0); }), 201);
}

TEST_F(FftTest, OneRowOrOneColumnMatricesBecomeLists) {
  auto matrix = [](int rows, int columns) {
    ExprNode* m = CasNewNode(kOpMatrix, 0);
    for (int r = 0; r < rows; ++r) {
      ExprNode* row = CasNewNode(kOpMatrix, 0);
      for (int c = 0; c < columns; ++c) CasAppendArg(row, CasIntegerFromInt(r * columns + c));
      CasAppendArg(m, row);
    }
    return m;
  };
  ASSERT_EQ(Run([&] {
              for (auto [rows, columns] : {std::pair{1, 4}, std::pair{4, 1}}) {
                ExprNode* t = matrix(rows, columns);
                EXPECT_EQ(CasFftRowOrColumnToList(&t), 1);
                EXPECT_EQ(t->op, kOpList);
                EXPECT_EQ(t->argc, 4);
                EXPECT_EQ(CasGetArg(t, 3)->op, kOpInteger);
                CasFreeTree(t);
              }
              ExprNode* square = matrix(2, 2);
              EXPECT_EQ(CasFftRowOrColumnToList(&square), 0);
              EXPECT_EQ(square->op, kOpMatrix);
              CasFreeTree(square);
            }),
            0);
}

}}  // namespace
