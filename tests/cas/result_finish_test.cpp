// Result finishing on built trees: the display form as printed, and the
// settling of a result's kind.
#include "cas/core/result_finish.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// Builds small expression trees by hand, passes them through the finishing passes and checks the
// printed text or the operator at the root. Display joins CasPrepareOutput to the printer, while
// tests of a single pass print or inspect that pass's own result. Test bodies run inside Run,
// whose 0 means no engine error was raised; the expectations inside it check the values. Plain
// output and complex permission are engine settings, so the test that changes them sets them back
// before its body ends.
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpPiecewise = 206;
const char* const kDot = "\xEE\x92";

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
ExprNode* Un(int op, ExprNode* a) { return CasMakeUnary(op, a); }
// The minus sign sits in a numeric factor, not in a negate node, so the display passes have to
// find it inside the product.
ExprNode* MinusX() { return Bin(kOpProduct, Int(-1), N("x")); }

// The buffer is shared between calls; returning std::string copies the text before the next call
// overwrites it.
std::string Printed(const ExprNode* t) {
  static char buffer[kCasTextBufferSize];
  CasPrintTreeFresh(t, buffer);
  return buffer;
}

std::string Display(ExprNode* t, bool full = true) { return Printed(CasPrepareOutput(t, full)); }

class ResultFinishTest : public EngineTest {};

TEST_F(ResultFinishTest, DisplayForms) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Display(Bin(kOpSum, N("a"), Int(-3))), "a-3");
              // Appended as x, 2, a to show the reordering: the number comes first, then the names
              // in alphabetical order. In the sum below, the number goes last instead.
              ExprNode* product = CasNewNode(kOpProduct, 0);
              CasAppendArg(product, N("x"));
              CasAppendArg(product, Int(2));
              CasAppendArg(product, N("a"));
              EXPECT_EQ(Display(product), std::string("2") + kDot + "a" + kDot + "x");
              EXPECT_EQ(Display(Bin(kOpSum, Int(7), N("x"))), "x+7");
              EXPECT_EQ(Display(Dec("0.99999999999999")), "1");
              EXPECT_EQ(Display(Bin(kOpProduct, N("a"), Bin(kOpPower, N("b"), Int(-1)))), "a/b");
              // The fraction is split around the name: 2 stays in front and 3 becomes the
              // denominator of the whole term.
              EXPECT_EQ(Display(Bin(kOpProduct, Frac(2, 3), N("x"))), std::string("2") + kDot + "x/3");
              // The sign moves out of an odd function or odd power and vanishes in an even
              // function.
              EXPECT_EQ(Display(Un(kOpSin, MinusX())), "-sin(x)");
              EXPECT_EQ(Display(Un(kOpCos, MinusX())), "cos(x)");
              EXPECT_EQ(Display(Bin(kOpPower, MinusX(), Int(3))), "-x^3");
              EXPECT_EQ(Display(Frac(-1, 8)), "-1/8");
              EXPECT_EQ(Display(Bin(kOpPower, N("x"), Int(-2))), "1/x^2");
            }),
            0);
}

TEST_F(ResultFinishTest, ComplexNumbersBecomeSums) {
  ASSERT_EQ(Run([] {
              // CasComplexDisplay alone leaves the coefficient -2 as a factor, hence the
              // parentheses. CasSignDisplay must follow it to turn the term into a negate node
              // that prints as a subtraction.
              ExprNode* shown = CasComplexDisplay(Cx(Int(3), Int(-2)));
              EXPECT_EQ(Printed(shown), std::string("3+(-2)") + kDot + "\xEE\x01");
              shown = CasSignDisplay(shown);
              ASSERT_EQ(shown->op, kOpSum);
              EXPECT_EQ(CasGetArg(shown, 1)->op, kOpNegate);
              EXPECT_EQ(Printed(shown), std::string("3-2") + kDot + "\xEE\x01");
              EXPECT_EQ(Display(Cx(Int(0), Int(1))), "\xEE\x01");
              // In plain output the complex pass builds the subtraction itself, with no sign pass
              // after it, and drops the coefficient 1.
              CasSetPlainOutput(1);
              ExprNode* plain = CasComplexDisplay(Cx(Int(3), Int(-1)));
              EXPECT_EQ(plain->op, kOpSubtract);
              EXPECT_EQ(Printed(plain), "3-\xEE\x01");
              CasSetPlainOutput(0);
              CasSetComplexAllowed(0);
              // The refusal comes back as an error tree and is not raised, so Run still returns 0.
              EXPECT_TRUE(CasIsErrorCode(CasComplexDisplay(Cx(Int(1), Int(1))), kCasNonReal));
              CasSetComplexAllowed(1);
            }),
            0);
}

