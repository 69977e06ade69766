// Relations, logic and their normal forms at the level of the functions:
// both combination tables cell by cell, the relation normal form, numeric
// comparison and the small tests that the solver and the logic share. The
// worked examples from command text are in algebra_examples.tsv.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cas/algebra/expand.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relations.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_ops.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "example_runner.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// The polynomial tests' parsing and printing, with verdicts shown by name.
class LogicTest : public PolyTest {
 public:
  // True and false come out of the logic as error-code nodes, and the tables below spell them as
  // words. Other trees, null included, go on to the base class.
  std::string Show(const ExprNode* t) {
    if (t && CasIsErrorCode(t, kCasTrue)) return "TRUE";
    if (t && CasIsErrorCode(t, kCasFalse)) return "FALSE";
    return PolyTest::Show(t);
  }
};

TEST_F(LogicTest, RelationNormalFormPutsTheNamesLeftAndTheSignPositive) {
  // The last case shows the sign rule: 2·x≤4+y is the same as 2·x-y≤4, and negating both sides to
  // make y positive turns ≤ into ≥, which gives -2·x+y≥-4. The first case flips its sign in the
  // same way.
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"-x>1", "x<-1"}, {"2<3-x", "x<1"}, {"x+y=2", "x+y=2"}, {"3=x", "x=3"}, {"2*x≤4+y", "-2·x+y≥-4"},
  };
  ASSERT_EQ(Run([&] {
              for (const auto& c : kCases) EXPECT_EQ(Show(CasRelationNormalForm(Parse(c.in))), c.out) << c.in;
            }),
            0);
}

// Every cell of both tables: bounds a, b chosen so that a = b (c = 0),
// a > b (1), a < b (2), and a name against a number (3). "K" is the and/or
// node of the two relations, kept.
struct TableRow {
  const char* r1;  // with the bound written as @
  const char* r2;  // with the bound written as #
  // One cell for each pair in kBounds, in the same order. A cell may contain @ and # itself, while
  // TRUE and FALSE contain neither and pass through the substitution unchanged.
  const char* cells[4];
};

// Each search starts again from the beginning of the text, so a bound must not contain @ or #
// itself, or the loop would not end. With bounds 2 and 1, x<@ becomes x<2 and x>#  becomes x>1.
std::string WithBounds(std::string text, const char* a, const char* b) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, a);
  for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, b);
  return text;
}

// The index is the column c of the tables, so the order of these pairs must match the order of the
// cells.
constexpr const char* kBounds[4][2] = {{"1", "1"}, {"2", "1"}, {"1", "2"}, {"y", "1"}};

// The function and the connective have to belong together: the connective is used only to build
// the kept node that a K cell expects.
void CheckTable(LogicTest* test, const TableRow* rows, size_t n, ExprNode* (*combine)(ExprNode*, ExprNode*),
                int connective) {
  for (size_t r = 0; r < n; ++r) {
    for (int c = 0; c < 4; ++c) {
      const std::string r1 = WithBounds(rows[r].r1, kBounds[c][0], kBounds[c][1]);
      const std::string r2 = WithBounds(rows[r].r2, kBounds[c][0], kBounds[c][1]);
      std::string expected = rows[r].cells[c];
      // The kept node is printed by the same Show as the result, so the expected text follows the
      // printer's own order and spelling of the two relations.
      if (expected == "K") expected = test->Show(CasMakeBinary(connective, test->Parse(r1), test->Parse(r2)));
      else expected = WithBounds(expected, kBounds[c][0], kBounds[c][1]);
      // The relations are parsed anew for the call, so it does not share trees with the expected
      // node. The row in the message counts from 1.
      EXPECT_EQ(test->Show(combine(test->Parse(r1), test->Parse(r2))), expected)
          << "row " << r + 1 << " (" << r1 << ", " << r2 << ") c = " << c;
    }
  }
}

