// Number arithmetic by kind: worked examples, fraction leaves, the closed
// forms of (-1)^(p/q), and bad leaves from outside.
#include "cas/core/number_arith.h"

#include <gtest/gtest.h>

#include <functional>

#include "cas/core/bigint.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using NumberArithTest = EngineTest;

// Subtraction is addition of the negated number, so an example that uses it depends on both
// operations: (1+2i)-2i adds (0,-2) and must collapse from a complex pair to the plain integer 1.
ExprNode* Sub(ExprNode* a, ExprNode* b) { return CasAddNumbers(a, CasNegateNumber(b)); }

// One worked example. The computation is stored as a function so that its nodes are built inside
// Run and after the complex setting is made; the label is more than a name, since the loop reads
// it to choose that setting.
struct Example {
  const char* what;
  std::function<ExprNode*()> compute;
  const char* expected;
};

// The expected column is in the notation of Show: a leading ~ marks a decimal, (a,b) a complex
// number, err(n) an error node, and opN(...) a node that stays symbolic. So 12^(1/2) is
// op12(2,op14(3,1/2)): 12 = 4·3, the 4 leaves the root as a factor 2 and the 3 stays under it.
TEST_F(NumberArithTest, WorkedExamples) {
  const Example kExamples[] = {
      {"1/2 + 0.25", [] { return CasAddNumbers(Frac(1, 2), Dec("0.25")); }, "~0.75"},
      {"1/2 + 1/3", [] { return CasAddNumbers(Frac(1, 2), Frac(1, 3)); }, "5/6"},
      {"1/6 + 1/3", [] { return CasAddNumbers(Frac(1, 6), Frac(1, 3)); }, "1/2"},
      {"2 + (1 + i)", [] { return CasAddNumbers(Int(2), Cx(Int(1), Int(1))); }, "(3,1)"},
      {"(1 + 2i) - 2i", [] { return Sub(Cx(Int(1), Int(2)), Cx(Int(0), Int(2))); }, "1"},
      {"(1 + 2i)(3 - i)", [] { return CasMulNumbers(Cx(Int(1), Int(2)), Cx(Int(3), Int(-1))); }, "(5,5)"},
      {"1/(1 + i)", [] { return CasReciprocalNumber(Cx(Int(1), Int(1))); }, "(1/2,-1/2)"},
      {"1/0.0", [] { return CasReciprocalNumber(Dec("0")); }, "op11(1)"},
      {"1/0", [] { return CasReciprocalNumber(Int(0)); }, "op11(0)"},
      {"1/-4", [] { return CasReciprocalNumber(Int(-4)); }, "-1/4"},
      {"-(3/4)", [] { return CasNegateNumber(Frac(3, 4)); }, "-3/4"},
      {"6/4 unreduced times 2", [] { return CasMulNumbers(Frac(6, 4), Int(2)); }, "3"},
      {"3/-6 plus 0", [] { return CasAddNumbers(Frac(3, -6), Int(0)); }, "-1/2"},
      {"(-8)^(1/3) real", [] { return CasPowNumbers(Int(-8), Frac(1, 3)); }, "-2"},
      {"12^(1/2)", [] { return CasPowNumbers(Int(12), Frac(1, 2)); }, "op12(2,op14(3,1/2))"},
      {"8^(2/3)", [] { return CasPowNumbers(Int(8), Frac(2, 3)); }, "4"},
      {"2^(1/2)", [] { return CasPowNumbers(Int(2), Frac(1, 2)); }, "op14(2,1/2)"},
      {"32749^(1/3)", [] { return CasPowNumbers(Int(32749), Frac(1, 3)); }, "op14(32749,1/3)"},
      {"2^(3/2)", [] { return CasPowNumbers(Int(2), Frac(3, 2)); }, "op12(2,op14(2,1/2))"},
      {"(-3)^(1/3) real", [] { return CasPowNumbers(Int(-3), Frac(1, 3)); }, "op12(-1,op14(3,1/3))"},
      {"9^(1/2)", [] { return CasPowNumbers(Int(9), Frac(1, 2)); }, "3"},
      {"15^(1/2)", [] { return CasPowNumbers(Int(15), Frac(1, 2)); }, "op14(15,1/2)"},
      {"4^(-1/2)", [] { return CasPowNumbers(Int(4), Frac(-1, 2)); }, "1/2"},
      {"(-1)^(1/2)", [] { return CasPowNumbers(Int(-1), Frac(1, 2)); }, "(0,1)"},
      {"(-2.0)^0.5 real", [] { return CasPowNumbers(Dec("-2"), Dec("0.5")); }, "err(17)"},
      {"2^-3", [] { return CasPowNumbers(Int(2), Int(-3)); }, "1/8"},
      {"(2/3)^-2", [] { return CasPowNumbers(Frac(2, 3), Int(-2)); }, "9/4"},
      {"0.5^3", [] { return CasPowNumbers(Dec("0.5"), Int(3)); }, "~0.125"},
      {"(1 + i)^2", [] { return CasPowNumbers(Cx(Int(1), Int(1)), Int(2)); }, "(0,2)"},
      {"(-4)^(1/2) as 2i", [] { return CasPowNumbers(Int(-4), Frac(1, 2)); }, "(0,2)"},
      {"(3 + 4i)^(1/2)", [] { return CasPowNumbers(Cx(Int(3), Int(4)), Frac(1, 2)); }, "(2,1)"},
      {"floor(-3/2)", [] { return CasNumberFloor(Frac(-3, 2)); }, "-2"},
      {"floor(-2.5)", [] { return CasNumberFloor(Dec("-2.5")); }, "~-3"},
      {"error merged", [] { return CasAddNumbers(CasMakeError(16), CasMakeError(9)); }, "err(16)"},
      {"error kept", [] { return CasMulNumbers(Int(3), CasMakeError(201)); }, "err(201)"},
      {"a name", [] { return CasAddNumbers(Int(1), CasNameNode("x")); }, "op13(1,op3())"},
      {"a name times 2", [] { return CasMulNumbers(CasNameNode("x"), Int(2)); }, "op12(2,op3())"},
  };
  for (const Example& e : kExamples) {
    // The text is kept outside the lambda, so the comparison after Run needs no node.
    std::string shown;
    const int code = Run([&] {
      // The label decides whether complex results are allowed. They are on for labels that start
      // with (-4)^ or (-1)^, off for others containing "real", and on for the rest. Hence
      // "(-8)^(1/3) real" expects the real root -2 and "(-2.0)^0.5 real" expects an error.
      // Rewording a label can therefore change the result of its row.
      if (std::string(e.what).find("(-4)^") == 0 || std::string(e.what).find("(-1)^") == 0)
        CasSetComplexAllowed(1);
      else
        CasSetComplexAllowed(std::string(e.what).find("real") == std::string::npos);
      shown = Show(e.compute());
    });
    EXPECT_EQ(code, 0) << e.what;
    EXPECT_EQ(shown, e.expected) << e.what;
    CasMemoryReset();
  }
}