TEST_F(ResultFinishTest, InequalitiesChain) {
  struct Case {
    ExprNode* (*build)();
    const char* text;
  };
  // Two relations join when they share a middle term. x>1 is turned round to meet x<3, and a>b
  // with b>c comes out reversed as c<b<a. x<1 and 0<x would need its two relations swapped, so it
  // stays as written.
  const Case cases[] = {
      {[] { return Bin(kOpAnd, Bin(kOpLess, Int(0), N("x")), Bin(kOpLess, N("x"), Int(1))); }, "0<x<1"},
      {[] { return Bin(kOpAnd, Bin(kOpGreater, N("x"), Int(1)), Bin(kOpLess, N("x"), Int(3))); }, "1<x<3"},
      {[] { return Bin(kOpAnd, Bin(kOpLess, Int(0), N("x")), Bin(kOpGreater, Int(5), N("x"))); }, "0<x<5"},
      {[] { return Bin(kOpAnd, Bin(kOpGreater, N("a"), N("b")), Bin(kOpGreater, N("b"), N("c"))); }, "c<b<a"},
      {[] { return Bin(kOpAnd, Bin(kOpLess, N("x"), Int(1)), Bin(kOpLess, Int(0), N("x"))); }, "x<1 and 0<x"},
      {[] { return Bin(kOpAnd, Bin(kOpLess, N("a"), N("b")), Bin(kOpLess, N("c"), N("d"))); }, "a<b and c<d"},
  };
  // The table holds builders, not trees, so each tree is made inside the Run that uses it.
  for (const Case& c : cases)
    ASSERT_EQ(Run([&] { EXPECT_EQ(Printed(CasChainRelationsTree(c.build())), c.text); }), 0) << c.text;
}

TEST_F(ResultFinishTest, FinishSettlesTheKind) {
  ASSERT_EQ(Run([] {
              // Starts at -1 so that the 0 expected below proves the call wrote it.
              int16_t code = -1;
              ExprNode* t = CasFinishResult(CasMakeError(kCasFalse), &code);
              EXPECT_EQ(t->op, kOpFalse);
              EXPECT_EQ(code, 0);
              t = CasFinishResult(CasMakeError(kCasOverflow), &code);
              EXPECT_TRUE(CasIsErrorCode(t, kCasOverflow));
              EXPECT_EQ(code, kCasOverflow);
              // An error node with a second argument: the undefined code there outweighs the
              // missing solution, and the result counts as a value with code 0.
              ExprNode* both = CasMakeError(kCasNoSolution);
              CasAppendArg(both, Int(kCasUndefined));
              t = CasFinishResult(both, &code);
              EXPECT_EQ(t->op, kOpUndefinedName);
              EXPECT_EQ(code, 0);
              // An error inside a list replaces the whole list.
              t = CasFinishResult(Bin(kOpList, Int(1), CasMakeError(kCasDomain)), &code);
              EXPECT_TRUE(CasIsErrorCode(t, kCasDomain));
              EXPECT_EQ(code, kCasDomain);
              // Infinity beside a name is left alone under a piecewise node, but makes a plain sum
              // undefined.
              t = CasFinishResult(Un(kOpPiecewise, Bin(kOpList, CasMakeInfinity(), N("x"))), &code);
              EXPECT_EQ(t->op, kOpPiecewise);
              t = CasFinishResult(Bin(kOpSum, CasMakeInfinity(), N("x")), &code);
              EXPECT_EQ(t->op, kOpUndefinedName);
              // Unlike false, done becomes its own node and still reports its code.
              t = CasFinishResult(CasMakeError(kCasDone), &code);
              EXPECT_EQ(t->op, kOpDone);
              EXPECT_EQ(code, kCasDone);
            }),
            0);
}

TEST_F(ResultFinishTest, TwoDimensionalPreparationAddsParentheses) {
  ASSERT_EQ(Run([] {
              ExprNode* t = CasTwoDimPrepare(Bin(kOpProduct, Bin(kOpSum, N("a"), N("b")), N("c")));
              ASSERT_EQ(t->op, kOpProduct);
              EXPECT_EQ(CasFirst(t)->op, kOpParens);
              // An exponent of 1/2 turns into a root node, so the power disappears from the tree.
              t = CasTwoDimPrepare(Bin(kOpPower, N("x"), Frac(1, 2)));
              EXPECT_EQ(t->op, kOpSqrt);
            }),
            0);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(ResultFinishTest, ArrangeDividesByReciprocalsAndOrdersTerms) {
  ASSERT_EQ(Run([] {
              ExprNode* t = Bin(kOpProduct, N("a"), Bin(kOpPower, N("b"), Int(-1)));
              CasAppendArg(t, N("c"));
              t = CasArrangeTerms(t);
              // The root stays a product, so the division by b is looked for anywhere in the tree.
              EXPECT_EQ(t->op, kOpProduct);
              EXPECT_TRUE(CasContainsOp(t, kOpDivide));
              ExprNode* sum = CasArrangeTerms(Bin(kOpSum, Int(7), N("x")));
              EXPECT_EQ(Printed(sum), "x+7");
              ExprNode* final = CasFinalForm(Bin(kOpSum, N("a"), Int(-3)));
              EXPECT_EQ(Printed(final), "a-3");
            }),
            0);
}

}}  // namespace
