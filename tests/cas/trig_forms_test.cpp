// Trigonometric expansion and collection, and the exponential rewriting, at
// function level: random trigonometric polynomials keep their value through
// tExpand and tCollect, and tCollect leaves no product of sines and cosines;
// trigToExp and expToTrig keep the value at complex points; the tangent of a
// huge multiple stays; the temporary name "0", the expand mode and the
// tCollect flag are put back on every way out.
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>

#include "cas/algebra/expand.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using Complex = std::complex<long double>;

constexpr int kOpExpFn = 18, kOpLn = 19, kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;

// The value of a tree at x and y, computed here in long double as an oracle
// independent of the engine's approximation; NaN for anything unknown.
Complex ValueAt(const ExprNode* n, Complex x, Complex y) {
  const Complex nan(NAN, NAN);
  if (!n) return nan;
  auto arg = [&](int k) { return ValueAt(CasGetArg(n, k), x, y); };
  switch (n->op) {
    case kOpInteger:
    case kOpDecimal:
    case kOpFraction:
    case kOpComplex:
    case kOpPi:
      return number_test::Approx(n);
    case kOpE:
      return Complex(std::exp(1.0L), 0);
    case kOpName: {
      const char* name = reinterpret_cast<const char*>(CasLeafName(n));
      if (std::strncmp(name, "x", 8) == 0) return x;
      if (std::strncmp(name, "y", 8) == 0) return y;
      return nan;
    }
    case kOpSum: {
      Complex s = 0;
      for (int i = 0; i < n->argc; ++i) s += arg(i);
      return s;
    }
    case kOpProduct: {
      Complex p = 1;
      for (int i = 0; i < n->argc; ++i) p *= arg(i);
      return p;
    }
    case kOpPower: {
      const ExprNode* e = CasGetArg(n, 1);
      if (e->op == kOpInteger) {
        const long k = std::lround(number_test::Approx(e).real());
        Complex r = 1, b = arg(0);
        for (long i = 0; i < std::labs(k); ++i) r *= b;
        return k < 0 ? Complex(1) / r : r;
      }
      return std::pow(arg(0), arg(1));
    }
    case kOpExpFn:
      return std::exp(arg(0));
    case kOpLn:
      return std::log(arg(0));
    case kOpSin:
      return std::sin(arg(0));
    case kOpCos:
      return std::cos(arg(0));
    case kOpTan:
      return std::tan(arg(0));
    case kOpSinh:
      return std::sinh(arg(0));
    case kOpCosh:
      return std::cosh(arg(0));
    case kOpTanh:
      return std::tanh(arg(0));
    default:
      return nan;
  }
}

bool IsSinOrCos(const ExprNode* n) { return n && (n->op == kOpSin || n->op == kOpCos); }

// A product of two or more sines and cosines (positive powers included), or
// a sine or cosine to a power above 1.
bool HoldsTrigProduct(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) {
    if (n->op == kOpPower && IsSinOrCos(CasGetArg(n, 0))) return number_test::Approx(CasGetArg(n, 1)).real() > 1;
    if (n->op != kOpProduct) return false;
    int count = 0;
    for (int i = 0; i < n->argc; ++i) {
      const ExprNode* a = CasGetArg(n, i);
      if (IsSinOrCos(a) || (a->op == kOpPower && IsSinOrCos(CasGetArg(a, 0)) &&
                            number_test::Approx(CasGetArg(a, 1)).real() > 0))
        ++count;
    }
    return count >= 2;
  });
}

class TrigFormsTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    CasSetAngleUnit(1);
    CasSetComplexAllowed(0);
  }
};

// A random trigonometric polynomial of degree up to 4 in one or two angles:
// a sum of terms c·f(a·x+b)^k·g(...)^m with f, g among sin, cos and tan.
std::string RandomTrigPolynomial(std::mt19937& rng, bool twoAngles) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const char* const kFunctions[] = {"sin", "cos", "tan"};
  std::string text;
  const int terms = pick(1, 3);
  for (int t = 0; t < terms; ++t) {
    int coefficient = pick(-3, 3);
    if (coefficient == 0) coefficient = 1;
    text += (t && coefficient > 0 ? "+" : "") + std::to_string(coefficient);
    int degree = pick(1, 4);
    while (degree > 0) {
      const int k = pick(1, degree);
      degree -= k;
      const char* angle = twoAngles && pick(0, 1) ? "y" : "x";
      const int a = pick(1, 3), b = pick(0, 1);
      std::string argument = std::to_string(a) + "*" + angle + (b ? "+1" : "");
      text += std::string("*") + kFunctions[pick(0, 2)] + "(" + argument + ")^" + std::to_string(k);
    }
  }
  return text;
}