TEST_F(LogicTest, AndTableEveryRowAndColumn) {
  // For x≠@ with x≤#, equal bounds 1 and 1 leave x<1. With 2 and 1, x≤1 already excludes 2, so it
  // stands alone. With 1 and 2 the hole lies inside the range and both relations are needed.
  const TableRow kRows[] = {
      {"x=@", "x=#", {"x=@", "FALSE", "FALSE", "K"}},
      {"x=@", "x≠#", {"FALSE", "x=@", "x=@", "K"}},
      {"x=@", "x<#", {"FALSE", "FALSE", "x=@", "K"}},
      {"x=@", "x≤#", {"x=@", "FALSE", "x=@", "K"}},
      {"x=@", "x>#", {"FALSE", "x=@", "FALSE", "K"}},
      {"x=@", "x≥#", {"x=@", "x=@", "FALSE", "K"}},
      {"x≠@", "x≠#", {"x≠@", "K", "K", "K"}},
      {"x≠@", "x≤#", {"x<@", "x≤#", "K", "K"}},
      {"x≠@", "x≥#", {"x>@", "K", "x≥#", "K"}},
      {"x>@", "x<#", {"FALSE", "FALSE", "K", "K"}},
      {"x>@", "x>#", {"x>#", "x>@", "x>#", "K"}},
      {"x>@", "x≤#", {"FALSE", "FALSE", "K", "K"}},
      {"x≥@", "x≤#", {"x=@", "FALSE", "K", "K"}},
      {"x>@", "x≥#", {"x>@", "x>@", "x≥#", "K"}},
      {"x<@", "x<#", {"x<#", "x<#", "x<@", "K"}},
      {"x<@", "x>#", {"FALSE", "K", "FALSE", "K"}},
      {"x<@", "x≤#", {"x<@", "x≤#", "x<@", "K"}},
      {"x<@", "x≥#", {"FALSE", "K", "FALSE", "K"}},
      {"x≤@", "x≥#", {"x=@", "K", "FALSE", "K"}},
  };
  ASSERT_EQ(Run([&] { CheckTable(this, kRows, std::size(kRows), CasAndRelations, kOpAnd); }), 0);
}

TEST_F(LogicTest, OrTableEveryRowAndColumn) {
  // For x=@ with x<#, equal bounds close the range to x≤1. With 2 and 1 the point lies outside and
  // both relations stay. With 1 and 2 the point is already covered, so x<2 is enough.
  const TableRow kRows[] = {
      {"x=@", "x=#", {"x=@", "K", "K", "K"}},
      {"x=@", "x≠#", {"TRUE", "x≠#", "x≠#", "K"}},
      {"x=@", "x<#", {"x≤@", "K", "x<#", "K"}},
      {"x=@", "x>#", {"x≥@", "x>#", "K", "K"}},
      {"x≠@", "x≠#", {"x≠@", "K", "K", "K"}},
      {"x≠@", "x<#", {"x≠@", "x≠@", "TRUE", "K"}},
      {"x≠@", "x≤#", {"TRUE", "x≠@", "TRUE", "K"}},
      {"x≠@", "x>#", {"x≠@", "TRUE", "x≠@", "K"}},
      {"x≠@", "x≥#", {"TRUE", "TRUE", "x≠@", "K"}},
      {"x>@", "x<#", {"x≠@", "K", "TRUE", "K"}},
      {"x≥@", "x<#", {"TRUE", "K", "TRUE", "K"}},
      {"x>@", "x>#", {"x>@", "x>#", "x>@", "K"}},
      {"x>@", "x≤#", {"TRUE", "K", "TRUE", "K"}},
      {"x>@", "x≥#", {"x≥#", "x≥#", "x>@", "K"}},
      {"x<@", "x<#", {"x<@", "x<@", "x<#", "K"}},
      {"x<@", "x>#", {"x≠@", "TRUE", "K", "K"}},
      {"x≤@", "x>#", {"TRUE", "TRUE", "K", "K"}},
      {"x<@", "x≤#", {"x≤#", "x<@", "x≤#", "K"}},
      {"x<@", "x≥#", {"TRUE", "TRUE", "K", "K"}},
  };
  ASSERT_EQ(Run([&] { CheckTable(this, kRows, std::size(kRows), CasOrRelations, kOpOr); }), 0);
}

