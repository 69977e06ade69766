// The step-by-step commands on trees the way the math editor builds them:
// select nodes carry the evaluated flag, so they reach move and insert inside
// their arguments.
#include <string>

#include "cas/calculus/functions/selection.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "command_text_util.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using number_test::Int;

constexpr int kOpSelect = 180, kOpMove = 215, kOpCursor = 216, kOpInsert = 217, kOpCompleteSqr = 218;

class SelectionTest : public PolyTest {
 protected:
  // The evaluated text with each of the names s and t replaced by a select
  // node (evaluated flag set) around the evaluated part given for it.
  ExprNode* Marked(const std::string& text, const std::string& s, const std::string& t = "") {
    ExprNode* e = Eval(text);
    Mark(&e, "s", s);
    if (!t.empty()) Mark(&e, "t", t);
    return e;
  }
  void Mark(ExprNode** e, const char* name, const std::string& part) {
    ExprNode* sel = CasMakeUnaryPlain(kOpSelect, Eval(part));
    sel->flags |= kNodeEvaluated;
    ExprNode* leaf = CasNameNode(name);
    CasSubstitute(e, leaf, sel, false);
    CasFreeTree(leaf);
    CasFreeTree(sel);
  }
  std::string Tree(const std::string& text) {
    ExprNode* e = Eval(text);
    const std::string s = command_text::Tree(e);
    CasFreeTree(e);
    return s;
  }
  static ExprNode* Node(int op, std::initializer_list<ExprNode*> args) {
    ExprNode* n = CasNewNode(op, 0);
    for (ExprNode* a : args) CasAppendArg(n, a);
    return n;
  }
  // Runs a handler in a guarded entry: its tree as op<k>(args), or "raised n".
  std::string Structure(ExprNode* (*fn)(ExprNode*), ExprNode* node) {
    std::string out;
    const int code = CasGuarded([&] {
      ExprNode* r = fn(node);
      out = command_text::Tree(r);
      CasFreeTree(r);
    });
    return code ? "raised " + std::to_string(code) : out;
  }
  // Runs a handler in a guarded entry: its printed result, or "raised n".
  std::string Result(ExprNode* (*fn)(ExprNode*), ExprNode* node) {
    std::string out;
    const int code = CasGuarded([&] {
      ExprNode* r = fn(node);
      out = CasIsErrorNode(r) ? "error " + std::to_string(CasFirstErrorCode(r)) : Show(r);
      CasFreeTree(r);
    });
    return code ? "raised " + std::to_string(code) : out;
  }
};

TEST_F(SelectionTest, MoveCarriesTheSelectedTermAcrossTheRelation) {
  // a + select(b) = c moved to the right: a = c - b as a difference node (op 121), not simplified.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("a+s=c", "b"), Int(2)})), "op70(a,op121(c,b))");
  // From the right side to the left (n = -2).
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("a=c+s", "b"), Int(-2)})), "op70(op121(a,b),c)");
  // The wrong direction for the side leaves the expression without selections.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("a+s=c", "b"), Int(-2)})), Tree("a+b=c"));
  // A whole side selected: that side becomes 0.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("s=c", "a*b"), Int(2)})), "op70(0,op121(c," + Tree("a*b") + "))");
  // Within a sum: to the end (1) or to the front (-1), the others keeping their order.
  for (int n : {1, -1}) {
    ExprNode* marked = Marked("s+y+z", "x");
    std::string others;
    for (const ExprNode* a : CasArgVector(marked))
      if (a->op != kOpSelect) others += command_text::Tree(a) + ",";
    const std::string want = n == 1 ? "op13(" + others + "x)" : "op13(x," + others.substr(0, others.size() - 1) + ")";
    EXPECT_EQ(Structure(CasMove, Node(kOpMove, {marked, Int(n)})), want) << n;
  }
}

TEST_F(SelectionTest, MoveFlipsAnInequalityOnlyForANegativeFactor) {
  // -2·x < 4 with the factor -2 moved right: dividing by a negative number reverses the order.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("s*x<4", "-2"), Int(2)})), "op72(x,op122(4,-2))");
  // x - 3 < 4 with the term -3 moved right: adding 3 to both sides keeps the order.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("x+s<4", "-3"), Int(2)})), "op71(x,op13(4,3))");
  // A positive factor keeps it; a factor of unknown sign cannot be moved.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("s*x<4", "2"), Int(2)})), "op71(x,op122(4,2))");
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("s*x<4", "a"), Int(2)})), "op71(op12(a,x),4)");
  // From the right side with a negative factor the order is reversed as well.
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {Marked("4<s*x", "-2"), Int(-2)})), "op72(op122(4,-2),x)");
}

