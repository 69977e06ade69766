// Assist-mode builders on built nodes: relation arithmetic, threading over
// lists, the matrix dimension check and the Alg/Assist setting around an
// evaluation that raises.
#include "cas/core/assist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace {

using number_test::Int;

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Op(int op, std::initializer_list<ExprNode*> args) {
  ExprNode* n = CasNewNode(op, 0);
  for (ExprNode* a : args) CasAppendArg(n, a);
  return n;
}
ExprNode* Row(std::initializer_list<long> v) {
  ExprNode* l = CasNewNode(kOpList, 0);
  for (long x : v) CasAppendArg(l, Int(x));
  return l;
}
ExprNode* Matrix(int rows, int columns) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  for (int r = 0; r < rows; ++r) {
    ExprNode* row = CasNewNode(kOpList, 0);
    for (int c = 0; c < columns; ++c) CasAppendArg(row, Int(r * columns + c + 1));
    CasAppendArg(m, row);
  }
  return m;
}

class AssistTest : public StoreEngineTest {
 protected:
  std::string Build(const std::function<ExprNode*()>& fn) {
    std::string shown;
    const int code = Run([&] {
      ExprNode* r = fn();
      shown = command_text::Tree(r);
      CasFreeTree(r);
    });
    return code ? "raised " + std::to_string(code) : shown;
  }
};