// Bounds that do not compare decide an = cell only when both are numbers.
TEST_F(LogicTest, UncomparableBoundsDecideOnlyBetweenNumbers) {
  ASSERT_EQ(Run([&] {
              auto rel = [](int op, ExprNode* bound) { return CasMakeBinary(op, CasNameNode("x"), bound); };
              // The imaginary unit and 1 have no order, but they are two different numbers, so x
              // cannot equal both.
              EXPECT_EQ(Show(CasAndRelations(rel(kOpEqual, CasMakeI()), rel(kOpEqual, CasMakeOne()))), "FALSE");
              // When x is ⅈ it is certainly not 1, so the equation alone says everything. In the
              // or below the same fact makes the inequality absorb the equation.
              EXPECT_EQ(Show(CasAndRelations(rel(kOpEqual, CasMakeI()), rel(kOpNotEqual, CasMakeOne()))), "x=ⅈ");
              EXPECT_EQ(Show(CasOrRelations(rel(kOpEqual, CasMakeI()), rel(kOpNotEqual, CasMakeOne()))), "x≠1");
              // Two names may still turn out equal, so nothing can be concluded and both relations
              // stay.
              EXPECT_EQ(Show(CasAndRelations(rel(kOpEqual, CasNameNode("a")), rel(kOpEqual, CasNameNode("b")))),
                        "x=a and x=b");
              EXPECT_EQ(Show(CasOrRelations(rel(kOpEqual, CasNameNode("a")), rel(kOpNotEqual, CasNameNode("b")))),
                        "x=a or x≠b");
              // A non-real bound of an equation against an inequality: the and is false.
              EXPECT_EQ(Show(CasAndRelations(rel(kOpEqual, CasMakeI()), rel(kOpLess, CasMakeOne()))), "FALSE");
            }),
            0);
}

TEST_F(LogicTest, PairOutcomesAndListMerging) {
  ASSERT_EQ(Run([&] {
              // Outcome 0 keeps both relations. Outcome 1 makes the and false or the or true. With
              // 2 the and is a and the or is b, with 4 the other way round, 3 means equivalent,
              // and 5 means that a new relation replaces the pair.
              const struct {
                const char *a, *b;
                int andOutcome, orOutcome;
              } kCases[] = {
                  {"x>1", "x<3", 0, 1},   // interval kept; union everything
                  {"x>3", "x>1", 2, 2},   // x > 3 implies x > 1: the and is a, the or b
                  {"x>1", "x>3", 4, 4},
                  {"x>1", "1<x", 3, 3},   // equivalent by mirrored kinds
                  {"x>3", "x<1", 1, 0},
                  {"x≥1", "x≤1", 5, 1},   // a new relation x = 1
                  {"x=1", "y=2", 0, 0},   // other left sides
              };
              for (const auto& c : kCases) {
                // The normal form puts the name on the left, so 1<x reaches the pair functions as
                // x>1 and can be matched against the other relation by its left side.
                ExprNode* a = CasRelationNormalForm(Parse(c.a));
                ExprNode* b = CasRelationNormalForm(Parse(c.b));
                // No outcome has the value -1, so a call that failed to write its result would
                // show up in the check.
                int outcome = -1;
                CasAndPair(a, b, &outcome);
                EXPECT_EQ(outcome, c.andOutcome) << c.a << " and " << c.b;
                CasOrPair(a, b, &outcome);
                EXPECT_EQ(outcome, c.orOutcome) << c.a << " or " << c.b;
              }
              // x>2 implies x>1, so the weaker bound goes. x<5 limits the other side and y<2 has
              // another left side, so both stay, and the return value 0 reports no contradiction.
              ExprNode* bucket = Parse("{x>1,y<2,x<5,x>2}");
              EXPECT_EQ(CasMergeAndList(bucket), 0);
              EXPECT_EQ(Show(bucket), "{y<2,x<5,x>2}");
              // No x is both above 1 and below 0. The call returns 1 and leaves a single entry in
              // the list, whatever y<2 says.
              bucket = Parse("{x>1,y<2,x<0}");
              EXPECT_EQ(CasMergeAndList(bucket), 1);
              EXPECT_EQ(bucket->argc, 1);
              // Both inequalities end up ahead of the equation and the ≠ relation, and x>0 lands
              // behind the x<3 inserted before it.
              ExprNode* list = Parse("{x=1,x≠2}");
              CasInsertRelation(list, Parse("x<3"));
              CasInsertRelation(list, Parse("x>0"));
              EXPECT_EQ(Show(list), "{x<3,x>0,x=1,x≠2}");
            }),
            0);
}

