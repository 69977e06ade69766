// Complex operations of the numeric library, against the C library's complex functions.
#include "apps/main/numeric/numeric_complex.h"

#include <complex>
#include <random>

#include "numeric_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

using NumericComplexTest = NumericTest;

ComplexDecimal Z(double re, double im) { return {D(re), D(im)}; }

// The tolerance follows the modulus of the expected value, not each part: for 3+4i both parts may
// be off by 5e-12, so a small part beside a large one is not held to its own digits. The 1e-300
// floor keeps the tolerance above zero when the expected value is 0.
void ExpectNear(const ComplexDecimal& z, std::complex<double> want, const char* what) {
  const double scale = std::max(1e-300, std::abs(want));
  EXPECT_NEAR(ToDouble(z.re), want.real(), 1e-12 * scale) << what;
  EXPECT_NEAR(ToDouble(z.im), want.imag(), 1e-12 * scale) << what;
}

TEST_F(NumericComplexTest, AgreesWithTheCLibraryOnRandomValues) {
  std::mt19937_64 rng(51);
  std::uniform_real_distribution<double> part(-20, 20);
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    for (int i = 0; i < 200; ++i) {
      const ComplexDecimal z = Z(part(rng), part(rng));
      // The reference argument is read back from the decimals, so a difference made by D is not
      // counted as an error of the operation.
      const std::complex<double> w(ToDouble(z.re), ToDouble(z.im));
      // The operations overwrite their operand, hence a separate copy for each.
      ComplexDecimal e = z, l = z, s = z, a = z;
      ASSERT_EQ(BcdComplexExp(&e, 1), 0);
      ExpectNear(e, std::exp(w), "exp");
      ASSERT_EQ(BcdComplexLn(&l, 1, 0), 0);
      ExpectNear(l, std::log(w), "ln");
      ASSERT_EQ(BcdComplexSquare(&s), 0);
      ExpectNear(s, w * w, "square");
      ASSERT_EQ(BcdComplexArg(&a, kAngleRadians), 0);
      ExpectNear(a, std::arg(w), "arg");
    }
  }
}

TEST_F(NumericComplexTest, DomainsAndKinds) {
  ComplexDecimal z = Z(-1, 0);
  // With the last argument 1, the logarithm of a negative real is refused; with 0 the same value
  // gives pi in the imaginary part.
  EXPECT_EQ(BcdComplexLn(&z, 1, 1), 17);
  z = Z(-1, 0);
  ASSERT_EQ(BcdComplexLn(&z, 1, 0), 0);
  EXPECT_EQ(Text(z.re), "0");
  EXPECT_NEAR(ToDouble(z.im), M_PI, 1e-14);
  z = Z(1, 1);
  EXPECT_EQ(BcdComplexExp(&z, 0), 16);
  z = Z(1, 1);
  EXPECT_EQ(BcdComplexLn(&z, 0, 0), 16);
  z = Z(1, 1);
  BcdSetError(44, &z.im);
  EXPECT_EQ(BcdComplexNegate(&z), 44);
  EXPECT_EQ(BcdGetError(&z.re), 44) << "the imaginary error moves into the real part";
  z = Z(2, 0);
  // The call still returns 0 here, so the bad operand shows only in the class of the result.
  BcdSetTrue(&z.im);
  EXPECT_EQ(BcdComplexSquare(&z), 0);
  EXPECT_EQ(BcdClassify(&z.re), kDecimalUndefined);
}

TEST_F(NumericComplexTest, ModulusComparisonAndZeroTest) {
  ComplexDecimal a = Z(3, 4), b = Z(-5, 0), c = Z(1, 1);
  // Codes are 1 for equal, 2 for less and 4 for greater: |3+4i| and |-5| are both 5, while |1+i|
  // is about 1.41.
  EXPECT_EQ(BcdComplexCompareAbs(&a, &b), 1);
  EXPECT_EQ(BcdComplexCompareAbs(&c, &a), 2);
  EXPECT_EQ(BcdComplexCompareAbs(&a, &c), 4);
  BcdSetUndefined(&c.re);
  EXPECT_EQ(BcdComplexCompareAbs(&c, &a), 240);
  ComplexDecimal zero{};
  EXPECT_EQ(BcdComplexIsZero(&zero), 1);
  EXPECT_EQ(BcdComplexIsZero(&a), 6);
  // An error in the imaginary part takes precedence over the zero test and is moved into the real
  // part.
  BcdSetError(9, &zero.im);
  EXPECT_EQ(BcdComplexIsZero(&zero), 9);
  EXPECT_EQ(BcdGetError(&zero.re), 9);
}

}}  // namespace
