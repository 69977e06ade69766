// The function handlers at function level: the exact tables of the sine and
// the tangent against the decimal kernels, the reduction of multiples of pi,
// the assist mode, signum of zero, and abs, signum and arg of random Gaussian
// rationals against GMP and MPFR.
#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>

#include "bigint_gmp.h"
#include "cas/algebra/arith.h"
#include "cas/calculus/functions/abs_arg.h"
#include "cas/calculus/functions/logarithms.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/calculus/functions/signum.h"
#include "cas/calculus/functions/trig.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kOpSignum = 15, kOpAbs = 16, kOpArg = 17, kOpLn = 19, kOpLog = 20;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;

class FunctionsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetAngleUnit(1);
  }
  // Runs fn in a guarded entry and returns Show() of its result, or the raised code.
  template <class Fn>
  std::string Run(Fn&& fn) {
    std::string shown;
    const int code = CasGuarded([&] {
      ExprNode* r = fn();
      shown = Show(r);
      CasFreeTree(r);
    });
    return code ? "raised " + std::to_string(code) : shown;
  }
};

using number_test::DecimalValue;

// (p/q)·pi as the engine builds it.
ExprNode* PiMultiple(long p, long q) {
  ExprNode* k = CasEvalFraction(CasMakeBinaryNumeric(kOpFraction, CasIntegerFromInt(p), CasIntegerFromInt(q)));
  return CasMul(k, CasMakePi());
}

// The kernel's value of f(p·pi/q), computed in decimals from the decimal pi.
long double KernelAt(int op, long p, long q) {
  int code = 0;
  DecimalNumber x = CasBcdMulChecked(CasDecimalPi(), CasBcdFromShortChecked(static_cast<int16_t>(p)), &code);
  x = CasBcdDivChecked(x, CasBcdFromShortChecked(static_cast<int16_t>(q)), &code);
  const DecimalNumber y = op == kOpSin ? CasBcdSinChecked(x, &code)
                          : op == kOpCos ? CasBcdCosChecked(x, &code)
                                         : CasBcdTanChecked(x, &code);
  return code ? NAN : DecimalValue(y);
}

long double Approximated(ExprNode* t) {
  ExprNode* a = CasApprox(t);
  const long double v = a->op == kOpDecimal ? DecimalValue(CasLeafDecimal(a))
                        : CasIsZero(a) && a->op == kOpInteger ? 0.0L
                                                              : NAN;
  CasFreeTree(a);
  return v;
}

TEST_F(FunctionsTest, ExactTablesAgreeWithTheDecimalKernelsRowByRow) {
  const long kDenominators[] = {2, 3, 4, 5, 6, 8, 10, 12};
  int rows = 0;
  for (long q : kDenominators) {
    for (long p = 1 - q; p < q; ++p) {
      if (p == 0 || std::gcd(p, q) != 1) continue;
      for (int op : {kOpSin, kOpCos, kOpTan}) {
        ASSERT_EQ(0, CasGuarded([&] {
          ExprNode* node = CasMakeUnary(op, PiMultiple(p, q));
          ExprNode* value = op == kOpSin ? CasSinExactValue(node) : op == kOpCos ? CasCos(node) : CasTanExactValue(node);
          ASSERT_NE(value->op, op) << "no exact value for op " << op << " of " << p << "/" << q;
          if (op == kOpTan && q == 2) {
            EXPECT_TRUE(CasIsUnsignedInfinity(value)) << Show(value);
            CasFreeTree(value);
            return;
          }
          const long double exact = Approximated(value);
          const long double kernel = KernelAt(op, p, q);
          // The decimal kernels and square roots give 13 significant digits, and
          // the tangent kernel at 5·pi/12 is 1.1E-12 off the true value: 2E-12
          // relative, and absolutely where the kernel's value is a zero (cos at
          // pi/2) that its rounded pi misses by 1E-13.
          EXPECT_LE(std::fabs(exact - kernel), 2e-12L * std::max(std::fabs(kernel), 1.0L))
              << "op " << op << " at " << p << "/" << q << ": " << static_cast<double>(exact) << " against "
              << static_cast<double>(kernel);
          ++rows;
        }));
      }
    }
  }
  EXPECT_GT(rows, 100);
}

