// The polynomial root finder on lists of main memory.
#include "apps/main/numeric/poly_roots.h"

#include <complex>
#include <cstring>

#include "apps/main/numeric/numeric_elements.h"
#include "numeric_test_util.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Exercises the root finder by writing a coefficient list to main memory, calling the finder, and
// reading roots and multiplicities back from two result lists. The lists are found by fixed names,
// so they are the state that the helpers and the finder share. After success the caller's lists
// stay and can be read; after the failures tested here they are gone, and in both cases no work
// list may remain. The Laguerre search and the snapping to fractions are also called on their own.
constexpr char kWork[] = "@APLWORK";

// Prepare has to come before Find, and Find before Root and Mult, because the helpers pass nothing
// to each other except through the named lists.
class PolyRootsTest : public NumericTest {
 protected:
  // Writes the coefficients (x^n first) and the two result lists as the engine does.
  void Prepare(const std::vector<ComplexDecimal>& coefficients) {
    // One less than the number of coefficients: {1, -3, 2} gives n = 2. The vector must not be
    // empty, or the unsigned subtraction would wrap around.
    const uint32_t n = static_cast<uint32_t>(coefficients.size()) - 1;
    ASSERT_EQ(McsCreateList(kWork, kPolyCoefName, 24, n + 1, 2), kMcsOk);
    for (uint32_t i = 0; i <= n; ++i)
      ASSERT_EQ(McsSetListElement(kWork, kPolyCoefName, 24, i, 2, &coefficients[i]), kMcsOk);
    ASSERT_EQ(McsCreateList(kWork, kPolyRootsName, 24, n, 2), kMcsOk);
    ASSERT_EQ(McsCreateList(kWork, kPolyMultName, 4, n, 6), kMcsOk);
  }
  void PrepareTexts(const std::vector<const char*>& real) {
    std::vector<ComplexDecimal> c;
    for (const char* t : real) c.push_back({D(t), DecimalNumber()});
    Prepare(c);
  }
  // Turns a braced list into the vector PrepareTexts takes, so literals in a test and the vectors
  // of the case table go through the same code.
  void Prepare(std::initializer_list<const char*> real) { PrepareTexts(real); }
  // The degree is passed separately from the prepared lists, which lets a test ask for one that
  // does not fit them.
  uint16_t Find(int n) { return PolyFindRoots(n, kWork, kPolyCoefName, kPolyRootsName, kPolyMultName); }

  ComplexDecimal Root(uint32_t i) {
    ComplexDecimal z;
    uint32_t size;
    uint8_t* address;
    uint8_t type;
    EXPECT_EQ(NumListGetElement(kWork, kPolyRootsName, i, &size, &address, &type, &z), 0);
    return z;
  }
  uint32_t Mult(uint32_t i) {
    uint32_t m = 0;
    uint8_t type = 0;
    EXPECT_EQ(McsReadListElement(kWork, kPolyMultName, 4, i, &type, &m), kMcsOk);
    return m;
  }
  bool Exists(const char* name) {
    uint32_t count;
    return McsGetListLength(kWork, name, &count) == kMcsOk;
  }
  // Looks for both work lists and then has the memory checked as a whole, so a list removed badly
  // is noticed as well as one left behind.
  void ExpectNoWork() {
    EXPECT_FALSE(Exists(kPolyWorkName));
    EXPECT_FALSE(Exists(kPolyOrderName));
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
  }
};

TEST_F(PolyRootsTest, SmallPolynomialsGiveOrderedRootsWithMultiplicities) {
  // A repeated root is stored once with its count, and the slots left over hold root 0 with
  // multiplicity 0. So x^3 - 6x^2 + 12x - 8 = (x - 2)^3 gives roots 2, 0, 0 and counts 3, 0, 0.
  // Only the count tells such a filler from a true root 0, which x^3 - x has with multiplicity 1.
  struct Case {
    std::vector<const char*> coefficients;
    std::vector<const char*> roots;
    std::vector<uint32_t> mult;
  } cases[] = {
      {{"1", "-3", "2"}, {"1", "2"}, {1, 1}},
      {{"1", "-2", "1"}, {"1", "0"}, {2, 0}},
      {{"1", "0", "-1", "0"}, {"-1", "0", "1"}, {1, 1, 1}},
      {{"2", "1"}, {"-0.5"}, {1}},
      {{"1", "-6", "12", "-8"}, {"2", "0", "0"}, {3, 0, 0}},
  };
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    for (const Case& c : cases) {
      // The lists of the previous case still exist after its success, so creating them again under
      // the same names has to work.
      PrepareTexts(c.coefficients);
      const int n = static_cast<int>(c.roots.size());
      ASSERT_EQ(Find(n), 0) << c.coefficients.size();
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(Text(Root(i).re), c.roots[i]) << "root " << i << " backend " << backend;
        EXPECT_EQ(Text(Root(i).im), "0");
        EXPECT_EQ(Mult(i), c.mult[i]);
      }
      ExpectNoWork();
      EXPECT_TRUE(Exists(kPolyCoefName));
    }
  }
}

