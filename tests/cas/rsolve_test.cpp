// rSolve's function-level pieces: the fresh summation index and the
// first-order linear solver on the trees it is handed.
#include <gtest/gtest.h>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/commands/sequence/rec_methods.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/commands/sequence/rsolve.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_driver.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using RSolveTest = StoreEngineTest;

ExprNode* An() { return CasRecNameNode(kRecLetterA, kRecTermN); }

// rSolve(c_{n+1} = 2·c_n + 3^n, c_0 = 0) as the argument check leaves it.
ExprNode* CRecurrence() {
  // Each call builds a fresh tree, since the callers hand it to CasRSolve and never free it
  // themselves. Worked by hand, the recurrence gives c_1 = 2·0 + 3^0 = 1, c_2 = 2·1 + 3 = 5 and
  // c_3 = 2·5 + 9 = 19.
  ExprNode* node = CasNewNode(197, 0);
  ExprNode* right = CasMakeBinaryPlain(kOpSum, CasMakeBinaryPlain(kOpProduct, CasIntegerFromInt(2), CasRecNameNode(kRecLetterC, kRecTermN)),
                                       CasMakeBinaryPlain(kOpPower, CasIntegerFromInt(3), CasNameNode("n")));
  CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterC, kRecTermN1), right));
  CasAppendArg(node, CasMakeBinaryPlain(kOpEqual, CasRecNameNode(kRecLetterC, kRecInit0), CasIntegerFromInt(0)));
  return node;
}

// The methods on trees from command text, each judged by its values against
// the recurrence iterated by hand; every method and each of its branches is
// reached by one row.
class RecMethodsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    // Comes after the base set-up, and TearDown undoes it in the opposite order, so the switch
    // does not stay on for tests of other fixtures.
    CasSetRSolveParsed(true);
  }
  void TearDown() override {
    CasSetRSolveParsed(false);
    PolyTest::TearDown();
  }
  // Command text in the sequence names, evaluated and expanded (parsing
  // clears the switch that keeps sequence names from being recalled).
  ExprNode* Terms(const std::string& text) {
    ExprNode* t = Parse(text);
    // Has to stand between the two calls: set before Parse it would be cleared again, and set
    // after the evaluation it would come too late to keep the sequence names from being recalled.
    CasSetRSolveParsed(true);
    return CasEvalAndExpand(t);
  }
  // The term t at n, as the number the text `value` gives.
  void ExpectValues(const ExprNode* t, int n0, const std::vector<std::string>& values, const std::string& row) {
    ASSERT_NE(t, nullptr) << row;
    // values[j] belongs to n = n0 + j, so a list that starts at n0 = 1 has a_1 as its first entry.
    for (size_t j = 0; j < values.size(); ++j) {
      // The substitution rewrites the tree in place, and t is needed unchanged for the next n.
      ExprNode* at = CasCopyTree(t);
      ExprNode* n = CasNameNode("n");
      ExprNode* k = CasIntegerFromInt(n0 + static_cast<int>(j));
      CasSubstitute(&at, n, k, true);
      // Nodes of a finished result may still be marked evaluated; with the marks cleared, CasEval
      // computes again with the number that now stands for n.
      CasClearEvaluated(at);
      ExprNode* expected = Eval(values[j]);
      // Eval has just parsed the expected value, which cleared the switch, so it is set again
      // before the closed form is evaluated.
      CasSetRSolveParsed(true);
      // The comparison is exact: the difference must reduce to 0, so 21/11 is met as a fraction
      // and not as a rounded decimal. Both operands go into d, which is why they are missing from
      // the clean-up below.
      ExprNode* d = CasEvalAndExpand(CasSub(CasEval(at), expected));
      EXPECT_TRUE(CasIsZero(d)) << row << " at n = " << n0 + j << ": " << Show(t) << " gives " << Show(d);
      for (ExprNode* f : {n, k, d}) CasFreeTree(f);
    }
  }
};

// Raw strings, so the backslashes reach Parse as characters instead of being turned into bytes by
// the C++ compiler. They are macros because the rows join them to neighbouring literals, as in AN
// "+n", which works for literals but not for constants.
#define AN R"(\xE4\x36)"
#define AN1 R"(\xE4\x37)"
#define BN R"(\xE4\x3B)"

// One recurrence with its start and its hand-computed terms. r1 is the right side for a_{n+1}, or
// for a_{n+2} when order is 2; r2 is the right side for b_{n+1}. The second entry of inits is
// a_{n0+1} for order 2 but b_{n0} for a system.
struct MethodRow {
  const char* name;
  int order;  // 1, 2, or 3 for a system
  std::string r1, r2;
  std::vector<std::string> inits;
  int n0;
  std::vector<std::string> values, values2;  // values2 for b of a system; empty values: no closed form
};

