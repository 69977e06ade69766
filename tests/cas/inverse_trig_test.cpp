// The inverse circular functions at function level: the temporary name of the
// constant pinning is released on every way out, and exact results of random
// rationals agree with the decimal kernels.
#include <cmath>
#include <random>
#include <string>

#include "cas/algebra/arith.h"
#include "cas/calculus/functions/inverse_trig.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/variables.h"
#include "number_test_util.h"
#include "poly_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Operator codes handed to CasMakeUnary, so they must equal the engine's own codes for these
// functions.
constexpr int kOpAsin = 24, kOpAcos = 25, kOpAtan = 26;

class InverseTrigTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    // The expected values come from std::asin, std::acos and std::atan, which answer in radians,
    // so the engine has to run in that unit too.
    CasSetAngleUnit(1);
    CasSetComplexAllowed(0);
  }
};

TEST_F(InverseTrigTest, PinningReleasesItsTemporaryNameOnEveryPath) {
  struct Case {
    const char* argument;
    // The argument of asin has to lie in [-1, 1]: 3n+1/2 does so only for n = 0, while 3n+3/2
    // jumps from -3/2 to 3/2 and misses it. For n/3 several integers fit, -3 to 3.
    int answer;  // 1 pinned, 0 no integer fits, 2 nothing done
  } const kCases[] = {
      {"3*constn(1)+1/2", 1},
      {"3*constn(1)+3/2", 0},
      {"constn(1)/3", 2},
      {"constn(1)^2", 2},
  };
  for (const Case& c : kCases) {
    // -1 is none of the listed answers, so a case that raises before the assignment cannot pass by
    // accident.
    int answer = -1;
    const int code = CasGuarded([&] {
      ExprNode* node = CasMakeUnary(kOpAsin, Eval(c.argument));
      // The node goes in by address and may be replaced, so the tree to free is whatever the
      // pointer holds afterwards.
      answer = CasPinIntegerConstant(&node);
      CasFreeTree(node);
    });
    EXPECT_EQ(code, 0) << c.argument;
    EXPECT_EQ(answer, c.answer) << c.argument;
    EXPECT_FALSE(CasVarInUse("0")) << c.argument;
  }
  // A raised error on the way (an interrupted evaluation) releases it too.
  const int code = CasGuarded([&] {
    ExprNode* node = CasMakeUnary(kOpAsin, Eval("3*constn(1)+1/2"));
    CasPinIntegerConstant(&node);
    CasFreeTree(node);
    CasThrow(kCasBreak);
  });
  EXPECT_EQ(code, kCasBreak);
  EXPECT_FALSE(CasVarInUse("0"));
}

TEST_F(InverseTrigTest, ExactResultsOfRandomRationalsMatchTheDecimalKernels) {
  std::mt19937 rng(57);
  std::uniform_int_distribution<int> den(1, 12);
  for (int round = 0; round < 60; ++round) {
    const int q = den(rng);
    // Keeping |p| <= q holds x in [-1, 1], where asin and acos are real; q starts at 1, so the
    // division is defined.
    const int p = std::uniform_int_distribution<int>(-q, q)(rng);
    const long double x = static_cast<long double>(p) / q;
    const struct {
      int op;
      long double want;
    } kFunctions[] = {{kOpAsin, std::asin(x)}, {kOpAcos, std::acos(x)}, {kOpAtan, std::atan(x)}};
    for (const auto& f : kFunctions) {
      // Stays NAN unless the approximation ends in a decimal leaf, and NAN fails the EXPECT_NEAR
      // below.
      long double got = NAN;
      const int code = CasGuarded([&] {
        ExprNode* arg = CasDiv(CasIntegerFromShort(static_cast<int16_t>(p)), CasIntegerFromShort(static_cast<int16_t>(q)));
        ExprNode* exact = CasEval(CasMakeUnary(f.op, arg));
        ExprNode* value = CasApprox(exact);
        if (value && value->op == kOpDecimal) got = number_test::DecimalValue(CasLeafDecimal(value));
        CasFreeTree(value);
      });
      ASSERT_EQ(code, 0) << f.op << " of " << p << "/" << q;
      // Absolute tolerance up to magnitude 1, relative above it: acos(-1), about 3.14, allows
      // about 3.14e-12.
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(f.want), 1e-12 * std::max(1.0L, std::fabs(f.want)))
          << f.op << " of " << p << "/" << q;
    }
  }
}

}}  // namespace