// The counterpart of the "(-2.0)^0.5 real" row, which gives err(17) with complex results off. With
// them on, the same power is a complex node with real part zero and imaginary part √2, about
// 1.41421.
TEST_F(NumberArithTest, NegativeDecimalUnderASquareRootIsImaginaryOnlyWithComplexResults) {
  ASSERT_EQ(Run([] {
              CasSetComplexAllowed(1);
              ExprNode* r = CasPowNumbers(Dec("-2"), Dec("0.5"));
              ASSERT_EQ(r->op, kOpComplex) << Show(r);
              EXPECT_TRUE(CasIsZero(CasGetArg(r, 0)));
              EXPECT_NEAR(static_cast<double>(DecimalValue(CasLeafDecimal(CasGetArg(r, 1)))), std::sqrt(2.0), 1e-13);
            }),
            0);
}

TEST_F(NumberArithTest, ExactResultsStayExactUntilTheyOverflowIntoDecimals) {
  ASSERT_EQ(Run([] {
              auto power10 = [](int k) { return CasPowNumbers(Int(10), Int(k)); };
              // 10^600 takes 1994 bits, or 250 bytes, which is just within the limit of 254, so
              // the product must still be an exact integer with all its 600 zeros.
              ExprNode* p = CasMulNumbers(power10(300), power10(300));
              ASSERT_EQ(p->op, kOpInteger);
              EXPECT_EQ(IntText(p), "1" + std::string(600, '0'));
              // Beyond 254 bytes: the decimal product, here out of the decimal range too.
              auto twoTo = [](int k) { return CasPowNumbers(Int(2), Int(k)); };
              // 2^2040 takes 2041 bits, or 256 bytes. It is about 10^614, which the decimals
              // cannot hold either, so an error is left.
              EXPECT_EQ(Show(CasMulNumbers(twoTo(1020), twoTo(1020))), "err(15)");
              // Numerator and denominator overflow, the value does not: decimals.
              ExprNode* a = CasAddNumbers(CasMulNumbers(twoTo(1020), CasReciprocalNumber(CasAddNumbers(twoTo(1019), Int(3)))),
                                          CasReciprocalNumber(CasAddNumbers(twoTo(1019), Int(3))));
              ExprNode* b = CasMulNumbers(CasAddNumbers(twoTo(1020), Int(5)), CasReciprocalNumber(CasAddNumbers(twoTo(1019), Int(7))));
              // Both operands must still be exact fractions here; if one had already become a
              // decimal, the fallback inside the multiplication would not be exercised.
              ASSERT_EQ(a->op, kOpFraction);
              ASSERT_EQ(b->op, kOpFraction);
              ExprNode* product = CasMulNumbers(a, b);
              ASSERT_EQ(product->op, kOpDecimal) << Show(product);
              EXPECT_NEAR(static_cast<double>(DecimalValue(CasLeafDecimal(product))), 4.0, 1e-9);
            }),
            0);
}

