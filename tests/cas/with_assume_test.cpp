// What a with-condition decides at function level: implied signs, the
// rewrite rounds and their bound, the nudged bounds of int and intg, the
// substitution's refusals and the least rangeAppoint.
#include <string>

#include "cas/calculus/functions/with_assume.h"
#include "cas/calculus/functions/with_condition.h"
#include "cas/commands/numeric/range_appoint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/algebra/logic.h"
#include "command_text_util.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using number_test::Int;

// The helpers run engine calls inside CasGuarded, so that a raised code becomes a value the test
// can compare. Trees made in a guarded body are freed there, or handed out as the body's result
// and freed by Guarded.
class WithAssumeTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    // Start each test in the real setting, since a test may switch complex results on, as the
    // signum test does.
    CasSetComplexAllowed(0);
  }
  // Runs body in a guarded entry and gives the printed tree it returns, "null",
  // "error n" for an error node or "raised n".
  template <class Body>
  std::string Guarded(Body&& body) {
    std::string out;
    const int code = CasGuarded([&] {
      ExprNode* r = body();
      // Null has to be tested first, because a body may return no tree; an error node is reported
      // by its first code instead of being printed.
      out = !r ? "null" : CasIsErrorNode(r) ? "error " + std::to_string(CasFirstErrorCode(r)) : Show(r);
      CasFreeTree(r);
    });
    // A raise leaves the body before out is set, so the code decides which of the two texts is
    // given.
    return code ? "raised " + std::to_string(code) : out;
  }
  bool Implies(const char* x, const char* c, int op) {
    // If evaluation raises, the answer stays false and the expectation on the code reports the
    // failure.
    bool answer = false;
    EXPECT_EQ(CasGuarded([&] {
      ExprNode* xt = Eval(x);
      ExprNode* ct = Eval(c);
      answer = CasConditionImplies(xt, ct, op);
      CasFreeTree(xt);
      CasFreeTree(ct);
    }), 0);
    return answer;
  }
};

TEST_F(WithAssumeTest, ConditionImpliesTheSignOfAnExpression) {
  // False means only that the condition does not settle the sign. With x>3, x-1 is above 2, so
  // both > and ≥ follow; with x>0 it is only above -1, so not even ≥ does.
  const struct {
    const char* x;
    const char* c;
    int op;
    bool implied;
  } kCases[] = {
      {"x-1", "x>3", kOpGreaterEqual, true},  {"x-1", "x>3", kOpGreater, true},
      {"x-1", "x>0", kOpGreaterEqual, false}, {"x", "x<0", kOpLessEqual, true},
      {"x", "x<0", kOpGreaterEqual, false},   {"2", "x>0", kOpGreater, true},
      {"-2", "x>0", kOpGreaterEqual, false},  {"x+5", "x≥-5", kOpGreaterEqual, true},
      {"x^2", "x<0", kOpGreater, true},        {"sin(x)", "x>0", kOpGreaterEqual, false},
  };
  for (const auto& c : kCases) EXPECT_EQ(Implies(c.x, c.c, c.op), c.implied) << c.x << " under " << c.c;
}

TEST_F(WithAssumeTest, SignDecidabilityAndSameConditions) {
  // Decidable is weaker than implied: sin(x) counts although x>1 does not fix its sign. ln(x-5)
  // does not, as x>1 still admits values such as x=2, where the logarithm is not real.
  const struct {
    const char* x;
    bool decidable;
  } kCases[] = {{"3/4", true}, {"x+1", true}, {"2*x", true}, {"sin(x)", true}, {"abs(y)", true},
                {"ln(x)", true}, {"ln(x-5)", false}, {"arcsin(x)", false}};
  ASSERT_EQ(CasGuarded([&] {
    ExprNode* c = Eval("x>1");
    for (const auto& k : kCases) {
      ExprNode* x = Eval(k.x);
      EXPECT_EQ(CasSignDecidable(x, c), k.decidable) << k.x;
      CasFreeTree(x);
    }
    CasFreeTree(c);
    const struct {
      const char* a;
      const char* b;
      bool same;
    } kPairs[] = {{"x>3", "x>3", true}, {"x<3", "3>x", true}, {"x-3>0", "x>3", true}, {"x<3", "x≤3", false},
                  {"x<3", "x<4", false}};
    for (const auto& p : kPairs) {
      // The sides are parsed, not passed through Eval, so the comparison itself has to match x-3>0
      // with x>3.
      ExprNode* a = Parse(p.a);
      ExprNode* b = Parse(p.b);
      EXPECT_EQ(CasSameCondition(a, b), p.same) << p.a << " / " << p.b;
      CasFreeTree(a);
      CasFreeTree(b);
    }
  }), 0);
  EXPECT_EQ(Guarded([&] {
    ExprNode* r = Parse("a<b");
    // The left side is subtracted from the right and < turns into >. The result must not share
    // nodes with r, which is freed before z is printed.
    ExprNode* z = CasRelationToZeroForm(r);
    CasFreeTree(r);
    return z;
  }), "-a+b>0");
}