TEST_F(LogicTest, NumericComparisonAndSigns) {
  ASSERT_EQ(Run([&] {
              // The result is 0 for equal, 1 when the first value is greater, 2 when it is less
              // and 3 when the order is undecided, as with a name or a non-real number.
              auto cmp = [&](const char* a, const char* b) { return CasCompareNumeric(Eval(a), Eval(b)); };
              EXPECT_EQ(cmp("π", "3"), 1);
              EXPECT_EQ(cmp("x", "1"), 3);
              EXPECT_EQ(CasCompareNumeric(CasMakeI(), CasMakeZero()), 3);
              EXPECT_EQ(CasCompareNumeric(CasMakePlusInfinity(), Eval("10^100")), 1);
              EXPECT_EQ(CasCompareNumeric(CasMakeInfinity(), CasMakeZero()), 3);
              EXPECT_EQ(CasCompareNumeric(CasMakeInfinity(), CasMakeInfinity()), 0);  // equal trees
              // An infinity without a sign has no place in the order, so it stays undecided
              // against 1, while minus infinity is clearly less.
              EXPECT_EQ(CasCompareNumbersOrInfinity(CasMakeInfinity(), CasMakeOne()), 3);
              EXPECT_EQ(CasCompareNumbersOrInfinity(CasMakeMinusInfinity(), CasMakeOne()), 2);
              EXPECT_EQ(CasSignOf(Eval("-π")), 2);
              EXPECT_EQ(CasSignOf(Eval("1-1.0")), 0);
              EXPECT_EQ(CasSignOf(Eval("x")), 3);
              // This comparison goes by magnitude: -2 counts as 2 and is greater than 1. The
              // numeric one below keeps the sign and finds -2 less than 1. For -1/2 both ways
              // agree.
              EXPECT_EQ(CasCompareWithOne(Eval("-2")), 1);
              EXPECT_EQ(CasCompareWithOneNumeric(Eval("-2")), 2);
              EXPECT_EQ(CasCompareWithOne(Eval("-1/2")), 2);
              EXPECT_EQ(CasCompareWithOneNumeric(Eval("-1/2")), 2);
              EXPECT_EQ(CasIsNonNegative(Eval("0")), 1);
              EXPECT_EQ(CasIsNonNegative(Eval("-π")), 0);
              // With this flag passed, -3.0 comes out greater than 2.0, in line with the
              // magnitudes 3 and 2.
              const int on = 1;
              EXPECT_EQ(CasCompareApprox(Eval("-3.0"), Eval("2.0"), &on), 1);
              // The two decimals differ by only 1E-7, which is left undecided rather than called
              // greater. Equal values still give 0.
              EXPECT_EQ(CasCompareApprox(Eval("1.0000001"), Eval("1.0"), nullptr), 3);
              EXPECT_EQ(CasCompareApprox(Eval("2.0"), Eval("2.0"), nullptr), 0);
            }),
            0);
}

TEST_F(LogicTest, SmallIntegersOutOfLeaves) {
  // Declared outside because Run returns only an error code, so the converted number has to be
  // carried out of the lambda.
  int16_t value = 0;
  EXPECT_EQ(Run([&] { value = CasNodeToSmallInt(CasIntegerFromInt(32767)); }), 0);
  EXPECT_EQ(value, 32767);
  // 32767 is the largest 16-bit signed value, so 32768 is the first that does not fit. The
  // conversions differ in the error they raise: overflow here, domain and memory for the two
  // below.
  EXPECT_EQ(Run([&] { CasNodeToSmallInt(CasIntegerFromInt(32768)); }), kCasOverflow);
  EXPECT_EQ(Run([&] { CasNodeToShortDomain(CasIntegerFromInt(-40000)); }), kCasDomain);
  EXPECT_EQ(Run([&] { CasNodeToShortMemory(CasNameNode("x")); }), kCasMemory);
  // A decimal with a whole value is accepted as well as an integer leaf.
  EXPECT_EQ(Run([&] { value = CasNodeToSmallInt(Eval("2.0")); }), 0);
  EXPECT_EQ(value, 2);
}

