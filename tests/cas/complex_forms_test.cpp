// Complex forms and complex parts at function level: moduli, arguments,
// angle reduction, numeric logarithms and exponentials, real and imaginary
// parts and reality classes.
#include "cas/algebra/complex_forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cas/algebra/complex_numeric.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// Checks complex arithmetic on hand-built trees: moduli, arguments, logarithms, real and imaginary
// parts, sign and reality classes, and rectangular pairs. Table cases hold functions rather than
// finished trees, so that a tree is built inside the guarded run with the Complex or Real switch
// already set. Eval runs such a function, prints its result and frees it; tests with integer or
// boolean answers call Run themselves. The name helpers matter to the outcome, since a name
// flagged real is treated differently from a plain one in Complex mode.
class ComplexTest : public EngineTest {
 protected:
  // Runs fn in a guarded entry with non-real results allowed or not and
  // returns Show() of its result.
  std::string Eval(bool complex, const std::function<ExprNode*()>& fn) {
    // Run returns the error code, so the text has to leave the lambda through this variable.
    std::string shown;
    const int code = Run([&] {
      // Set before fn runs, so that building the tree and the call under test both happen in the
      // chosen mode.
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> mode(complex ? 1 : 0);
      ExprNode* r = fn();
      shown = Show(r);
      CasFreeTree(r);
    });
    // A raised code replaces the text, so a case that was cut short shows its code instead of an
    // empty string.
    return code ? "raised " + std::to_string(code) : shown;
  }
};

// Show prints a name as op3() without its text, so the expected strings cannot tell x from y.
ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* RealName(const char* name) {
  ExprNode* n = CasNameNode(name);
  // The flag is set on this leaf; a name built by N with the same text does not carry it.
  CasLeafNameFlags(n) |= kNameReal;
  return n;
}
// Leaves the product as a node, so that an angle such as 3π arrives unreduced.
ExprNode* Times(int k, ExprNode* t) { return CasMakeBinary(kOpProduct, Int(k), t); }
// The real part is a decimal zero, not an integer, so both parts are decimals and the numeric
// exponential applies.
ExprNode* DecI(const char* im) { return Cx(Dec("0"), Dec(im)); }

