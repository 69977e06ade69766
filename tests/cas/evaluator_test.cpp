// The evaluator, with the dispatch hook as the instrument: it counts the
// nodes offered and can answer for chosen ops.
#include "cas/core/evaluator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// Evaluates small trees while CountingHook, installed as the dispatch hook, counts in g_probe the
// nodes offered to it and can answer one chosen op with an error. The fixture gives each of its
// tests a new engine and a new probe, and tests set the count back to zero to measure a single
// step. Where a hook or callback replaces a node, it frees the old one and returns the new. Later
// tests turn to mapping over arguments, rebuilding trees, resolving apply nodes and the depth
// limit, and the last one looks at the dispatch table without an engine.
constexpr int kOpSin = 21;
constexpr int kOpLn = 19;
constexpr int kOpApply = 179;

struct Probe {
  int offered = 0;
  // The default of -1 matches no node, so the hook only counts until a test sets an op.
  int answerOp = -1;  // the op the hook answers for
  int answerCode = 0;
  bool logContextSeen = false;
};
Probe g_probe;

// Answering means taking over the node: it is freed and an error node is returned in its place. A
// null answer leaves the node untouched for the evaluator to handle as usual.
ExprNode* CountingHook(ExprNode* node) {
  ++g_probe.offered;
  // Once true it stays true, so a later sine outside a logarithm cannot hide an earlier one
  // inside.
  if (node->op == kOpSin) g_probe.logContextSeen |= CasInLogContext();
  if (node->op == g_probe.answerOp) {
    CasFreeTree(node);
    return CasMakeError(g_probe.answerCode);
  }
  return nullptr;
}

class EvaluatorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The probe is global, so without this the counts and the chosen op of the previous test would
    // carry over.
    g_probe = Probe{};
    CasSetDispatchHook(CountingHook);
  }
};

ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
// Builds x^2 + sin(x), which has names, a number and nested operations to dispatch.
ExprNode* Sample() { return Bin(kOpSum, Bin(kOpPower, N("x"), Int(2)), CasMakeUnary(kOpSin, N("x"))); }

TEST_F(EvaluatorTest, AnEvaluatedTreeIsNotDispatchedAgain) {
  ASSERT_EQ(Run([] {
              ExprNode* t = CasEval(Sample());
              EXPECT_GT(g_probe.offered, 0);
              t->flags |= kNodeEvaluated;  // as a handler marks its result
              g_probe.offered = 0;
              ExprNode* again = CasEval(t);
              // The same pointer comes back: a marked tree is neither copied nor rebuilt.
              EXPECT_EQ(again, t);
              EXPECT_EQ(g_probe.offered, 0);
            }),
            0);
}

TEST_F(EvaluatorTest, AHardErrorInAnArgumentReplacesTheNode) {
  ASSERT_EQ(Run([] {
              // Makes sin(x) fail with 43 inside {1, sin(x), 3}. The whole list must give way to
              // one error node holding just that code.
              g_probe.answerOp = kOpSin;
              g_probe.answerCode = 43;
              ExprNode* list = Bin(kOpList, Int(1), CasMakeUnary(kOpSin, N("x")));
              CasAppendArg(list, Int(3));
              ExprNode* r = CasEval(list);
              EXPECT_TRUE(CasIsErrorCode(r, 43)) << Show(r);
              EXPECT_EQ(r->argc, 1);
            }),
            0);
}

TEST_F(EvaluatorTest, ErrorNodesNeverReachAHandler) {
  ASSERT_EQ(Run([] {
              ExprNode* error = CasMakeError(16);
              // With the flag cleared, the evaluated mark cannot be what keeps the node from the
              // hook; its being an error node has to be enough.
              error->flags = 0;  // not even marked evaluated
              EXPECT_EQ(CasEvalDispatch(error), error);
              EXPECT_EQ(g_probe.offered, 0);
              EXPECT_EQ(CasEval(error), error);
              EXPECT_EQ(g_probe.offered, 0);
            }),
            0);
}

TEST_F(EvaluatorTest, AHookThatAnswersNullChangesNothing) {
  std::string with, without;
  ASSERT_EQ(Run([&] { with = Show(CasEval(Sample())); }), 0);
  // Drops the fixture's counting hook, so the second evaluation of an equal tree runs with no hook
  // at all.
  CasClearEvalHooks();
  ASSERT_EQ(Run([&] { without = Show(CasEval(Sample())); }), 0);
  EXPECT_EQ(with, without);
  EXPECT_EQ(CasGetDispatchHook(), nullptr);
}

ExprNode* PreHook(ExprNode* node) {
  if (node->op != kOpSin) return nullptr;
  // Seen before the argument: the name inside has not been dispatched yet.
  EXPECT_EQ(g_probe.offered, 0);
  CasFreeTree(node);
  return Int(7);
}