TEST_F(FunctionsTest, MultiplesOfPiReduceIntoTheHalfOpenTurn) {
  struct Case {
    const char* k;
    const char* reduced;
  };
  const Case kCases[] = {
      {"7/6", "-5/6*π"},
      {"-13/4", "3/4*π"},
      {"2^70+1", "π"},
      {"2^70", "0"},
      {"1", "π"},
      {"-2", "0"},
      {"1/2", "1/2*π"},
      // Hundreds of digits in the numerator and the denominator: BigInt division.
      {"(10^300+1)/(3*10^299)", "1/3*(1+10^(-299))*π-2*π+π"},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(0, CasGuarded([&] {
      ExprNode* t = CasMul(Eval(c.k), CasMakePi());
      EXPECT_EQ(CasReduceMultipleOfPi(&t), 1) << c.k;
      ExprNode* expected = Eval(c.reduced);
      EXPECT_TRUE(CasTreesEqual(t, expected)) << c.k << ": " << Show(t) << " against " << Show(expected);
      CasFreeTree(t);
      CasFreeTree(expected);
    }));
  }
  ASSERT_EQ(0, CasGuarded([&] {
    ExprNode* t = Eval("2*x");
    EXPECT_EQ(CasReduceMultipleOfPi(&t), 0);
    CasFreeTree(t);
  }));
}

TEST_F(FunctionsTest, TheAssistModeKeepsAQuarterTurnInsideTheSum) {
  CasAssistSwitchOn();
  CasSetAssistMode(1);
  EXPECT_EQ(Run([&] { return CasCos(CasMakeUnary(kOpCos, Eval("x+π"))); }), "cos(x+π)");
  CasSetAssistMode(0);
  EXPECT_EQ(Run([&] { return CasCos(CasMakeUnary(kOpCos, Eval("x+π"))); }), "-cos(x)");
  CasAssistSwitchOff();
}

TEST_F(FunctionsTest, SignumOfZeroFailsUnlessHeldAndTheResetClearsTheHold) {
  EXPECT_EQ(Run([] { return CasSignumOfNumber(CasMakeZero()); }), "unknown(201)");
  CasSetSignumHoldZero(1);
  EXPECT_EQ(Run([] { return CasSignumOfNumber(CasMakeZero()); }), "signum(0)");
  EXPECT_EQ(Run([&] { return CasEval(Parse("signum(x-x)")); }), "signum(0)");
  CasResetSession();
  EXPECT_EQ(CasSignumHoldZero(), 0);
  EXPECT_EQ(Run([] { return CasSignumOfNumber(CasMakeZero()); }), "unknown(201)");
}

// Found by fuzzing: signum of an argument holding an infinity (x + infinity as a stored tree
// holds it, unevaluated) took the argument out by a call that also freed the signum node, then
// wrote the normalised argument into the freed node.
TEST_F(FunctionsTest, SignumOfAnArgumentWithAnInfinityKeepsItsNode) {
  for (const char* text : {"x+\xEE\x05", "1/x-\xEE\x05"}) {
    SCOPED_TRACE(text);
    const std::string shown = Run([&] { return CasSignum(CasMakeUnary(kOpSignum, Parse(text))); });
    EXPECT_EQ(shown.rfind("raised", 0), std::string::npos) << shown;
  }
}

TEST_F(FunctionsTest, TwoMatricesUnderAnotherOperatorActEntryByEntry) {
  constexpr int kOpGcd = 59;
  EXPECT_EQ(Run([&] { return CasMatrixArith(CasMakeBinary(kOpGcd, Eval("[[4,6]]"), Eval("[[2,9]]")), kOpMatrix); }),
            "[[2,3]]");
  EXPECT_EQ(Run([&] { return CasMatrixArith(CasMakeBinary(kOpGcd, Eval("[[4,6]]"), Eval("[[2]]")), kOpMatrix); }),
            "unknown(9)");
}

TEST_F(FunctionsTest, DeepNestingEndsWithTheDepthError) {
  for (const char* f : {"sin", "cos", "tan", "ln", "log", "abs", "signum", "arg"}) {
    const int code = CasGuarded([&] {
      ExprNode* t = CasNameNode("x");
      for (int i = 0; i < 5000; ++i) t = CasMakeUnary(CasLookupCommandName(f), t);
      CasFreeTree(CasEval(t));
    });
    EXPECT_EQ(code, kCasMemory) << f;
  }
}

// The inverse tangent of a decimal by its kernel: the arctan handler comes
// with the inverse functions, and arg's values hold it.
ExprNode* DecimalArcTan(ExprNode* node) {
  if (node->op != 26 || node->argc != 1 || CasFirst(node)->op != kOpDecimal) return nullptr;
  int code = 0;
  const DecimalNumber r = CasBcdAtanChecked(CasLeafDecimal(CasFirst(node)), &code);
  CasFreeTree(node);
  return code ? CasMakeError(code) : CasDecimalLeaf(r);
}

