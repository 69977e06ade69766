// Assist-mode builders on built nodes: relation arithmetic, threading over
// lists, the matrix dimension check and the Alg/Assist setting around an
// evaluation that raises.
#include "cas/core/assist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/cas_globals.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "number_test_util.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/numtext_services.h"

namespace { inline namespace TLX_UNITY_ID {

using number_test::Int;

ExprNode* N(const char* name) { return CasNameNode(name); }
// Arguments are appended in the order written, which the expected strings depend on. The tree owns
// what is appended, so freeing the root releases the arguments too.
ExprNode* Op(int op, std::initializer_list<ExprNode*> args) {
  ExprNode* n = CasNewNode(op, 0);
  for (ExprNode* a : args) CasAppendArg(n, a);
  return n;
}
// An empty initializer gives a list node without arguments, which the tables use as {} to reach
// the empty-list errors.
ExprNode* Row(std::initializer_list<long> v) {
  ExprNode* l = CasNewNode(kOpList, 0);
  for (long x : v) CasAppendArg(l, Int(x));
  return l;
}
// Builds a matrix as a matrix node whose arguments are row lists, filled row by row with counting
// integers: Matrix(2, 3) holds {1,2,3} and {4,5,6}. Distinct entries make a swapped row or column
// visible in printed trees.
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
  // Runs a builder inside an engine level and returns one string for either outcome. An error node
  // that comes back as a value prints as "err(43)", while a raise gives "raised 43"; the tables
  // rely on that difference. Only the result is freed here, so a builder under test has to take
  // over the nodes it is given.
  std::string Build(const std::function<ExprNode*()>& fn) {
    std::string shown;
    const int code = Run([&] {
      ExprNode* r = fn();
      shown = command_text::Tree(r);
      CasFreeTree(r);
    });
    // After a raise the assignment to shown may not have happened, so the code decides which text
    // is returned.
    return code ? "raised " + std::to_string(code) : shown;
  }
};

// Holds a function instead of a ready tree, so the nodes are created inside Run when Build calls
// it and a raise while building is reported like one from the builder itself.
struct Case {
  const char* what;
  std::function<ExprNode*()> fn;
  const char* expected;
};

ExprNode* Rel(int op, ExprNode* a, ExprNode* b) { return Op(op, {a, b}); }
// Wraps the operands in one sum node before calling the builder, so an empty list or a single
// operand also reaches it as a node: Sum({}) must give 0 and Sum({a}) must give a.
ExprNode* Sum(std::initializer_list<ExprNode*> args) { return CasAssistSum(Op(kOpSum, args)); }
ExprNode* Product(std::initializer_list<ExprNode*> args) { return CasAssistProduct(Op(kOpProduct, args)); }
ExprNode* Error(int code) { return CasMakeError(code); }

TEST_F(AssistTest, SumsOfRelations) {
  // Expected trees print operator numbers: 70 is =, 71 <, 72 >, 73 <=, 74 >= and 174 <>; 13 is a
  // sum, 12 a product, 14 a power and 7 a list. The first inequality sets the direction and later
  // ones are turned to match, so (x<3)+(y>1) reads y>1 as 1<y and gives x+1 < 3+y. One strict
  // inequality makes the sum strict. A not-equal survives adding plain terms and equations, but
  // not another not-equal or an inequality. An overflow inside a side ends as err(16).
  const Case kCases[] = {
      {"(a=b)+(c=d)", [] { return Sum({Rel(kOpEqual, N("a"), N("b")), Rel(kOpEqual, N("c"), N("d"))}); },
       "op70(op13(a,c),op13(b,d))"},
      {"an error in a side", [] { return Sum({Rel(kOpEqual, N("a"), Error(kCasOverflow)), Int(2)}); }, "err(16)"},
      {"a side that is a sum takes the terms", [] { return Sum({Rel(kOpEqual, Op(kOpSum, {N("a"), N("b")}), N("c")), N("d")}); },
       "op70(op13(a,b,d),op13(c,d))"},
      {"(x<3)+(y>1)", [] { return Sum({Rel(kOpLess, N("x"), Int(3)), Rel(kOpGreater, N("y"), Int(1))}); },
       "op71(op13(x,1),op13(3,y))"},
      {"(x>3)+(y<1)+2", [] { return Sum({Rel(kOpGreater, N("x"), Int(3)), Rel(kOpLess, N("y"), Int(1)), Int(2)}); },
       "op72(op13(x,1,2),op13(3,y,2))"},
      {"one strict inequality is enough", [] { return Sum({Rel(kOpLessEqual, N("x"), Int(3)), Rel(kOpLess, N("y"), Int(1))}); },
       "op71(op13(x,y),op13(3,1))"},
      {"(x>=3)+(y>=1)", [] { return Sum({Rel(kOpGreaterEqual, N("x"), Int(3)), Rel(kOpGreaterEqual, N("y"), Int(1))}); },
       "op74(op13(x,y),op13(3,1))"},
      {"(x<3)+(a=b)", [] { return Sum({Rel(kOpLess, N("x"), Int(3)), Rel(kOpEqual, N("a"), N("b"))}); },
       "op71(op13(x,a),op13(3,b))"},
      {"a non-real operand", [] { return Sum({Rel(kOpLess, N("x"), Int(3)), CasMakeI()}); }, "err(16)"},
      {"a non-real side", [] { return Sum({Rel(kOpLess, N("x"), Int(3)), Rel(kOpEqual, N("a"), CasMakeI())}); }, "err(16)"},
      {"an inequality whose side fails", [] { return Sum({Rel(kOpLess, N("x"), Error(kCasOverflow)), Int(1)}); }, "err(16)"},
      {"(x<>1)+2", [] { return Sum({Rel(kOpNotEqual, N("x"), Int(1)), Int(2)}); }, "op174(op13(x,2),op13(1,2))"},
      {"(x<>1)+(a=b)", [] { return Sum({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpEqual, N("a"), N("b"))}); },
       "op174(op13(x,a),op13(1,b))"},
      {"(x<>1)+(y<>2)", [] { return Sum({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpNotEqual, N("y"), Int(2))}); }, "err(43)"},
      {"(x<>1)+(y<2)", [] { return Sum({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpLess, N("y"), Int(2))}); }, "err(43)"},
      {"one operand", [] { return Sum({N("a")}); }, "a"},
      {"no operands", [] { return Sum({}); }, "0"},
      {"{1,2}+{3,4}", [] { return Sum({Row({1, 2}), Row({3, 4})}); }, "op7(4,6)"},
      {"{1,2}+{3,4,5}", [] { return Sum({Row({1, 2}), Row({3, 4, 5})}); }, "raised 9"},
      {"{}+{}", [] { return Sum({Row({}), Row({})}); }, "raised 43"},
      {"2×3 + 3×2", [] { return Sum({Matrix(2, 3), Matrix(3, 2)}); }, "raised 9"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
}

