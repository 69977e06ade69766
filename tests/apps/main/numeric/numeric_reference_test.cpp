// Differential tests against the committed reference tables that
// tools/numeric_reference.py computes with SciPy, mpmath and exact
// fractions. Every family runs on both backends, a few cases through the
// engine and the rest through native functions behind the evaluation seam.
#include <complex>
#include <optional>
#include <fstream>
#include <sstream>

#include "apps/main/numeric/num_extremum.h"
#include "apps/main/numeric/num_integrate.h"
#include "apps/main/numeric/num_solve_bounded.h"
#include "apps/main/numeric/numeric_elements.h"
#include "apps/main/numeric/poly_roots.h"
#include "apps/main/numeric/sim_solve.h"
#include "cas/core/cas_memory.h"
#include "numeric_test_util.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

constexpr size_t kEngineCases = 3;  // the first cases of a table also run through the engine
// The handheld's routines run in the processor interpreter, a hundred times
// slower: the first cases of each table run there too.
constexpr size_t kHandheldCases = 6;

// Each line becomes one row of fields separated by white space, and an empty line becomes an empty
// row. If the file cannot be opened the result has no rows, so the callers' check of the row count
// stops the test before a row is used.
std::vector<std::vector<std::string>> Table(const char* name) {
  std::ifstream in(std::string(TLX_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    rows.emplace_back();
    for (std::string f; fields >> f;) rows.back().push_back(f);
  }
  return rows;
}

// Splits a list packed into one table field, which works because the table itself is split at
// white space only. "1,0,-2" gives three strings; as polynomial coefficients they run from the
// highest power down.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  return out;
}