// Between the begin and end calls 2^10 comes out as the decimal 1024, while the exponent 1 leaves
// the base as the exact integer it was.
TEST_F(NumberArithTest, ApplicationEvaluationTakesIntegerPowersInDecimals) {
  ASSERT_EQ(Run([] {
              CasBeginAppEval();
              EXPECT_EQ(Show(CasPowNumbers(Int(2), Int(10))), "~1024");
              EXPECT_EQ(Show(CasPowNumbers(Int(2), Int(1))), "2");
              CasEndAppEval();
            }),
            0);
}

// Building a fraction and evaluating one are separate steps. Building moves the sign to the
// numerator and settles the cases of a zero or a denominator of 1, but keeps common factors;
// CasEvalFraction divides them out.
TEST_F(NumberArithTest, FractionLeaves) {
  ASSERT_EQ(Run([] {
              auto big = [](long v) { return BigIntFromInt(static_cast<int32_t>(v)); };
              EXPECT_EQ(Show(CasFractionFromBigInts(big(3), big(-4))), "-3/4");
              // The order of the zero cases matters: 0/0 is an error, while a nonzero number over
              // 0 is the infinity node and 0 over a nonzero number is plain 0.
              EXPECT_EQ(Show(CasFractionFromBigInts(big(0), big(0))), "err(201)");
              EXPECT_EQ(Show(CasFractionFromBigInts(big(5), big(0))), "op11(0)");
              EXPECT_EQ(Show(CasFractionFromBigInts(big(0), big(7))), "0");
              EXPECT_EQ(Show(CasFractionFromBigInts(big(-9), big(1))), "-9");
              EXPECT_EQ(Show(CasFractionFromBigInts(big(6), big(4))), "6/4");  // not reduced
              ExprNode* f = CasEvalFraction(Frac(6, 4));
              EXPECT_EQ(Show(f), "3/2");
              // The evaluated flag marks the result as finished, in addition to its being reduced.
              EXPECT_TRUE(f->flags & kNodeEvaluated);
              // When reduction leaves a denominator of 1 the result is an integer leaf and no
              // longer a fraction.
              EXPECT_EQ(Show(CasEvalFraction(Frac(6, -3))), "-2");
              EXPECT_EQ(Show(CasEvalFraction(Frac(0, 0))), "err(201)");
              // The quotient drops the remainder: 7 = 3·2 + 1 gives 3.
              EXPECT_EQ(Show(CasFractionIntegerQuotient(Frac(7, 2))), "3");
              EXPECT_EQ(Show(CasMakeFraction(2, -4)), "-2/4");
              EXPECT_EQ(Show(CasMakeFraction(0, 0)), "err(201)");
            }),
            0);
}

// (-1)^(p/q) is the point at angle πp/q on the unit circle. With p from -2q to 2q the exponents
// run from -2 to 2, a full turn in each direction, so negative exponents and those above 1 are
// covered too.
TEST_F(NumberArithTest, MinusOneToFractionsMatchesTheUnitCircle) {
  for (int q : {2, 3, 4, 6, 12}) {
    for (int p = -2 * q; p <= 2 * q; ++p) {
      // Euclid's algorithm leaves the greatest common divisor in a. For p=4, q=6 the pair (a,b)
      // goes (4,6), (6,4), (4,2), (2,0), so a is 2 and the pair is skipped. For p=0 it ends at q,
      // which is at least 2, so that case is skipped as well.
      int a = p < 0 ? -p : p, b = q;
      while (b) std::swap(a %= b, b);
      if (a != 1) continue;  // lowest terms only
      std::complex<long double> value;
      std::string shown;
      // The value and the text are copied out of Run so that they can be compared, and shown in a
      // failure, without touching the node.
      ASSERT_EQ(Run([&] {
                  ExprNode* r = CasMinusOnePower(p, q);
                  value = Approx(r);
                  shown = Show(r);
                }),
                0);
      // For p=1, q=3 the angle is 60 degrees, so the closed form must come to about 0.5+0.866i.
      const long double angle = 3.14159265358979323846L * p / q;
      EXPECT_NEAR(static_cast<double>(value.real()), static_cast<double>(std::cos(angle)), 1e-12) << p << "/" << q << " " << shown;
      EXPECT_NEAR(static_cast<double>(value.imag()), static_cast<double>(std::sin(angle)), 1e-12) << p << "/" << q << " " << shown;
      CasMemoryReset();
    }
  }
  // Fifths stay as powers, but whole steps are taken out of the exponent. 7/5 = 1+2/5 leaves a
  // factor -1, while 12/5 = 2+2/5 leaves none, because (-1)^2 is 1.
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Show(CasMinusOnePower(2, 5)), "op14(-1,2/5)");
              EXPECT_EQ(Show(CasMinusOnePower(7, 5)), "op12(-1,op14(-1,2/5))");
              EXPECT_EQ(Show(CasMinusOnePower(12, 5)), "op14(-1,2/5)");
              EXPECT_EQ(Show(CasMinusOnePower(40000, 7)), "op14(-1,40000/7)");  // beyond 16 bits
            }),
            0);
}