TEST_F(TrigFormsTest, RandomTrigonometricPolynomialsKeepTheirValue) {
  std::mt19937 rng(57);
  std::uniform_real_distribution<double> point(-1.5, 1.5);
  for (int round = 0; round < 40; ++round) {
    const bool twoAngles = round % 2 == 1;
    const std::string input = RandomTrigPolynomial(rng, twoAngles);
    for (const char* command : {"tExpand", "tCollect"}) {
      ExprNode* original = nullptr;
      ExprNode* result = nullptr;
      const int code = Run([&] {
        original = Eval(input);
        result = Eval(std::string(command) + "(" + input + ")");
      });
      ASSERT_EQ(code, 0) << command << " of " << input;
      ASSERT_FALSE(CasIsErrorNode(result)) << command << " of " << input << " gave " << Show(result);
      int checked = 0;
      for (int p = 0; checked < 10 && p < 40; ++p) {
        const Complex x(point(rng), 0), y(point(rng), 0);
        const Complex want = ValueAt(original, x, y);
        if (!std::isfinite(want.real()) || std::abs(want) > 1e6) continue;  // near a pole of tan
        const Complex got = ValueAt(result, x, y);
        EXPECT_LE(std::abs(got - want), 1e-10 * std::max(1.0L, std::abs(want)))
            << command << " of " << input << " gave " << Show(result) << " at x=" << x.real() << " y=" << y.real();
        ++checked;
      }
      EXPECT_EQ(checked, 10) << input;
      if (std::string(command) == "tCollect") {
        EXPECT_FALSE(HoldsTrigProduct(result)) << "tCollect of " << input << " gave " << Show(result);
      }
      CasFreeTree(original);
      CasFreeTree(result);
    }
  }
}

TEST_F(TrigFormsTest, TrigToExpAndExpToTrigKeepTheValueAtComplexPoints) {
  CasSetComplexAllowed(1);
  CasSetComplexFormat(2);
  const char* const kInputs[] = {
      "trigToExp(sin(x))",        "trigToExp(cos(2*x+y))",      "trigToExp(tan(x))",
      "trigToExp(sinh(x)*cosh(y))", "trigToExp(tanh(x))",       "trigToExp(sin(x)^2+cos(y)^3)",
      "expToTrig(\xEE\x02^(ⅈ*x))", "expToTrig(\xEE\x02^x)",      "expToTrig(\xEE\x02^((2+3*ⅈ)*x))",
      "expToTrig(\xEE\x02^(x+y)*\xEE\x02^(-2*ⅈ*y))", "expToTrig(\xEE\x02)", "expToTrig(\xEE\x02^(x^2)+3)",
  };
  std::mt19937 rng(68);
  std::uniform_real_distribution<double> part(-1.2, 1.2);
  for (const char* input : kInputs) {
    std::string inner(input);
    inner = inner.substr(inner.find('(') + 1);
    inner.pop_back();
    ExprNode* original = nullptr;
    ExprNode* result = nullptr;
    const int code = Run([&] {
      original = Parse(inner);
      result = Eval(input);
    });
    ASSERT_EQ(code, 0) << input;
    for (int p = 0; p < 10; ++p) {
      const Complex x(part(rng), part(rng)), y(part(rng), part(rng));
      const Complex want = ValueAt(original, x, y);
      const Complex got = ValueAt(result, x, y);
      EXPECT_LE(std::abs(got - want), 1e-10 * std::max(1.0L, std::abs(want)))
          << input << " gave " << Show(result) << " at x=" << x << " y=" << y;
    }
    CasFreeTree(original);
    CasFreeTree(result);
  }
}

TEST_F(TrigFormsTest, TangentOfAHugeMultipleStaysAndLargeCoefficientsAreExact) {
  std::string shown;
  ASSERT_EQ(Run([&] {
              ExprNode* node = Eval("tan(40000*x)");
              ExprNode* same = CasCopyTree(node);
              ExprNode* r = CasTanOfMultiple(node);
              EXPECT_TRUE(CasTreesEqual(r, same));
              CasFreeTree(r);
              CasFreeTree(same);
              shown = EvalShow("tExpand(tan(40000*x))");
            }),
            0);
  EXPECT_EQ(shown, "tan(40000·x)");
  // C(40, 20) = 137846528820 passes 32 bits: the coefficients are big integers.
  ASSERT_EQ(Run([&] { shown = EvalShow("tExpand(tan(40*x))"); }), 0);
  EXPECT_NE(shown.find("137846528820"), std::string::npos) << shown;
  // Past the integer range of the coefficients the tangent stays too.
  ASSERT_EQ(Run([&] { shown = EvalShow("tExpand(tan(3000*x))"); }), 0);
  EXPECT_EQ(shown, "tan(3000·x)");
}

TEST_F(TrigFormsTest, ElementarySymmetricPolynomials) {
  ASSERT_EQ(Run([&] {
              ExprNode* abc = Parse("{a,b,c}");
              const struct {
                int degree;
                const char* want;
              } kCases[] = {{0, "1"}, {1, "a+b+c"}, {2, "a·b+a·c+b·c"}, {3, "a·b·c"}, {4, "0"}};
              for (const auto& c : kCases) {
                ExprNode* e = CasEvalAndExpand(CasElementarySymmetric(abc, 0, c.degree));
                EXPECT_EQ(Show(e), c.want) << c.degree;
                CasFreeTree(e);
              }
              CasFreeTree(abc);
            }),
            0);
}