TEST_F(PolyRootsTest, ComplexRootsFollowTheRealOnesByImaginaryPart) {
  // x^2 + 1 has the roots -i and i. Their real parts are equal, so the imaginary part decides that
  // -i comes first.
  Prepare({"1", "0", "1"});
  ASSERT_EQ(Find(2), 0);
  EXPECT_EQ(Text(Root(0).re), "0");
  EXPECT_EQ(Text(Root(0).im), "-1");
  EXPECT_EQ(Text(Root(1).im), "1");
}

TEST_F(PolyRootsTest, BadInputDeletesTheCallersLists) {
  // The leading coefficient is 0, so the list does not describe a polynomial of degree 2 and is
  // refused with 8.
  Prepare({"0", "1", "2"});
  EXPECT_EQ(Find(2), 8);
  EXPECT_FALSE(Exists(kPolyCoefName));
  EXPECT_FALSE(Exists(kPolyRootsName));
  EXPECT_FALSE(Exists(kPolyMultName));
  ExpectNoWork();
  Prepare({"1", "2"});
  EXPECT_EQ(Find(0), 8) << "degree below 1";
  EXPECT_FALSE(Exists(kPolyCoefName));
  DecimalNumber inf;
  BcdSetPlusInfinity(&inf);
  Prepare(std::vector<ComplexDecimal>{{D("1"), {}}, {inf, {}}});
  EXPECT_EQ(Find(1), 8);
  ExpectNoWork();
  // Degree 3 would need four coefficients and three result slots, but these lists have three and
  // two.
  Prepare({"1", "2", "3"});
  EXPECT_EQ(Find(3), 4) << "the lists are shorter than the degree";
  ExpectNoWork();
}

TEST_F(PolyRootsTest, ABreakEndsTheSearch) {
  Prepare({"1", "0", "-2"});
  // The source reports a break each time it is asked. x^2 - 2 has two plain real roots, so the
  // code 1 can only come from the break.
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  EXPECT_EQ(Find(2), 1);
  ExpectNoWork();
  EXPECT_FALSE(Exists(kPolyCoefName));
}

TEST_F(PolyRootsTest, LaguerreReturnsTheBestPointAfterItsLimit) {
  // A list that is no polynomial the search settles on: it runs out its
  // iterations and returns a finite point.
  ASSERT_EQ(McsCreateList(kWork, "lag", 24, 3, 2), kMcsOk);
  const ComplexDecimal c[3] = {{D("1"), {}}, {D("0"), {}}, {D("1"), {}}};  // t^2 + 1
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(McsSetListElement(kWork, "lag", 24, i, 2, &c[i]), kMcsOk);
  ComplexDecimal x{};
  int iterations = 0;
  const DecimalNumber tol = D("1E-10");
  EXPECT_EQ(PolyLaguerreRoot(kWork, "lag", 2, &x, &iterations, &tol), 0);
  EXPECT_LE(iterations, 120);
  // Either i or -i is a correct answer, so the sign of the imaginary part is dropped.
  EXPECT_NEAR(std::abs(ToDouble(x.im)), 1.0, 1e-12);
}

TEST_F(PolyRootsTest, LaguerreEndsAtItsIterationLimitWithTheBestPoint) {
  // A negative tolerance is never met: the search runs its 120 steps.
  ASSERT_EQ(McsCreateList(kWork, "lag", 24, 4, 2), kMcsOk);
  // This list starts with the constant term, the reverse of the order Prepare writes: element 0 is
  // -2 and element 3 belongs to t^3.
  const ComplexDecimal c[4] = {{D("-2"), {}}, {D("0"), {}}, {D("0"), {}}, {D("1"), {}}};  // t^3 - 2
  for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(McsSetListElement(kWork, "lag", 24, i, 2, &c[i]), kMcsOk);
  ComplexDecimal x{};
  int iterations = 0;
  const DecimalNumber never = D("-1");
  EXPECT_EQ(PolyLaguerreRoot(kWork, "lag", 3, &x, &iterations, &never), 0);
  EXPECT_EQ(iterations, 120);
  const std::complex<double> z(ToDouble(x.re), ToDouble(x.im));
  // Any of the three cube roots of 2 passes, because the check measures how far z^3 is from 2 and
  // not z itself.
  EXPECT_NEAR(std::abs(z * z * z - 2.0), 0.0, 1e-11) << "the best point seen";
}

TEST_F(PolyRootsTest, SnapsShortFractions) {
  ComplexDecimal z{D("0.333333333333333"), D("0")};
  EXPECT_EQ(PolySnapToFraction(&z), 1);
  // The expected value is computed as 1 / 3 on the decimal layer, so it has the digits a division
  // gives there and not the 15 typed above.
  DecimalNumber third(1);
  const DecimalNumber three(3);
  BcdDivide(&third, &three);
  EXPECT_EQ(Text(z.re), Text(third));
  // No short fraction is close enough to this value, so the answer is 0 and the number must come
  // back unchanged.
  z = {D("0.123456789"), D("0")};
  EXPECT_EQ(PolySnapToFraction(&z), 0);
  EXPECT_EQ(Text(z.re), "0.123456789");
  // Both parts are short fractions already, -5/2 and 3/4, so the answer is 1 and the real part
  // keeps its value.
  z = {D("-2.5"), D("0.75")};
  EXPECT_EQ(PolySnapToFraction(&z), 1);
  EXPECT_EQ(Text(z.re), "-2.5");
}

}}  // namespace