TEST_F(EvaluatorTest, ThePreEvaluationHookComesBeforeTheArgumentsAndEndsTheNode) {
  ASSERT_EQ(Run([] {
              CasSetEvalHook(PreHook);
              ExprNode* r = CasEval(CasMakeUnary(kOpSin, N("x")));
              EXPECT_EQ(Show(r), "7");
              // Neither the name, the sine nor the 7 put in its place was offered for dispatch.
              EXPECT_EQ(g_probe.offered, 0);
              CasClearEvalHooks();
            }),
            0);
}

TEST_F(EvaluatorTest, TheLogContextHoldsOnlyWhileTheArgumentIsEvaluated) {
  ASSERT_EQ(Run([] {
              // Evaluates ln(sin(x)); the sine is dispatched while the logarithm's argument is
              // being worked out.
              CasEval(CasMakeUnary(kOpLn, CasMakeUnary(kOpSin, N("x"))));
              EXPECT_TRUE(g_probe.logContextSeen);
              EXPECT_FALSE(CasInLogContext());
              g_probe.answerOp = kOpSin;
              g_probe.answerCode = 16;
              // Here the argument fails and its error replaces the logarithm. The context must be
              // closed on this way out too, or later evaluations would still count as inside a
              // logarithm.
              ExprNode* r = CasEval(CasMakeUnary(kOpLn, CasMakeUnary(kOpSin, N("x"))));
              EXPECT_TRUE(CasIsErrorCode(r, 16));
              EXPECT_FALSE(CasInLogContext());
            }),
            0);
}

ExprNode* ToError(ExprNode* arg) {
  // The code has to be read before the argument is freed. Zero maps to a plain 0, and other values
  // become an error node with that code.
  const int code = static_cast<int>(BigIntToInt(CasLeafBigInt(arg)));
  CasFreeTree(arg);
  return code ? CasMakeError(code) : Int(0);
}

TEST_F(EvaluatorTest, MapArgsStopsAtHardCodesOnly) {
  ASSERT_EQ(Run([] {
              // With a soft code the list keeps its three entries, the error node among them.
              for (int soft : {18, 106, 200, 201, 246}) {
                ExprNode* list = Bin(kOpList, Int(0), Int(soft));
                CasAppendArg(list, Int(0));
                CasMapArgs(&list, ToError);
                EXPECT_EQ(list->op, kOpList) << soft;
                EXPECT_EQ(list->argc, 3);
              }
              ExprNode* list = Bin(kOpList, Int(0), Int(43));
              CasAppendArg(list, Int(16));
              CasMapArgs(&list, ToError);
              // The arguments map to 0, 43 and 16, and the first hard code replaces the list, so
              // the 16 never shows.
              EXPECT_EQ(Show(list), "err(43)");
            }),
            0);
}

TEST_F(EvaluatorTest, ReevaluationDispatchesOnlyTheChangedPath) {
  ASSERT_EQ(Run([] {
              // Builds x^2 + y + a*b. After the first evaluation its nodes count as done, so the
              // later count measures only what the replacement disturbs.
              ExprNode* t = Bin(kOpSum, Bin(kOpPower, N("x"), Int(2)), N("y"));
              CasAppendArg(t, Bin(kOpProduct, N("a"), N("b")));
              t = CasEval(t);
              CasMarkNameReal(t, N("q"), true);  // nothing to mark
              // Swapping x for 3 touches only the branch of the power. The exponent 2, y and a*b
              // stay evaluated and add nothing to the count.
              EXPECT_TRUE(CasReplaceTree(&t, N("x"), Int(3)));
              g_probe.offered = 0;
              t = CasReevalMarkedChecked(t);
              EXPECT_EQ(g_probe.offered, 3);  // the copy of 3, the power, the sum
            }),
            0);
}

TEST_F(EvaluatorTest, RebuildingATreeAppliesTheFrontEndsBuilders) {
  ASSERT_EQ(Run([] {
              // (a + b) + c is one sum, x - 2 the sum x + (-2), -(3) the number -3.
              ExprNode* t = Bin(kOpSum, Bin(kOpSum, N("a"), N("b")), N("c"));
              // Names print as op3() without their letters, so this checks the flattened shape and
              // not the order of a, b and c.
              EXPECT_EQ(Show(CasRebuildTree(t)), "op13(op3(),op3(),op3())");
              EXPECT_EQ(Show(CasRebuildTree(Bin(kOpSubtract, N("x"), Int(2)))), "op13(op3(),-2)");
              EXPECT_EQ(Show(CasRebuildTree(CasMakeUnary(kOpNegate, Int(3)))), "-3");
              // An equation holding an equation is refused as the parser refuses it.
              EXPECT_EQ(Show(CasRebuildTree(Bin(kOpEqual, N("x"), Bin(kOpEqual, N("y"), Int(1))))), "err(2)");
              // Errors below are propagated; an error node itself is left alone.
              EXPECT_EQ(Show(CasRebuildTree(Bin(kOpProduct, N("x"), CasMakeError(16)))), "err(16)");
              ExprNode* error = CasMakeError(16);
              EXPECT_EQ(CasRebuildTree(error), error);
              CasFreeTree(error);
            }),
            0);
}