TEST_F(ComplexTest, NumericPartsAndFunctions) {
  struct Case {
    const char* what;
    bool complex;
    std::function<ExprNode*()> fn;
    const char* expected;
  };
  // Angles are reduced into (-π, π]: -π becomes π, 7 becomes 7 - 2π (about 0.72) and -7 becomes -7
  // + 2π. The base-10 logarithm of 10i is 1 + i·(π/2)/ln 10, where 1.5708/2.3026 gives 0.6822. A
  // pair of two infinities is judged by its signs alone, so (-∞, +∞) gives 3π/4 just like (-1, 1).
  // In the exponential of iπ the rounding residue of the imaginary part must vanish, or the result
  // would print as a pair and not as ~-1.
  const Case kCases[] = {
      {"modulus of 3 + 4i", true, [] { return CasModulus(Cx(Int(3), Int(4))); }, "5"},
      {"modulus of 0 - 7i", true, [] { return CasModulus(Cx(Int(0), Int(-7))); }, "7"},
      {"modulus of -2.5", true, [] { return CasModulus(Dec("-2.5")); }, "~2.5"},
      {"arg of -1", true, [] { return CasArgOfNumber(Int(-1)); }, "op8(~3.14159265359)"},
      {"arg of 2", true, [] { return CasArgOfNumber(Int(2)); }, "0"},
      {"arg of 0", true, [] { return CasArgOfNumber(Int(0)); }, "err(201)"},
      {"arg of 1 + i", true, [] { return CasArgOfNumber(Cx(Int(1), Int(1))); }, "op12(1/4,op8(~3.14159265359))"},
      {"arg of -1 - i", true,
       [] { return CasArgOfNumber(Cx(Int(-1), Int(-1))); }, "op12(-3/4,op8(~3.14159265359))"},
      {"reduce 3π", true, [] { return CasReduceAngle(Times(3, CasMakePi())); }, "op8(~3.14159265359)"},
      {"reduce 4π", true, [] { return CasReduceAngle(Times(4, CasMakePi())); }, "0"},
      {"reduce -π", true, [] { return CasReduceAngle(Times(-1, CasMakePi())); }, "op8(~3.14159265359)"},
      {"reduce 7", true, [] { return CasReduceAngle(Int(7)); }, "op13(7,op12(-2,op8(~3.14159265359)))"},
      {"reduce -7", true, [] { return CasReduceAngle(Int(-7)); }, "op13(-7,op12(2,op8(~3.14159265359)))"},
      {"reduce 0", true, [] { return CasReduceAngle(Int(0)); }, "0"},
      {"reduce a name", true, [] { return CasReduceAngle(N("t")); }, "op3()"},
      {"ln of the decimal e", false, [] { return CasLnNumber(CasDecimalLeaf(CasDecimalE())); }, "~1"},
      {"ln of 0.", false, [] { return CasLnNumber(Dec("0")); }, "err(201)"},
      {"ln of 10.", false, [] { return CasLnNumber(Dec("10")); }, "~2.30258509299"},
      {"ln of -1. in Real mode", false, [] { return CasLnNumber(Dec("-1")); }, "err(17)"},
      {"ln of -1. in Complex mode", true, [] { return CasLnNumber(Dec("-1")); }, "(~0,~3.14159265359)"},
      {"ln of i", true, [] { return CasLnNumber(Cx(Int(0), Int(1))); }, "(~0,~1.57079632679)"},
      {"ln of an integer is not numeric", true, [] { return CasLnNumber(Int(5)); }, "5"},
      {"log10 of 10i", true, [] { return CasLog10Complex(Cx(Int(0), Int(10))); }, "(~1,~0.682188176921)"},
      {"exp of iπ (decimal)", true,
       [] { return CasExpNumber(DecI("3.14159265358979")); }, "~-1"},
      {"exp of 1 + i·π/2 (decimal)", true,
       [] { return CasExpNumber(Cx(Dec("1"), Dec("1.5707963267949"))); }, "(~0,~2.71828182846)"},
      {"exp of 1.", true, [] { return CasExpNumber(Dec("1")); }, "~2.71828182846"},
      {"exp of an error", true, [] { return CasExpNumber(CasMakeError(16)); }, "err(16)"},
      {"real part of 3 + 4i", true, [] { return CasRealPart(Cx(Int(3), Int(4))); }, "3"},
      {"imaginary part of 3 + 4i", true, [] { return CasImagPart(Cx(Int(3), Int(4))); }, "4"},
      {"real part of x + 2i", true,
       [] { return CasRealPart(CasMakeBinary(kOpSum, RealName("x"), Cx(Int(0), Int(2)))); }, "op3()"},
      {"imaginary part of x + 2i", true,
       [] { return CasImagPart(CasMakeBinary(kOpSum, RealName("x"), Cx(Int(0), Int(2)))); }, "2"},
      {"real part of (2 + 3i)·pi", true,
       [] { return CasRealPart(CasMakeBinary(kOpProduct, Cx(Int(2), Int(3)), CasMakePi())); },
       "op12(2,op8(~3.14159265359))"},
      {"imaginary part of (2 + 3i)·pi", true,
       [] { return CasImagPart(CasMakeBinary(kOpProduct, Cx(Int(2), Int(3)), CasMakePi())); },
       "op12(3,op8(~3.14159265359))"},
      {"imaginary part of a name", true, [] { return CasImagPart(N("x")); }, "0"},
      {"parts of an error", true, [] { return CasImagPart(CasMakeError(16)); }, "err(16)"},
      {"pair (-1, 0)", true, [] { return CasArgOfPair(Int(-1), Int(0)); }, "op8(~3.14159265359)"},
      {"pair (0, 0)", true, [] { return CasArgOfPair(Int(0), Int(0)); }, "err(201)"},
      {"pair (0, -2)", true, [] { return CasArgOfPair(Int(0), Int(-2)); }, "op12(-1/2,op8(~3.14159265359))"},
      {"pair (-1, 1)", true, [] { return CasArgOfPair(Int(-1), Int(1)); }, "op12(3/4,op8(~3.14159265359))"},
      {"pair (+∞, 1)", true, [] { return CasArgOfPair(CasMakePlusInfinity(), Int(1)); }, "0"},
      {"pair (-∞, +∞)", true,
       [] { return CasArgOfPair(CasMakeMinusInfinity(), CasMakePlusInfinity()); }, "op12(3/4,op8(~3.14159265359))"},
      {"pair with unsigned ∞", true, [] { return CasArgOfPair(CasMakeInfinity(), Int(1)); }, "err(201)"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Eval(c.complex, c.fn), c.expected) << c.what;
}

// CasReExpr and CasImExpr keep an open name open in Complex mode, as op171 and op172 nodes, where
// CasImagPart in the test above answers 0 for a plain name. Relations are split side by side,
// which needs an equation or, in Real mode, a ≠; lists and inequalities give error 43.
TEST_F(ComplexTest, PartsOfExpressions) {
  struct Case {
    const char* what;
    bool complex;
    std::function<ExprNode*()> fn;
    const char* expected;
  };
  // Builds a new tree at each call, because Eval's function gives its tree away.
  auto pureInfinity = [] { return CasMakeUnaryNumeric(kOpInfinity, Cx(Int(0), Int(1))); };
  // (1 + i)(2 + 3i) is 2 + 3i + 2i - 3 = -1 + 5i, which gives the real part -1 and, with a real x
  // between the factors, the imaginary part 5x. The conjugate of x + 2i is x - 2i, hence -2, and
  // (-4)^(1/2) is 2i, hence 2. The imaginary part of ≠ in Real mode comes back as the equation 0 =
  // 0, since op70 is the equality node.
  const Case kCases[] = {
      {"re of a list", true, [] { return CasReExpr(CasMakeBinary(kOpList, Int(1), Int(2))); }, "err(43)"},
      {"im of an inequality", false, [] { return CasImExpr(CasMakeBinary(kOpLess, N("x"), Int(1))); }, "err(43)"},
      {"re of No Solution", true, [] { return CasReExpr(CasMakeError(kCasNoSolution)); }, "err(43)"},
      {"re of an equation", true,
       [] { return CasReExpr(CasMakeBinary(kOpEqual, Cx(Int(1), Int(2)), RealName("x"))); }, "op70(1,op3())"},
      {"im of ≠ in Real mode", false, [] { return CasImExpr(CasMakeBinary(kOpNotEqual, N("x"), Int(1))); }, "op70(0,0)"},
      {"re of ≠ in Complex mode", true, [] { return CasReExpr(CasMakeBinary(kOpNotEqual, N("x"), Int(1))); }, "err(43)"},
      {"re of a name, Complex", true, [] { return CasReExpr(N("x")); }, "op171(op3())"},
      {"im of a name, Complex", true, [] { return CasImExpr(N("x")); }, "op172(op3())"},
      {"re of a name, Real", false, [] { return CasReExpr(N("x")); }, "op3()"},
      {"im of abs", true, [] { return CasImExpr(CasMakeUnary(16, N("x"))); }, "0"},
      {"re of abs", true, [] { return CasReExpr(CasMakeUnary(16, N("x"))); }, "op16(op3())"},
      {"im of conjg(x + 2i), x real", true,
       [] { return CasImExpr(CasMakeUnary(106, CasMakeBinary(kOpSum, RealName("x"), Cx(Int(0), Int(2))))); }, "-2"},
      {"re of (1 + i)·(2 + 3i)", true,
       [] { return CasReExpr(CasMakeBinary(kOpProduct, Cx(Int(1), Int(1)), Cx(Int(2), Int(3)))); }, "-1"},
      {"im of (1 + i)·x·(2 + 3i), x real", true,
       [] {
         ExprNode* p = CasMakeBinary(kOpProduct, Cx(Int(1), Int(1)), RealName("x"));
         // Appending makes one product of three factors, so the two complex factors are not
         // neighbours and have to be gathered across x.
         CasAppendArg(p, Cx(Int(2), Int(3)));
         return CasImExpr(p);
       },
       "op12(5,op3())"},
      {"re of ∞ in direction i", true, [=] { return CasReExpr(pureInfinity()); }, "0"},
      {"im of ∞ in direction i", true, [=] { return CasImExpr(pureInfinity()); }, "op11(1)"},
      {"re of the unsigned ∞", true, [] { return CasReExpr(CasMakeInfinity()); }, "err(201)"},
      {"im of the unsigned ∞, Complex", true, [] { return CasImExpr(CasMakeInfinity()); }, "err(201)"},
      {"im of (-4)^(1/2)", true, [] { return CasImExpr(CasMakeBinary(kOpPower, Int(-4), Frac(1, 2))); }, "2"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Eval(c.complex, c.fn), c.expected) << c.what;
  // Set-up item 37 makes names real.
  std::string shown;
  // The code returned by Run is not compared, but a raised error would leave shown empty and fail
  // the check below.
  Run([&] {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> mode(1);
    // Complex mode alone leaves the imaginary part of x open, as the table shows; with this switch
    // on as well it is 0.
    CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode> realNames(1);
    ExprNode* r = CasImExpr(N("x"));
    shown = Show(r);
    CasFreeTree(r);
  });
  EXPECT_EQ(shown, "0");
}

TEST_F(ComplexTest, SignClassesAndSignum) {
  Run([] {
    ExprNode* positive = RealName("p");
    CasLeafNameFlags(positive) |= kNamePositive;
    ExprNode* plain = N("q");
    // √2 - 2 is about -0.59. Its terms have opposite signs, so the signs of the terms do not
    // settle the matter.
    ExprNode* root = CasMakeBinary(kOpSum, CasMakeBinary(kOpPower, Int(2), Frac(1, 2)), Int(-2));
    ExprNode* complex = Cx(Int(1), Int(1));
    // Starts as true, so the false expected below proves that the call wrote it.
    bool mayBeComplex = true;
    EXPECT_EQ(CasSignClassInt(positive, &mayBeComplex), 1);
    EXPECT_FALSE(mayBeComplex);
    // The flag is optional: null is accepted when the caller does not need it.
    EXPECT_EQ(CasSignClassInt(plain, nullptr), 0);
    EXPECT_EQ(CasSignClassInt(root, nullptr), -1);  // √2 - 2 decided by its value
    // Class 0 covers both an open sign and a number without one; the flag set here tells that the
    // value may be complex.
    EXPECT_EQ(CasSignClassInt(complex, &mayBeComplex), 0);
    EXPECT_TRUE(mayBeComplex);
    // root is handed over inside the new node, which is why it is missing from the trees freed at
    // the end.
    ExprNode* s = CasSignumBySignClass(CasMakeUnary(15, root));
    EXPECT_EQ(Show(s), "-1");
    // A copy goes into the node, because positive is used again below and freed by the test.
    ExprNode* k = CasSignumByKnownSign(CasMakeUnary(15, CasCopyTree(positive)));
    EXPECT_EQ(Show(k), "1");
    // With no known sign the signum node itself comes back, still op 15.
    ExprNode* open = CasSignumByKnownSign(CasMakeUnary(15, CasCopyTree(plain)));
    EXPECT_EQ(open->op, 15);
    EXPECT_TRUE(CasIsNumericComplex(complex));
    // One name among the factors is enough to make the product non-numeric, although the other
    // factor is a complex number.
    ExprNode* named = CasMakeBinary(kOpProduct, CasCopyTree(complex), N("x"));
    EXPECT_FALSE(CasIsNumericComplex(named));
    EXPECT_FALSE(CasIsNumericComplex(positive));
    CasFreeTree(named);
    for (ExprNode* t : {positive, plain, complex, s, k, open}) CasFreeTree(t);
  });
}

TEST_F(ComplexTest, RealityClasses) {
  struct Case {
    const char* what;
    bool complex;
    // Mode changes how far the answer goes: ln(-3) is class 2 in mode 0 and class 1 in mode 1.
    int mode;
    std::function<ExprNode*()> tree;
    // 0 stands for real, 1 for not real and 2 for undecided.
    int expected;
  };
  // The function cases turn on the real domain: arcsin needs a magnitude of at most 1, so 2 and -2
  // both leave it, and arccosh needs at least 1, so 1/2 leaves it and 2 does not. One open term
  // such as y makes a whole sum undecided, while abs is real whatever its argument is. An operator
  // with no rule of its own falls to class 2, not to real.
  const Case kCases[] = {
      {"integer", true, 0, [] { return Int(3); }, 0},
      {"name, Complex", true, 0, [] { return N("x"); }, 2},
      {"name, Real", false, 0, [] { return N("x"); }, 0},
      {"name flagged real", true, 0, [] { return RealName("x"); }, 0},
      {"complex number", true, 0, [] { return Cx(Int(1), Int(2)); }, 1},
      {"x + i, x real", true, 0, [] { return CasMakeBinary(kOpSum, RealName("x"), Cx(Int(0), Int(1))); }, 1},
      {"x + y, y open", true, 0, [] { return CasMakeBinary(kOpSum, RealName("x"), N("y")); }, 2},
      {"(-2)^(1/2)", true, 0, [] { return CasMakeBinary(kOpPower, Int(-2), Frac(1, 2)); }, 1},
      {"2^(1/2)", true, 0, [] { return CasMakeBinary(kOpPower, Int(2), Frac(1, 2)); }, 0},
      {"x^2, x open", true, 0, [] { return CasMakeBinary(kOpPower, N("x"), Int(2)); }, 2},
      {"ln(-3), mode 1", true, 1, [] { return CasMakeUnary(19, Int(-3)); }, 1},
      {"ln(3), mode 0", true, 0, [] { return CasMakeUnary(19, Int(3)); }, 0},
      {"ln(-3), mode 0", true, 0, [] { return CasMakeUnary(19, Int(-3)); }, 2},
      {"arcsin(2)", true, 1, [] { return CasMakeUnary(24, Int(2)); }, 1},
      {"arcsin(-2): above 1 in magnitude", true, 1, [] { return CasMakeUnary(24, Int(-2)); }, 1},
      {"arcsin(1/2)", true, 0, [] { return CasMakeUnary(24, Frac(1, 2)); }, 0},
      {"arccosh(1/2)", true, 1, [] { return CasMakeUnary(31, Frac(1, 2)); }, 1},
      {"arccosh(2)", true, 1, [] { return CasMakeUnary(31, Int(2)); }, 0},
      {"abs of anything", true, 0, [] { return CasMakeUnary(16, N("x")); }, 0},
      {"unsigned ∞", true, 0, [] { return CasMakeInfinity(); }, 2},
      {"∞ in direction i", true, 0, [] { return CasMakeUnaryNumeric(kOpInfinity, Cx(Int(0), Int(1))); }, 1},
      {"factorial of a real name", true, 0, [] { return CasMakeUnary(33, RealName("n")); }, 0},
      {"gamma-like unknown op", true, 0, [] { return CasMakeUnary(243, Int(2)); }, 2},
  };
  for (const Case& c : kCases) {
    // -1 is no class, so a run that raises before the assignment cannot pass.
    int got = -1;
    Run([&] {
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> mode(c.complex ? 1 : 0);
      ExprNode* t = c.tree();
      got = CasRealityClass(t, c.mode);
      // Classifying only reads the tree, so it is still the test's to free.
      CasFreeTree(t);
    });
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST_F(ComplexTest, RealTests) {
  Run([] {
    // In Complex mode the unflagged y below is not taken as real, which is what makes the negative
    // checks meaningful.
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> mode(1);
    ExprNode* atomSum = CasMakeBinary(kOpSum, RealName("x"), CasMakePi());
    ExprNode* open = CasMakeBinary(kOpSum, RealName("x"), N("y"));
    // 2x³ separates the tests: as a product it is no real atom, but it passes as a real term.
    ExprNode* term = CasMakeBinary(kOpProduct, Int(2), CasMakeBinary(kOpPower, RealName("x"), Int(3)));
    // The sine gets a copy, since term is tested on its own and freed separately.
    ExprNode* sine = CasMakeUnary(21, CasCopyTree(term));
    ExprNode* arcsine = CasMakeUnary(24, RealName("x"));
    ExprNode* functions = CasMakeBinary(kOpSum, CasCopyTree(sine), CasMakeUnary(19, RealName("x")));
    EXPECT_TRUE(CasIsRealAtom(atomSum));
    EXPECT_FALSE(CasIsRealAtom(open));
    EXPECT_FALSE(CasIsRealAtom(term));
    EXPECT_TRUE(CasIsRealTerm(term));
    EXPECT_FALSE(CasIsRealTerm(open));
    EXPECT_TRUE(CasIsRealFunctionSum(functions));
    // A single function passes as a sum of one term.
    EXPECT_TRUE(CasIsRealFunctionSum(sine));
    // arcsin leaves the real numbers above 1: only a real-atom argument passes, as a term.
    EXPECT_TRUE(CasIsRealTerm(arcsine));
    EXPECT_TRUE(CasIsRealForAbs(term));
    EXPECT_FALSE(CasIsRealForAbs(open));
    for (ExprNode* t : {atomSum, open, term, sine, arcsine, functions}) CasFreeTree(t);
  });
}

TEST_F(ComplexTest, RectangularRules) {
  struct Case {
    const char* what;
    std::function<ExprNode*()> fn;
    const char* expected;
  };
  // (2 + i)² is 4 + 4i - 1 = 3 + 4i, so the square root of 3 + 4i is the pair (2,1); (1 + i)^-1 is
  // (1 - i)/2. A zero imaginary part collapses the pair to its real part, and one decimal part
  // turns the other into a decimal as well, so 2 and 0.5 become (~2,~0.5). Parts that are not both
  // numbers stay together in an op118 node until CasPairToExpression writes them as a sum. x^0 is
  // already a plain 1 and needs no conversion.
  const Case kCases[] = {
      {"(3 + 4i)^(1/2)", [] { return CasPairToValue(CasRectPower(Cx(Int(3), Int(4)), Frac(1, 2))); }, "(2,1)"},
      {"(1 + i)^2", [] { return CasPairToValue(CasRectPower(Cx(Int(1), Int(1)), Int(2))); }, "(0,2)"},
      {"(1 + i)^-1", [] { return CasPairToValue(CasRectPower(Cx(Int(1), Int(1)), Int(-1))); }, "(1/2,-1/2)"},
      {"(-4)^(1/2)", [] { return CasPairToValue(CasRectPower(Int(-4), Frac(1, 2))); }, "(0,2)"},
      {"x^0", [] { return CasRectPower(N("x"), Int(0)); }, "1"},
      {"rectangular of 2 and 0", [] { return CasMakeRectangular(Int(2), Int(0)); }, "2"},
      {"rectangular of 2 and 0.5", [] { return CasMakeRectangular(Int(2), Dec("0.5")); }, "(~2,~0.5)"},
      {"rectangular of x and 1", [] { return CasMakeRectangular(N("x"), Int(1)); }, "op118(op3(),1)"},
      {"pair of x and 1 as an expression",
       [] { return CasPairToExpression(CasMakeRectangular(N("x"), Int(1))); }, "op13((0,1),op3())"},
      {"pair of 0 and x as an expression",
       [] { return CasPairToExpression(CasMakeRectangular(Int(0), N("x"))); }, "op12((0,1),op3())"},
      {"arg of 0", [] { return CasRectArg(Int(0)); }, "err(201)"},
      {"conjugate of a + b·i, a and b real",
       [] {
         // a + b·i is evaluated first and then wrapped in the conjugate, op 106; the expansion
         // turns it into -i·b + a. Both names carry the real flag, so they can serve as the real
         // part and the imaginary coefficient as they stand.
         ExprNode* z = CasMakeBinary(kOpSum, RealName("a"), CasMakeBinary(kOpProduct, RealName("b"), CasMakeI()));
         return CasPairToExpression(CasComplexExpandTree(CasMakeUnary(106, CasEval(z))));
       },
       "op13(op12((0,-1),op3()),op3())"},
  };
  // The rectangular rules are run in Complex mode throughout, so the table has no column for it.
  for (const Case& c : kCases) EXPECT_EQ(Eval(true, c.fn), c.expected) << c.what;
}

}}  // namespace