// Used for expected values only; inputs are handed to D as text, without a detour through double.
double Number(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

DecimalNumber Bound(const std::string& t) {
  DecimalNumber x;
  if (t == "inf") BcdSetPlusInfinity(&x);
  else if (t == "-inf") BcdSetMinusInfinity(&x);
  else x = D(t.c_str());
  return x;
}

// num(x) / den(x) by Horner on the decimal layer.
NativeFn Rational(const std::string& num, const std::string& den = "1") {
  // The coefficients are parsed once and captured by value below, so the function does not depend
  // on the strings it was made from.
  std::vector<DecimalNumber> n, d;
  for (const std::string& c : Split(num)) n.push_back(D(c.c_str()));
  for (const std::string& c : Split(den)) d.push_back(D(c.c_str()));
  auto horner = [](const std::vector<DecimalNumber>& cs, const DecimalNumber& x) {
    DecimalNumber v;
    // The value starts at 0 and takes the highest power first. For 1,-3,2 at x = 5 it goes 1, then
    // 1*5-3 = 2, then 2*5+2 = 12.
    for (const DecimalNumber& c : cs) {
      BcdMultiply(&v, &x);
      BcdAdd(&v, &c);
    }
    return v;
  };
  return Real([n, d, horner](DecimalNumber* x) {
    DecimalNumber v = horner(n, *x);
    const DecimalNumber w = horner(d, *x);
    BcdDivide(&v, &w);
    *x = v;
    return uint16_t{0};
  });
}

// The same as command text for the engine.
std::string PolyText(const std::string& coefficients) {
  const std::vector<std::string> cs = Split(coefficients);
  std::string t;
  // "1,0,-2" becomes (1)*x^2+(0)*x^1+(-2)*x^0. The parentheses keep a negative coefficient from
  // standing directly after the plus sign.
  for (size_t i = 0; i < cs.size(); ++i) {
    if (i) t += "+";
    t += "(" + cs[i] + ")*x^" + std::to_string(cs.size() - 1 - i);
  }
  return t;
}

// Supplies the function and the zero right-hand side of a case in matching forms: both as engine
// images or both as native functions, so a test must pass the same engine flag to Function and
// Zero. Engine pointers lead into the member buffers, which the next engine call of the same
// method replaces; they must not be kept from one case to the next.
class NumericReferenceTest : public NumericTest {
 protected:
  // The function of a case, as an engine image (engine) or a native function.
  const uint8_t* Function(bool engine, const std::string& num, const std::string& den, const uint8_t** var) {
    if (engine) {
      image_ = Image("(" + PolyText(num) + ")/(" + PolyText(den) + ")");
      varImage_ = Image("x");
      *var = varImage_.data();
      return image_.data();
    }
    // A native function takes its argument directly, so there is no variable image and var becomes
    // null.
    native_ = Rational(num, den);
    *var = nullptr;
    return Stored(native_);
  }
  const uint8_t* Zero(bool engine) {
    if (engine) {
      zeroImage_ = Image("0");
      return zeroImage_.data();
    }
    return Stored(zeroFn_);
  }

  std::vector<uint8_t> image_, varImage_, zeroImage_;
  NativeFn native_;
  const NativeFn zeroFn_ = Real([](DecimalNumber* x) {
    BcdSetZero(x);
    return uint16_t{0};
  });
};

// Runs body(engine) for each case on both backends, the first cases also through the engine.
template <class Body>
void EachCase(size_t rows, Body body) {
  for (int32_t backend : kBackends) {
    for (size_t i = 0; i < rows; ++i) {
      // With 40 rows the handheld backend gets 6 native and 3 engine runs, any other backend 40
      // native and 3 engine runs.
      if (backend == kBcdBackendHandheld && i >= kHandheldCases) break;
      for (bool engine : {false, true}) {
        if (engine && i >= kEngineCases) continue;
        BcdSelectBackend(backend);
        // The seam exists only for a native run and ends with the loop pass, so it is gone before
        // the same case goes through the engine.
        std::optional<NativeSeamScope> seam;
        if (!engine) seam.emplace();
        body(i, engine, backend);
      }
    }
  }
}

TEST_F(NumericReferenceTest, BoundedRootsAgreeWithBrent) {
  const auto rows = Table("brent");
  ASSERT_EQ(rows.size(), 40u);
  // A failed ASSERT inside the body leaves only that call of the lambda, so the remaining cases
  // still run.
  EachCase(rows.size(), [&](size_t i, bool engine, int32_t backend) {
    const auto& r = rows[i];
    const uint8_t* var;
    const uint8_t* f = Function(engine, r[0], "1", &var);
    const DecimalNumber lo = D(r[1].c_str()), hi = D(r[2].c_str()), tol = D("1E-10");
    DecimalNumber guess = lo, x, left, right;
    const DecimalNumber two(2);
    // The search starts from the middle of the interval, computed in place: bounds 1 and 4 give 5,
    // then 2.5.
    BcdAdd(&guess, &hi);
    BcdDivide(&guess, &two);
    const int16_t code = NumSolveBounded(0, f, Zero(engine), var, &lo, &hi, 1, 1, &guess, &x, &left, &right, &tol);
    const double want = Number(r[3]);
    ASSERT_EQ(code, 0) << r[0] << " backend " << backend << " engine " << engine;
    // The tolerance is relative down to |want| = 1e-3, where the fixed 1e-12 takes over, so a root
    // at 0 can still be compared.
    EXPECT_NEAR(ToDouble(x), want, std::max(1e-12, 1e-9 * std::abs(want))) << r[0] << " backend " << backend;
  });
}

TEST_F(NumericReferenceTest, PolynomialRootsAgreeWithMpmath) {
  const auto rows = Table("polyroots");
  ASSERT_EQ(rows.size(), 30u);
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    for (size_t row = 0; row < rows.size(); ++row) {
      if (backend == kBcdBackendHandheld && row >= kHandheldCases) break;
      const auto& r = rows[row];
      const std::vector<std::string> cs = Split(r[0]);
      // A polynomial of degree n has n+1 coefficients and at most n distinct roots, which sets the
      // lengths of the three lists.
      const uint32_t n = static_cast<uint32_t>(cs.size()) - 1;
      ASSERT_EQ(McsCreateList("@APLWORK", kPolyCoefName, 24, n + 1, 2), kMcsOk);
      for (uint32_t k = 0; k <= n; ++k) {
        // The coefficients are real, but the list is created with 24-byte complex elements, so
        // each is written with a zero imaginary part.
        const ComplexDecimal c{D(cs[k].c_str()), {}};
        ASSERT_EQ(McsSetListElement("@APLWORK", kPolyCoefName, 24, k, 2, &c), kMcsOk);
      }
      ASSERT_EQ(McsCreateList("@APLWORK", kPolyRootsName, 24, n, 2), kMcsOk);
      ASSERT_EQ(McsCreateList("@APLWORK", kPolyMultName, 4, n, 6), kMcsOk);
      ASSERT_EQ(PolyFindRoots(static_cast<int>(n), "@APLWORK", kPolyCoefName, kPolyRootsName, kPolyMultName), 0)
          << r[0];
      std::vector<std::pair<std::complex<double>, uint32_t>> ours;
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t m = 0;
        uint8_t type;
        ASSERT_EQ(McsReadListElement("@APLWORK", kPolyMultName, 4, k, &type, &m), kMcsOk);
        // Roots with multiplicity take one place each, so fewer than n places may be filled; a
        // multiplicity of 0 marks the end of the roots found.
        if (m == 0) break;
        ComplexDecimal z;
        uint32_t size;
        uint8_t* address;
        ASSERT_EQ(NumListGetElement("@APLWORK", kPolyRootsName, k, &size, &address, &type, &z), 0);
        ours.push_back({{ToDouble(z.re), ToDouble(z.im)}, m});
      }
      // After the coefficients a row holds three fields per distinct root: real part, imaginary
      // part and multiplicity. A cubic with one double and one single root has 7 fields, hence 2
      // distinct roots.
      const size_t distinct = (r.size() - 1) / 3;
      EXPECT_EQ(ours.size(), distinct) << r[0] << " backend " << backend;
      for (size_t k = 0; k < distinct; ++k) {
        const std::complex<double> want(Number(r[1 + 3 * k]), Number(r[2 + 3 * k]));
        const uint32_t mult = static_cast<uint32_t>(std::stoul(r[3 + 3 * k]));
        // The finder's order need not be the table's, so each expected root is looked for among
        // all those found. The count check above catches extra roots, which this search would not
        // notice.
        bool matched = false;
        for (const auto& [z, m] : ours) {
          if (std::abs(z - want) <= 1e-9 * std::max(1.0, std::abs(want))) {
            matched = true;
            EXPECT_EQ(m, mult) << r[0];
          }
        }
        EXPECT_TRUE(matched) << r[0] << " root " << want << " backend " << backend;
      }
      // The next row creates its lists under the same names, so these are removed first. Checking
      // the memory after each row ties damage to the row that caused it.
      for (const char* name : {kPolyCoefName, kPolyRootsName, kPolyMultName}) McsDeleteVariable("@APLWORK", name);
      EXPECT_EQ(McsCheckMemory(), kMcsOk);
    }
  }
}