TEST_F(EvaluatorTest, ResolveApply) {
  ASSERT_EQ(Run([] {
              bool relation = true;
              ExprNode* sqrt = CasMakeUnary(kOpApply, CasMakeUnary(kOpSqrt, N("x")));
              // The square root turns into x to the power 1/2. The flag starts out true, so the
              // check below shows that it is also written when there is no relation.
              EXPECT_EQ(Show(CasResolveApply(sqrt, &relation)), "op14(op3(),1/2)");
              EXPECT_FALSE(relation);
              ExprNode* sub = CasMakeUnary(kOpApply, Bin(kOpSubtract, N("a"), N("b")));
              // The subtraction evaluates to a sum with a coefficient -1; the display form has a negation.
              EXPECT_EQ(Show(CasResolveApply(sub, &relation)), "op13(op3(),op120(op3()))");
              // A sum folds an inequality term into the relation; a condition term is resolved as a term.
              ExprNode* folded = CasMakeUnary(kOpApply, Bin(kOpSum, Bin(kOpLess, N("x"), Int(1)), Int(2)));
              // The 2 is added to both sides: x < 1 becomes x + 2 < 3.
              EXPECT_EQ(Show(CasResolveApply(folded, &relation)), "op71(op13(op3(),2),3)");
              ExprNode* sum = CasMakeUnary(kOpApply, Bin(kOpSum, Bin(kOpWith, N("x"), Bin(kOpEqual, N("x"), Int(1))), Int(2)));
              // The condition puts 1 for x, giving 1 + 2 = 3. Its equation is used up in the
              // process and does not count as a relation.
              EXPECT_EQ(Show(CasResolveApply(sum, &relation)), "3");
              EXPECT_FALSE(relation);
              ExprNode* eq = CasMakeUnary(kOpApply, Bin(kOpEqual, N("x"), Int(1)));
              CasResolveApply(eq, &relation);
              EXPECT_TRUE(relation);
            }),
            0);
  EXPECT_EQ(Run([] {
              // An apply node without an argument, placed below a list so that the resolver has to
              // reach it on the way down. The error is raised, not returned as a node, so it
              // arrives as the result of Run.
              ExprNode* empty = CasNewNode(kOpApply, 0);
              CasResolveApply(CasMakeUnary(kOpList, empty), nullptr);
            }),
            kCasArgCount);
}

TEST_F(EvaluatorTest, DeepTreesStopAtTheDepthCap) {
  // Makes room for the long chain. Building it must return 0, so that the kCasMemory further down
  // comes from evaluating it and not from running out while it is built.
  CasSetHeapUnits(32);
  ExprNode* chain = nullptr;
  ASSERT_EQ(Run([&] {
              chain = N("x");
              // Wraps the chain from the inside out in a loop, so building needs no recursion,
              // however deep the tree gets.
              for (int i = 0; i < 100000; ++i) chain = CasMakeUnary(kOpNegate, chain);
            }),
            0);
  EXPECT_EQ(Run([&] { CasEval(chain); }), kCasMemory);
  // The raise leaves from deep inside the recursion. A count left above zero would take depth away
  // from the next evaluation.
  EXPECT_EQ(g_cas.treeDepth, 0);
  // A null result means the check found nothing wrong, first with the chain still in the heap and
  // again after the reset.
  EXPECT_EQ(CasHeapCheck(), nullptr);
  CasMemoryReset();
  EXPECT_EQ(CasHeapCheck(), nullptr);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Lists the ops whose handler no issue has built yet, so that each later
// issue sees which rows of the dispatch table are still empty.
TEST(DispatchTableTest, PrintsTheEmptyRows) {
  std::string empty;
  int count = 0;
  for (int op = 0; op < 256; ++op) {
    // Counts only rows meant for a handler that have none; op 119 is left out by number.
    if (kCasOpTable[op].place != kEvalHandler || CasHandlerOf(op) || op == 119) continue;
    empty += " " + std::to_string(op);
    ++count;
  }
  // The list is printed for the reader and its length is not asserted, so filling a row does not
  // in itself fail the test.
  std::printf("dispatch rows without a handler (%d):%s\n", count, empty.c_str());
  EXPECT_NE(CasHandlerOf(5), nullptr);
  // Giving op 230 a handler does fail the test, and this line then has to change with it.
  EXPECT_EQ(CasHandlerOf(230), nullptr);
}

}}  // namespace