TEST_F(SelectionTest, MoveRefusesWhatItCannotMove) {
  // Two selections, none, a selected whole expression: 43.
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("s+t=c", "a", "b"), Int(2)})), "error 43");
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Eval("a+b=c"), Int(2)})), "error 43");
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("s", "a+b"), Int(1)})), "error 43");
  // n outside -2, -1, 1, 2 or not an integer: 16; a refused kind: 43; a count other than two: 45.
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("a+s=c", "b"), Int(3)})), "error 16");
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("a+s=c", "b"), Int(0)})), "error 16");
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("a+s=c", "b"), Eval("1/2")})), "error 16");
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("a+s=c", "b"), Eval("{1}")})), "error 43");
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("a+s=c", "b")})), "error 45");
  // A relation inside a side of the relation.
  EXPECT_EQ(Result(CasMove, Node(kOpMove, {Marked("s=c", "x<1"), Int(2)})), "error 43");
}

TEST_F(SelectionTest, SelectCursorAndInsert) {
  EXPECT_EQ(Result(CasSelect, Node(kOpSelect, {Eval("a+b")})), "a+b");
  EXPECT_EQ(Result(CasSelect, Node(kOpSelect, {Eval("a"), Eval("b")})), "error 45");
  EXPECT_EQ(Result(CasCursor, Node(kOpCursor, {})), "0");
  EXPECT_EQ(Result(CasCursor, Node(kOpCursor, {Eval("x")})), "x");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x=2"), Int(2), Int(3)})), "3·x=6");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x<2"), Int(2), Int(-3)})), "-3·x>-6");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x+1"), Int(1), Int(1)})), "x");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x=2"), Int(5), Int(1)})), "error 16");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x=2"), Int(-1), Int(1)})), "error 16");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("{x}"), Int(0), Int(1)})), "error 43");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x=2"), Int(0), Eval("y=1")})), "error 43");
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x=2"), Int(0)})), "error 45");
  // An operation that fails leaves the relation as it was: a factor of unknown sign.
  EXPECT_EQ(Result(CasInsert, Node(kOpInsert, {Eval("x<2"), Int(2), Eval("a")})), "x<2");
}

TEST_F(SelectionTest, InsertAndCompleteSqrInAssistModeKeepTheOperationsAsWritten) {
  CasAssistSwitchOn();
  CasSetAssistMode(1);
  EXPECT_EQ(Structure(CasInsert, Node(kOpInsert, {Eval("x=2"), Int(2), Int(3)})), "op70(op12(x,3),op12(2,3))");
  const int code = CasGuarded([&] {
    ExprNode* r = CasCompleteSqr(Node(kOpCompleteSqr, {Eval("x^2+4*x+1"), Eval("x")}), 1);
    // (x+2)^2 + (-3): the plain sum of the square node and the constant, kept as is.
    ASSERT_EQ(r->op, kOpSum);
    EXPECT_NE(r->flags & kNodeKeep, 0);
    const ExprNode* square = CasFirst(r);
    ASSERT_EQ(square->op, kOpPower);
    EXPECT_EQ(CasFirst(square)->op, kOpSum);
    EXPECT_EQ(Show(r), "(x+2)^2-3");
    CasFreeTree(r);
    r = CasCompleteSqr(Node(kOpCompleteSqr, {Eval("2*x^2+4*x+2"), Eval("x")}), 1);
    // The constant part is zero: the square alone, times its coefficient.
    EXPECT_EQ(r->op, kOpProduct);
    EXPECT_NE(r->flags & kNodeKeep, 0);
    EXPECT_EQ(Show(r), "2·(x+1)^2");
    CasFreeTree(r);
  });
  EXPECT_EQ(code, 0);
  CasAssistSwitchOff();
}

