// Sums, products and powers that simplify as they are built: worked
// examples checked as trees, and exact agreement with GMP at random values.
#include "cas/algebra/arith.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using ArithTest = EngineTest;

// Checks the algebra of sums, products, quotients and powers in two ways. Table tests build an
// unsimplified tree, evaluate it inside Run and compare its printed form with an expected string,
// while further tests set switches or mark the signs of names before calling the simplifiers
// directly. The random tests need no expected strings: one compares two sorts, the other evaluates
// a generated expression and compares exact rational values before and after. The tests share the
// engine's session and node memory, so switches are scoped or reset, and CasMemoryReset runs
// between table rows and random rounds.
ExprNode* N(const char* name) { return CasNameNode(name); }
// The node keeps its two arguments as given, so a test decides when simplification happens by
// calling CasEval or one of the simplifiers on it.
ExprNode* Plain(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
// Gives one sum node with three arguments rather than a sum nested in a sum. CasAppendArg extends
// s in place, which is why s itself is returned.
ExprNode* Sum3(ExprNode* a, ExprNode* b, ExprNode* c) {
  ExprNode* s = Plain(kOpSum, a, b);
  CasAppendArg(s, c);
  return s;
}

// One table row. The tree is held as a function instead of a node, so it is built inside Run when
// its row is reached, and the table holds no nodes when CasMemoryReset is called between rows.
struct Example {
  const char* what;
  std::function<ExprNode*()> tree;  // built plainly, then evaluated
  // The text Show gives for the result. Names print as op3() without their spelling, so a row with
  // several names checks the shape of the tree but not which name stands where.
  const char* expected;
};

// In the expected strings op12 is a product, op13 a sum, op14 a power, op7 a list and op11 an
// infinity with its direction inside, so op11(-1) is minus infinity. Relations print as op70 for
// equal, op71 for less, op72 for greater and op174 for not equal. A leading ~ marks a decimal, a
// pair in brackets is a complex number, and err(n) is an error node. Exact and decimal numbers
// differ in print: 1.5 + 1/2 must give ~2, not 2.
TEST_F(ArithTest, WorkedExamples) {
  // Relations combine side by side. For (x < 1) + (y > 2) the second is read as 2 < y, which gives
  // x + 2 < 1 + y. Multiplying x < 1 by -2 turns it into -2x > -2, and multiplying by 0 leaves the
  // equation 0 = 0. Where the direction depends on a sign that is not known, as in (x < 1)·y, the
  // answer is err(16). Roots of numbers merge under one exponent: 2^(1/2)·6^(1/2) is 12^(1/2),
  // which comes out as 2·3^(1/2).
  const Example kExamples[] = {
      {"x + 2x", [] { return Plain(kOpSum, N("x"), Plain(kOpProduct, Int(2), N("x"))); }, "op12(3,op3())"},
      {"2x - 2x", [] { return Plain(kOpSubtract, Plain(kOpProduct, Int(2), N("x")), Plain(kOpProduct, Int(2), N("x"))); }, "0"},
      {"x + x", [] { return Plain(kOpSum, N("x"), N("x")); }, "op12(2,op3())"},
      {"3 + x + 4", [] { return Sum3(Int(3), N("x"), Int(4)); }, "op13(7,op3())"},
      {"x·x", [] { return Plain(kOpProduct, N("x"), N("x")); }, "op14(op3(),2)"},
      {"x^2·x^-2", [] { return Plain(kOpProduct, Plain(kOpPower, N("x"), Int(2)), Plain(kOpPower, N("x"), Int(-2))); }, "1"},
      {"3·3^-2", [] { return Plain(kOpProduct, Int(3), Plain(kOpPower, Int(3), Int(-2))); }, "1/3"},
      {"-(a + b)", [] { return CasMakeUnary(kOpNegate, Plain(kOpSum, N("a"), N("b"))); }, "op13(op12(-1,op3()),op12(-1,op3()))"},
      {"1.5 + 1/2", [] { return Plain(kOpSum, Dec("1.5"), Frac(1, 2)); }, "~2"},
      {"0·∞", [] { return Plain(kOpProduct, Int(0), CasMakePlusInfinity()); }, "err(201)"},
      {"∞ - ∞", [] { return Plain(kOpSubtract, CasMakePlusInfinity(), CasMakePlusInfinity()); }, "err(201)"},
      {"(unsigned ∞) + ∞", [] { return Plain(kOpSum, CasMakeInfinity(), CasMakePlusInfinity()); }, "err(201)"},
      {"x + ∞", [] { return Plain(kOpSum, N("x"), CasMakePlusInfinity()); }, "op11(1)"},
      {"x·∞", [] { return Plain(kOpProduct, N("x"), CasMakePlusInfinity()); }, "op12(op11(1),op3())"},
      {"-2·∞", [] { return Plain(kOpProduct, Int(-2), CasMakePlusInfinity()); }, "op11(-1)"},
      {"{1, 2} + 3", [] { return Plain(kOpSum, Plain(kOpList, Int(1), Int(2)), Int(3)); }, "op7(4,5)"},
      {"{1, 2} + {1}", [] { return Plain(kOpSum, Plain(kOpList, Int(1), Int(2)), CasMakeUnary(kOpList, Int(1))); }, "err(9)"},
      {"error in a product", [] { return Plain(kOpProduct, N("x"), CasMakeError(16)); }, "err(16)"},
      {"string in a sum", [] { return Plain(kOpSum, N("x"), CasStringNode("a")); }, "err(43)"},
      {"truth value in a sum", [] { return Plain(kOpSum, N("x"), CasNewNode(kOpTrue, 0)); }, "err(2)"},
      {"2^(1/2)·3^(1/2)", [] { return Plain(kOpProduct, Plain(kOpPower, Int(2), Frac(1, 2)), Plain(kOpPower, Int(3), Frac(1, 2))); }, "op14(6,1/2)"},
      {"2^(1/2)·6^(1/2) through a merge", [] { return Plain(kOpProduct, Plain(kOpPower, Int(2), Frac(1, 2)), Plain(kOpPower, Int(6), Frac(1, 2))); }, "op12(2,op14(3,1/2))"},
      {"2^(-1/2)·6^(1/2)", [] { return Plain(kOpProduct, Plain(kOpPower, Int(2), Frac(-1, 2)), Plain(kOpPower, Int(6), Frac(1, 2))); }, "op14(3,1/2)"},
      {"x/x", [] { return Plain(kOpDivide, N("x"), N("x")); }, "1"},
      {"6/4", [] { return Plain(kOpDivide, Int(6), Int(4)); }, "3/2"},
      {"(-a - b)·c", [] { return Plain(kOpProduct, Plain(kOpSum, Plain(kOpProduct, Int(-1), N("a")), Plain(kOpProduct, Int(-1), N("b"))), N("c")); }, "op12(-1,op3(),op13(op3(),op3()))"},
      {"(x < 1) + 2", [] { return Plain(kOpSum, Plain(kOpLess, N("x"), Int(1)), Int(2)); }, "op71(op13(2,op3()),3)"},
      {"(x < 1)·(-2)", [] { return Plain(kOpProduct, Plain(kOpLess, N("x"), Int(1)), Int(-2)); }, "op72(op12(-2,op3()),-2)"},
      {"(x < 1)·0", [] { return Plain(kOpProduct, Plain(kOpLess, N("x"), Int(1)), Int(0)); }, "op70(0,0)"},
      {"(x < 1) + (y < 2)", [] { return Plain(kOpSum, Plain(kOpLess, N("x"), Int(1)), Plain(kOpLess, N("y"), Int(2))); }, "op71(op13(op3(),op3()),3)"},
      {"(x < 1) + (y > 2)", [] { return Plain(kOpSum, Plain(kOpLess, N("x"), Int(1)), Plain(kOpGreater, N("y"), Int(2))); }, "op71(op13(2,op3()),op13(1,op3()))"},
      {"(x <= 1) + (y = 2)", [] { return Plain(kOpSum, Plain(kOpLessEqual, N("x"), Int(1)), Plain(kOpEqual, N("y"), Int(2))); }, "op73(op13(op3(),op3()),3)"},
      {"(x < 1)·(y < 2), signs open", [] { return Plain(kOpProduct, Plain(kOpLess, N("x"), Int(1)), Plain(kOpLess, N("y"), Int(2))); }, "err(16)"},
      {"(x < 1)·y, sign open", [] { return Plain(kOpProduct, Plain(kOpLess, N("x"), Int(1)), N("y")); }, "err(16)"},
      {"(x ≠ 1) + 2", [] { return Plain(kOpSum, Plain(kOpNotEqual, N("x"), Int(1)), Int(2)); }, "op174(op13(2,op3()),3)"},
      {"(x ≠ 1) + (y ≠ 2)", [] { return Plain(kOpSum, Plain(kOpNotEqual, N("x"), Int(1)), Plain(kOpNotEqual, N("y"), Int(2))); }, "err(43)"},
      {"(x = 1) + 2", [] { return Plain(kOpSum, Plain(kOpEqual, N("x"), Int(1)), Int(2)); }, "op70(op13(2,op3()),3)"},
      {"(x = 1)·(y = 2)", [] { return Plain(kOpProduct, Plain(kOpEqual, N("x"), Int(1)), Plain(kOpEqual, N("y"), Int(2))); }, "op70(op12(op3(),op3()),2)"},
      {"(x < 1) + ∞", [] { return Plain(kOpSum, Plain(kOpLess, N("x"), Int(1)), CasMakePlusInfinity()); }, "err(16)"},
      {"{1, 2} + x + {3, 4}", [] { return Sum3(Plain(kOpList, Int(1), Int(2)), N("x"), Plain(kOpList, Int(3), Int(4))); }, "op7(op13(4,op3()),op13(6,op3()))"},
      {"(2 + 2i)·∞", [] { return Plain(kOpProduct, Cx(Int(2), Int(2)), CasMakePlusInfinity()); }, "op11((1,1))"},
      {"3i·∞", [] { return Plain(kOpProduct, Cx(Int(0), Int(3)), CasMakePlusInfinity()); }, "op11((0,1))"},
      {"(1 + 2i)·∞", [] { return Plain(kOpProduct, Cx(Int(1), Int(2)), CasMakePlusInfinity()); }, "op11((1,2))"},
      {"-∞·i", [] { return Plain(kOpProduct, CasMakeMinusInfinity(), Cx(Int(0), Int(1))); }, "op11((0,-1))"},
      {"∞ + ∞", [] { return Plain(kOpSum, CasMakePlusInfinity(), CasMakePlusInfinity()); }, "op11(1)"},
      {"∞ + ∞·i", [] { return Plain(kOpSum, CasMakePlusInfinity(), Plain(kOpProduct, Cx(Int(0), Int(1)), CasMakePlusInfinity())); }, "op13(op11((0,1)),op11(1))"},
      {"pi·(-∞)·x", [] { ExprNode* p = Plain(kOpProduct, CasMakePi(), CasMakeMinusInfinity()); CasAppendArg(p, N("x")); return p; }, "op12(op11(-1),op3())"},
      {"x + 0", [] { return Plain(kOpSum, N("x"), Int(0)); }, "op3()"},
      {"0 + [[1]]", [] { return Plain(kOpSum, Int(0), CasMakeUnary(kOpMatrix, CasMakeUnary(kOpMatrix, Int(1)))); }, "err(2)"},
      {"{} + 0", [] { return Plain(kOpSum, CasNewNode(kOpList, 0), Int(0)); }, "err(43)"},
      {"\"a\" + 0", [] { return Plain(kOpSum, CasStringNode("a"), Int(0)); }, "err(43)"},
      {"{} + 1", [] { return Plain(kOpSum, CasNewNode(kOpList, 0), Int(1)); }, "err(43)"},
      // Like factors by their bases: a number meets a power of itself, a
      // leading fraction is split around the merge.
      {"2·2^x", [] { return Plain(kOpProduct, Int(2), Plain(kOpPower, Int(2), N("x"))); }, "op14(2,op13(1,op3()))"},
      {"(2/3)·2^x", [] { return Plain(kOpProduct, Frac(2, 3), Plain(kOpPower, Int(2), N("x"))); }, "op12(1/3,op14(2,op13(1,op3())))"},
      {"x^(1/2)·x^(1/3)", [] { return Plain(kOpProduct, Plain(kOpPower, N("x"), Frac(1, 2)), Plain(kOpPower, N("x"), Frac(1, 3))); }, "op14(op3(),5/6)"},
      {"2^(1/2)·x^(1/2) stay apart", [] { return Plain(kOpProduct, Plain(kOpPower, Int(2), Frac(1, 2)), Plain(kOpPower, N("x"), Frac(1, 2))); }, "op12(op14(2,1/2),op14(op3(),1/2))"},
      {"x^a·x^b", [] { return Plain(kOpProduct, Plain(kOpPower, N("x"), N("a")), Plain(kOpPower, N("x"), N("b"))); }, "op14(op3(),op13(op3(),op3()))"},
      {"x^2.5·x^0.5", [] { return Plain(kOpProduct, Plain(kOpPower, N("x"), Dec("2.5")), Plain(kOpPower, N("x"), Dec("0.5"))); }, "op14(op3(),3)"},
  };
  // An algebraic error such as err(201) is an ordinary result node, so Run must return 0 for those
  // rows too. The text is kept in a std::string outside the lambda, so it can still be compared
  // once Run has returned.
  for (const Example& e : kExamples) {
    std::string shown;
    EXPECT_EQ(Run([&] { shown = Show(CasEval(e.tree())); }), 0) << e.what;
    EXPECT_EQ(shown, e.expected) << e.what;
    // Each row starts from reset node memory. No node pointer may be carried across this call,
    // which is why only the text in shown leaves the lambda.
    CasMemoryReset();
  }
}

// Shorthand for the tables; the power is left unevaluated like any other Plain node.
ExprNode* Pow(ExprNode* a, ExprNode* b) { return Plain(kOpPower, a, b); }
ExprNode* Fn(int op, ExprNode* a) { return CasMakeUnary(op, a); }
// Operation codes handed to Fn. The code for abs is also what the expected strings print, so
// op16(op3()) is the absolute value of a name.
constexpr int kAbs = 16, kLn = 19, kLog = 20, kExp = 18;

// Even and odd exponents need different rules. (x^2)^(1/2) must become abs(x), since x may be
// negative, while (-8)^(2/3) takes the real cube root -2 and squares it to 4. Relations follow the
// same care: x < 2 cubed stays x^3 < 8, because cubing keeps order, and x < -2 squared reverses to
// x^2 > 4, because both sides are negative. From x > -2 nothing follows for the squares, as x = -1
// gives 1 < 4 but x = 5 gives 25 > 4, hence err(16).
TEST_F(ArithTest, PowerExamples) {
  // Real mode throughout: the non-real cases fail with 17.
  const Example kExamples[] = {
      {"0^0", [] { return Pow(Int(0), Int(0)); }, "err(201)"},
      {"0^(-2)", [] { return Pow(Int(0), Int(-2)); }, "op11(0)"},
      {"0^(1/2)", [] { return Pow(Int(0), Frac(1, 2)); }, "0"},
      {"0^x", [] { return Pow(Int(0), N("x")); }, "op14(0,op3())"},
      {"x^0", [] { return Pow(N("x"), Int(0)); }, "1"},
      {"1^x", [] { return Pow(Int(1), N("x")); }, "1"},
      {"x^2.0", [] { return Pow(N("x"), Dec("2")); }, "op14(op3(),2)"},
      {"(-8)^(1/3)", [] { return Pow(Int(-8), Frac(1, 3)); }, "-2"},
      {"(-8)^(2/3)", [] { return Pow(Int(-8), Frac(2, 3)); }, "4"},
      {"(-4)^(1/2)", [] { return Pow(Int(-4), Frac(1, 2)); }, "err(17)"},
      {"(x^2)^(1/2)", [] { return Pow(Pow(N("x"), Int(2)), Frac(1, 2)); }, "op16(op3())"},
      {"(x^2)^(1/3)", [] { return Pow(Pow(N("x"), Int(2)), Frac(1, 3)); }, "op14(op3(),2/3)"},
      {"(x^3)^(1/2)", [] { return Pow(Pow(N("x"), Int(3)), Frac(1, 2)); }, "op14(op14(op3(),3),1/2)"},
      {"(x^2)^3", [] { return Pow(Pow(N("x"), Int(2)), Int(3)); }, "op14(op3(),6)"},
      {"(x^(1/2))^2", [] { return Pow(Pow(N("x"), Frac(1, 2)), Int(2)); }, "op3()"},
      {"abs(x)^2", [] { return Pow(Fn(kAbs, N("x")), Int(2)); }, "op14(op3(),2)"},
      {"abs(x)^3", [] { return Pow(Fn(kAbs, N("x")), Int(3)); }, "op12(op14(op3(),2),op16(op3()))"},
      {"(2x)^3", [] { return Pow(Plain(kOpProduct, Int(2), N("x")), Int(3)); }, "op12(8,op14(op3(),3))"},
      {"(4x)^(1/2)", [] { return Pow(Plain(kOpProduct, Int(4), N("x")), Frac(1, 2)); }, "op12(2,op14(op3(),1/2))"},
      {"e^(ln(x))", [] { return Pow(CasMakeE(), Fn(kLn, N("x"))); }, "op3()"},
      {"e^(2·ln(x))", [] { return Pow(CasMakeE(), Plain(kOpProduct, Int(2), Fn(kLn, N("x")))); }, "op14(op3(),2)"},
      {"10^(log(x))", [] { return Pow(Int(10), Fn(kLog, N("x"))); }, "op3()"},
      {"2^∞", [] { return Pow(Int(2), CasMakePlusInfinity()); }, "op11(1)"},
      {"(1/2)^∞", [] { return Pow(Frac(1, 2), CasMakePlusInfinity()); }, "0"},
      {"2^-∞", [] { return Pow(Int(2), CasMakeMinusInfinity()); }, "0"},
      {"x^∞", [] { return Pow(N("x"), CasMakePlusInfinity()); }, "err(201)"},
      {"∞^2", [] { return Pow(CasMakePlusInfinity(), Int(2)); }, "op11(1)"},
      {"∞^-1", [] { return Pow(CasMakePlusInfinity(), Int(-1)); }, "0"},
      {"2^(x + ∞)", [] { return Pow(Int(2), Plain(kOpSum, N("x"), CasMakePlusInfinity())); }, "op11(1)"},
      {"{2, 3}^2", [] { return Pow(Plain(kOpList, Int(2), Int(3)), Int(2)); }, "op7(4,9)"},
      {"x^(a < b)", [] { return Pow(N("x"), Plain(kOpLess, N("a"), N("b"))); }, "err(43)"},
      {"x^\"a\"", [] { return Pow(N("x"), CasStringNode("a")); }, "err(43)"},
      {"(x < 2)^2, x open", [] { return Pow(Plain(kOpLess, N("x"), Int(2)), Int(2)); }, "err(16)"},
      {"(x < -2)^2, reversed", [] { return Pow(Plain(kOpLess, N("x"), Int(-2)), Int(2)); }, "op72(op14(op3(),2),4)"},
      {"(x > -2)^2, open", [] { return Pow(Plain(kOpGreater, N("x"), Int(-2)), Int(2)); }, "err(16)"},
      {"(-8)^pi", [] { return Pow(Int(-8), CasMakePi()); }, "err(17)"},
      {"(x < 2)^3, kept", [] { return Pow(Plain(kOpLess, N("x"), Int(2)), Int(3)); }, "op71(op14(op3(),3),8)"},
      {"sqrt(4)", [] { return Fn(kOpSqrt, Int(4)); }, "2"},
      {"sqrt(x)", [] { return Fn(kOpSqrt, N("x")); }, "op14(op3(),1/2)"},
      {"exp(0)", [] { return Fn(kExp, Int(0)); }, "1"},
      {"exp(ln(x))", [] { return Fn(kExp, Fn(kLn, N("x"))); }, "op3()"},
      {"(-1)^(2/3)", [] { return Pow(Int(-1), Frac(2, 3)); }, "1"},
      {"(-1)^3", [] { return Pow(Int(-1), Int(3)); }, "-1"},
      {"(-1)^(1/2)", [] { return Pow(Int(-1), Frac(1, 2)); }, "err(17)"},
      {"(-2·pi)^(1/3)", [] { return Pow(Plain(kOpProduct, Int(-2), CasMakePi()), Frac(1, 3)); }, "op12(-1,op14(2,1/3),op14(op8(~3.14159265359),1/3))"},
      {"(-2)^(2·pi)", [] { return Pow(Int(-2), Plain(kOpProduct, Int(2), CasMakePi())); }, "err(17)"},
      {"(-pi)^(1/2)", [] { return Pow(Plain(kOpProduct, Int(-1), CasMakePi()), Frac(1, 2)); }, "err(17)"},
      {"e^(a + ln(b))", [] { return Pow(CasMakeE(), Plain(kOpSum, N("a"), Fn(kLn, N("b")))); }, "op12(op14(op9(~2.71828182846),op3()),op3())"},
      {"e^(ln(b) + 2·ln(c))", [] { return Pow(CasMakeE(), Plain(kOpSum, Fn(kLn, N("b")), Plain(kOpProduct, Int(2), Fn(kLn, N("c"))))); }, "op12(op14(op3(),2),op3())"},
      {"10^(x + log(u))", [] { return Pow(Int(10), Plain(kOpSum, N("x"), Fn(kLog, N("u")))); }, "op12(op14(10,op3()),op3())"},
      {"e^(i·pi)", [] { return Pow(CasMakeE(), Plain(kOpProduct, Cx(Int(0), Int(1)), CasMakePi())); }, "-1"},
      {"e^(i·pi/2)", [] { return Pow(CasMakeE(), Plain(kOpProduct, Cx(Int(0), Frac(1, 2)), CasMakePi())); }, "(0,1)"},
      {"e^(-3i·pi/2)", [] { return Pow(CasMakeE(), Plain(kOpProduct, Cx(Int(0), Frac(-3, 2)), CasMakePi())); }, "(0,1)"},
      {"e^(i·pi/3) by the exact tables", [] { return Pow(CasMakeE(), Plain(kOpProduct, Cx(Int(0), Frac(1, 3)), CasMakePi())); }, "op13(1/2,op12((0,1/2),op14(3,1/2)))"},
      {"e^(i·pi/7) stays", [] { return Pow(CasMakeE(), Plain(kOpProduct, Cx(Int(0), Frac(1, 7)), CasMakePi())); }, "op14(op9(~2.71828182846),op12((0,1/7),op8(~3.14159265359)))"},
      {"(-x - y)^2", [] { return Pow(Plain(kOpSum, Plain(kOpProduct, Int(-1), N("x")), Plain(kOpProduct, Int(-1), N("y"))), Int(2)); }, "op14(op13(op3(),op3()),2)"},
      {"(-x - y)^3", [] { return Pow(Plain(kOpSum, Plain(kOpProduct, Int(-1), N("x")), Plain(kOpProduct, Int(-1), N("y"))), Int(3)); }, "op12(-1,op14(op13(op3(),op3()),3))"},
      {"2^(x = 1)", [] { return Pow(Int(2), Plain(kOpEqual, N("x"), Int(1))); }, "op70(op14(2,op3()),2)"},
      {"(x ≠ 2)^2", [] { return Pow(Plain(kOpNotEqual, N("x"), Int(2)), Int(2)); }, "err(16)"},
      {"(x ≠ 0)^2", [] { return Pow(Plain(kOpNotEqual, N("x"), Int(0)), Int(2)); }, "op174(op14(op3(),2),0)"},
      {"(x ≠ 2)^3", [] { return Pow(Plain(kOpNotEqual, N("x"), Int(2)), Int(3)); }, "op174(op14(op3(),3),8)"},
      {"(x ≠ 2)^0", [] { return Pow(Plain(kOpNotEqual, N("x"), Int(2)), Int(0)); }, "op70(1,1)"},
      {"(x < 2)^(1/3)", [] { return Pow(Plain(kOpLess, N("x"), Int(2)), Frac(1, 3)); }, "op71(op14(op3(),1/3),op14(2,1/3))"},
      {"(x < 2)^(2/3), sign open", [] { return Pow(Plain(kOpLess, N("x"), Int(2)), Frac(2, 3)); }, "err(16)"},
      {"(x < -2)^(2/3)", [] { return Pow(Plain(kOpLess, N("x"), Int(-2)), Frac(2, 3)); }, "op72(op14(op3(),2/3),op14(4,1/3))"},
      {"(x < 2)^0, sign open", [] { return Pow(Plain(kOpLess, N("x"), Int(2)), Int(0)); }, "err(16)"},
      {"(x < -2)^0", [] { return Pow(Plain(kOpLess, N("x"), Int(-2)), Int(0)); }, "op70(1,1)"},
      {"(3 > 1/2)^∞", [] { return Pow(Plain(kOpGreater, Int(3), Frac(1, 2)), CasMakePlusInfinity()); }, "op72(op11(1),0)"},
      {"(3 > 1/2)^-∞", [] { return Pow(Plain(kOpGreater, Int(3), Frac(1, 2)), CasMakeMinusInfinity()); }, "op71(0,op11(1))"},
      {"(x > 2)^∞", [] { return Pow(Plain(kOpGreater, N("x"), Int(2)), CasMakePlusInfinity()); }, "err(16)"},
      {"(x < 2)^(y = 3)", [] { return Pow(Plain(kOpLess, N("x"), Int(2)), Plain(kOpEqual, N("y"), Int(3))); }, "op71(op14(op3(),op3()),8)"},
      {"(-2)^∞", [] { return Pow(Int(-2), CasMakePlusInfinity()); }, "op11(0)"},
      {"(-1/2)^∞", [] { return Pow(Frac(-1, 2), CasMakePlusInfinity()); }, "0"},
      // Square roots of products take the even powers out, with abs.
      {"(x^2·y)^(1/2)", [] { return Pow(Plain(kOpProduct, Pow(N("x"), Int(2)), N("y")), Frac(1, 2)); }, "op12(op14(op3(),1/2),op16(op3()))"},
      {"(x^2/y^2)^(1/2)", [] { return Pow(Plain(kOpProduct, Pow(N("x"), Int(2)), Pow(N("y"), Int(-2))), Frac(1, 2)); }, "op12(op14(op16(op3()),-1),op16(op3()))"},
      {"(-x^2·y)^(1/2)", [] { return Pow(Plain(kOpProduct, Int(-1), Plain(kOpProduct, Pow(N("x"), Int(2)), N("y"))), Frac(1, 2)); }, "op12(op14(op12(-1,op3()),1/2),op16(op3()))"},
      {"(x·y)^(1/2) stays", [] { return Pow(Plain(kOpProduct, N("x"), N("y")), Frac(1, 2)); }, "op14(op12(op3(),op3()),1/2)"},
      {"{2}^[[1]]", [] { return Pow(CasMakeUnary(kOpList, Int(2)), CasMakeUnary(kOpMatrix, CasMakeUnary(kOpMatrix, Int(1)))); }, "err(43)"},
  };
  // Declared outside the loop so that real mode covers all the rows. Rows such as (-4)^(1/2)
  // depend on it for err(17), and (-8)^(1/3) for the real root -2. Complex numbers written into a
  // tree are still evaluated: e^(i·pi) gives -1 here as well.
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
  for (const Example& e : kExamples) {
    std::string shown;
    EXPECT_EQ(Run([&] { shown = Show(CasEval(e.tree())); }), 0) << e.what;
    EXPECT_EQ(shown, e.expected) << e.what;
    CasMemoryReset();
  }
}

// Builds an infinity pointing along a given complex number, for directions that
// CasMakePlusInfinity and CasMakeMinusInfinity do not cover. InfinityToward of i prints as
// op11((0,1)).
ExprNode* InfinityToward(ExprNode* direction) { return CasMakeUnary(kOpInfinity, direction); }

// Runs without the real-mode scope of the previous test, so roots of negative numbers have complex
// values here. That is what lets (-2)^(1/4) lend an infinity the direction 1 + i: its angle is
// pi/4, and its size does not matter.
TEST_F(ArithTest, ComplexExponentsAndComplexDirections) {
  // For an exponent running to infinity along d, the real part of d·ln(base) tells growth from
  // decay. With base -1/2 and d = i, the i·pi in the logarithm contributes -pi, so the power tends
  // to 0. With base 2 and d = i the real part is 0, the power keeps turning without a limit, and
  // err(201) is expected. In the last row the exponents 5/4 + 5/4 = 5/2 reduce modulo 2 to 1/2,
  // and (-1)^(1/2) is i.
  const Example kExamples[] = {
      {"0^(1 + 2i)", [] { return Pow(Int(0), Cx(Int(1), Int(2))); }, "0"},
      {"0^(2i)", [] { return Pow(Int(0), Cx(Int(0), Int(2))); }, "err(201)"},
      {"∞^(1 + i)", [] { return Pow(CasMakePlusInfinity(), Cx(Int(1), Int(1))); }, "op11(0)"},
      {"∞^(-1 + i)", [] { return Pow(CasMakePlusInfinity(), Cx(Int(-1), Int(1))); }, "0"},
      {"∞^i", [] { return Pow(CasMakePlusInfinity(), Cx(Int(0), Int(1))); }, "err(201)"},
      {"(-∞)^∞(i)", [] { return Pow(CasMakeMinusInfinity(), InfinityToward(Cx(Int(0), Int(1)))); }, "0"},
      {"(-∞)^∞(-i)", [] { return Pow(CasMakeMinusInfinity(), InfinityToward(Cx(Int(0), Int(-1)))); }, "op11(0)"},
      {"(-1/2)^∞(i)", [] { return Pow(Frac(-1, 2), InfinityToward(Cx(Int(0), Int(1)))); }, "0"},
      {"(-1)^∞(-i)", [] { return Pow(Int(-1), InfinityToward(Cx(Int(0), Int(-1)))); }, "op11(1)"},
      {"2^∞(i)", [] { return Pow(Int(2), InfinityToward(Cx(Int(0), Int(1)))); }, "err(201)"},
      {"(2i)^∞(-i)", [] { return Pow(Cx(Int(0), Int(2)), InfinityToward(Cx(Int(0), Int(-1)))); }, "op11(1)"},
      {"(1/2 + i/2)^∞(1 + i)", [] { return Pow(Cx(Frac(1, 2), Frac(1, 2)), InfinityToward(Cx(Int(1), Int(1)))); }, "0"},
      {"(1/2 - i/2)^∞(1 + i)", [] { return Pow(Cx(Frac(1, 2), Frac(-1, 2)), InfinityToward(Cx(Int(1), Int(1)))); }, "err(201)"},
      {"(2 - 2i)^∞(1 + i)", [] { return Pow(Cx(Int(2), Int(-2)), InfinityToward(Cx(Int(1), Int(1)))); }, "op11(0)"},
      {"e^(i·pi)", [] { return Pow(CasMakeE(), Plain(kOpProduct, Cx(Int(0), Int(1)), CasMakePi())); }, "-1"},
      {"(x^(1/2))^(1/2)", [] { return Pow(Pow(N("x"), Frac(1, 2)), Frac(1, 2)); }, "op14(op3(),1/4)"},
      // A numeric factor after an infinity gives it its signum.
      {"∞·(-i)^(1/2)", [] { return Plain(kOpProduct, CasMakePlusInfinity(), Pow(Cx(Int(0), Int(-1)), Frac(1, 2))); }, "op11((1,-1))"},
      {"∞·(-2)^(1/4)", [] { return Plain(kOpProduct, CasMakePlusInfinity(), Pow(Int(-2), Frac(1, 4))); }, "op11((1,1))"},
      {"-∞·2^(1/2)", [] { return Plain(kOpProduct, CasMakeMinusInfinity(), Pow(Int(2), Frac(1, 2))); }, "op11(-1)"},
      {"(-x)^(3/2)·(-x)^(1/2)", [] { return Plain(kOpProduct, Pow(Plain(kOpProduct, Int(-1), N("x")), Frac(3, 2)), Pow(Plain(kOpProduct, Int(-1), N("x")), Frac(1, 2))); }, "op14(op3(),2)"},  // an integer sum goes through the power rules
      // -1 raised to the sum of the exponents modulo 2.
      {"(-1)^(5/4)·(-1)^(5/4)", [] { return Plain(kOpProduct, Pow(Int(-1), Frac(5, 4)), Pow(Int(-1), Frac(5, 4))); }, "(0,1)"},
  };
  // Same procedure as for the earlier tables, but with the complex setting left as the fixture
  // provides it.
  for (const Example& e : kExamples) {
    std::string shown;
    EXPECT_EQ(Run([&] { shown = Show(CasEval(e.tree())); }), 0) << e.what;
    EXPECT_EQ(shown, e.expected) << e.what;
    CasMemoryReset();
  }
}

TEST_F(ArithTest, ExponentsAreSplitOnlyWhileTheSwitchIsOnOutsideExpansion) {
  ASSERT_EQ(Run([] {
              // Builds 2^(1 + x) anew at each call, so the three different settings below are
              // tried on identical input and a changed answer can only come from the switches.
              auto power = [] { return Show(CasEval(Pow(Int(2), Plain(kOpSum, Int(1), N("x"))))); };
              EXPECT_EQ(power(), "op14(2,op13(1,op3()))");
              CasSplitExponentModeOn();
              // 2^(1 + x) is now written as 2·2^x. The same input came back with its exponent
              // whole one step earlier.
              EXPECT_EQ(power(), "op12(2,op14(2,op3()))");
              {
                // Expansion keeps the exponent whole.
                CasSwitchScope<CasGetExpandMode, CasSetExpandMode> expanding(1);
                EXPECT_EQ(power(), "op14(2,op13(1,op3()))");
              }
              // Resetting the session must also turn the split mode off. The two checks that
              // follow look at the switch itself and at its effect on an evaluation.
              CasResetSession();
              EXPECT_FALSE(CasSplitExponentMode());
              EXPECT_EQ(power(), "op14(2,op13(1,op3()))");
            }),
            0);
}

// The square root of a sum evaluates its base with the expand mode raised
// (so exponents in it stay whole) and puts the mode back; while expanding
// the rule stays off and the base is taken as it comes.
TEST_F(ArithTest, SquareRootOfASumRaisesTheExpandModeForItsOwnSteps) {
  ASSERT_EQ(Run([] {
              // Passes the power straight to CasSimplifyPower with its base unevaluated. The inner
              // 2^(1 + x) is therefore still whole when the square root rule receives it, and the
              // rule's own handling decides whether it gets split.
              auto root = [] {
                ExprNode* sum = Plain(kOpSum, Pow(Int(2), Plain(kOpSum, Int(1), N("x"))), N("y"));
                return Show(CasSimplifyPower(Plain(kOpPower, sum, CasMakeHalf())));
              };
              CasSplitExponentModeOn();
              // Control case: with the split mode on, an ordinary evaluation does split this
              // exponent. Without it, the whole exponent expected from root() would prove nothing.
              EXPECT_EQ(Show(CasEval(Pow(Int(2), Plain(kOpSum, Int(1), N("x"))))), "op12(2,op14(2,op3()))");
              EXPECT_EQ(root(), "op14(op13(op14(2,op13(1,op3())),op3()),1/2)");
              // The mode was 0 before root() and must be 0 again, or later evaluations would
              // silently stop splitting exponents.
              EXPECT_EQ(CasGetExpandMode(), 0);
              {
                CasSwitchScope<CasGetExpandMode, CasSetExpandMode> expanding(1);
                // The tree is the same as before, but here the caller's own expand mode keeps the
                // exponent whole. The check after it makes sure that the caller's value 1 survives
                // the call.
                EXPECT_EQ(root(), "op14(op13(op14(2,op13(1,op3())),op3()),1/2)");
                EXPECT_EQ(CasGetExpandMode(), 1);
              }
              // Turns the split mode off again so that it does not reach whatever runs next in
              // this session.
              CasResetSession();
            }),
            0);
}

// One decimal part makes the whole complex number decimal, so 1.5 + 2i prints as (~1.5,~2), and a
// zero imaginary part disappears. The quotient (1 + 2i)/(1 - i) is (1 + 2i)(1 + i)/2 = (-1 +
// 3i)/2, hence -0.5 and 1.5.
TEST_F(ArithTest, DecimalDivisionComplexNormalFormAndTheFinishingOperations) {
  const Example kExamples[] = {
      {"1.5/0.5", [] { return Plain(kOpDivide, Dec("1.5"), Dec("0.5")); }, "~3"},
      {"1.0/0", [] { return Plain(kOpDivide, Dec("1"), Int(0)); }, "err(44)"},
      {"(1.0 + 2i)/(1 - i)", [] { return Plain(kOpDivide, Cx(Dec("1"), Int(2)), Cx(Int(1), Int(-1))); }, "(~-0.5,~1.5)"},
      {"x/2.0", [] { return Plain(kOpDivide, N("x"), Dec("2")); }, "op12(~0.5,op3())"},
      {"1.5 + 0i", [] { return Cx(Dec("1.5"), Int(0)); }, "~1.5"},
      {"1.5 + 2i", [] { return Cx(Dec("1.5"), Int(2)); }, "(~1.5,~2)"},
  };
  for (const Example& e : kExamples) {
    std::string shown;
    EXPECT_EQ(Run([&] { shown = Show(CasEval(e.tree())); }), 0) << e.what;
    EXPECT_EQ(shown, e.expected) << e.what;
    CasMemoryReset();
  }
  ASSERT_EQ(Run([] {
              // The finishing operations must cope with nodes whose arguments have been used up.
              // An empty product becomes 1, an empty sum becomes 0, and a sum with one argument
              // becomes that argument.
              EXPECT_EQ(Show(CasFinishProduct(CasNewNode(kOpProduct, 0))), "1");
              EXPECT_EQ(Show(CasFinishSum(CasNewNode(kOpSum, 0))), "0");
              EXPECT_EQ(Show(CasFinishSum(CasMakeUnary(kOpSum, N("x")))), "op3()");
              EXPECT_EQ(Show(CasFinishSum(Plain(kOpSum, Int(1), Int(2)))), "3");
              // Set to false before each call, so a true value afterwards can only come from the
              // call just made.
              bool changed = false;
              // 0.00000001 counts as zero and is dropped from the sum, which leaves x alone. The
              // 0.00001 tried further down is kept and must leave changed false, so the two values
              // bracket the limit.
              EXPECT_EQ(Show(CasChopNearZero(Plain(kOpSum, Dec("0.00000001"), N("x")), &changed)), "op3()");
              EXPECT_TRUE(changed);
              changed = false;
              // The parts of a complex number are judged separately: the tiny imaginary part goes,
              // and the exact 2 remains as a real number.
              EXPECT_EQ(Show(CasChopNearZero(Cx(Int(2), Dec("0.000000001")), &changed)), "2");
              EXPECT_TRUE(changed);
              changed = false;
              // A factor that counts as zero takes the whole product with it, so the answer is 0
              // and not x.
              EXPECT_EQ(Show(CasChopNearZero(Plain(kOpProduct, Dec("0.000000001"), N("x")), &changed)), "0");
              changed = false;
              EXPECT_EQ(Show(CasChopNearZero(Plain(kOpSum, Dec("0.00001"), N("x")), &changed)), "op13(~1e-05,op3())");
              EXPECT_FALSE(changed);
              // The inner product is dissolved into the outer one and the arguments are sorted,
              // but nothing is multiplied: 3 and 2 stay separate factors. Combining them is left
              // to the caller.
              EXPECT_EQ(Show(CasMakeSortedFlatNode(kOpProduct, Plain(kOpProduct, N("x"), Int(2)), Int(3))), "op12(3,2,op3())") << "numbers first, by the simplification order";
              // Resolving also evaluates what was held, so 2·3 becomes 6 and x + x becomes 2x.
              // Releasing, on the next line, only takes the holding away: the product remains as
              // 2·3.
              EXPECT_EQ(Show(CasResolveHeldNodes(Plain(kOpSum, Plain(kOpHeldProduct, Int(2), Int(3)), CasMakeUnary(kOpHold, Plain(kOpSum, N("x"), N("x")))))), "op13(6,op12(2,op3()))");
              EXPECT_EQ(Show(CasReleaseHeldNodes(Plain(kOpSum, Plain(kOpHeldProduct, Int(2), Int(3)), CasMakeUnary(kOpHold, N("x"))))), "op13(op12(2,3),op3())");
            }),
            0);
}

// Both powers give the plain answer 1, so the flag is the only sign that the form was
// indeterminate. An ordinary power such as 2^5 must leave it unset.
TEST_F(ArithTest, OneToInfinityAndInfinityToZeroMarkTheIndeterminateForm) {
  ASSERT_EQ(Run([] {
              EXPECT_FALSE(CasGetIndeterminateForm());
              EXPECT_EQ(Show(CasPow(Int(2), Int(5))), "32");
              EXPECT_FALSE(CasGetIndeterminateForm());
              EXPECT_EQ(Show(CasPow(Int(1), CasMakePlusInfinity())), "1");
              EXPECT_TRUE(CasGetIndeterminateForm());
              // The flag was raised by 1^∞ and has to be cleared first, otherwise the check after
              // ∞^0 would pass on the old value.
              CasResetSession();
              EXPECT_FALSE(CasGetIndeterminateForm());
              EXPECT_EQ(Show(CasPow(CasMakeInfinity(), Int(0))), "1");
              EXPECT_TRUE(CasGetIndeterminateForm());
            }),
            0);
}

// The worked examples reject (x < 2)^2 because the sign of x is open. Marking x positive supplies
// the missing fact, and the same input then gives x^2 < 4.
TEST_F(ArithTest, AnInequalityToAPowerFollowsTheSignsOfItsSides) {
  ASSERT_EQ(Run([] {
              // x < 2 with x > 0 gives x^2 < 4; with x < -2 < 0 squaring reverses.
              ExprNode* x = N("x");
              CasMarkNamePositive(x, x, true);
              EXPECT_EQ(Show(CasPow(Plain(kOpLess, x, Int(2)), Int(2))), "op71(op14(op3(),2),4)");
              ExprNode* y = N("y");
              CasMarkNameNegative(y, y, true);
              EXPECT_EQ(Show(CasPow(Plain(kOpLess, y, Int(-2)), Int(2))), "op72(op14(op3(),2),4)");
              ExprNode* z = N("z");
              // Taking reciprocals of two positive sides reverses their order: 1 < z gives 1 >
              // z^-1. With z = 2 that reads 1 > 1/2.
              CasMarkNamePositive(z, z, true);
              EXPECT_EQ(Show(CasPow(Plain(kOpLess, Int(1), z), Int(-1))), "op72(1,op14(op3(),-1))");
            }),
            0);
}

TEST_F(ArithTest, TwoInequalitiesMultiplyWhenTheSignsOfAllFourSidesAreKnown) {
  ASSERT_EQ(Run([] {
              // x and z appear in more than one product below, so the first product takes copies
              // and the original nodes remain free to be placed in later trees.
              ExprNode* x = N("x");
              CasMarkNamePositive(x, x, true);
              ExprNode* z = N("z");
              CasMarkNamePositive(z, z, true);
              ExprNode* y = N("y");
              CasMarkNameNegative(y, y, true);
              // 1 < x and 2 < z: 2 < x·z.
              EXPECT_EQ(Show(CasMul(Plain(kOpLess, Int(1), CasCopyTree(x)), Plain(kOpLess, Int(2), CasCopyTree(z)))),
                        "op71(2,op12(op3(),op3()))");
              // 1 < x and y < -1: x·y < -1, from 1·(-y) < x·(-y) and -y > 1.
              EXPECT_EQ(Show(CasMul(Plain(kOpLess, Int(1), x), Plain(kOpLess, y, Int(-1)))), "op71(op12(op3(),op3()),-1)");
              // A side of open sign leaves the direction open.
              EXPECT_EQ(Show(CasMul(Plain(kOpLess, Int(1), z), Plain(kOpLess, N("w"), Int(-1)))), "err(16)");
            }),
            0);
}

// With an unmarked name the product x·∞ stays as it is, as the worked examples show. Knowing that
// x is negative is enough to turn it into minus infinity.
TEST_F(ArithTest, AnInfinityTakesTheSignOfAFactorKnownNegative) {
  ASSERT_EQ(Run([] {
              ExprNode* x = N("x");
              CasMarkNameNegative(x, x, true);
              EXPECT_EQ(Show(CasMul(x, CasMakePlusInfinity())), "op11(-1)");
            }),
            0);
}

TEST_F(ArithTest, ReplacingAndReevaluating) {
  ASSERT_EQ(Run([] {
              ExprNode* t = CasEval(Plain(kOpSum, Plain(kOpPower, N("x"), Int(2)), N("x")));
              // The replacement is made in a tree that has already been evaluated, and through a
              // pointer to the root pointer, so the root itself could be exchanged too. Both
              // places holding x must change: 3^2 + 3 = 12, whereas missing one would leave a name
              // in the result.
              ASSERT_TRUE(CasReplaceTree(&t, N("x"), Int(3)));
              EXPECT_EQ(Show(CasReevalMarkedChecked(t)), "12");
            }),
            0);
}

// Random sums, differences, products, quotients and integer powers of
// integers, fractions and three names, evaluated, agree with the input at
// random rational values of the names; simplifying again changes nothing, and
// no sum holds two like terms, no product two like factors.
class Expressions {
 public:
  // The generator depends on nothing but the seed, so a failing expression can be met again by
  // running the test again.
  explicit Expressions(uint32_t seed) : rng_(seed) {}
  ExprNode* Make(int depth) {
    // From depth 3 on only the three leaf cases can be drawn, which ends the recursion. Above
    // that, five of the eight draws make an operation. The leaf cases must therefore stay numbered
    // 0 to 2.
    const uint32_t r = rng_() % (depth >= 3 ? 3 : 8);
    switch (r) {
      case 0: return Int(static_cast<long>(rng_() % 9) - 4);
      // The numerator runs from -3 to 3 and the denominator from 1 to 4, so zero and fractions
      // that can be reduced, such as 2/4, are drawn, but a zero denominator is not.
      case 1: return Frac(static_cast<long>(rng_() % 7) - 3, 1 + rng_() % 4);
      case 2: return N(kNames[rng_() % 3]);
      case 3: return Plain(kOpSum, Make(depth + 1), Make(depth + 1));
      case 4: return Plain(kOpSubtract, Make(depth + 1), Make(depth + 1));
      case 5: return Plain(kOpProduct, Make(depth + 1), Make(depth + 1));
      case 6: return Plain(kOpDivide, Make(depth + 1), Make(depth + 1));
      // The exponent runs from -4 to 6. It is an integer node because Value can follow no other
      // kind, and the small range keeps the exact numbers manageable when powers are nested.
      default: return Plain(kOpPower, Make(depth + 1), Int(static_cast<long>(rng_() % 11) - 4));
    }
  }
  // Lets the test draw the values of the names from the same sequence as the expressions, so one
  // seed fixes the whole run.
  uint32_t Next() { return rng_(); }
  static constexpr const char* kNames[] = {"a", "b", "c"};

 private:
  std::mt19937 rng_;
};

// The exact value at the names' values; false on a division by zero or a non-rational result.
bool Value(const ExprNode* t, const mpq_class (&at)[3], mpq_class* out) {
  // Computes with GMP rationals by walking the tree, without calling the simplifiers under test.
  // It accepts unsimplified input as well as results, which is why it also handles subtraction,
  // division and negation.
  switch (t->op) {
    case kOpInteger: *out = mpq_class(mpz_class(IntText(t))); return true;
    case kOpFraction: {
      mpq_class n, d;
      if (!Value(CasGetArg(t, 0), at, &n) || !Value(CasGetArg(t, 1), at, &d) || d == 0) return false;
      *out = n / d;
      return true;
    }
    case kOpName:
      // Comparing the first letters is enough because kNames holds three different one-letter
      // names. The index found there also selects the value in at, so both arrays must keep the
      // same order.
      for (int i = 0; i < 3; ++i)
        if (CasLeafName(t)[0] == Expressions::kNames[i][0]) return *out = at[i], true;
      return false;
    case kOpSum: case kOpProduct: case kOpSubtract: case kOpDivide: {
      mpq_class acc;
      // The first argument starts the accumulator instead of 0 or 1, so the same loop serves all
      // four operations: a difference takes the later arguments away from the first, and a
      // quotient divides it by them in turn.
      if (!Value(CasGetArg(t, 0), at, &acc)) return false;
      for (int i = 1; i < t->argc; ++i) {
        mpq_class v;
        if (!Value(CasGetArg(t, i), at, &v)) return false;
        if (t->op == kOpSum) acc += v;
        else if (t->op == kOpSubtract) acc -= v;
        else if (t->op == kOpProduct) acc *= v;
        else if (v == 0) return false;
        else acc /= v;
      }
      *out = acc;
      return true;
    }
    case kOpNegate: {
      if (!Value(CasFirst(t), at, out)) return false;
      *out = -*out;
      return true;
    }
    case kOpPower: {
      mpq_class base;
      const ExprNode* e = CasGetArg(t, 1);
      // Roots and symbolic exponents have no rational value in general, so any exponent that is
      // not an integer node makes the value unavailable.
      if (e->op != kOpInteger || !Value(CasGetArg(t, 0), at, &base)) return false;
      long k = std::stol(IntText(e));
      // Tested before multiplying, because the reciprocal below would divide by zero.
      if (k < 0 && base == 0) return false;
      // Starting from 1 gives exponent 0 the value 1 for any base, zero included. This agrees with
      // the simplifier, which turns x^0 into 1 whatever x is later set to. For 2^-3 the loop
      // yields 8 and the result is 1/8.
      mpq_class r = 1;
      for (long i = 0; i < (k < 0 ? -k : k); ++i) r *= base;
      *out = k < 0 ? 1 / r : r;
      return true;
    }
    default:
      return false;
  }
}

// Treats a plain factor as a power of itself, so that x and x^2 are found to share the base x.
const ExprNode* BaseOf(const ExprNode* f) { return f->op == kOpPower && f->argc == 2 ? CasGetArg(f, 0) : f; }

// No sum holds two like terms and no product two factors of one base (numbers aside).
bool NoLikeParts(const ExprNode* t) {
  // Operations numbered up to kOpString are taken as leaves and not searched.
  if (t->op <= kOpString) return true;
  for (int i = 0; i < t->argc; ++i) {
    const ExprNode* a = CasGetArg(t, i);
    if (!NoLikeParts(a)) return false;
    // Numbers are exempt from the pairwise check, though the recursion above has already looked
    // inside them.
    if (CasNumberKind(a)) continue;
    for (int j = i + 1; j < t->argc; ++j) {
      const ExprNode* b = CasGetArg(t, j);
      if (CasNumberKind(b)) continue;
      // Coefficients are ignored, so 2x and 3x count as alike and should have been added to 5x.
      if (t->op == kOpSum && CasCompareIgnoringCoefficients(a, b) == 0) return false;
      // Powers of a number may stand side by side, so a numeric base is not counted as a repeat.
      if (t->op == kOpProduct && !CasNumberKind(BaseOf(a)) && CasTreesEqual(BaseOf(a), BaseOf(b))) return false;
    }
  }
  return true;
}

// The simplifiers' merge sort against the tree order's insertion sort: the
// same order, and equal arguments (2 and 2.0 compare equal by value) in the
// same places: last given first.
TEST_F(ArithTest, MergeSortAgreesWithTheInsertionSort) {
  std::mt19937 rng(3030);
  // Draws from few names and small numbers so that ties and near ties are frequent. The integers 1
  // and 2 also occur as decimals, which compare equal by value and so show whether both sorts
  // place equal arguments alike.
  auto term = [&rng]() -> ExprNode* {
    const char* names[] = {"a", "b", "x", "y"};
    ExprNode* name = N(names[rng() % 4]);
    switch (rng() % 6) {
      // The name was created before the kind of term was chosen, so the two numeric cases must
      // free it; the other cases use it in the term they return.
      case 0: CasFreeTree(name); return Int(static_cast<long>(rng() % 3));
      case 1: CasFreeTree(name); return Dec(rng() % 2 ? "1" : "2");
      case 2: return Plain(kOpPower, name, Int(static_cast<long>(rng() % 5) - 2));
      case 3: return Plain(kOpProduct, Int(static_cast<long>(rng() % 5) + 2), name);
      case 4: return Plain(kOpPower, Int(2), name);
      default: return name;
    }
  };
  for (int round = 0; round < 300; ++round) {
    ASSERT_EQ(Run([&] {
                const int n = 2 + static_cast<int>(rng() % 40);
                ExprNode* sum = CasNewNode(kOpSum, 0);
                for (int i = 0; i < n; ++i) CasAppendArg(sum, term());
                // Copied before anything is sorted, so both sorts start from the same sequence of
                // arguments.
                ExprNode* reference = CasCopyTree(sum);
                {
                  // The insertion sort is called directly and needs the compare mode set around
                  // it. The scope ends before CasMakeSortedFlatNode runs, so that call works under
                  // the normal mode.
                  CasSwitchScope<CasGetCompareMode, CasSetCompareMode> byValue(2);
                  CasSortArgs(reference, 1, CasCompareForSort);
                }
                // The sum of all but the last argument, flattened with the last.
                ExprNode* last = CasPopLastArg(sum);
                // The first operand has the same operation as the result, so its arguments are
                // spliced in and merged with the last one. With n = 2 it holds a single argument,
                // the smallest case tried.
                ExprNode* sorted = CasMakeSortedFlatNode(kOpSum, sum, last);
                EXPECT_TRUE(CasTreesEqual(sorted, reference)) << Show(sorted) << " against " << Show(reference);
              }),
              0);
    CasMemoryReset();
  }
}

TEST_F(ArithTest, RandomExpressionsKeepTheirValue) {
  Expressions maker(8080);
  int checked = 0;
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(Run([&] {
                ExprNode* input = maker.Make(0);
                // Evaluates a copy, because the untouched input is needed afterwards to compute
                // the expected value.
                ExprNode* result = CasEval(CasCopyTree(input));
                if (result->op == kOpError) return;  // a division by zero on the way
                for (int trial = 0; trial < 3; ++trial) {
                  mpq_class at[3];
                  // Numerators run from -6 to 6 and denominators from 1 to 5. Zero is included on
                  // purpose of coverage: cancelled factors and negative powers behave differently
                  // there.
                  for (mpq_class& v : at) {
                    v = mpq_class(static_cast<long>(maker.Next() % 13) - 6, 1 + maker.Next() % 5);
                    // GMP expects rationals in lowest terms for arithmetic and comparison, and the
                    // two-argument constructor does not reduce them: 4/2 has to become 2 first.
                    v.canonicalize();
                  }
                  mpq_class want, got;
                  // Simplifying may remove a division by zero: a/a is undefined at a = 0 while its
                  // result 1 is not. Such points are skipped. The reverse is an error, so wherever
                  // the input has a value the result must have one too.
                  if (!Value(input, at, &want)) continue;
                  ASSERT_TRUE(Value(result, at, &got)) << Show(input) << " -> " << Show(result);
                  ASSERT_EQ(got, want) << Show(input) << " -> " << Show(result);
                  ++checked;
                }
                EXPECT_TRUE(NoLikeParts(result)) << Show(result);
                ExprNode* again = CasCopyTree(result);
                // The result carries the marks of its first evaluation. They are cleared on the
                // copy so that the second CasEval does its work again instead of accepting the
                // tree as finished.
                CasClearEvaluated(again);
                again = CasEval(again);
                EXPECT_TRUE(CasTreesEqual(again, result)) << Show(result) << " then " << Show(again);
              }),
              0);
    CasMemoryReset();
  }
  // Of at most 1800 comparisons, 600 expressions at three points each, more than 300 must really
  // have taken place. Otherwise errors and skipped points could let the test pass without
  // comparing much.
  EXPECT_GT(checked, 300);
}

}}  // namespace
