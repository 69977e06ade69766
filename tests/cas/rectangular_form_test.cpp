// The rectangular form a + b·i of expressions in real names: random sums,
// products, quotients and integer powers of names, integers and i, checked
// against complex arithmetic at random real values of the names.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "cas/algebra/complex_forms.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using Cplx = std::complex<long double>;

// Builds random trees from x, y, z, small integers and i, turns a copy of each into its
// rectangular form, and compares the two at random real points. Value computes either tree in long
// double complex arithmetic apart from the engine, with a Point supplying the names.
// IsRectangularShape checks the structure separately, since a result can have the right value and
// still spread i over several terms. The input tree must outlive the conversion, as its value is
// the reference.
struct Point {
  long double x, y, z;
};

// The value of t at p; NaN for a node the generator never makes.
Cplx Value(const ExprNode* t, const Point& p) {
  const long double nan = NAN;
  switch (t->op) {
    case kOpInteger:
      return std::stold(IntText(t));
    case kOpDecimal:
      return DecimalValue(CasLeafDecimal(t));
    case kOpFraction:
      return Value(CasGetArg(t, 0), p) / Value(CasGetArg(t, 1), p);
    case kOpComplex:
      return Value(CasGetArg(t, 0), p) + Cplx(0, 1) * Value(CasGetArg(t, 1), p);
    case kOpName: {
      const char c = static_cast<char>(CasLeafName(t)[0]);
      return c == 'x' ? p.x : c == 'y' ? p.y : c == 'z' ? p.z : nan;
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
    case kOpPower: {
      const Cplx base = Value(CasGetArg(t, 0), p), e = Value(CasGetArg(t, 1), p);
      // Integer exponents are multiplied out, which avoids the logarithm behind std::pow and gives
      // 1 for exponent 0. Negative ones invert at the end: (2 + i)^-2 is 1/(3 + 4i) = 0.12 -
      // 0.16i.
      if (e.imag() == 0 && e.real() == std::round(e.real())) {
        Cplx r = 1;
        const long k = std::lround(std::fabs(e.real()));
        for (long i = 0; i < k; ++i) r *= base;
        return e.real() < 0 ? Cplx(1) / r : r;
      }
      return std::pow(base, e);
    }
    default:
      return {nan, nan};
  }
}

bool HoldsI(const ExprNode* t) {
  return CasAnyNode(t, [](const ExprNode* n) { return n->op == kOpComplex || n->op == kOpImaginary; });
}

// a + b·i with a and b free of i: at most one term holds i, as the number i
// itself or as one factor of a product.
bool IsRectangularShape(const ExprNode* t) {
  // A term without i passes. 2·y·i passes with its one kOpComplex factor; i·(x + i) fails, because
  // the factor x + i holds i inside a sum.
  auto imaginaryTerm = [](const ExprNode* term) {
    if (!HoldsI(term)) return true;
    if (term->op == kOpComplex) return true;
    if (term->op != kOpProduct) return false;
    int withI = 0;
    for (int i = 0; i < term->argc; ++i) {
      const ExprNode* f = CasGetArg(term, i);
      if (!HoldsI(f)) continue;
      if (f->op != kOpComplex) return false;
      ++withI;
    }
    return withI == 1;
  };
  if (t->op != kOpSum) return imaginaryTerm(t);
  // x·i + y·i counts two and is refused: the imaginary terms have to be collected into one.
  int withI = 0;
  for (int i = 0; i < t->argc; ++i) {
    if (!imaginaryTerm(CasGetArg(t, i))) return false;
    withI += HoldsI(CasGetArg(t, i));
  }
  return withI <= 1;
}

class RectangularFormTest : public EngineTest {
 protected:
  // The fixed seed repeats the same draws in every run. Trees and points share this generator, so
  // changing the number of points per round alters the trees that follow.
  std::mt19937 rng{20261213};

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  ExprNode* Leaf() {
    switch (Pick(4)) {
      case 0: return CasNameNode("x");
      case 1: return CasNameNode(Pick(2) ? "y" : "z");
      case 2: return CasMakeI();
      default: return Int(Pick(7) - 3);
    }
  }
  // A divisor that no real point makes zero: name^2 + k with k >= 1, or i + name.
  ExprNode* Divisor() {
    if (Pick(2)) return CasMakeBinary(kOpSum, CasMakeI(), CasNameNode("x"));
    ExprNode* square = CasMakeBinary(kOpPower, CasNameNode(Pick(2) ? "y" : "z"), Int(2));
    return CasMakeBinary(kOpSum, square, Int(1 + Pick(3)));
  }
  ExprNode* Random(int depth) {
    if (depth == 0) return Leaf();
    switch (Pick(5)) {
      // C++ does not fix the order in which the two Random calls are evaluated, so the same seed
      // can build different trees under different compilers.
      case 0: return CasMakeBinary(kOpSum, Random(depth - 1), Random(depth - 1));
      case 1: return CasMakeBinary(kOpProduct, Random(depth - 1), Random(depth - 1));
      // Division enters only here and only by a Divisor, because an arbitrary subtree could be
      // zero at a sampled point.
      case 2: return CasMakeBinary(kOpProduct, Random(depth - 1), CasMakeBinary(kOpPower, Divisor(), Int(-1)));
      case 3: return CasMakeBinary(kOpPower, Random(depth - 1), Int(Pick(3) + 1));
      default: return Leaf();
    }
  }
};

TEST_F(RectangularFormTest, RandomExpressionsKeepTheirValueWithRealAndImaginaryPartsApart) {
  std::uniform_real_distribution<double> coordinate(-2, 2);
  int checked = 0;
  for (int round = 0; round < 200; ++round) {
    ExprNode* input = Random(3);
    const std::string written = Show(input);
    std::string shown;
    bool shapeOk = false;
    long double worst = 0;
    const int code = Run([&] {
      CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode> realNames(1);
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
      ExprNode* copy = CasCopyTree(input);
      ExprNode* r = CasRectangularForm(CasEval(copy));
      shown = Show(r);
      shapeOk = IsRectangularShape(r);
      for (int k = 0; k < 4; ++k) {
        const Point p{coordinate(rng), coordinate(rng), coordinate(rng)};
        const Cplx want = Value(input, p), got = Value(r, p);
        // The error is relative for values above 1 and absolute below: a gap of 1e-7 at |want| =
        // 1000 counts as 1e-10.
        worst = std::max(worst, std::abs(want - got) / std::max<long double>(1, std::abs(want)));
      }
      CasFreeTree(r);
    });
    // Freed before the assertion, which leaves the test on failure; the messages use the text
    // saved in written.
    CasFreeTree(input);
    ASSERT_EQ(code, 0) << written;
    EXPECT_TRUE(shapeOk) << written << " gave " << shown;
    EXPECT_LT(worst, 1e-9L) << written << " gave " << shown;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
}

TEST_F(RectangularFormTest, CancellingImaginaryPartLeavesTheRealPartAlone) {
  std::string shown;
  const int code = Run([&] {
    CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode> realNames(1);
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    ExprNode* plus = CasMakeBinary(kOpSum, CasNameNode("x"), CasMakeI());
    ExprNode* minus = CasMakeBinary(kOpSum, CasNameNode("x"), CasMakeBinary(kOpProduct, Int(-1), CasMakeI()));
    ExprNode* r = CasRectangularForm(CasEval(CasMakeBinary(kOpProduct, plus, minus)));
    // (x + i)(x - i) = x^2 + 1, so i must be gone altogether, not kept with a zero coefficient.
    EXPECT_FALSE(HoldsI(r));
    const Point p{1.5, 0, 0};
    EXPECT_NEAR(static_cast<double>(Value(r, p).real()), 1.5 * 1.5 + 1, 1e-12);
    shown = Show(r);
    CasFreeTree(r);
  });
  ASSERT_EQ(code, 0);
  // The exact text also pins the order of the terms, the constant 1 first. It shows no letter for
  // the name; the value at x = 1.5, which is 3.25, covers that.
  EXPECT_EQ(shown, "op13(1,op14(op3(),2))");
}

}}  // namespace