// Example of a row: "two fixed points" starts at 0 and goes to 2/2 = 1, then 5/3, then 7/(11/3) =
// 21/11. The fixed points solve x^2 - x - 2 = 0, so they are 2 and -1, and the row that starts at
// 2 stays there. A new row needs its values iterated from the recurrence, not read off the
// solver's answer.
TEST_F(RecMethodsTest, EachMethodGivesTheIteratedValues) {
  const std::vector<MethodRow> rows = {
      {"sum form", 1, AN "+n", "", {"0"}, 0, {"0", "0", "1", "3", "6", "10"}, {}},
      {"product form", 1, "(n+1)*" AN, "", {"1"}, 0, {"1", "1", "2", "6", "24", "120"}, {}},
      {"product form from 1", 1, "n*" AN, "", {"2"}, 1, {"2", "2", "4", "12", "48"}, {}},
      {"linear, constant", 1, "2*" AN "+1", "", {"1"}, 1, {"1", "3", "7", "15"}, {}},
      {"linear, exponential", 1, "2*" AN "+3^n", "", {"0"}, 0, {"0", "1", "5", "19", "65"}, {}},
      {"linear, polynomial", 1, "3*" AN "+2*n", "", {"0"}, 0, {"0", "0", "2", "10", "36"}, {}},
      {"reciprocal rule", 1, AN "/(" AN "+1)", "", {"1"}, 0, {"1", "1/2", "1/3", "1/4"}, {}},
      {"two fixed points", 1, "(3*" AN "+2)/(" AN "+2)", "", {"0"}, 0, {"0", "1", "5/3", "21/11", "85/43"}, {}},
      {"one fixed point", 1, "(2*" AN "-1)/" AN, "", {"2"}, 0, {"2", "3/2", "4/3", "5/4"}, {}},
      {"start on a fixed point", 1, "(3*" AN "+2)/(" AN "+2)", "", {"2"}, 0, {"2", "2", "2"}, {}},
      {"singular fraction, off the orbit", 1, "(2*" AN "+2)/(" AN "+1)", "", {"3"}, 0, {}, {}},
      {"zero denominator at the start", 1, "1/(" AN "+1)", "", {"-1"}, 0, {}, {}},
      {"power form", 1, "3*" AN "^2", "", {"1"}, 0, {"1", "3", "27", "2187"}, {}},
      {"power form from zero", 1, "3*" AN "^2", "", {"0"}, 0, {"0", "0"}, {}},
      {"power holding n", 1, "n*" AN "^2", "", {"1"}, 0, {}, {}},
      {"no method", 1, AN "^2+1", "", {"1"}, 0, {}, {}},
      {"two real roots", 2, AN1 "+2*" AN, "", {"0", "3"}, 0, {"0", "3", "3", "9", "15"}, {}},
      {"double root", 2, "4*" AN1 "-4*" AN, "", {"1", "4"}, 0, {"1", "4", "12", "32"}, {}},
      {"root 1 twice", 2, "2*" AN1 "-" AN "+2", "", {"0", "1"}, 0, {"0", "1", "4", "9"}, {}},
      {"root 1 once", 2, "3*" AN1 "-2*" AN "+1", "", {"0", "0"}, 0, {"0", "0", "1", "4", "11"}, {}},
      {"non-real roots", 2, "-" AN, "", {"1", "0"}, 0, {"1", "0", "-1", "0", "1"}, {}},
      {"non-real roots from 1", 2, "2*" AN1 "-2*" AN, "", {"1", "2"}, 1, {"1", "2", "2", "0", "-4", "-8"}, {}},
      {"multiplicative", 2, AN1 "^2/" AN, "", {"1", "2"}, 0, {"1", "2", "4", "8", "16"}, {}},
      {"multiplicative from zero", 2, AN1 "*" AN, "", {"0", "0"}, 0, {"0", "0"}, {}},
      {"multiplicative, zero and a value", 2, AN1 "*" AN, "", {"0", "3"}, 0, {}, {}},
      {"symmetric system", 3, AN "+2*" BN, "2*" AN "+" BN, {"1", "0"}, 0, {"1", "1", "5", "13"}, {"0", "2", "4", "14"}},
      {"general system", 3, AN "+" BN, "4*" AN "+" BN, {"1", "1"}, 1, {"1", "2", "7", "20"}, {"1", "5", "13", "41"}},
      {"singular system", 3, "2*" AN "+" BN, "4*" AN "+2*" BN, {"1", "2"}, 0, {"1", "4", "16"}, {"2", "8", "32"}},
      {"singular system off its eigenvector", 3, "2*" AN "+" BN, "4*" AN "+2*" BN, {"1", "1"}, 0, {}, {}},
      {"inhomogeneous system", 3, "2*" AN "+" BN "+1", AN "+2*" BN "-1", {"1", "0"}, 0, {"1", "3", "7", "17"}, {"0", "0", "2", "10"}},
      {"uncoupled system", 3, "2*" AN, AN "+" BN, {"1", "0"}, 0, {"1", "2", "4", "8"}, {"0", "1", "3", "7"}},
      {"uncoupled the other way", 3, AN "+" BN, "3*" BN, {"0", "1"}, 0, {"0", "1", "4", "13"}, {"1", "3", "9", "27"}},
  };
  for (const MethodRow& row : rows) {
    // Run gives back the code of a raised error, so a solver that raises fails its own row by name
    // and the loop goes on.
    EXPECT_EQ(Run([&] {
      ExprNode* u = Eval(row.inits[0]);
      ExprNode* w = row.inits.size() > 1 ? Eval(row.inits[1]) : nullptr;
      // Follows the parsing of the initial values because Terms leaves the switch on, and the
      // solver needs it on.
      ExprNode* r1 = Terms(row.r1);
      ExprNode* t = nullptr;
      if (row.order == 1) t = CasRecSolveFirstOrder(r1, u, row.n0);
      if (row.order == 2) t = CasRecSolveOrder2(r1, u, w, row.n0);
      if (row.order == 3) {
        ExprNode* r2 = Terms(row.r2);
        CasSetRSolveParsed(true);
        t = CasRecSolveSystem(r1, r2, u, w, row.n0);
        CasFreeTree(r2);
      }
      // An empty list is a demand, not a gap: the solver must return null. In "singular fraction,
      // off the orbit" the fraction equals 2 wherever it is defined, so no such constant can also
      // give the start value 3.
      if (row.values.empty()) {
        EXPECT_EQ(t, nullptr) << row.name << ": " << Show(t);
      } else if (!t) {
        // Records the failure without leaving the lambda, so the trees below are still freed.
        ADD_FAILURE() << row.name << ": no closed form for " << Show(r1);
      } else if (row.order == 3) {
        ASSERT_NE(t, nullptr) << row.name;
        ASSERT_EQ(t->argc, 2) << row.name;
        // A system's answer holds two equations, a first and b second; argument 1 of each is its
        // right side, the closed form to check.
        ExpectValues(CasGetArg(CasGetArg(t, 0), 1), row.n0, row.values, row.name);
        ExpectValues(CasGetArg(CasGetArg(t, 1), 1), row.n0, row.values2, row.name);
      } else {
        ExpectValues(t, row.n0, row.values, row.name);
      }
      // The solvers leave their arguments with the caller. w is null for a first-order row and t
      // is null when there is no closed form.
      for (ExprNode* f : {r1, u, w, t})
        if (f) CasFreeTree(f);
    }), 0) << row.name;
  }
}