TEST_F(NumericReferenceTest, IntegerSystemsGiveTheirExactSolutions) {
  const auto rows = Table("systems");
  ASSERT_EQ(rows.size(), 30u);
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    // Unlike the other tables, this one runs in full on both backends.
    for (const auto& r : rows) {
      const uint32_t n = static_cast<uint32_t>(std::stoul(r[0]));
      const std::vector<std::string> a = Split(r[1]), b = Split(r[2]);
      ASSERT_EQ(McsCreateMatrix("@APLWORK", "sim_mata", 12, n, n, 1), kMcsOk);
      ASSERT_EQ(McsCreateMatrix("@APLWORK", "sim_matb", 12, n, 1, 1), kMcsOk);
      ASSERT_EQ(McsCreateMatrix("@APLWORK", "sim_rslt", 12, n, 1, 1), kMcsOk);
      for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j) {
          // The matrix is stored row by row: with n = 3, row 1 and column 2 is a[5].
          const DecimalNumber v = D(a[i * n + j].c_str());
          ASSERT_EQ(McsSetMatrixElement("@APLWORK", "sim_mata", 12, i, j, 1, &v), kMcsOk);
        }
        const DecimalNumber v = D(b[i].c_str());
        ASSERT_EQ(McsSetMatrixElement("@APLWORK", "sim_matb", 12, i, 0, 1, &v), kMcsOk);
      }
      ASSERT_EQ(SimSolveNormalEquations(static_cast<int>(n), "@APLWORK", "sim_mata", "sim_matb", "sim_rslt"), 0)
          << r[1];
      for (uint32_t i = 0; i < n; ++i) {
        const std::string& q = r[3 + i];
        // Solutions follow the size, the matrix and the right-hand side, written as
        // numerator/denominator. A whole number needs its denominator too, 5 as 5/1: without a
        // slash both halves would be the whole field and the quotient 1.
        const size_t slash = q.find('/');
        DecimalNumber want = D(q.substr(0, slash).c_str());
        const DecimalNumber den = D(q.substr(slash + 1).c_str());
        BcdDivide(&want, &den);
        ComplexDecimal z;
        uint32_t size;
        uint8_t* address;
        uint8_t type;
        ASSERT_EQ(NumMatrixGetElement("@APLWORK", "sim_rslt", i, 0, &size, &address, &type, &z), 0);
        // The expected fraction is divided on the backend under test, so a value such as 1/3 is
        // rounded by the same arithmetic and the texts can be compared without a tolerance.
        EXPECT_EQ(Text(z.re), Text(want)) << q << " backend " << backend;
        // A real solution must stay in the 12-byte form and not be widened to a complex element.
        EXPECT_EQ(size, 12u);
      }
      for (const char* name : {"sim_mata", "sim_matb", "sim_rslt"}) McsDeleteVariable("@APLWORK", name);
      EXPECT_EQ(McsCheckMemory(), kMcsOk);
    }
  }
}