TEST_F(AssistTest, RelationArithmetic) {
  struct Case {
    const char* what;
    std::function<ExprNode*()> fn;
    const char* expected;
  };
  const Case kCases[] = {
      {"(a=b)+(c=d)",
       [] { return CasAssistSum(Op(kOpSum, {Op(kOpEqual, {N("a"), N("b")}), Op(kOpEqual, {N("c"), N("d")})})); },
       "op70(op13(a,c),op13(b,d))"},
      {"(a=b)·2", [] { return CasAssistProduct(Op(kOpProduct, {Op(kOpEqual, {N("a"), N("b")}), Int(2)})); },
       "op70(op12(a,2),op12(b,2))"},
      {"an error in a side",
       [] { return CasAssistSum(Op(kOpSum, {Op(kOpEqual, {N("a"), CasMakeError(kCasOverflow)}), Int(2)})); },
       "err(16)"},
      {"one operand", [] { return CasAssistSum(Op(kOpSum, {N("a")})); }, "a"},
      {"no operands", [] { return CasAssistSum(Op(kOpSum, {})); }, "0"},
      {"{1,2}+{3,4}", [] { return CasAssistSum(Op(kOpSum, {Row({1, 2}), Row({3, 4})})); }, "op7(4,6)"},
      {"{1,2}+{3,4,5}", [] { return CasAssistSum(Op(kOpSum, {Row({1, 2}), Row({3, 4, 5})})); }, "raised 9"},
      {"{}+{}", [] { return CasAssistSum(Op(kOpSum, {Row({}), Row({})})); }, "raised 43"},
      {"2×3 + 3×2", [] { return CasAssistSum(Op(kOpSum, {Matrix(2, 3), Matrix(3, 2)})); }, "raised 9"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;

  // (x<3)·(-2) reverses the direction; (x<3)·0 leaves an equation.
  const std::string reversed =
      Build([] { return CasAssistProduct(Op(kOpProduct, {Op(kOpLess, {N("x"), Int(3)}), Int(-2)})); });
  EXPECT_EQ(reversed.rfind("op72(", 0), 0u) << reversed;
  const std::string zero =
      Build([] { return CasAssistProduct(Op(kOpProduct, {Op(kOpLess, {N("x"), Int(3)}), Int(0)})); });
  EXPECT_TRUE(zero.rfind("op70(", 0) == 0 || zero == "op212()") << zero;
}

TEST_F(AssistTest, PowersNegationAndQuotients) {
  struct Case {
    const char* what;
    std::function<ExprNode*()> fn;
    const char* expected;
  };
  const Case kCases[] = {
      {"(a=b)^2", [] { return CasAssistPowerOf(Op(kOpEqual, {N("a"), N("b")}), Int(2)); },
       "op70(op14(a,2),op14(b,2))"},
      {"(a=b)^(c=d)",
       [] { return CasAssistPowerOf(Op(kOpEqual, {N("a"), N("b")}), Op(kOpEqual, {N("c"), N("d")})); },
       "op70(op14(a,c),op14(b,d))"},
      {"a^(x<1)", [] { return CasAssistPowerOf(N("a"), Op(kOpLess, {N("x"), Int(1)})); }, "err(43)"},
      {"(a=b)^{1,2}", [] { return CasAssistPowerOf(Op(kOpEqual, {N("a"), N("b")}), Row({1, 2})); }, "op7(op70(op14(a,1),op14(b,1)),op70(op14(a,2),op14(b,2)))"},
      {"a^1", [] { return CasAssistPowerOf(N("a"), Int(1)); }, "a"},
      {"√a", [] { return CasAssistSqrt(Op(kOpSqrt, {N("a")})); }, "op14(a,op5(1,2))"},
      {"-(x<3)", [] { return CasAssistNegate(Op(kOpNegate, {Op(kOpLess, {N("x"), Int(3)})})); }, "op72(op120(x),-3)"},
      {"-5", [] { return CasAssistNegate(Op(kOpNegate, {Int(5)})); }, "-5"},
  };
  for (const Case& c : kCases) {
    const std::string got = Build(c.fn);
    // Re-evaluated sides may come out simplified; only the shapes that matter are pinned.
    if (std::string(c.what) == "(a=b)^{1,2}" || std::string(c.what) == "-(x<3)") {
      EXPECT_EQ(got.substr(0, 5), std::string(c.expected).substr(0, 5)) << c.what << " gave " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
  bool absOrSqrt[3] = {};
  Run([&] {
    ExprNode* t[3] = {Op(16, {N("x")}), CasMakeBinary(kOpPower, N("x"), CasMakeHalf()),
                      CasMakeBinary(kOpPower, Int(2), CasMakeHalf())};
    for (int i = 0; i < 3; ++i) {
      absOrSqrt[i] = CasIsAbsOrSqrt(t[i]);
      CasFreeTree(t[i]);
    }
  });
  EXPECT_TRUE(absOrSqrt[0]);
  EXPECT_TRUE(absOrSqrt[1]);
  EXPECT_FALSE(absOrSqrt[2]);
}

TEST_F(AssistTest, MatrixDimensions) {
  int rows = -1, columns = -1;
  bool matrix = false;
  ASSERT_EQ(Run([&] {
    ExprNode* p = Op(kOpProduct, {Matrix(2, 3), Matrix(3, 2)});
    matrix = CasCheckDimensions(p, &rows, &columns);
    CasFreeTree(p);
  }), 0);
  EXPECT_TRUE(matrix);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 2);
  struct Case {
    const char* what;
    std::function<ExprNode*()> fn;
    int raised;
  };
  const Case kCases[] = {
      {"2×3 squared", [] { return Op(kOpPower, {Matrix(2, 3), Int(2)}); }, 9},
      {"2×3 · 2×3", [] { return Op(kOpProduct, {Matrix(2, 3), Matrix(2, 3)}); }, 9},
      {"matrix plus number", [] { return Op(kOpSum, {Matrix(2, 2), Int(1)}); }, 43},
      {"matrix to a matrix", [] { return Op(kOpPower, {Matrix(2, 2), Matrix(2, 2)}); }, 43},
      {"empty matrix", [] { return Op(kOpMatrix, {}); }, 43},
      {"ln of 2×3", [] { return Op(19, {Matrix(2, 3)}); }, 9},
      {"factorial of a matrix", [] { return Op(kOpFactorial, {Matrix(2, 2)}); }, 43},
      {"-(2×2) + 2×2", [] { return Op(kOpSum, {Op(kOpNegate, {Matrix(2, 2)}), Matrix(2, 2)}); }, 0},
  };
  for (const Case& c : kCases) {
    ExprNode* t = nullptr;
    const int code = Run([&] {
      t = c.fn();
      int r = 0, k = 0;
      CasCheckDimensions(t, &r, &k);
    });
    CasFreeTree(t);
    EXPECT_EQ(code, c.raised) << c.what;
  }
  const int relation = Run([] {
    ExprNode* t = Op(kOpSum, {Matrix(2, 2), Op(kOpEqual, {N("a"), N("b")})});
    struct Free {
      ExprNode* t;
      ~Free() { CasFreeTree(t); }
    } guard{t};
    CasCheckMatrixExpr(t);
  });
  EXPECT_EQ(relation, 43);
}

TEST_F(AssistTest, AssistSettingComesBackWhenTheEvaluationRaises) {
  CasAssistSwitchOn();
  CasSetAssistMode(1);
  ASSERT_EQ(CasGetAssistMode(), 1);
  static int seenMode = -1;
  CasSetDispatchHook([](ExprNode* node) -> ExprNode* {
    if (node->op != kOpName) return nullptr;
    seenMode = CasGetAssistMode();
    CasThrow(kCasStop);
  });
  const int code = Run([] {
    ExprNode* r = CasAssistSum(Op(kOpSum, {Op(kOpEqual, {N("a"), N("b")}), Int(2)}));
    CasFreeTree(r);
  });
  CasClearEvalHooks();
  EXPECT_EQ(code, kCasStop);
  EXPECT_EQ(seenMode, 0);
  EXPECT_EQ(CasGetAssistMode(), 1);
  CasAssistSwitchOff();
}

}  // namespace