TEST_F(SelectionTest, AssistModeFoldsASignIntoTheSelection) {
  CasAssistSwitchOn();
  CasSetAssistMode(1);
  // x - select(3) = 4 as the editor builds it in Assist mode: the negation is
  // taken into the selected term, which then moves as -3.
  ExprNode* sel = CasMakeUnaryPlain(kOpSelect, Int(3));
  sel->flags |= kNodeEvaluated;
  ExprNode* e = CasMakeBinary(kOpEqual, CasMakeBinaryPlain(kOpSubtract, CasNameNode("x"), sel), Int(4));
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {e, Int(2)})), "op70(x,op13(4,3))");
  // a / select(b) = c: the reciprocal goes with b, which multiplies the right side.
  sel = CasMakeUnaryPlain(kOpSelect, CasNameNode("b"));
  sel->flags |= kNodeEvaluated;
  e = CasMakeBinary(kOpEqual, CasMakeBinaryPlain(kOpDivide, CasNameNode("a"), sel), CasNameNode("c"));
  EXPECT_EQ(Structure(CasMove, Node(kOpMove, {e, Int(2)})), "op70(a,op12(c,b))");
  CasAssistSwitchOff();
}

TEST_F(SelectionTest, CompleteSqrChecksItsArguments) {
  auto sqr = [&](ExprNode* node, int flag) {
    std::string out;
    CasGuarded([&] {
      ExprNode* r = CasCompleteSqr(node, flag);
      out = CasIsErrorNode(r) ? "error " + std::to_string(CasFirstErrorCode(r)) : Show(r);
      CasFreeTree(r);
    });
    return out;
  };
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("x^2"), Eval("x"), Eval("x")}), 1), "error 45");
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("x^2+1"), Int(2)}), 1), "error 43");
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("{x^2}"), Eval("x")}), 1), "error 43");
  // With the flag 0 a refused argument gives the expression back.
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("x^2+1"), Int(2)}), 0), "x^2+1");
  // Not a polynomial, not quadratic, not in x: the expression as given.
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("x^2+1/x"), Eval("x")}), 1), "x^2+1/x");
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("x+1"), Eval("x")}), 1), "x+1");
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("x^2+1"), Eval("y")}), 1), "x^2+1");
  // With the flag 0 the copy is expanded first.
  EXPECT_EQ(sqr(Node(kOpCompleteSqr, {Eval("(x+1)*(x+3)"), Eval("x")}), 0), "(x+2)^2-1");
}

TEST_F(SelectionTest, MoveNormalizeAndNegateTerm) {
  auto show = [&](ExprNode* t) {
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  };
  // a - b as a + (-b), a / b^2 as a·b^-2, 1/(c^-1) as c.
  ExprNode* n = CasMoveNormalize(CasMakeBinary(kOpSubtract, Eval("a"), Eval("b")));
  EXPECT_EQ(n->op, kOpSum);
  EXPECT_EQ(CasGetArg(n, 1)->op, kOpNegate);
  CasFreeTree(n);
  n = CasMoveNormalize(CasMakeBinary(kOpDivide, Eval("a"), CasMakePowerNode(Eval("b"), Int(2))));
  ASSERT_EQ(n->op, kOpProduct);
  EXPECT_EQ(show(CasCopyTree(CasGetArg(n, 1))), "1/b^2");
  CasFreeTree(n);
  n = CasMoveNormalize(CasMakeUnaryPlain(123, CasMakePowerNode(Eval("c"), Int(-1))));
  EXPECT_EQ(show(n), "c");
  EXPECT_EQ(show(CasMoveNegateTerm(Int(3))), "-3");
  EXPECT_EQ(show(CasMoveNegateTerm(Eval("-2*a"))), "2·a");
  EXPECT_EQ(show(CasMoveNegateTerm(Eval("-a"))), "a");
  n = CasMoveNegateTerm(Eval("a"));
  EXPECT_EQ(n->op, kOpNegate);
  CasFreeTree(n);
  EXPECT_EQ(CasInverseOpOf(kOpProduct), kOpDivide);
  EXPECT_EQ(CasInverseOpOf(kOpSubtract), kOpSum);
  EXPECT_EQ(CasInverseOpOf(123), kOpProduct);
  EXPECT_EQ(CasInverseOpOf(kOpPower), kOpPower);
}

TEST_F(SelectionTest, DeepNestingEndsWithInsufficientMemory) {
  auto deep = [] {
    ExprNode* t = CasNameNode("x");
    for (int i = 0; i < 5000; ++i) t = CasMakeBinaryPlain(kOpSubtract, t, Int(1));
    return t;
  };
  EXPECT_EQ(CasGuarded([&] { CasMoveNormalize(deep()); }), kCasMemory);
  EXPECT_EQ(CasGuarded([&] { CasStripSelections(deep()); }), kCasMemory);
}

}}  // namespace
