// The engine's table of numeric services: empty it answers 27; installed
// every slot gives what the direct call gives.
#include "cas/core/numeric_services.h"

#include "apps/main/numeric/num_extremum.h"
#include "apps/main/numeric/num_integrate.h"
#include "apps/main/numeric/num_solve_bounded.h"
#include "apps/main/numeric/numeric_install.h"
#include "apps/main/numeric/poly_roots.h"
#include "cas/core/cas_settings.h"
#include "numeric_test_util.h"
#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Runs the same calls through the engine's service table and directly, and compares codes and
// results. The table, the evaluation seam and the solver's used and busy flags are global state,
// so each test sets up what it needs before calling. NumericInstallEngineServices has to run
// before a service can answer anything but 27. Solves, integration and extrema take their function
// through the seam, while polynomial roots travel through named lists in main memory.
class NumericServicesTest : public NumericTest {
 protected:
  void TearDown() override {
    // The empty table goes in before the base teardown, so services installed by one test do not
    // last into the next.
    CasSetNumericServices({});
    NumericTest::TearDown();
  }
};

TEST_F(NumericServicesTest, EmptySlotsAnswerCantSolve) {
  CasSetNumericServices({});
  DecimalNumber a, b, c, d, e;
  ComplexDecimal z;
  int32_t count = 0;
  uint32_t size;
  uint8_t* address;
  uint8_t type;
  uint16_t word;
  // Null expressions and lists that were not created are enough here: each call has to answer 27
  // without depending on its arguments.
  EXPECT_EQ(CasNumSolveBounded(0, nullptr, nullptr, nullptr, &a, &b, 1, 1, &c, &d, &e, &e, &a), 27);
  EXPECT_EQ(CasNumSolveEquation(nullptr, nullptr, nullptr, &a, &b, 1, 1, &c, &d, &count, &a, 0), 27);
  EXPECT_EQ(CasPolyFindRoots(2, "@APLWORK", "a", "b", "c"), 27);
  EXPECT_EQ(CasNumListGetElement("@APLWORK", "a", 0, &size, &address, &type, &z), 27);
  EXPECT_EQ(CasNumListSetElement("@APLWORK", "a", 0, 0, 0, &z), 27);
  EXPECT_EQ(CasNumListGetElementWord("@APLWORK", "a", 0, &size, &address, &type, &word), 27);
  EXPECT_EQ(CasNumIntegrate(nullptr, nullptr, &a, &b, &c, 1, 1, &z), 27);
  EXPECT_EQ(CasNumExtremum(0, nullptr, nullptr, &a, &b, &c, 1, 1, &d, &z), 27);
  EXPECT_EQ(NumSolveUsedFlag(), 0u) << "a root finder that is not there was not used";
}