TEST_F(WithAssumeTest, RewriteRoundsStopAfterTen) {
  // Each round takes off the outermost abs only: fifteen nested ones keep five.
  std::string left;
  bool changed = false;
  ASSERT_EQ(CasGuarded([&] {
    ExprNode* e = CasNameNode("x");
    // Operator 16 is abs. With one layer removed per round and ten rounds allowed, 15 - 10 = 5
    // layers remain.
    for (int i = 0; i < 15; ++i) e = CasMakeUnaryPlain(16, e);
    ExprNode* c = Eval("x>0");
    e = CasWithRewrite(e, c, &changed);
    left = Show(e);
    CasFreeTree(e);
    CasFreeTree(c);
  }), 0);
  EXPECT_TRUE(changed);
  EXPECT_EQ(left, "abs(abs(abs(abs(abs(x)))))");
}

TEST_F(WithAssumeTest, NonRealUnderTheCondition) {
  // Under x<3 the base x-5 is below -2, so the square root leaves the reals while the cube root
  // does not.
  const struct {
    const char* e;
    const char* c;
    bool nonReal;
  } kCases[] = {{"(x-5)^(1/2)", "x<3", true}, {"(x-5)^(1/3)", "x<3", false}, {"(x-5)^(1/2)", "x>6", false},
                {"ln(x)", "x<0", true},       {"ln(x)", "x>0", false},       {"sin\xED\xFC(x)", "x>2", true},
                {"cosh\xED\xFC(x)", "x<0", true}, {"cosh\xED\xFC(x)", "x>2", false}};
  ASSERT_EQ(CasGuarded([&] {
    for (const auto& k : kCases) {
      ExprNode* e = Parse(k.e);
      ExprNode* c = Eval(k.c);
      EXPECT_EQ(CasBecomesNonReal(e, c), k.nonReal) << k.e << " | " << k.c;
      CasFreeTree(e);
      CasFreeTree(c);
    }
  }), 0);
}

TEST_F(WithAssumeTest, SignumByItsSolutionsAndIntegerPartBounds) {
  auto signum = [&](const char* e, const char* c) {
    return Guarded([&] {
      ExprNode* et = Parse(e);
      ExprNode* ct = Eval(c);
      ExprNode* r = CasWithSignum(et, ct);
      CasFreeTree(et);
      CasFreeTree(ct);
      return r;
    });
  };
  // The zero of x-1 is at 1. Both x>3 and x<0 lie wholly on one side of it, but x>0 contains it,
  // so no sign is chosen and the answer is null.
  EXPECT_EQ(signum("signum(x-1)", "x>3"), "1");
  EXPECT_EQ(signum("signum(x-1)", "x<0"), "-1");
  EXPECT_EQ(signum("signum(x-1)", "x>0"), "null");
  EXPECT_EQ(signum("abs(x-1)", "x>3"), "null");
  // The complex setting is back after the signum decision.
  CasSetComplexAllowed(1);
  EXPECT_EQ(signum("signum(x-1)", "x>3"), "1");
  EXPECT_EQ(CasGetComplexAllowed(), 1);
  CasSetComplexAllowed(0);

  auto nudged = [&](const char* relation) {
    return Guarded([&] {
      ExprNode* r = Parse(relation);
      ExprNode* x = CasNameNode("x");
      ExprNode* b = CasNudgeBound(r, x);
      CasFreeTree(r);
      CasFreeTree(x);
      return b;
    });
  };
  // A strict integer bound moves 1/10 into the permitted side: 1 + 1/10 = 11/10 from below, 2 -
  // 1/10 = 19/10 from above. A bound that belongs to the range, or a fraction such as 5/2, stays
  // put, and a relation without x gives null.
  EXPECT_EQ(nudged("1<x"), "11/10");
  EXPECT_EQ(nudged("x>1"), "11/10");
  EXPECT_EQ(nudged("x<2"), "19/10");
  EXPECT_EQ(nudged("2>x"), "19/10");
  EXPECT_EQ(nudged("x≤2"), "2");
  EXPECT_EQ(nudged("x<5/2"), "5/2");
  EXPECT_EQ(nudged("y<2"), "null");
}