TEST_F(LogicTest, EquationsAsExpressionsAndRelationTests) {
  ASSERT_EQ(Run([&] {
              // The rule is left side minus right side, applied to the items of a list one by one.
              // A ≠ relation is treated like an equation.
              EXPECT_EQ(Show(CasEquationToExpr(Parse("{x=1,y≠2}"))), "{x-1,y-2}");
              // Mirroring swaps the sides and turns the sign round, so the meaning stays the same.
              // Something that is not a relation gives a wrong-type error instead.
              EXPECT_EQ(Show(CasMirrorRelation(Parse("x<2"))), "2>x");
              EXPECT_TRUE(CasIsErrorCode(CasMirrorRelation(CasNameNode("x")), kCasWrongType));
              // A null result means the arguments are accepted. A list among them gives the error
              // node.
              EXPECT_EQ(CasCheckFinanceListArgs(CasNameNode("x"), CasMakeOne()), nullptr);
              EXPECT_TRUE(CasIsErrorCode(CasCheckFinanceListArgs(Parse("{1}"), CasMakeOne()), kCasWrongType));
              ExprNode* chain = Parse("x>1 and x<3");
              EXPECT_EQ(Show(CasRelationOperand(chain)), "x");
              // Both relations must speak of the same variable. With x in one and y in the other
              // the and is not a solved chain.
              EXPECT_TRUE(CasIsSolvedChain(chain));
              EXPECT_FALSE(CasIsSolvedChain(Parse("x>1 and y<3")));
              EXPECT_FALSE(CasIsSolvedChain(Parse("x>y")));
              EXPECT_EQ(CasSolvedVariableOf(Parse("x+y=2"))->op, kOpSum);
              EXPECT_EQ(CasSolvedVariableOf(Parse("x+2=y")), nullptr);
              ExprNode* from = Parse("{1,2}");
              ExprNode* to = Parse("{3}");
              // The moved arguments go behind the 3 that is already there, in their own order. The
              // source node itself remains, with no arguments left.
              CasMoveArgs(from, to);
              EXPECT_EQ(Show(to), "{3,1,2}");
              EXPECT_EQ(from->argc, 0);
            }),
            0);
}

TEST_F(LogicTest, PeriodicFamiliesCompareByShiftedSteps) {
  ASSERT_EQ(Run([&] {
              // Builds one constant of the kind that stands for the running number of a periodic
              // family. The families below take copies, because a node can belong to only one
              // parent.
              ExprNode* c = CasMakeUnary(kOpConstN, CasIntegerFromInt(CasGetConstantCounter()));
              ExprNode* a = CasEval(CasMakeBinary(kOpProduct, CasMakePi(), CasCopyTree(c)));
              ExprNode* b = CasEval(CasMakeBinary(kOpSum, CasMakeBinary(kOpProduct, CasMakePi(), CasCopyTree(c)),
                                                  CasMakePi()));
              // The second family is π·n+π, which is π·(n+1), so it runs through the same values
              // one step later. The family 3·n further down has a different step and does not
              // match.
              EXPECT_EQ(CasSameFamily(a, b), 1);
              ExprNode* other = CasEval(CasMakeBinary(kOpProduct, CasIntegerFromInt(3), CasCopyTree(c)));
              EXPECT_EQ(CasSameFamily(a, other), 0);
              EXPECT_EQ(CasSameFamily(CasMakePi(), CasMakePi()), 0);  // no constant
            }),
            0);
}

TEST_F(LogicTest, SymbolicRestrictionTurnsVerdictsIntoTrueAndFalse) {
  // The engine is given the address of this value, so it is static and stays in place until the
  // block is set back to null.
  static const int restriction = 1;
  CasSetSymbolicBlock(&restriction);
  ASSERT_EQ(Run([&] {
              EXPECT_TRUE(CasIsErrorCode(Eval("1=1"), kCasTrue));
              EXPECT_TRUE(CasIsErrorCode(Eval("1=2"), kCasFalse));
              EXPECT_TRUE(CasIsErrorCode(Eval("2<1"), kCasFalse));
            }),
            0);
  // The block is set outside Run and would otherwise remain in force. Without it 1=1 stays an
  // equation and 1=2 ends as a no-solution error instead of false.
  CasSetSymbolicBlock(nullptr);
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(Show(Eval("1=1")), "1=1");
              EXPECT_TRUE(CasIsErrorCode(Eval("1=2"), kCasNoSolution));
            }),
            0);
}