TEST_F(AssistTest, ProductsOfRelationsFollowTheSignsOfTheFactors) {
  // An inequality keeps its direction for a positive factor, turns for a negative one and becomes
  // an equation for zero; two negatives cancel, as in 2·(-1)·(-5). A factor of unknown sign gives
  // err(43), unless a zero elsewhere settles the product. Two inequalities multiply when their
  // sides are known to be positive: from -2<-1 and 1<3, multiplying would claim -2 < -3. An
  // equation counts as a factor through a side of known value, so a=-2 turns the direction and a=b
  // is refused.
  const Case kCases[] = {
      {"(a=b)·2", [] { return Product({Rel(kOpEqual, N("a"), N("b")), Int(2)}); }, "op70(op12(a,2),op12(b,2))"},
      {"(x<3)·(-2)", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Int(-2)}); }, "op72(op12(x,-2),op12(3,-2))"},
      {"(x<=3)·2·(-1)·(-5)", [] { return Product({Rel(kOpLessEqual, N("x"), Int(3)), Int(2), Int(-1), Int(-5)}); },
       "op73(op12(x,2,-1,-5),op12(3,2,-1,-5))"},
      {"(x<3)·y", [] { return Product({Rel(kOpLess, N("x"), Int(3)), N("y")}); }, "err(43)"},
      {"(x<3)·0", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Int(0)}); }, "op70(op12(x,0),op12(3,0))"},
      {"a zero factor after one of open sign", [] { return Product({Rel(kOpLess, N("x"), Int(3)), N("y"), Int(0)}); },
       "op70(op12(x,y,0),op12(3,y,0))"},
      {"(x<3)·(a=2)", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Rel(kOpEqual, N("a"), Int(2))}); },
       "op71(op12(x,a),op12(3,2))"},
      {"(x<3)·(a=-2)", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Rel(kOpEqual, N("a"), Int(-2))}); },
       "op72(op12(x,a),op12(3,-2))"},
      {"(x<3)·(a=0)", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Rel(kOpEqual, N("a"), Int(0))}); },
       "op70(op12(x,a),op12(3,0))"},
      {"(x<3)·(a=b)", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Rel(kOpEqual, N("a"), N("b"))}); }, "err(43)"},
      {"(1<π)·(3>2): positive sides", [] { return Product({Rel(kOpLess, Int(1), CasNewNode(kOpPi, 0)), Rel(kOpGreater, Int(3), Int(2))}); },
       "op71(op12(1,2),op12(op8(),3))"},
      {"(-2<-1)·(1<3): -2·1 < -1·3 is false", [] { return Product({Rel(kOpLess, Int(-2), Int(-1)), Rel(kOpLess, Int(1), Int(3))}); },
       "err(43)"},
      {"(x<3)·(y<2)", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Rel(kOpLess, N("y"), Int(2))}); }, "err(43)"},
      {"(x<3)·(y<2)·0", [] { return Product({Rel(kOpLess, N("x"), Int(3)), Rel(kOpLess, N("y"), Int(2)), Int(0)}); },
       "op70(op12(x,y,0),op12(3,2,0))"},
      {"(x<>1)·2", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Int(2)}); }, "op174(op12(x,2),op12(1,2))"},
      {"(x<>1)·y", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), N("y")}); }, "err(43)"},
      {"(x<>1)·0", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Int(0)}); }, "op70(op12(x,0),op12(1,0))"},
      {"(x<>1)·(a=0)", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpEqual, N("a"), Int(0))}); },
       "op70(op12(x,a),op12(1,0))"},
      {"(x<>1)·(a=-3)", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpEqual, N("a"), Int(-3))}); },
       "op174(op12(x,a),op12(1,-3))"},
      {"(x<>1)·(a=b)", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpEqual, N("a"), N("b"))}); }, "err(43)"},
      {"(x<>1)·(y<2)", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpLess, N("y"), Int(2))}); }, "err(43)"},
      {"(x<>1)·(y<>2)", [] { return Product({Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpNotEqual, N("y"), Int(2))}); }, "err(43)"},
      {"a not-equal whose side fails", [] { return Product({Rel(kOpNotEqual, N("x"), Error(kCasOverflow)), Int(2)}); }, "err(16)"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
}