// x = p·t + q only when p and q are free of t.
TEST_F(RecMethodsTest, LinearInATerm) {
  EXPECT_EQ(Run([&] {
    ExprNode* an = CasRecNameNode(kRecLetterA, kRecTermN);
    // The splits are p = 3, q = n, then p = 1, q = 0, then p = n, q = -2. The last shows that p
    // may hold n, as long as it is free of a_n.
    for (const char* text : {"3*" AN "+n", AN, "n*" AN "-2"}) {
      ExprNode* x = Terms(text);
      ExprNode *p = nullptr, *q = nullptr;
      EXPECT_TRUE(CasRecLinearIn(x, an, &p, &q)) << text;
      // Rebuilding p·a_n + q and subtracting x checks both parts at once, whatever form they come
      // in. p and q are used up here, while a_n is copied because the next text needs it.
      ExprNode* back = CasEvalAndExpand(CasSub(CasAdd(CasMul(p, CasCopyTree(an)), q), CasCopyTree(x)));
      EXPECT_TRUE(CasIsZero(back)) << text;
      CasFreeTree(back);
      CasFreeTree(x);
    }
    for (const char* text : {AN "^2", "1/" AN, AN "*(" AN "+1)"}) {
      ExprNode* x = Terms(text);
      ExprNode *p = nullptr, *q = nullptr;
      EXPECT_FALSE(CasRecLinearIn(x, an, &p, &q)) << text;
      // A refusal leaves p null, so the caller has nothing to free.
      EXPECT_EQ(p, nullptr);
      CasFreeTree(x);
    }
    CasFreeTree(an);
  }), 0);
}

// A global because the poll hooks are plain functions without arguments; it must be set before
// each run that uses BreakAfterPolls.
int g_pollsLeft = 0;
// Stops once, at the poll that brings the count to 0: with 24 set, the first 23 polls return 0 and
// the 24th stops. After that the count is negative and polls return 0 again.
int BreakAfterPolls() { return --g_pollsLeft == 0 ? kCasStop : 0; }
int NoBreak() { return 0; }