// A stored condition carries its evaluated mark; an and of x < y and y < z
// inside it is evaluated again before the logic operation judges it, so
// that its two relations meet the interval merging.
TEST_F(LogicTest, ChainedAndsInsideLogicOperandsAreEvaluatedAgain) {
  ASSERT_EQ(Run([&] {
              // Setting the mark by hand puts the parsed tree in the state of a stored condition,
              // which evaluation would otherwise take as finished.
              auto stored = [&](const char* text) {
                ExprNode* t = Parse(text);
                t->flags |= kNodeEvaluated;
                return t;
              };
              // x<2 and 2<x has the shape of a chain x<2<x with equal inner terms. Evaluated again
              // it is false, so only y is left of the or.
              EXPECT_EQ(Show(CasLogic(CasMakeBinary(kOpOr, stored("x<2 and 2<x"), Parse("y")))), "y");
              // The two bounds meet in the single point 3, so the range becomes the equation x=3.
              // In the not below the point is 2, which gives x≠2.
              EXPECT_EQ(Show(CasLogic(CasMakeBinary(kOpOr, Parse("y"), stored("x≥3 and 3≥x")))), "x=3 or y");
              EXPECT_EQ(Show(CasLogic(CasMakeUnary(kOpNot, stored("x≤2 and 2≤x")))), "x≠2");
              // Inside a logic node the ands at every depth are found.
              ExprNode* inner = Parse("(x<1 and 1<x) xor a");
              CasFirst(inner)->flags |= kNodeEvaluated;
              EXPECT_EQ(Show(CasLogic(CasMakeBinary(kOpAnd, inner, Parse("b")))), "a and b");
              // Only ands of one direction whose inner terms are equal are flagged.
              const struct {
                const char* text;
                bool flagged;
              } kCases[] = {
                  {"x<y and y<z", true},   {"x>y and y≥z", true},  {"x<y and y>z", false},
                  {"x<y and z<y", false},  {"x<y or y<z", false},  {"a and (x<y and y<z)", true},
                  {"x=y and y=z", false},
              };
              // The inner terms are the right side of the first relation and the left side of the
              // second. In x<y and z<y they are y and z, so that and is not flagged although both
              // signs point the same way.
              for (const auto& c : kCases) {
                ExprNode* t = Parse(c.text);
                EXPECT_EQ(CasRecheckChainedAnd(t), c.flagged) << c.text;
              }
              // Outside logic nodes nothing is touched.
              EXPECT_FALSE(CasRecheckChainedAnd(Parse("{x<y and y<z}")));
            }),
            0);
}

TEST_F(LogicTest, CompareSidesKeepsNearTiesUndecided) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(CasCompareSides(Eval("π"), Eval("3")), 1);
              EXPECT_EQ(CasCompareSides(Eval("x"), Eval("x")), 0);
              EXPECT_EQ(CasCompareSides(Eval("x"), Eval("y")), 3);
              // The sum of the roots is about 3.1463 and π about 3.1416. A gap of roughly 0.005 is
              // far above the tolerance, so the order is decided.
              EXPECT_EQ(CasCompareSides(Eval("√(2)+√(3)"), Eval("π")), 1);
              // A constant difference whose two parts cancel to within 1E-10 stays undecided.
              EXPECT_EQ(CasCompareSides(Eval("√(2)"), Eval("1.41421356237")), 3);
              // The two π terms cancel exactly and leave 10^-12 itself, so its sign is known
              // although it is smaller than the 1E-10 limit. The decimal above differs from √(2)
              // by about 3E-12 and stays undecided.
              EXPECT_EQ(CasCompareSides(Eval("π+10^-12"), Eval("π")), 1);  // exact: decided
            }),
            0);
}

