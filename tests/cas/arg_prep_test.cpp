// Command argument preparation: one-argument commands refused, passed or
// mapped; several arguments mapped over lists; the sign and relation
// predicates. The handlers of ln, abs, sin, expand and getLeft are not
// built, so a dispatch hook stands in for them and runs their preparation.
#include "cas/calculus/functions/arg_prep.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// These codes are written out by hand and must agree with the engine's operator numbers, which
// also appear in the expected texts.
constexpr int kAbs = 16, kLn = 19, kSin = 21, kArcSin = 24, kExpand = 61, kPolar = 188, kToRect = 194;
int GetLeftOp() { return CasLookupCommandName("getLeft"); }

int g_toRectCalls = 0;
int g_polarSeenByToRect = 0;

// A stand-in handler: the preparation, then the node kept (flagged evaluated).
ExprNode* Prepared(ExprNode* node, bool (*prep)(ExprNode**)) {
  // A preparation returns true when it has replaced the node with the final result, which it does
  // through the pointer. On false the handler would go on to compute; here the node is marked
  // evaluated instead, so that the evaluator takes it as finished.
  if (prep(&node)) return node;
  node->flags |= kNodeEvaluated;
  return node;
}

// The inverse check needs a second argument, the operator that cancels, so this wrapper gives it
// the signature Prepared expects.
bool SinPrep(ExprNode** node) { return CasCheckUnaryArgInverse(node, kArcSin); }

ExprNode* StandInHandlers(ExprNode* node) {
  switch (node->op) {
    case kAbs: return Prepared(node, CasCheckUnaryArgEq);
    case kLn: return Prepared(node, CasCheckUnaryArgRel);
    case kSin: return Prepared(node, SinPrep);
    case kExpand: return Prepared(node, CasCheckExpandArg);
    case kToRect: {
      ++g_toRectCalls;
      g_polarSeenByToRect += node->argc == 1 && CasFirst(node)->op == kOpMatrix;
      ExprNode* m = CasTakeFirstArg(node);
      m->flags |= kNodeEvaluated;
      return m;
    }
    default:
      if (node->op == GetLeftOp()) return Prepared(node, CasCheckUnaryArgSide);
      // Null tells the evaluator that no handler took the node, which then stays as built.
      return nullptr;
  }
}

class ArgPrepTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The hook and the two counters are globals, so they are set for each test after the engine
    // itself is ready.
    CasSetDispatchHook(StandInHandlers);
    g_toRectCalls = 0;
    g_polarSeenByToRect = 0;
  }
};

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Fn(int op, ExprNode* a) { return CasMakeUnary(op, a); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
// In spite of its name this builds a node of three arguments for whatever operator is passed; the
// tests below use it for products and for a code without a handler too.
ExprNode* Sum3(int op, ExprNode* a, ExprNode* b, ExprNode* c) {
  ExprNode* n = Bin(op, a, b);
  CasAppendArg(n, c);
  return n;
}
ExprNode* List(std::initializer_list<ExprNode*> items) {
  ExprNode* l = CasNewNode(kOpList, 0);
  for (ExprNode* i : items) CasAppendArg(l, i);
  return l;
}
ExprNode* Row(std::initializer_list<ExprNode*> items) {
  ExprNode* r = CasNewNode(kOpMatrix, 0);
  for (ExprNode* i : items) CasAppendArg(r, i);
  return r;
}

// The tree is a function and not a node, because nodes must be built on the engine heap inside
// Run, where a raised error is caught.
struct Case {
  const char* what;
  std::function<ExprNode*()> tree;
  const char* expected;
};

TEST_F(ArgPrepTest, OneArgumentCommandsRefusePassOrMapTheirArgument) {
  // Show writes a name as op3() whatever its letters, so a, b and x look alike in the expected
  // texts, and an error as err(code). Commands differ over relations: ln maps over = and ≠, abs
  // over = alone, and expand over < as well. Strings give 43 for ln but 2 for expand and getLeft.
  const Case kCases[] = {
      {"ln(x) left to the handler", [] { return Fn(kLn, N("x")); }, "op19(op3())"},
      {"ln({}) ", [] { return Fn(kLn, CasNewNode(kOpList, 0)); }, "err(43)"},
      {"ln of an empty matrix", [] { return Fn(kLn, CasNewNode(kOpMatrix, 0)); }, "err(43)"},
      {"ln({x, 2})", [] { return Fn(kLn, List({N("x"), Int(2)})); }, "op7(op19(op3()),op19(2))"},
      {"ln(\"a\")", [] { return Fn(kLn, CasStringNode("a")); }, "err(43)"},
      {"ln(a and b)", [] { return Fn(kLn, Bin(kOpAnd, N("a"), N("b"))); }, "err(43)"},
      {"ln(TRUE)", [] { return Fn(kLn, CasNewNode(kOpTrue, 0)); }, "err(43)"},
      {"ln(a = b)", [] { return Fn(kLn, Bin(kOpEqual, N("a"), N("b"))); }, "op70(op19(op3()),op19(op3()))"},
      {"ln(a ≠ b)", [] { return Fn(kLn, Bin(kOpNotEqual, N("a"), N("b"))); }, "op174(op19(op3()),op19(op3()))"},
      {"ln(a < b)", [] { return Fn(kLn, Bin(kOpLess, N("a"), N("b"))); }, "err(43)"},
      {"abs(x < 1)", [] { return Fn(kAbs, Bin(kOpLess, N("x"), Int(1))); }, "err(43)"},
      {"abs(x ≠ 1)", [] { return Fn(kAbs, Bin(kOpNotEqual, N("x"), Int(1))); }, "err(43)"},
      {"abs(x = 1)", [] { return Fn(kAbs, Bin(kOpEqual, N("x"), Int(1))); }, "op70(op16(op3()),op16(1))"},
      {"expand(a < b)", [] { return Fn(kExpand, Bin(kOpLess, N("a"), N("b"))); }, "op71(op61(op3()),op61(op3()))"},
      {"expand(\"a\")", [] { return Fn(kExpand, CasStringNode("a")); }, "err(2)"},
      {"getLeft(\"a\")", [] { return Fn(GetLeftOp(), CasStringNode("a")); }, "err(2)"},
      {"getLeft(not a)", [] { return Fn(GetLeftOp(), CasMakeUnary(kOpNot, N("a"))); }, "err(43)"},
      {"sin(sin⁻¹(x))", [] { return Fn(kSin, Fn(kArcSin, N("x"))); }, "op3()"},
      {"sin(sin⁻¹({})) before the empty-list test",
       [] {
         // The inner node marked evaluated, so that only sin's own preparation sees it.
         ExprNode* inner = Fn(kArcSin, CasNewNode(kOpList, 0));
         // sin cancels against the inverse and leaves the bare empty list, op7(). Without the
         // flag, the inner node would be evaluated on its own first.
         inner->flags |= kNodeEvaluated;
         return Fn(kSin, inner);
       },
       "op7()"},
  };
  for (const Case& c : kCases) {
    std::string shown;
    // The text is copied into a string outside the guarded body, because the comparison runs after
    // Run has ended.
    EXPECT_EQ(Run([&] { shown = Show(CasEval(c.tree())); }), 0) << c.what;
    EXPECT_EQ(shown, c.expected) << c.what;
  }
  // The number of getLeft is known only at run time, so its expected text is put together here and
  // not in the table. The relation stays inside the command, where ln would have refused it.
  int op = GetLeftOp();
  EXPECT_NE(op, 0);
  std::string shown;
  EXPECT_EQ(Run([&] { shown = Show(CasEval(Fn(op, Bin(kOpLess, N("a"), N("b"))))); }), 0);
  EXPECT_EQ(shown, "op" + std::to_string(op) + "(op71(op3(),op3()))") << "getLeft keeps a relation";
}

TEST_F(ArgPrepTest, AnErrorArgumentIsTheResultAndExtraArgumentsAreDroppedWhenMapping) {
  ASSERT_EQ(Run([] {
              ExprNode* error = CasMakeError(16);
              ExprNode* node = Fn(kLn, error);
              EXPECT_TRUE(CasCheckUnaryArg(&node));
              // The error is taken out of the ln node and put in its place. Freeing node below
              // therefore frees the error too, and error must not be freed again.
              EXPECT_EQ(node, error) << "the same error node, not a copy";
              CasFreeTree(node);

              // A one-argument node carrying a second argument keeps only the first when mapped.
              ExprNode* mapped = Bin(kLn, List({Int(2), Int(3)}), N("extra"));
              EXPECT_TRUE(CasCheckUnaryArg(&mapped));
              EXPECT_EQ(Show(mapped), "op7(op19(2),op19(3))");
              CasFreeTree(mapped);
              // With the trees freed, a null answer shows that replacing and dropping arguments
              // left the heap intact.
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(ArgPrepTest, APolarMatrixIsMadeRectangularBeforeItIsMapped) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              ExprNode* m = CasNewNode(kOpMatrix, 0);
              // One polar element in the first row is enough to make the whole matrix count as
              // polar.
              CasAppendArg(m, Row({Bin(kPolar, Int(1), Int(2)), Int(3)}));
              CasAppendArg(m, Row({Int(4), N("x")}));
              // Taken as evaluated: the literal check refuses a 2 by 2 polar literal.
              m->flags |= kNodeEvaluated;
              shown = Show(CasEval(Fn(kLn, m)));
            }),
            0);
  EXPECT_EQ(g_toRectCalls, 1);
  EXPECT_EQ(g_polarSeenByToRect, 1);
  EXPECT_EQ(shown, "op129(op129(op19(op188(1,2)),op19(3)),op129(op19(4),op19(op3())))");
}

TEST_F(ArgPrepTest, CommandsOfSeveralArgumentsMapOverTheirLists) {
  constexpr int kNoHandler = 177;  // an op no handler takes: each element stays as built
  // A scalar is repeated for each element, so x appears in both results. The threaded sum adds by
  // position: 1+3 = 4 and 2+4 = 6. Unequal lengths, or no list at all, give 9, and an empty list
  // gives 43. An error among the arguments becomes the whole result and is not copied into each
  // element.
  const Case kCases[] = {
      {"lengths 2 and 3", [] { return CasMapArgsOverLists(Sum3(kNoHandler, List({Int(1), Int(2)}), N("x"), List({Int(1), Int(2), Int(3)})), kOpList); }, "err(9)"},
      {"no list among three", [] { return CasMapArgsOverLists(Sum3(kNoHandler, Int(1), N("x"), Int(2)), kOpList); }, "err(9)"},
      {"an empty list among three", [] { return CasMapArgsOverLists(Sum3(kNoHandler, CasNewNode(kOpList, 0), N("x"), Int(2)), kOpList); }, "err(43)"},
      {"element by element", [] { return CasMapArgsOverLists(Sum3(kNoHandler, List({Int(1), Int(2)}), N("x"), List({Int(5), Int(6)})), kOpList); }, "op7(op177(1,op3(),5),op177(2,op3(),6))"},
      {"two lists of two unequal lengths", [] { return CasMapBinary(Bin(kOpSum, List({Int(1)}), List({Int(1), Int(2)})), kOpList); }, "err(9)"},
      {"{1, 2} + x + {3, 4} threaded", [] { return CasThreadOverContainers(Sum3(kOpSum, List({Int(1), Int(2)}), N("x"), List({Int(3), Int(4)})), kOpList); }, "op7(op13(4,op3()),op13(6,op3()))"},
      {"a sum without arguments", [] { return CasThreadOverContainers(CasNewNode(kOpSum, 0), kOpList); }, "err(16)"},
      {"an error beside lists stays one error", [] { return CasThreadOverContainers(Sum3(kOpSum, List({Int(1)}), CasMakeError(16), List({Int(3)})), kOpList); }, "err(16)"},
  };
  for (const Case& c : kCases) {
    std::string shown;
    EXPECT_EQ(Run([&] { shown = Show(c.tree()); }), 0) << c.what;
    EXPECT_EQ(shown, c.expected) << c.what;
  }
}

TEST_F(ArgPrepTest, TheArithmeticTestRefusesStringsAndTruthValuesUnlessAPiecewiseHoldsThem) {
  constexpr int kPiecewise = 206;
  // The expected text is left empty where the node is kept, since it is compared only after a
  // replacement. Strings give 43 and truth values or logic operators 2, at whatever depth they are
  // found here, and an error argument keeps its own code. A piecewise may hold a logic operator,
  // as its conditions need one.
  const struct {
    const char* what;
    std::function<ExprNode*()> tree;
    bool replaced;
    const char* expected;
  } kCases[] = {
      {"plain", [] { return Bin(kOpSum, N("x"), Int(1)); }, false, ""},
      {"a string", [] { return Bin(kOpSum, N("x"), CasStringNode("a")); }, true, "err(43)"},
      {"a logic operator deep down", [] { return Bin(kOpSum, N("x"), Bin(kOpPower, Bin(kOpOr, N("a"), N("b")), Int(2))); }, true, "err(2)"},
      {"TRUE", [] { return Bin(kOpSum, N("x"), CasNewNode(kOpTrue, 0)); }, true, "err(2)"},
      {"true as an error code", [] { return Bin(kOpSum, N("x"), CasMakeError(246)); }, true, "err(2)"},
      {"inside a piecewise", [] { return Bin(kOpSum, N("x"), Bin(kPiecewise, N("y"), Bin(kOpAnd, N("a"), N("b")))); }, false, ""},
      {"an error argument", [] { return Bin(kOpSum, N("x"), CasMakeError(16)); }, true, "err(16)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Run([&] {
                ExprNode* n = c.tree();
                // On true the pointer already refers to the error node that replaced the sum, so
                // the single free below is right in both cases.
                EXPECT_EQ(CasCheckArithArgs(&n), c.replaced) << c.what;
                if (c.replaced) {
                  EXPECT_EQ(Show(n), c.expected) << c.what;
                }
                CasFreeTree(n);
              }),
              0);
  }
  ASSERT_EQ(Run([] {
              // The calculus check does not pass this code on as it is: no solution turns into 43.
              ExprNode* n = Bin(kOpSum, N("x"), CasMakeError(kCasNoSolution));
              EXPECT_TRUE(CasCheckCalculusArgs(&n));
              EXPECT_EQ(Show(n), "err(43)") << "no solution where an expression is needed";
              CasFreeTree(n);
              ExprNode* b = Bin(kOpPower, Bin(kOpLess, N("x"), Int(1)), Int(2));
              // With these flags the relation x<1 as the base of a power is refused with 43. The
              // string exponent below is refused with 2.
              EXPECT_TRUE(CasCheckBinaryArgs(&b, true, false));
              EXPECT_EQ(Show(b), "err(43)");
              CasFreeTree(b);
              ExprNode* s = Bin(kOpPower, N("x"), CasStringNode("a"));
              EXPECT_TRUE(CasCheckBinaryArgs(&s, false, false));
              EXPECT_EQ(Show(s), "err(2)");
              CasFreeTree(s);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(ArgPrepTest, SignAndRelationPredicates) {
  ASSERT_EQ(Run([] {
              // A complex number counts as negative only when its real part is zero: -3i does,
              // 2-3i does not. A product is judged by its first factor, so -2*x counts and x*(-2)
              // does not. A sum in that place counts when both its terms are negative, as -1-y,
              // but not as 1-y.
              const struct {
                ExprNode* t;
                bool negative;
              } kSigns[] = {
                  {Cx(Int(0), Int(-3)), true}, {Cx(Int(2), Int(-3)), false}, {Int(-2), true}, {Frac(-1, 2), true},
                  {Bin(kOpProduct, Int(-2), N("x")), true}, {Bin(kOpProduct, N("x"), Int(-2)), false},
                  {Bin(kOpSum, N("x"), Bin(kOpProduct, Int(-1), N("y"))), true},
                  {Bin(kOpProduct, Bin(kOpSum, Int(-1), Bin(kOpProduct, Int(-1), N("y"))), N("x")), true},
                  {Bin(kOpProduct, Bin(kOpSum, Int(1), Bin(kOpProduct, Int(-1), N("y"))), N("x")), false},
                  {N("x"), false},
              };
              for (const auto& s : kSigns) {
                EXPECT_EQ(CasHasNegativeSign(s.t), s.negative) << Show(s.t);
                CasFreeTree(s.t);
              }
              // The flip is what multiplying both sides by a negative number needs: < becomes >
              // and ≥ becomes ≤, while = stays as it is.
              EXPECT_EQ(CasFlipInequalityOp(kOpLess), kOpGreater);
              EXPECT_EQ(CasFlipInequalityOp(kOpGreaterEqual), kOpLessEqual);
              EXPECT_EQ(CasFlipInequalityOp(kOpEqual), kOpEqual);
              ExprNode* sum = Sum3(kOpSum, N("x"), Bin(kOpEqual, N("a"), N("b")), Bin(kOpGreaterEqual, N("a"), N("b")));
              // The equation stands first but is passed over, so the operator found is the ≥ of
              // the third argument. Its direction is 1, and an equation has direction 0.
              EXPECT_EQ(CasFirstInequalityArgOp(sum), kOpGreaterEqual);
              EXPECT_EQ(CasInequalityDirection(CasGetArg(sum, 2)), 1);
              EXPECT_EQ(CasInequalityDirection(CasGetArg(sum, 1)), 0);
              EXPECT_FALSE(CasContainsBoolOrError(sum));
              // Relations alone did not count as a truth value or an error; the appended error
              // node does. The sum owns it from here on and frees it.
              CasAppendArg(sum, CasMakeError(247));
              EXPECT_TRUE(CasContainsBoolOrError(sum));
              CasFreeTree(sum);

              // 2i divided by i is 2. In i*x the factor disappears and the product with one factor
              // left becomes plain x. In the infinity the direction -i becomes -1. For x alone the
              // answer is false.
              ExprNode* i2 = Cx(Int(0), Int(2));
              EXPECT_TRUE(CasDivideOutI(&i2));
              EXPECT_EQ(Show(i2), "2");
              CasFreeTree(i2);
              ExprNode* product = Bin(kOpProduct, Cx(Int(0), Int(1)), N("x"));
              EXPECT_TRUE(CasDivideOutI(&product));
              EXPECT_EQ(Show(product), "op3()");
              CasFreeTree(product);
              ExprNode* inf = CasMakeUnary(kOpInfinity, Cx(Int(0), Int(-1)));
              EXPECT_TRUE(CasDivideOutI(&inf));
              EXPECT_EQ(Show(inf), "op11(-1)");
              CasFreeTree(inf);
              ExprNode* x = N("x");
              EXPECT_FALSE(CasDivideOutI(&x));
              CasFreeTree(x);

              // -x-y becomes -1*(x+y), with the sign taken out of both terms at once. Show marks a
              // decimal with ~, and the decimal -2 is not split into a sign and a number.
              ExprNode* pulled = CasPullOutMinusOne(Bin(kOpSum, Bin(kOpProduct, Int(-1), N("x")), Bin(kOpProduct, Int(-1), N("y"))));
              EXPECT_EQ(Show(pulled), "op12(-1,op13(op3(),op3()))");
              CasFreeTree(pulled);
              ExprNode* kept = CasPullOutMinusOne(Dec("-2"));
              EXPECT_EQ(Show(kept), "~-2") << "decimals stay";
              CasFreeTree(kept);

              ExprNode* numeric = nullptr;
              // The numbers are gathered but not multiplied: 2*x*3 gives the product of 2 and 3,
              // not 6. The rest stays a product even with one factor. The call leaves two separate
              // trees, and both have to be freed.
              ExprNode* rest = CasSplitNumericArgs(Sum3(kOpProduct, Int(2), N("x"), Int(3)), &numeric);
              EXPECT_EQ(Show(numeric), "op12(2,3)");
              EXPECT_EQ(Show(rest), "op12(op3())");
              CasFreeTree(numeric);
              CasFreeTree(rest);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

}}  // namespace