TEST_F(NumericReferenceTest, IntegralsAgreeWithQuad) {
  const auto rows = Table("integrals");
  ASSERT_EQ(rows.size(), 30u);
  EachCase(rows.size(), [&](size_t i, bool engine, int32_t backend) {
    const auto& r = rows[i];
    const uint8_t* var;
    const uint8_t* f = Function(engine, r[1], r[2], &var);
    // Integration limits may be infinite in this table, so they go through Bound, unlike the
    // limits of the root and extremum tables.
    const DecimalNumber lo = Bound(r[3]), hi = Bound(r[4]), tol = D("1E-10");
    ComplexDecimal v;
    ASSERT_EQ(NumIntegrate(f, var, &lo, &hi, &tol, 1, 1, &v), 0) << r[1] << " backend " << backend;
    const double want = Number(r[5]);
    // The fixed 1e-10 keeps the check usable when the integral is 0; for an integral of 100 the
    // relative part dominates and about 1e-7 is allowed.
    EXPECT_NEAR(ToDouble(v.re), want, 1e-9 * std::abs(want) + 1e-10)
        << r[1] << "/" << r[2] << " on " << r[3] << " " << r[4] << " backend " << backend << " engine " << engine;
  });
}

TEST_F(NumericReferenceTest, ExtremaAgreeWithMinimizeScalar) {
  const auto rows = Table("extrema");
  ASSERT_EQ(rows.size(), 30u);
  EachCase(rows.size(), [&](size_t i, bool engine, int32_t backend) {
    const auto& r = rows[i];
    const uint8_t* var;
    const uint8_t* f = Function(engine, r[1], "1", &var);
    const DecimalNumber lo = D(r[2].c_str()), hi = D(r[3].c_str()), precision = D("6");
    DecimalNumber x;
    ComplexDecimal v;
    ASSERT_EQ(NumExtremum(std::stoi(r[0]), f, var, &lo, &hi, &precision, 1, 1, &x, &v), 0) << r[1];
    const double wantX = Number(r[4]), wantV = Number(r[5]);
    // The position is held less tightly than the value because a smooth function is flat at its
    // extremum: near the minimum of x^2, an error of 2e-6 in x changes the value by only 4e-12.
    EXPECT_NEAR(ToDouble(x), wantX, 2e-6) << r[0] << " " << r[1] << " backend " << backend;
    EXPECT_NEAR(ToDouble(v.re), wantV, 1e-9 * std::max(1.0, std::abs(wantV))) << r[1] << " backend " << backend;
  });
}

}}  // namespace
