// Roots of products and sums in Real mode and in the Verify application's
// calculations: random products of names, squares written out as sums and
// powers, checked against real-mode arithmetic at random real points.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using Cplx = std::complex<long double>;
constexpr int kOpAbs = 16;

struct Point {
  long double x, y;
};

long double RealRoot(long double b, long p, long q) {
  // Real mode: an odd root of a negative number is the negative real root.
  const long double root = b < 0 ? -std::pow(-b, 1.0L / q) : std::pow(b, 1.0L / q);
  return std::pow(root, static_cast<long double>(p));
}

// The value of t at p in Real mode's reading; NaN for what the generator never makes.
Cplx Value(const ExprNode* t, const Point& p) {
  const long double nan = NAN;
  switch (t->op) {
    case kOpInteger:
      return std::stold(IntText(t));
    case kOpFraction:
      return Value(CasGetArg(t, 0), p) / Value(CasGetArg(t, 1), p);
    case kOpName: {
      const char c = static_cast<char>(CasLeafName(t)[0]);
      return c == 'x' ? p.x : c == 'y' ? p.y : nan;
    }
    case kOpSum:
    case kOpProduct: {
      Cplx acc = t->op == kOpSum ? 0 : 1;
      for (int i = 0; i < t->argc; ++i) {
        const Cplx v = Value(CasGetArg(t, i), p);
        acc = t->op == kOpSum ? acc + v : acc * v;
      }
      return acc;
    }
    case kOpAbs:
      return std::abs(Value(CasGetArg(t, 0), p));
    case kOpPower: {
      const Cplx base = Value(CasGetArg(t, 0), p);
      const ExprNode* e = CasGetArg(t, 1);
      if (e->op == kOpInteger) {
        const long k = std::stol(IntText(e));
        Cplx r = 1;
        for (long i = 0; i < std::labs(k); ++i) r *= base;
        return k < 0 ? Cplx(1) / r : r;
      }
      if (e->op == kOpFraction) {
        const long num = std::stol(IntText(CasGetArg(e, 0))), den = std::stol(IntText(CasGetArg(e, 1)));
        if (base.imag() == 0 && (den % 2 != 0 || base.real() >= 0)) return RealRoot(base.real(), num, den);
        return std::pow(base, static_cast<long double>(num) / den);
      }
      return {nan, nan};
    }
    default:
      return {nan, nan};
  }
}

class RootOfProductTest : public StoreEngineTest {
 protected:
  std::mt19937 rng{20261213};

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  long double Uniform() { return std::uniform_real_distribution<long double>(-3, 3)(rng); }

  // a·x + b with a nonzero.
  ExprNode* Linear(int* a, int* b) {
    *a = Pick(3) + 1;
    *b = Pick(7) - 3;
    return CasMakeBinary(kOpSum, CasMakeBinary(kOpProduct, Int(*a), CasNameNode("x")), Int(*b));
  }
  // One factor: y, a power of a linear polynomial, or the square of one written out.
  ExprNode* Factor() {
    int a, b;
    switch (Pick(4)) {
      case 0:
        return CasNameNode("y");
      case 1:
        return CasMakeBinary(kOpPower, Linear(&a, &b), Int(Pick(4) + 1));
      case 2: {
        CasFreeTree(Linear(&a, &b));
        ExprNode* sum = CasMakeBinary(kOpSum, CasMakeBinary(kOpProduct, Int(a * a), CasMakeBinary(kOpPower, CasNameNode("x"), Int(2))),
                                      CasMakeBinary(kOpProduct, Int(2 * a * b), CasNameNode("x")));
        CasAppendArg(sum, Int(b * b));
        return sum;
      }
      default:
        return CasMakeBinary(kOpPower, CasNameNode(Pick(2) ? "x" : "y"), Int(Pick(4) + 1));
    }
  }
  ExprNode* Base() {
    ExprNode* product = CasNewNode(kOpProduct, 0);
    CasAppendArg(product, Int(Pick(2) ? Pick(9) + 1 : -(Pick(4) + 1)));
    for (int n = Pick(3) + 1; n > 0; --n) CasAppendArg(product, Factor());
    return product;
  }

  // Runs `cases` random roots with the exponent 1/q; the failures as text.
  std::string Check(int cases, int q) {
    std::string failures;
    for (int k = 0; k < cases; ++k) {
      const int code = Run([&] {
        ExprNode* base = Base();
        const std::string shownBase = command_text::Tree(base);
        ExprNode* root = CasEval(CasMakeBinary(kOpPower, CasCopyTree(base), CasMakeFractionOfLeaves(Int(1), Int(q))));
        for (int trial = 0; trial < 5; ++trial) {
          const Point p{Uniform(), Uniform()};
          const Cplx b = Value(base, p);
          if (std::abs(b) < 1e-6L) continue;
          const Cplx expected = b.imag() == 0 && (q % 2 != 0 || b.real() >= 0)
                                    ? Cplx(RealRoot(b.real(), 1, q))
                                    : std::pow(b, 1.0L / q);
          // 17: Real mode refuses a root of what is never positive.
          if (CasIsErrorCode(root, kCasNonReal) && q % 2 == 0 && b.real() <= 0) continue;
          const Cplx got = Value(root, p);
          if (!(std::abs(got - expected) <= 1e-9L * (1 + std::abs(expected))))
            failures += "(" + shownBase + ")^(1/" + std::to_string(q) + ") gave " + command_text::Tree(root) + "\n";
        }
        CasFreeTree(base);
        CasFreeTree(root);
      });
      if (code) failures += "raised " + std::to_string(code) + "\n";
    }
    return failures;
  }
};

TEST_F(RootOfProductTest, SquareRootsInRealModeKeepTheirValue) {
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
  EXPECT_EQ(Check(300, 2), "");
}

TEST_F(RootOfProductTest, VerifiedRootsKeepTheirValue) {
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
  CasSwitchScope<CasIsAppCall, CasSetAppCall> verify(2);
  for (int q : {2, 3, 4}) EXPECT_EQ(Check(200, q), "") << "exponent 1/" << q;
}

}}  // namespace