TEST_F(LogicTest, ExpandModeStaysSetForTheRestOfItsEvaluationOnly) {
  ASSERT_EQ(Run([&] {
              // Puts the mode in a known state, so that the 1 found after the evaluation must come
              // from the expand call inside it.
              CasSetExpandMode(0);
              ExprNode* t = Eval("expand((x+1)^2)+y");
              EXPECT_EQ(Show(t), "x^2+2·x+y+1");
              EXPECT_EQ(CasGetExpandMode(), 1);
              // The mode is 1 before this call, so finding 1 afterwards shows that the old value
              // is restored rather than cleared to 0.
              ExprNode* u = CasEvalAndExpand(Eval("(x+1)^2"));
              EXPECT_EQ(Show(u), "x^2+2·x+1");
              EXPECT_EQ(CasGetExpandMode(), 1);  // put back as it was
            }),
            0);
  // The mode is still 1 from the run above, so the 0 read after this call shows that the entry
  // point resets it.
  static uint8_t image[kCasTextBufferSize];
  ASSERT_EQ(CasApiEvalTextMain("x+1", image), 0);
  EXPECT_EQ(CasGetExpandMode(), 0);  // the entry point starts at 0
}

TEST_F(LogicTest, TrigonometricRewriteCancelsThePythagoreanIdentity) {
  ASSERT_EQ(Run([&] {
              // In exponentials the squares are -(e^(2ix)-2+e^(-2ix))/4 and
              // (e^(2ix)+2+e^(-2ix))/4. Their sum is 1, which cancels the -1, but only after
              // expansion has brought the like terms together.
              ExprNode* t = CasEvalAndExpand(CasTrigToExpTree(Eval("sin(x)^2+cos(x)^2-1")));
              EXPECT_EQ(Show(t), "0");
              ExprNode* tan = CasTanToSinCos(Parse("tan(x)"));
              EXPECT_EQ(Show(tan), "sin(x)/cos(x)");
              EXPECT_TRUE(CasIsErrorCode(CasTrigToExpPower(CasMakeInfinity(), false), kCasUndefined));
            }),
            0);
}

TEST_F(LogicTest, ExpansionServices) {
  ASSERT_EQ(Run([&] {
              EXPECT_EQ(Show(CasDistributeProduct(Eval("x+1"), Eval("y+2"))), "x·y+2·x+y+2");
              // The zero stands in the middle, so the product has to collapse to 0 with a factor
              // still to come after it.
              std::vector<ExprNode*> factors = {Eval("x+1"), CasMakeZero(), Eval("x+2")};
              EXPECT_EQ(Show(CasMultiplyOut(factors)), "0");
              // The exponent 256 is not multiplied out and the power comes back as it was. An
              // exponent of 0 below gives 1 whatever the base is.
              EXPECT_EQ(Show(CasExpandPowerOf(Eval("x+1"), CasIntegerFromInt(256))), "(x+1)^256");
              EXPECT_EQ(Show(CasExpandPowerOf(Eval("x+y+1"), CasIntegerFromInt(0))), "1");
              EXPECT_EQ(Show(CasExpandTree(Eval("(x+1)*(x-1)"))), "x^2-1");
              ExprNode* big = Eval("(x+1)*(y+1)*(z+1)");
              // Multiplied out, the product has eight terms, from x·y·z down to 1, which is larger
              // than the factored form. The call reports false and leaves the tree as it was,
              // though it gets the address and could replace it.
              EXPECT_FALSE(CasExpandSubtrees(&big, true));  // 15 nodes against more expanded
              EXPECT_EQ(Show(big), "(x+1)·(y+1)·(z+1)");
            }),
            0);
}

TEST_F(LogicTest, DeepNestingEndsInTheEnginesOwnError) {
  // Three thousand nested levels test that deep recursion ends in an error code returned to the
  // caller rather than in a crash of the process.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "not(";
  text += "x<1";
  for (int i = 0; i < 3000; ++i) text += ")";
  static uint8_t image[kCasTextBufferSize];
  EXPECT_EQ(CasApiEvalTextMain(text.c_str(), image), kCasMemory);
  // The second text nests sums and squares inside expand, so the depth is met through powers
  // instead of logic nodes. Each (x+ opened by the first loop is closed by one )^2 of the second.
  std::string sums = "expand(";
  for (int i = 0; i < 3000; ++i) sums += "(x+";
  sums += "1";
  for (int i = 0; i < 3000; ++i) sums += ")^2";
  sums += ")";
  EXPECT_EQ(CasApiEvalTextMain(sums.c_str(), image), kCasMemory);
}

}}  // namespace