TEST_F(TrigFormsTest, AssistModeReleasesTheTemporaryNameOnEveryPath) {
  CasAssistSwitchOn();
  ASSERT_EQ(CasSetAssistMode(1), 0);
  std::string shown;
  ASSERT_EQ(Run([&] { shown = EvalShow("tExpand(sin(x+π))"); }), 0);
  EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;
  EXPECT_FALSE(CasVarInUse("0"));
  ASSERT_EQ(Run([&] { shown = EvalShow("tCollect(sin(x+π)*cos(x))"); }), 0);
  EXPECT_FALSE(CasVarInUse("0"));
  // A raised error inside the rewriting releases it too.
  EXPECT_EQ(Run([&] {
              ExprNode* t = CasTExpandCoreAssist(Eval("sin(x+π)"));
              CasFreeTree(t);
              bool locked = false;
              t = CasHidePiInTrig(Eval("sin(x+π)"), &locked);
              EXPECT_TRUE(locked);
              EXPECT_TRUE(CasVarInUse("0"));
              t = CasRestorePiInTrig(t, &locked);
              EXPECT_FALSE(CasVarInUse("0"));
              CasFreeTree(t);
              CasCheckBreak();
              CasThrow(kCasBreak);
            }),
            kCasBreak);
  EXPECT_FALSE(CasVarInUse("0"));
  // A name "0" already in use is neither locked again nor released.
  CasVarLockAdd("0");
  ASSERT_EQ(Run([&] { shown = EvalShow("tExpand(sin(x+π))"); }), 0);
  EXPECT_TRUE(CasVarInUse("0"));
  CasVarLockRemove("0");
  CasAssistSwitchOff();
}

TEST_F(TrigFormsTest, ExpandModeAndCollectFlagArePutBack) {
  CasSetExpandMode(0);
  EXPECT_EQ(Run([&] {
              ExprNode* t = CasTExpandCore(Eval("sin(2*x)"));
              CasFreeTree(t);
            }),
            0);
  EXPECT_EQ(CasGetExpandMode(), 0);
  // A calculation broken off inside tCollect leaves the flag to the reset.
  CasSetTCollectRunning(true);
  CasResetSession();
  EXPECT_FALSE(CasTCollectRunning());
  EXPECT_EQ(Run([&] { CasFreeTree(Eval("tCollect(sin(x)^2)")); }), 0);
  EXPECT_FALSE(CasTCollectRunning());
}

TEST_F(TrigFormsTest, InverseFunctionsAsLogarithmsKeepTheirPrincipalValues) {
  CasSetComplexAllowed(1);
  CasSetComplexFormat(2);
  // Real and complex points, arccosh below -1 included.
  const char* const kInputs[] = {"sin\xED\xFC(x)", "cos\xED\xFC(x)", "tan\xED\xFC(x)",
                                 "sinh\xED\xFC(x)", "cosh\xED\xFC(x)", "tanh\xED\xFC(x)"};
  const Complex kPoints[] = {{0.3L, 0}, {-0.7L, 0}, {0.4L, 0.5L}, {-0.2L, -0.9L}, {1.7L, 0.1L}};
  for (const char* input : kInputs) {
    for (const Complex& x : kPoints) {
      // ln(x + (x^2-1)^(1/2)) is arccosh's principal value on the real line
      // and in the right half-plane, not at complex points left of it.
      if (std::strncmp(input, "cosh", 4) == 0 && x.real() < 0 && x.imag() != 0) continue;
      ExprNode* result = nullptr;
      ASSERT_EQ(Run([&] { result = CasInverseToLogTree(Eval(input)); }), 0) << input;
      const Complex got = ValueAt(result, x, 0);
      Complex want;
      switch (input[0] == 's' ? (input[3] == 'h' ? 3 : 0) : input[0] == 'c' ? (input[3] == 'h' ? 4 : 1)
                                                                            : (input[3] == 'h' ? 5 : 2)) {
        case 0: want = std::asin(x); break;
        case 1: want = std::acos(x); break;
        case 2: want = std::atan(x); break;
        case 3: want = std::asinh(x); break;
        case 4: want = std::acosh(x); break;
        default: want = std::atanh(x); break;
      }
      EXPECT_LE(std::abs(got - want), 1e-12L) << input << " at " << x << " gave " << Show(result);
      CasFreeTree(result);
    }
  }
  // arccosh(-2) takes the form whose value is the principal one.
  std::string shown;
  ASSERT_EQ(Run([&] { shown = EvalShow("trigToExp(cosh\xED\xFC(-2))"); }), 0);
  EXPECT_EQ(shown, "ln(3^(1/2)+2)+π·ⅈ");
}

}}  // namespace