// Random Gaussian rationals a + b·i: |z|^2 = a^2 + b^2 exactly, signum(z)·|z| = z
// exactly, and arg(z) within 1E-12 of MPFR's atan2(b, a).
TEST_F(FunctionsTest, AbsSignumAndArgOfGaussianRationalsAgreeWithGmpAndMpfr) {
  std::mt19937_64 rng(56);
  std::uniform_int_distribution<long> numerator(-1000000, 1000000), denominator(1, 1000000);
  StupSetFlag(3, 2);
  CasSetComplexAllowed(1);
  mpfr_t x, y, angle;
  mpfr_inits2(200, x, y, angle, static_cast<mpfr_ptr>(nullptr));
  for (int round = 0; round < 60; ++round) {
    mpq_class a(numerator(rng), denominator(rng)), b(numerator(rng), denominator(rng));
    a.canonicalize();
    b.canonicalize();
    if (a == 0 && b == 0) continue;
    const std::string text = "(" + a.get_str() + ")+(" + b.get_str() + ")*ⅈ";
    ASSERT_EQ(0, CasGuarded([&] {
      ExprNode* z = Eval(text);
      ExprNode* modulus = CasAbs(CasMakeUnary(kOpAbs, CasCopyTree(z)));
      ExprNode* square = CasPow(CasCopyTree(modulus), CasMakeTwo());
      const mpq_class want = a * a + b * b;
      mpq_class got;
      if (square->op == kOpInteger) {
        bigint_gmp::ToMpz(got.get_num_mpz_t(), CasLeafBigInt(square));
      } else if (square->op == kOpFraction) {
        bigint_gmp::ToMpz(got.get_num_mpz_t(), CasLeafBigInt(CasGetArg(square, 0)));
        bigint_gmp::ToMpz(got.get_den_mpz_t(), CasLeafBigInt(CasGetArg(square, 1)));
      } else {
        ADD_FAILURE() << text << ": |z|^2 = " << Show(square);
      }
      EXPECT_EQ(got, want) << text;
      ExprNode* sign = CasSignum(CasMakeUnary(kOpSignum, CasCopyTree(z)));
      ExprNode* back = CasMul(sign, modulus);
      EXPECT_TRUE(CasTreesEqual(back, z)) << text << ": signum·abs = " << Show(back);
      ExprNode* arg = CasArg(CasMakeUnary(kOpArg, CasCopyTree(z)));
      CasSetDispatchHook(DecimalArcTan);
      const long double engine = Approximated(arg);
      CasClearEvalHooks();
      mpfr_set_q(x, a.get_mpq_t(), MPFR_RNDN);
      mpfr_set_q(y, b.get_mpq_t(), MPFR_RNDN);
      mpfr_atan2(angle, y, x, MPFR_RNDN);
      EXPECT_NEAR(static_cast<double>(engine), mpfr_get_d(angle, MPFR_RNDN), 1e-12) << text;
      CasFreeTree(square);
      CasFreeTree(back);
      CasFreeTree(z);
    }));
  }
  mpfr_clears(x, y, angle, static_cast<mpfr_ptr>(nullptr));
}

TEST_F(FunctionsTest, LogarithmsOfNumbersAndTheirLaws) {
  struct Case {
    int op;
    const char* x;
    const char* expected;
  };
  const Case kCases[] = {
      {kOpLog, "10^600", "600"},
      {kOpLn, "\xEE\x02^(3*ⅈ)", "3·ⅈ"},
      {kOpLn, "\xEE\x02^(4*ⅈ)", "ln(\xEE\x02^(4·ⅈ))"},
      {kOpLn, "1", "0"},
  };
  StupSetFlag(3, 2);
  CasSetComplexAllowed(1);
  for (const Case& c : kCases) {
    const std::string got = Run([&] {
      ExprNode* node = CasMakeUnary(c.op, Eval(c.x));
      ExprNode* r = c.op == kOpLn ? CasLn(node) : CasLog(node);
      if (CasIsErrorNode(r)) {
        const int code = CasFindErrorCode(r);
        CasFreeTree(r);
        CasThrow(code);
      }
      return r;
    });
    EXPECT_EQ(got, examples::ToUtf8(examples::Unescape(c.expected))) << c.x;
  }
}

}}  // namespace