// The value of a side built from integers, x, y, sums and products; NaN otherwise.
double SideValue(const ExprNode* t, double x, double y) {
  switch (t->op) {
    case kOpInteger:
      return std::stod(number_test::IntText(t));
    case kOpName:
      // Only the first character of the name is looked at, which is enough because the random
      // sides use no names but x and y.
      return CasLeafName(t)[0] == 'x' ? x : CasLeafName(t)[0] == 'y' ? y : NAN;
    case kOpSum:
    case kOpProduct: {
      // Starts at the neutral element, 0 for a sum and 1 for a product, so the first argument is
      // taken unchanged. A NaN from one argument spreads to the whole side.
      double acc = t->op == kOpSum ? 0 : 1;
      for (int i = 0; i < t->argc; ++i) {
        const double v = SideValue(CasGetArg(t, i), x, y);
        acc = t->op == kOpSum ? acc + v : acc * v;
      }
      return acc;
    }
    default:
      // With NaN on a side, the ordering tests and == in Holds come out false, while != comes out
      // true.
      return NAN;
  }
}

// Whether a relation (or, for a plain operand, true) holds at (x, y).
bool Holds(const ExprNode* r, double x, double y) {
  // Depends on the numbering of the operators: = to >= are consecutive (70 to 74), while <> lies
  // apart at 174 and has to be named separately. Integers among the operands put no condition on
  // the point and count as true.
  if (r->op < kOpEqual || (r->op > kOpGreaterEqual && r->op != kOpNotEqual)) return true;
  const double a = SideValue(CasGetArg(r, 0), x, y), b = SideValue(CasGetArg(r, 1), x, y);
  switch (r->op) {
    case kOpEqual: return a == b;
    case kOpNotEqual: return a != b;
    case kOpLess: return a < b;
    case kOpGreater: return a > b;
    case kOpLessEqual: return a <= b;
    // The check at the top lets just the six relation operators through, so what remains here is
    // >=.
    default: return a >= b;
  }
}