TEST_F(RSolveTest, FreshIndexAvoidsTheNamesOfTheTerm) {
  ExprNode* t = CasAdd(CasAdd(CasLetterNameNode('k'), CasLetterNameNode('x')), CasLetterNameNode('y'));
  ExprNode* z = CasRecFreshIndexName(t);
  ExprNode* expected = CasLetterNameNode('z');
  EXPECT_TRUE(CasTreesEqual(z, expected));
  // A term that holds just z gets k, so the z found above came from k, x and y being taken.
  ExprNode* k = CasRecFreshIndexName(expected);
  ExprNode* kExpected = CasLetterNameNode('k');
  EXPECT_TRUE(CasTreesEqual(k, kExpected));
  for (ExprNode* f : {t, z, expected, k, kExpected}) CasFreeTree(f);
}

// The linear solver answers only p·a_n + q with p free of n and nonzero.
TEST_F(RSolveTest, LinearSolverTakesOnlyConstantCoefficients) {
  // As after rSolve's command text: the sequence names stay names.
  CasSetRSolveParsed(true);
  EXPECT_EQ(Run([] {
    ExprNode* v = CasIntegerFromInt(3);
    // a_{n+1} = 3·a_n from a_0 = 3: 3·3^n.
    ExprNode* r = CasEvalAndExpand(CasMul(CasIntegerFromInt(3), An()));
    ExprNode* t = CasRecSolveLinear1(r, v, 0);
    ASSERT_NE(t, nullptr);
    // At n = 0 this is 3, and at n = 1 it is 9 = 3·a_0. Subtracting and expanding accepts an equal
    // answer written another way, such as 3^(n+1).
    ExprNode* expected = CasEvalAndExpand(CasMul(CasIntegerFromInt(3), CasPow(CasIntegerFromInt(3), CasNameNode("n"))));
    ExprNode* d = CasEvalAndExpand(CasSub(CasCopyTree(t), expected));
    EXPECT_TRUE(CasIsZero(d));
    for (ExprNode* f : {r, t, d}) CasFreeTree(f);
    // n·a_n, a_n^2 and 0·a_n + 1 are not for it.
    for (ExprNode* bad : {CasEvalAndExpand(CasMul(CasNameNode("n"), An())),
                          CasEvalAndExpand(CasPow(An(), CasIntegerFromInt(2))), CasIntegerFromInt(1)}) {
      // The third term is the plain number 1, which is what 0·a_n + 1 becomes once evaluated. v is
      // passed again each time, since the solver does not take it over.
      EXPECT_EQ(CasRecSolveLinear1(bad, v, 0), nullptr);
      CasFreeTree(bad);
    }
    CasFreeTree(v);
  }), 0);
  // Stands outside the guarded call, so it runs even if the solving raised an error.
  CasSetRSolveParsed(false);
}

// A stop raised at any poll inside the solving leaves through the guarded
// entry; the next rSolve in c still answers in c, with nothing of the
// interrupted one left behind.
TEST_F(RSolveTest, AStopInsideTheSolvingLeavesNothingRenamed) {
  CasSetRSolveParsed(true);
  int stopped = 0;
  // Tries the counts 1, 24, 47 and so on up to 392, to interrupt the solving at different depths
  // without a run for every poll.
  for (int polls = 1; polls < 400; polls += 23) {
    g_pollsLeft = polls;
    CasSetBreakPolls(BreakAfterPolls, NoBreak);
    const int code = Run([] { CasFreeTree(CasRSolve(CRecurrence())); });
    // Removed before the second solve, which has to run to its end.
    CasSetBreakPolls(nullptr, nullptr);
    // The solving finished before the count ran out, so larger counts would not interrupt it
    // either.
    if (code == 0) break;
    EXPECT_EQ(code, kCasStop);
    ++stopped;
    EXPECT_EQ(Run([] {
      ExprNode* r = CasRSolve(CRecurrence());
      ASSERT_EQ(r->op, kOpList);
      // The left side of the first equation must be c_n; a renaming left over from the interrupted
      // run would show up here or in the search for a names below.
      const ExprNode* left = CasGetArg(CasGetArg(r, 0), 0);
      ExprNode* cn = CasRecNameNode(kRecLetterC, kRecTermN);
      EXPECT_TRUE(CasTreesEqual(left, cn));
      for (int aName : {4, 5, 14}) EXPECT_FALSE(CasRecContainsClass(r, aName));  // a_n, a_{n+1}, a_0
      CasFreeTree(cn);
      CasFreeTree(r);
    }), 0);
  }
  CasSetRSolveParsed(false);
  // Without this the test would pass even if the first run had ended without a stop and nothing
  // had been checked.
  EXPECT_GT(stopped, 0);
}

}}  // namespace