TEST_F(WithAssumeTest, SubstitutionAndConditionListsRefuseWhatTheyCannotUse) {
  // A relation as the right side of the substituted equation: 43.
  EXPECT_EQ(Guarded([&] {
    ExprNode* eq = CasMakeBinary(kOpEqual, CasNameNode("x"), Eval("y<2"));
    return CasWithSubstitute(Eval("x+1"), eq);
  }), "error 43");
  EXPECT_EQ(Guarded([&] { return CasWithSubstitute(Eval("x+1"), Eval("x<2")); }), "error 43");
  // An empty list of conditions: 43.
  EXPECT_EQ(Guarded([&] { return CasWith(CasMakeBinary(kOpWith, Eval("x"), Eval("{}"))); }), "error 43");
}

TEST_F(WithAssumeTest, LeastRangeAppoint) {
  auto range = [&](const char* values, const char* a, const char* b) {
    return Guarded([&] {
      // The arguments are positional: the values first, then the two bounds.
      ExprNode* n = CasNewNode(kOpRangeAppoint, 0);
      CasAppendArg(n, Eval(values));
      CasAppendArg(n, Eval(a));
      CasAppendArg(n, Eval(b));
      return CasRangeAppoint(n);
    });
  };
  // The bounds may come in either order: 4 and 1 still mean 1 to 4, so 5 is dropped and the rest
  // sorted.
  EXPECT_EQ(range("{3,1,2,5}", "4", "1"), "{1,2,3}");
  EXPECT_EQ(range("{x=1,x=7}", "0", "5"), "{x=1}");
  // Both ends belong to the range.
  EXPECT_EQ(range("{4,0,9}", "0", "4"), "{0,4}");
  // Equal values merge into one, and the exact form wins whichever comes first.
  EXPECT_EQ(range("{0.5,1/2}", "0", "1"), "{1/2}");
  EXPECT_EQ(range("{1/2,0.5}", "0", "1"), "{1/2}");
  // A value that cannot be compared with the bounds is kept, after the numbers.
  EXPECT_EQ(range("{y,3,1}", "0", "5"), "{1,3,y}");
  // The constant runs over the integers: 0 and π lie within 0 to 5, while 2π, about 6.28, is too
  // large.
  EXPECT_EQ(range("{x=π*constn(1),x=1}", "0", "5"), "{x=0,x=1,x=π}");
  EXPECT_EQ(range("{\\xEE\\x05,2}", "0", "5"), "{2}");
  EXPECT_EQ(range("2", "0", "5"), "{2}");
  // A list with nothing left in range gives the same error as an empty one.
  EXPECT_EQ(range("{7,8}", "0", "5"), "error 18");
  EXPECT_EQ(range("{}", "0", "5"), "error 18");
  // Plain values and equations cannot be mixed in one list.
  EXPECT_EQ(range("{1,x=1}", "0", "5"), "error 43");
  EXPECT_EQ(range("x<1", "0", "5"), "error 43");
  EXPECT_EQ(range("{1}", "a", "5"), "error 43");
  EXPECT_EQ(range("{\"a\"}", "0", "5"), "error 43");
  // Equations of other kinds come back as they are.
  EXPECT_EQ(range("{x=1,y=9}", "0", "5"), "{x=1,y=9}");
}

TEST_F(WithAssumeTest, DeepNestingEndsWithInsufficientMemory) {
  const int code = CasGuarded([&] {
    ExprNode* e = CasNameNode("x");
    // Each pass adds a sum and an abs, so the tree ends 10000 operators deep.
    for (int i = 0; i < 5000; ++i) e = CasMakeUnaryPlain(16, CasMakeBinaryPlain(kOpSum, e, Int(1)));
    ExprNode* c = Eval("x>0");
    bool changed = false;
    CasWithRewrite(e, c, &changed);
  });
  // Exhaustion must arrive as a raised engine code, not as an overflow of the native stack.
  EXPECT_EQ(code, kCasMemory);
}

}}  // namespace