// Checks the rules by sampling where the tables check fixed shapes. A result may be weaker than
// its operands, but it may not fail at a point where they all hold.
TEST_F(AssistTest, RelationArithmeticOnlyDrawsWhatFollows) {
  // Random sums and products of relations and integers: wherever every
  // operand holds, the result must hold too; what cannot be carried is an
  // error node, never a relation that is wrong somewhere.
  std::mt19937 rng(20261213);
  // Returns 0 to n - 1, so pick(7) - 3 ranges from -3 to 3. Every draw shares one seeded
  // generator, so adding or moving a draw changes all the cases that follow it.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // One side in three is an integer from -3 to 3, one in three an integer from 1 to 5, and the
  // rest are sums such as x + (-2). The positive range makes relations with positive sides more
  // frequent, which products of two inequalities need in order to be carried.
  auto side = [&]() -> ExprNode* {
    switch (pick(3)) {
      case 0: return Int(pick(7) - 3);
      case 1: return Int(pick(5) + 1);
      default: return Op(kOpSum, {N(pick(2) ? "x" : "y"), Int(pick(7) - 3)});
    }
  };
  const int kOps[] = {kOpLess, kOpGreater, kOpLessEqual, kOpGreaterEqual, kOpEqual, kOpNotEqual};
  int carried = 0;
  for (int k = 0; k < 400; ++k) {
    const bool product = pick(2);
    std::vector<ExprNode*> operands;
    // Draws two to four operands, about two thirds of them relations and the others integers from
    // -3 to 3. Zero and negative factors therefore turn up often enough to exercise the sign
    // rules.
    for (int n = pick(3) + 2; n > 0; --n)
      operands.push_back(pick(3) ? Op(kOps[pick(6)], {side(), side()}) : Int(pick(7) - 3));
    ExprNode* node = CasNewNode(product ? kOpProduct : kOpSum, 0);
    for (ExprNode* a : operands) CasAppendArg(node, a);
    // The builder takes over node, so the operands are read later from a copy made beforehand. The
    // copy stays with the test and also supplies the text for failure messages.
    ExprNode* input = CasCopyTree(node);
    std::string shownInput = command_text::Tree(input), shownResult;
    const int code = Run([&] {
      ExprNode* r = product ? CasAssistProduct(node) : CasAssistSum(node);
      shownResult = command_text::Tree(r);
      // Error nodes and other results that are not relations claim nothing about x and y, so they
      // are neither sampled nor counted.
      if (CasIsRelation(r)) {
        ++carried;
        std::uniform_real_distribution<double> coordinate(-5, 5);
        for (int trial = 0; trial < 200; ++trial) {
          // Integer points too, so that equations and not-equals are met.
          const double x = trial % 2 ? coordinate(rng) : pick(11) - 5, y = trial % 2 ? coordinate(rng) : pick(11) - 5;
          // A point where some operand fails says nothing about the result, so only points
          // satisfying every operand are tested. For operands x<3 and y>1, the point (0, 2) counts
          // and (4, 2) is skipped.
          bool all = true;
          for (int i = 0; i < input->argc; ++i) all = all && Holds(CasGetArg(input, i), x, y);
          if (all) {
            EXPECT_TRUE(Holds(r, x, y)) << shownInput << " gave " << shownResult << " at " << x << ", " << y;
          }
        }
      }
      CasFreeTree(r);
    });
    // Freed outside Run, so the copy is released even when the builder raises.
    CasFreeTree(input);
    // A raise is accepted only as kCasWrongType; any other code fails the test, with the input
    // shown.
    EXPECT_TRUE(code == 0 || code == kCasWrongType) << shownInput << " raised " << code;
  }
  // Keeps the test from passing because nearly everything was refused: of the 400 inputs, at least
  // 101 must come back as relations.
  EXPECT_GT(carried, 100);
}

TEST_F(AssistTest, ASignFromAStoredValue) {
  // y holds -5: its sign is known once its value is looked at, so the direction turns.
  McsInstallNumtextServices();
  // The inner assertion checks the status of the store, the outer one that nothing was raised on
  // the way.
  ASSERT_EQ(Run([] { ASSERT_EQ(CasStoreValueAs(Int(-5), "y"), 0); }), 0);
  // The same product gives err(43) when y has no value. The stored -5 is used only to find the
  // sign: y itself remains in the result, and < turns into >.
  EXPECT_EQ(Build([] { return Product({Rel(kOpLess, N("x"), Int(3)), N("y")}); }), "op72(op12(x,y),op12(3,y))");
}