// The comparison returns a code and not a sign: 0 for equal, 1 when the first is greater, 2 when
// it is less, and 3 when the two have no order, as with an error or a number that is not real. A
// caller that tests for a negative result would miss "less".
TEST_F(NumberArithTest, ComparisonsSignsAndMagnitudes) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(CasCompareNumbers(Frac(1, 2), Frac(1, 3)), 1);
              EXPECT_EQ(CasCompareNumbers(Int(2), Dec("2.5")), 2);
              EXPECT_EQ(CasCompareNumbers(Frac(-1, 2), Dec("-0.5")), 0);
              EXPECT_EQ(CasCompareNumbers(CasMakeError(16), Int(1)), 3);
              EXPECT_EQ(CasCompareNumbers(Cx(Int(1), Int(1)), Int(1)), 3);
              // Magnitudes ignore the sign: 3 is greater than 5/2, so the code is 1 although -3 is
              // the smaller number.
              EXPECT_EQ(CasCompareMagnitudes(Int(-3), Frac(5, 2)), 1);
              EXPECT_TRUE(CasAbsBelowOne(Frac(-1, 2)));
              EXPECT_TRUE(CasAbsAboveOne(Dec("-1.5")));
              EXPECT_EQ(CasNumberSign(Frac(-1, 3)), -1);
              // Pi is a symbol and not a number leaf, yet its sign is known.
              EXPECT_EQ(CasNumberSign(CasMakePi()), 1);
              EXPECT_FALSE(CasIsNegativeNumber(CasMakePi()));
              int sign = 0;
              // The sign of the original number comes back through the pointer, so a caller can
              // take the magnitude and restore the sign later.
              EXPECT_EQ(Show(CasAbsNumber(Frac(-3, 4), &sign)), "3/4");
              EXPECT_EQ(sign, -1);
            }),
            0);
}

TEST_F(NumberArithTest, BadLeavesGiveErrorNodesOrDefinedNumbers) {
  ASSERT_EQ(Run([] {
              // A fraction node without the shape of one, from a damaged stored expression.
              ExprNode* bad = CasMakeBinaryNumeric(kOpFraction, CasNameNode("x"), Int(2));
              EXPECT_EQ(Show(CasAddNumbers(bad, Int(1))), "err(33)");
              // A complex node with one argument has no imaginary part to read, so the
              // multiplication must notice this before it fetches the second one.
              ExprNode* lonely = CasMakeUnaryNumeric(kOpComplex, Int(1));
              EXPECT_EQ(Show(CasMulNumbers(Int(2), lonely)), "err(33)");
              EXPECT_EQ(Show(CasAddNumbers(Frac(1, 0), Int(1))), "op11(0)");  // 1/0 is unsigned infinity
              // 0/0 is an error in its own right, 201 in the tests above, but the sum reports the
              // 16 of the other operand.
              EXPECT_EQ(Show(CasAddNumbers(Frac(0, 0), CasMakeError(16))), "err(16)");
              // Any 12 bytes as a decimal: an outcome, never a crash.
              DecimalNumber junk;
              // The bytes fall from 0xF7 in steps of 13, so the pattern is the same in every run
              // and a failure can be repeated.
              for (int i = 0; i < 12; ++i) junk.bytes[i] = static_cast<uint8_t>(0xF7 - 13 * i);
              ExprNode* r = CasAddNumbers(CasDecimalLeaf(junk), Int(1));
              // Either outcome is accepted, since the point is that the addition ends in a
              // well-formed node.
              EXPECT_TRUE(r->op == kOpError || r->op == kOpDecimal) << Show(r);
              // The heap is checked last, after all the malformed operands have been through the
              // arithmetic, to catch damage that the results themselves would not show.
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

// With true as the second argument only the real roots are listed: x^3 = 1 has just 1, and x^4 = 1
// has 1 and -1.
TEST_F(NumberArithTest, RootsOfUnity) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(Show(CasRootsOfUnity(3, true)), "op7(1)");
              EXPECT_EQ(Show(CasRootsOfUnity(4, true)), "op7(1,-1)");
              EXPECT_EQ(CasRootsOfUnity(5, false)->argc, 4);
            }),
            0);
}

}}  // namespace