TEST_F(NumericServicesTest, InstalledSlotsAgreeWithTheDirectCalls) {
  NumericInstallEngineServices();
  NativeSeamScope seam;
  // f(x) = x^2 - 2, worked in place on x. It goes from -2 at 0 to 7 at 3, so the interval holds
  // one root, near 1.414. Stored(f) is merely the address of this local object, so f must outlive
  // each call that receives it.
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber two(2);
    BcdSquare(x);
    return BcdSubtract(x, &two);
  });
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  const DecimalNumber lo = D("0"), hi = D("3"), guess = D("1"), tol = D("1E-10"), precision = D("5");
  DecimalNumber s1, s2, l, r;
  // Cleared first, so that the 1 read after the two solves comes from them and not from earlier
  // work.
  NumSolveClearUsedFlag();
  EXPECT_EQ(CasNumSolveBounded(0, Stored(f), Stored(zero), nullptr, &lo, &hi, 1, 1, &guess, &s1, &l, &r, &tol),
            NumSolveBounded(0, Stored(f), Stored(zero), nullptr, &lo, &hi, 1, 1, &guess, &s2, &l, &r, &tol));
  EXPECT_EQ(Text(s1), Text(s2));
  EXPECT_EQ(NumSolveUsedFlag(), 1u);
  NumSolveClearUsedFlag();
  // The equation solver takes its guess through a pointer to non-const, hence the copy g of the
  // const guess. Of the ten slots one is filled: the other root, near -1.414, lies outside 0 to 3.
  DecimalNumber roots[10], g = guess;
  int32_t count = 0;
  EXPECT_EQ(CasNumSolveEquation(Stored(f), Stored(zero), nullptr, &lo, &hi, 1, 1, &g, roots, &count, &tol, 0), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(Text(roots[0]), Text(s1));
  EXPECT_EQ(NumSolveBusyFlag(), 0u);
  EXPECT_EQ(NumSolveUsedFlag(), 1u);
  // The solve above left the flag at 1. It is cleared here because the last check of the test
  // needs to see that nothing from this point on raises it.
  NumSolveClearUsedFlag();
  ComplexDecimal v1, v2;
  // By hand the integral is 27/3 - 6 = 3, but the test asks only that both routes give the same
  // text. v1 and v2 are reused below for the extremum's value.
  EXPECT_EQ(CasNumIntegrate(Stored(f), nullptr, &lo, &hi, &tol, 1, 1, &v1), 0);
  EXPECT_EQ(NumIntegrate(Stored(f), nullptr, &lo, &hi, &tol, 1, 1, &v2), 0);
  EXPECT_EQ(Text(v1.re), Text(v2.re));
  DecimalNumber x1, x2;
  EXPECT_EQ(CasNumExtremum(0, Stored(f), nullptr, &lo, &hi, &precision, 1, 1, &x1, &v1), 0);
  EXPECT_EQ(NumExtremum(0, Stored(f), nullptr, &lo, &hi, &precision, 1, 1, &x2, &v2), 0);
  EXPECT_EQ(Text(x1), Text(x2));

  ASSERT_EQ(McsCreateList("@APLWORK", kPolyCoefName, 24, 3, 2), kMcsOk);
  // x^2 - 3x + 2, highest power first, with roots 1 and 2. Degree 2 therefore needs three
  // coefficients but only two slots in each result list.
  const ComplexDecimal c[3] = {{D("1"), {}}, {D("-3"), {}}, {D("2"), {}}};
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(McsSetListElement("@APLWORK", kPolyCoefName, 24, i, 2, &c[i]), kMcsOk);
  ASSERT_EQ(McsCreateList("@APLWORK", kPolyRootsName, 24, 2, 2), kMcsOk);
  ASSERT_EQ(McsCreateList("@APLWORK", kPolyMultName, 4, 2, 6), kMcsOk);
  EXPECT_EQ(CasPolyFindRoots(2, "@APLWORK", kPolyCoefName, kPolyRootsName, kPolyMultName), 0);
  uint32_t size;
  uint8_t* address;
  uint8_t type;
  uint16_t word = 0;
  // Reads the multiplicity of the first root, 1, as a word, although the list's elements are 4
  // bytes wide.
  EXPECT_EQ(CasNumListGetElementWord("@APLWORK", kPolyMultName, 0, &size, &address, &type, &word), 0);
  EXPECT_EQ(word, 1);
  ComplexDecimal root;
  EXPECT_EQ(CasNumListGetElement("@APLWORK", kPolyRootsName, 1, &size, &address, &type, &root), 0);
  EXPECT_EQ(Text(root.re), "2");
  root.im = D("1");
  EXPECT_EQ(CasNumListSetElement("@APLWORK", kPolyRootsName, 0, 1, 0, &root), 0);
  // Integration, extrema and polynomial roots are no fallback of a solve to the root finders.
  EXPECT_EQ(NumSolveUsedFlag(), 0u);
}

TEST_F(NumericServicesTest, TheSessionResetClearsTheBusyFlagButNotTheUsedFlag) {
  NumericInstallEngineServices();
  NativeSeamScope seam;
  // x - x is 0 for each finite x, so the solve has no single answer. Its code is not checked, as
  // the call is there only to raise the used flag.
  const NativeFn f = Real([](DecimalNumber* x) { return BcdSubtract(x, x); });
  const DecimalNumber lo = D("0"), hi = D("1"), tol = D("1E-10");
  DecimalNumber solution, left, right;
  NumSolveClearUsedFlag();
  CasNumSolveBounded(0, Stored(f), Stored(f), nullptr, &lo, &hi, 1, 1, &lo, &solution, &left, &right, &tol);
  // Set by hand, since a finished solve leaves the busy flag at 0 and the reset would have nothing
  // to clear.
  NumSolveSetBusyFlag(1);
  CasResetSession();
  EXPECT_EQ(NumSolveBusyFlag(), 0u);
  // Its readers ask after the calculation that used the root finder has ended.
  EXPECT_EQ(NumSolveUsedFlag(), 1u);
}

}}  // namespace