TEST_F(AssistTest, PowersOfInequalitiesAndNotEquals) {
  auto power = [](ExprNode* base, ExprNode* exponent) { return CasAssistPowerOf(base, exponent); };
  // An odd power preserves order, so (x<y)^3 keeps <. Squaring needs sides known not to be
  // negative: x=-4 satisfies x<3, yet 16 is not below 9, whereas π<x makes both sides positive. A
  // negative exponent on positive sides turns the direction, since the larger number has the
  // smaller reciprocal. An equation in the exponent gives its left side to the left power and its
  // right side to the right one. With an exponent of unknown value the power stays as written.
  const Case kCases[] = {
      {"(x<y)^3", [=] { return power(Rel(kOpLess, N("x"), N("y")), Int(3)); }, "op71(op14(x,3),op14(y,3))"},
      {"(x<3)^2: x may be below -3", [=] { return power(Rel(kOpLess, N("x"), Int(3)), Int(2)); }, "err(16)"},
      {"(π<x)^2", [=] { return power(Rel(kOpLess, CasNewNode(kOpPi, 0), N("x")), Int(2)); }, "op71(op14(op8(),2),op14(x,2))"},
      {"(π<x)^(-1)", [=] { return power(Rel(kOpLess, CasNewNode(kOpPi, 0), N("x")), Int(-1)); },
       "op72(op14(op8(),-1),op14(x,-1))"},
      {"(2<x)^(a=3)", [=] { return power(Rel(kOpLess, Int(2), N("x")), Rel(kOpEqual, N("a"), Int(3))); },
       "op71(op14(2,a),op14(x,3))"},
      {"(x<3)^y stays", [=] { return power(Rel(kOpLess, N("x"), Int(3)), N("y")); }, "op14(op71(x,3),y)"},
      {"(x<3)^(y<2)", [=] { return power(Rel(kOpLess, N("x"), Int(3)), Rel(kOpLess, N("y"), Int(2))); }, "err(43)"},
      {"(x<>y)^3", [=] { return power(Rel(kOpNotEqual, N("x"), N("y")), Int(3)); }, "op174(op14(x,3),op14(y,3))"},
      {"(x<>1)^2: x = -1", [=] { return power(Rel(kOpNotEqual, N("x"), Int(1)), Int(2)); }, "err(16)"},
      {"(x<>0)^2", [=] { return power(Rel(kOpNotEqual, N("x"), Int(0)), Int(2)); }, "op174(op14(x,2),0)"},
      {"(x<>y)^(a=3)", [=] { return power(Rel(kOpNotEqual, N("x"), N("y")), Rel(kOpEqual, N("a"), Int(3))); },
       "op174(op14(x,a),op14(y,3))"},
      {"(x<>1)^(y<>2)", [=] { return power(Rel(kOpNotEqual, N("x"), Int(1)), Rel(kOpNotEqual, N("y"), Int(2))); }, "err(43)"},
  };
  {
    // Odd powers keep a not-equal only where no other root of unity could meet it.
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
    // These cases run with complex results switched off, because the expected trees for (x<>y)^3
    // and (x<>y)^(a=3) hold only over the reals.
    for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
  }
  // Outside the scope complex values count again: a complex cube root of unity differs from 1, but
  // its cube is 1, so x<>1 does not lead to x^3<>1.
  EXPECT_EQ(Build([] { return CasAssistPowerOf(Rel(kOpNotEqual, N("x"), Int(1)), Int(3)); }), "err(16)");
  // Called on their own, the relation powers refuse lists and an exponent whose value fails.
  const Case kDirect[] = {
      {"(x<3)^{1,2}", [] { return CasPowerOfInequality(Op(kOpPower, {Rel(kOpLess, N("x"), Int(3)), Row({1, 2})}), false); },
       "err(43)"},
      {"(x<3)^error", [] { return CasPowerOfInequality(Op(kOpPower, {Rel(kOpLess, N("x"), Int(3)), Error(kCasOverflow)}), false); },
       "err(16)"},
      {"(x<>1)^[[1]]", [] { return CasPowerOfInequality(Op(kOpPower, {Rel(kOpNotEqual, N("x"), Int(1)), Matrix(1, 1)}), true); },
       "err(43)"},
  };
  for (const Case& c : kDirect) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
}

TEST_F(AssistTest, QuotientsOfIntegers) {
  // An integer times an integer to the power -1 becomes a single fraction node (op5) in either
  // order of the factors, with the sign moved to the numerator: 2·(-3)^(-1) gives -2/3. A symbol,
  // a zero base or the exponent -2 leaves the product as it was.
  const Case kCases[] = {
      {"2·3^(-1)", [] { return Product({Int(2), Op(kOpPower, {Int(3), Int(-1)})}); }, "op5(2,3)"},
      {"3^(-1)·2", [] { return Product({Op(kOpPower, {Int(3), Int(-1)}), Int(2)}); }, "op5(2,3)"},
      {"2·(-3)^(-1)", [] { return Product({Int(2), Op(kOpPower, {Int(-3), Int(-1)})}); }, "op5(-2,3)"},
      {"2·0^(-1) stays for the evaluation to report",
       [] { return Product({Int(2), Op(kOpPower, {Int(0), Int(-1)})}); }, "op12(2,op14(0,-1))"},
      {"a·3^(-1)", [] { return Product({N("a"), Op(kOpPower, {Int(3), Int(-1)})}); }, "op12(a,op14(3,-1))"},
      {"2·3^(-2)", [] { return Product({Int(2), Op(kOpPower, {Int(3), Int(-2)})}); }, "op12(2,op14(3,-2))"},
      {"2/3", [] { return CasAssistDivide(Op(kOpDivide, {Int(2), Int(3)})); }, "op5(2,3)"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
  // An application keeps its quotient as written while the divisor's inverse is no error.
  CasBeginAppEval();
  // Both quotients have to be built before CasEndAppEval, as the setting changes the outcome: a/b
  // stays a quotient node (op122) here, while the same call after the end gives a·b^(-1).
  const std::string kept = Build([] { return CasAssistDivide(Op(kOpDivide, {N("a"), N("b")})); });
  const std::string failing = Build([] { return CasAssistDivide(Op(kOpDivide, {N("a"), Error(kCasOverflow)})); });
  CasEndAppEval();
  EXPECT_EQ(kept, "op122(a,b)");
  EXPECT_EQ(failing, "err(15)");
  EXPECT_EQ(Build([] { return CasAssistDivide(Op(kOpDivide, {N("a"), N("b")})); }), "op12(a,op14(b,-1))");
}

TEST_F(AssistTest, PowersNegationAndQuotients) {
  struct Case {
    const char* what;
    std::function<ExprNode*()> fn;
    const char* expected;
  };
  // An equation raised to a power becomes an equation of powers, and a list in the exponent yields
  // one such equation per element. An inequality in the exponent is refused with err(43). A square
  // root is rewritten as a power with the fraction 1/2, and negating x<3 turns it into a >
  // relation.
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
      // Compares five characters: "op72(" pins the turned inequality, and "op7(o" pins a list
      // whose first element is an operator node.
      EXPECT_EQ(got.substr(0, 5), std::string(c.expected).substr(0, 5)) << c.what << " gave " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
  // The flags start as false, so a raise before they are filled in makes the first two
  // expectations fail.
  bool absOrSqrt[3] = {};
  Run([&] {
    // Three probes: abs(x), x^(1/2) and 2^(1/2). The last has the same exponent as the second but
    // a number as its base, and must not count as a square root.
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

TEST_F(AssistTest, NegationKeepsItsArgumentsApart) {
  // Expected texts are prefixes here, so "op174(" checks the relation and leaves its sides open.
  // Negation turns >= into <= but keeps <>. A string argument comes back as an error node, whereas
  // a relation with one side missing raises.
  const Case kCases[] = {
      {"-(2/3)", [] { return CasAssistNegate(Op(kOpNegate, {CasMakeFraction(2, 3)})); }, "op5(-2,3)"},
      {"-0 stays", [] { return CasAssistNegate(Op(kOpNegate, {Int(0)})); }, "op120(0)"},
      {"-(x<>1)", [] { return CasAssistNegate(Op(kOpNegate, {Rel(kOpNotEqual, N("x"), Int(1))})); }, "op174("},
      {"-(x>=1)", [] { return CasAssistNegate(Op(kOpNegate, {Rel(kOpGreaterEqual, N("x"), Int(1))})); }, "op73("},
      {"-\"s\"", [] { return CasAssistNegate(Op(kOpNegate, {CasStringNode("s")})); }, "err(43)"},
      {"-error", [] { return CasAssistNegate(Op(kOpNegate, {Error(kCasOverflow)})); }, "err(15)"},
      {"-{1,2}", [] { return CasAssistNegate(Op(kOpNegate, {Row({1, 2})})); }, "op7("},
      {"-(<)", [] { return CasAssistNegate(Op(kOpNegate, {Op(kOpLess, {N("x")})})); }, "raised 43"},
  };
  for (const Case& c : kCases) {
    const std::string got = Build(c.fn);
    // Re-evaluated sides may be simplified: a relation or list is pinned by its head.
    EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << c.what << " gave " << got;
  }
}

TEST_F(AssistTest, LogicThreadsOverListsAndRefusesStringsAndMatrices) {
  // Logic operators go into lists element by element: a plain operand is repeated for each
  // element, and two lists are paired by position. Lists of different length raise 9 and an empty
  // list raises 43. A string is found even below a nested not, and it raises instead of giving an
  // error node as negation does.
  const Case kCases[] = {
      {"a and b", [] { return CasAssistLogic(Op(kOpAnd, {N("a"), N("b")})); }, "op75(a,b)"},
      {"not {a,b}", [] { return CasAssistLogic(Op(kOpNot, {Op(kOpList, {N("a"), N("b")})})); }, "op7(op77(a),op77(b))"},
      {"{a,b} or c", [] { return CasAssistLogic(Op(kOpOr, {Op(kOpList, {N("a"), N("b")}), N("c")})); },
       "op7(op76(a,c),op76(b,c))"},
      {"{a,b} xor {c,d}",
       [] { return CasAssistLogic(Op(kOpXor, {Op(kOpList, {N("a"), N("b")}), Op(kOpList, {N("c"), N("d")})})); },
       "op7(op78(a,c),op78(b,d))"},
      {"{a,b} and {c}", [] { return CasAssistLogic(Op(kOpAnd, {Op(kOpList, {N("a"), N("b")}), Op(kOpList, {N("c")})})); },
       "raised 9"},
      {"not {}", [] { return CasAssistLogic(Op(kOpNot, {Row({})})); }, "raised 43"},
      {"a and (not \"s\")", [] { return CasAssistLogic(Op(kOpAnd, {N("a"), Op(kOpNot, {CasStringNode("s")})})); },
       "raised 43"},
      {"a or [[1]]", [] { return CasAssistLogic(Op(kOpOr, {N("a"), Matrix(1, 1)})); }, "raised 43"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
}

TEST_F(AssistTest, UnaryPreparation) {
  constexpr int kOpAbs = 16;
  // The preparation returns the call unchanged for a symbol, applies it to each element of a list,
  // and hands back an error for a string, a logical expression or an argument that is already an
  // error.
  const Case kCases[] = {
      {"abs(x)", [] { return CasAssistUnaryPrepare(Op(kOpAbs, {N("x")})); }, "op16(x)"},
      {"abs(\"s\")", [] { return CasAssistUnaryPrepare(Op(kOpAbs, {CasStringNode("s")})); }, "err(43)"},
      {"abs(error)", [] { return CasAssistUnaryPrepare(Op(kOpAbs, {Error(kCasOverflow)})); }, "err(15)"},
      {"abs(a and b)", [] { return CasAssistUnaryPrepare(Op(kOpAbs, {Op(kOpAnd, {N("a"), N("b")})})); }, "err(43)"},
      {"abs({a,b})", [] { return CasAssistUnaryPrepare(Op(kOpAbs, {Op(kOpList, {N("a"), N("b")})})); }, "op7(op16(a),op16(b))"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Build(c.fn), c.expected) << c.what;
  bool numeric = false;
  ASSERT_EQ(Run([&] {
    ExprNode* r = CasAssistUnaryPrepare(Op(kOpAbs, {Int(-2)}));
    // The numeric mark is a flag on the node and is not compared in the table above, so it is read
    // directly before the tree is freed.
    numeric = (r->flags & kNodeNumeric) != 0;
    CasFreeTree(r);
  }), 0);
  EXPECT_TRUE(numeric);
}

TEST_F(AssistTest, RecallAllVariables) {
  McsInstallNumtextServices();
  ASSERT_EQ(Run([] {
    ASSERT_EQ(CasStoreValueAs(CasMakeBinary(kOpSum, N("b"), Int(1)), "a"), 0);
    ASSERT_EQ(CasStoreValueAs(Int(2), "b"), 0);
  }), 0);
  // Recall follows values through other variables: a leads to b+1 and b to 2, which gives 3. The
  // name z has no value and stays.
  EXPECT_EQ(Build([] { return CasRecallAllVariables(Op(kOpProduct, {N("a"), N("z")})); }), "op12(3,z)");
  // In Assist mode the stored values are recalled all the same.
  CasAssistSwitchOn();
  CasSetAssistMode(1);
  const std::string assist = Build([] { return CasRecallAllVariables(Op(kOpList, {N("b"), N("z")})); });
  // A user function f(x) = x^2 (the interpreter's layout: parameters, body),
  // which Assist mode would leave as a call, is carried out.
  const std::string text = std::string("x") + '\0' + "x^2" + '\0';
  // The record is a 16-byte header followed by the text, with the text length at offset 4 and the
  // mode at offset 8. The text here is "x", a zero byte, "x^2" and a zero byte, 6 bytes in all, so
  // the data grows to 22 bytes and is padded to 24, a multiple of 4.
  std::vector<uint8_t> data(16, 0);
  const uint32_t length = static_cast<uint32_t>(text.size()), mode = 3;
  std::memcpy(&data[4], &length, 4);
  std::memcpy(&data[8], &mode, 4);
  data.insert(data.end(), text.begin(), text.end());
  while (data.size() % 4) data.push_back(0);
  char folder[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(folder);
  constexpr uint8_t kTypeFunction = 72;  // a function variable
  ASSERT_EQ(McsWriteVariable(folder, "f", kTypeFunction, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
  // Calls f with b, which holds 2, so the expected "4" needs both the argument recalled and the
  // body x^2 carried out.
  const std::string call = Build([] { return CasRecallAllVariables(Op(kOpCall, {N("f"), Op(kOpList, {N("b")})})); });
  CasAssistSwitchOff();
  EXPECT_EQ(assist, "op7(2,z)");
  EXPECT_EQ(call, "4");
  // Values defined in a circle end with the engine's memory error, not a hang.
  ASSERT_EQ(Run([] {
    // p is q+1 and q is p+1, so each replacement brings in the other name again and the recall has
    // no natural end.
    ASSERT_EQ(CasStoreValueAs(CasMakeBinary(kOpSum, N("q"), Int(1)), "p"), 0);
    ASSERT_EQ(CasStoreValueAs(CasMakeBinary(kOpSum, N("p"), Int(1)), "q"), 0);
  }), 0);
  EXPECT_EQ(Build([] { return CasRecallAllVariables(N("p")); }), "raised 4");
}

TEST_F(AssistTest, EvaluatedArgumentsReplaceTheirOldTrees) {
  // Each evaluation frees the argument it replaces: kept, 400 rounds of a
  // 200-element list would fill the engine's memory.
  const int code = Run([] {
    std::vector<long> values(200, 7);
    ExprNode* list = CasNewNode(kOpList, 0);
    for (long v : values) CasAppendArg(list, Int(v));
    ExprNode* node = Op(kOpSum, {Int(1), list, Int(2)});
    // The innermost call runs first, and each call returns the node that the next one works on.
    // The list is the second argument, so every round replaces its 200 elements; if the old trees
    // were kept, at least 80,000 leaves would pile up.
    for (int round = 0; round < 400; ++round) node = CasEvalArgsAfterFirst(CasEvalSecondArg(CasEvalFirstArg(node)));
    CasFreeTree(node);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(AssistTest, MatrixDimensions) {
  // Both sizes start at -1, so a check that leaves them unset cannot pass. A 2×3 matrix times a
  // 3×2 one takes the rows of the first and the columns of the second, giving 2×2.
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
  // Code 9 stands for sizes that do not fit: powers and ln need a square matrix, and 2×3 times 2×3
  // fails because 3 columns meet 2 rows. Code 43 stands for operands that cannot be combined at
  // all, and 0 means that nothing is raised.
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
    // The check does not take over the tree, so the pointer is kept outside Run and can still be
    // freed after a raise.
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
    // Frees the tree whether the check returns or raises, which relies on a raise running the
    // destructors of local objects.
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
  // Static, so that the hook can set it without capturing anything. The start value -1 differs
  // from both modes and shows whether the hook ran at all.
  static int seenMode = -1;
  CasSetDispatchHook([](ExprNode* node) -> ExprNode* {
    // Only names are intercepted. The first name evaluated, a side of a=b, records the mode in
    // force and then raises in the middle of the evaluation.
    if (node->op != kOpName) return nullptr;
    seenMode = CasGetAssistMode();
    CasThrow(kCasStop);
    return nullptr;  // a raise with no level open returns
  });
  const int code = Run([] {
    ExprNode* r = CasAssistSum(Op(kOpSum, {Op(kOpEqual, {N("a"), N("b")}), Int(2)}));
    CasFreeTree(r);
  });
  // Removes the hook before anything else is evaluated; left in place, it would stop the
  // evaluation of any name.
  CasClearEvalHooks();
  EXPECT_EQ(code, kCasStop);
  // The sum evaluates its sides with Assist mode off, so the hook must have seen 0, and the mode
  // must be back at 1 although the evaluation never finished.
  EXPECT_EQ(seenMode, 0);
  EXPECT_EQ(CasGetAssistMode(), 1);
  CasAssistSwitchOff();
}

}}  // namespace
