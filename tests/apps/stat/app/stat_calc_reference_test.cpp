// The calculation driver, the residual list, the box-plot, histogram and normal-curve builders
// against NumPy and SciPy for random cases (tools/stat_reference.py, calculations.txt), on the
// built-in backend and on the handheld's own routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../engine/case_table.h"
#include "apps/graph/entry_text.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_plot_builders.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "stat_calc_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using stat_cases::Field;
using stat_cases::ReadCases;
using stat_cases::V;
using namespace stat_result;

// Relative tolerance where the input lets the sums stay exact, and also for the mean and deviation
// checked before the normal curve.
constexpr double kExactRelative = 5e-10;
// Used together for the remaining cases as relative * |expected| + absolute: an expected 200 may
// be off by 2e-5 + 1e-9. The absolute part keeps an expected value of 0 from demanding equality.
constexpr double kRealRelative = 1e-7, kRealAbsolute = 1e-9;
constexpr char kResidualName[] = "\xE4\x63";

// A "-" stands for an absent list and passes, so a one-variable case without y can still count as
// exact. A word with an exponent is refused even if its value is whole.
bool Integers(const Field& words) {
  return std::all_of(words.begin(), words.end(), [](const std::string& w) {
    return w == "-" || w.find_first_of(".E") == std::string::npos;
  });
}

// Words with at most three decimals and no exponent: sums of them stay exact.
bool ShortDecimals(const Field& words) {
  return std::all_of(words.begin(), words.end(), [](const std::string& w) {
    const size_t point = w.find('.');
    // "2.125" gives 5 - 1 - 1 = 3 decimals and passes, "0.0625" gives 4 and fails. The npos test
    // must come first: npos wraps like -1, so the subtraction would yield the word's whole length
    // and refuse an integer such as "1234".
    return w.find('E') == std::string::npos && (point == std::string::npos || w.size() - point - 1 <= 3);
  });
}

// The result variables of each kind in the order of the table's values, and the value positions
// StatCalcParams::Load fills for it.
struct KindTable {
  // Runs parallel to the expected values of a case: code k is compared with word k of field 4.
  std::vector<uint16_t> codes;
  // Indices valid both for StatCalcParams::Value and for StatCalc::values. Not parallel to codes:
  // kind 4 has eight codes but two positions.
  std::vector<int> positions;
};

// The regressions share one layout: coefficients from position 0, kCorr at 5, kCorr2 at 6 and kMse
// at 7. A kind without one of them leaves its position out rather than moving the others up, as
// kind 5 does with 3 to 5.
KindTable TableOf(int kind) {
  switch (kind) {
    case 1:
      return {{kNStat, kMeanX, kSumX, kSumX2, kSigmaX, kSampleX, kMinX, kQ1, kMedian, kQ3, kMaxX, kModeCount,
               kModeFrequency},
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    case 2:
      return {{kNStat, kMeanX, kSumX, kSumX2, kSigmaX, kSampleX, kMeanY, kSumY, kSumY2, kSigmaY, kSampleY, kSumXY,
               kMinX, kMaxX, kMinY, kMaxY},
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    case 3:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14: return {{kCoefA, kCoefB, kCorr, kCorr2, kMse}, {0, 1, 5, 6, 7}};
    // The six kMed results have no position here, so they are checked through their result
    // variables alone.
    case 4: return {{kCoefA, kCoefB, kMedX1, kMedX1 + 1, kMedX1 + 2, kMedY1, kMedY1 + 1, kMedY1 + 2}, {0, 1}};
    case 5: return {{kCoefA, kCoefB, kCoefC, kCorr2, kMse}, {0, 1, 2, 6, 7}};
    case 6: return {{kCoefA, kCoefB, kCoefC, kCoefD, kCorr2, kMse}, {0, 1, 2, 3, 6, 7}};
    case 7: return {{kCoefA, kCoefB, kCoefC, kCoefD, kCoefE, kCorr2, kMse}, {0, 1, 2, 3, 4, 6, 7}};
    case 12: return {{kCoefA, kCoefB, kCoefC, kCoefD, kMse}, {0, 1, 2, 3, 7}};
    // Among the kinds 1 to 14 that the driver test passes in, this serves kind 13.
    default: return {{kCoefA, kCoefB, kCoefC, kMse}, {0, 1, 2, 7}};
  }
}

// The parameter is the decimal backend, so each TEST_P below runs once per backend on the same
// case file.
class StatCalcReferenceTest : public StatCalcFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StatCalcFixture::SetUp();
    // Selected after the base set-up, so nothing done there can replace it. For the built-in
    // parameter the test uses whatever backend the base set-up leaves in force.
    if (GetParam() == kBcdBackendHandheld) BcdSelectBackend(kBcdBackendHandheld);
  }

  bool Handheld() const { return GetParam() == kBcdBackendHandheld; }

  // The cases of a kind; the handheld routines run in the processor interpreter and take every
  // stride-th case.
  void Run(const std::string& kind, int handheldStride, const std::function<void(const std::vector<Field>&)>& check,
           const std::function<bool(const std::vector<Field>&)>& select = nullptr) {
    int index = 0, checked = 0;
    for (const stat_cases::Case& c : ReadCases("calculations.txt")) {
      if (c.kind != kind || (select && !select(c.fields))) continue;
      // The index counts cases that passed the kind and select filters, so a stride of 3 takes
      // matching cases 0, 3, 6 and so on, however the file interleaves them. The built-in backend
      // takes all matching cases.
      if (Handheld() && index++ % handheldStride != 0) continue;
      SCOPED_TRACE("calculations.txt:" + std::to_string(c.line));
      // A failed ASSERT inside check returns from check alone; the loop goes on with the next case
      // and this one still counts as checked.
      check(c.fields);
      ++checked;
    }
    // Without this, a kind name that matches no line of the file would pass with nothing tested.
    EXPECT_GT(checked, 0);
  }

  static void ExpectNear(const DecimalNumber& got, double expected, double relative, double absolute,
                         const std::string& what) {
    // An error value has no number to compare, so its code is reported instead. The ASSERT leaves
    // this helper, not the caller, which continues with its next value.
    ASSERT_EQ(BcdClassify(&got), kDecimalFinite) << what << " error " << Err(got);
    EXPECT_NEAR(D(got), expected, relative * std::fabs(expected) + absolute) << what;
  }
};

// Every kind 1 to 14: the lists set, Run with clearing, StoreResults; each result variable holds
// the reference value, the newer names of the deviations the same number, and Load gives the run's
// numbers in the kind's positions. The regressions' residual lists follow.
TEST_P(StatCalcReferenceTest, DriverStoresEveryKindsResults) {
  for (int kind = 1; kind <= 14; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const int stride = kind == 12 || kind == 13 ? 6 : 3;
    Run("calc", stride, [&](const std::vector<Field>& f) {
      // Field 0 holds the kind, the weighting mark and the value for flag 34; fields 1 to 3 are x,
      // y and the frequencies, 4 the expected results, 5 the reference residuals and 6 the modes.
      const bool weighted = f[0][1] == "1";
      StupSetFlag(34, static_cast<uint8_t>(std::stoi(f[0][2])));
      // Kinds 3 and 14 have the same codes and positions and differ here in this flag, which the
      // checks after the run expect to find unchanged.
      StupSetFlag(51, kind == 14 ? 1 : 0);
      MakeList("main", "x", f[1]);
      if (f[2][0] != "-") MakeList("main", "y", f[2]);
      if (weighted) MakeList("main", "f", f[3]);
      StatCalc calc;
      calc.SetXList("main", "x", true);
      // Named even when the case has no y, so a kind 1 run must succeed with a y list set.
      calc.SetYList("main", "y", false);
      if (weighted) {
        calc.SetFreq("main", "f", false, false);
      } else {
        // With true as third argument the name is no list: the unweighted calls in these tests
        // pass "1" or null there.
        calc.SetFreq("main", "1", true, false);
      }
      calc.SetKind(kind, true);
      ASSERT_EQ(calc.Run(true), 0);
      EXPECT_EQ(calc.kind, kind);
      EXPECT_EQ(calc.valid, 1);
      ASSERT_EQ(calc.StoreResults(), 0);
      EXPECT_EQ(StatCalcReadKind(), static_cast<uint32_t>(kind));

      const KindTable table = TableOf(kind);
      const Field& expected = f[4];
      ASSERT_EQ(expected.size(), table.codes.size());
      const bool iterative = kind == 12 || kind == 13;
      // Decides between 5e-10 and 1e-7 relative. Kinds 1 and 2 need whole numbers in both lists;
      // kinds 3 to 6 and 14 need whole x but allow y up to three decimals. Kind 7 and kinds 8 to
      // 11 get the wider tolerance even for whole x.
      const bool exact = (kind <= 2 && Integers(f[1]) && Integers(f[2])) ||
                         ((kind == 3 || kind == 14 || kind == 5 || kind == 6 || kind == 4) && Integers(f[1]) &&
                          ShortDecimals(f[2]));
      for (size_t k = 0; k < table.codes.size(); ++k) {
        const std::string what = "value " + std::to_string(k);
        const DecimalNumber got = Result(table.codes[k]);
        // For kinds 12 and 13 the coefficients get both a relative and an absolute 1e-5, so a
        // coefficient of 2 may be off by 3e-5. The last value, kMse, is held to 1e-6 relative with
        // no absolute allowance.
        if (iterative && k + 1 < table.codes.size()) {
          ExpectNear(got, V(expected[k]), 1e-5, 1e-5, what);
        } else if (iterative) {
          ExpectNear(got, V(expected[k]), 1e-6, 0, what);
        } else {
          ExpectNear(got, V(expected[k]), exact ? kExactRelative : kRealRelative, exact ? 1e-12 : kRealAbsolute, what);
        }
      }
      if (kind <= 2) {
        EXPECT_TRUE(Same(Result(kSigmaXNew), Result(kSigmaX)));
        EXPECT_TRUE(Same(Result(kSampleXNew), Result(kSampleX)));
      }
      if (kind == 2) {
        EXPECT_TRUE(Same(Result(kSigmaYNew), Result(kSigmaY)));
        EXPECT_TRUE(Same(Result(kSampleYNew), Result(kSampleY)));
      }
      if (kind == 1) {
        const std::vector<double> modes = ListValues("system", "\xE4\x91");
        ASSERT_EQ(modes.size(), f[6].size());
        // Modes are compared without tolerance and in list order. The expected word passes through
        // N and D, so it is rounded to double the same way as the stored element.
        for (size_t k = 0; k < modes.size(); ++k) EXPECT_EQ(modes[k], D(N(f[6][k]))) << k;
      }
      if (kind == 3) {
        EXPECT_EQ(StupGetFlag(51), 0);
      }
      if (kind == 14) {
        EXPECT_EQ(StupGetFlag(51), 1);
      }

      StatCalcParams params;
      // Load reads back what StoreResults wrote, so this must follow it. Same instead of a
      // tolerance shows that no digit is lost between the run's values and the loaded block.
      ASSERT_EQ(params.Load(), 0);
      EXPECT_EQ(params.kind, kind);
      for (int position : table.positions) {
        EXPECT_TRUE(Same(params.Value(position), calc.values[position])) << "position " << position;
      }

      if (kind >= 3) {
        ASSERT_EQ(calc.MakeResidualList("system", kResidualName), 0);
        const std::vector<double> residuals = ListValues("system", kResidualName);
        ASSERT_EQ(residuals.size(), f[1].size());
        double scale = 0;
        // A residual is a small difference of larger numbers, so its error follows the size of y
        // and not its own. With a largest |y| of 250 the wider tolerance is 2.5e-5 + 1e-9.
        for (const std::string& y : f[2]) scale = std::max(scale, std::fabs(V(y)));
        for (size_t i = 0; i < residuals.size(); ++i) {
          double reference = 0, tolerance = 0;
          if (iterative) {
            // The fitted coefficients may differ from the reference's by about 1e-5, which would
            // swamp a residual comparison. The expected residual is therefore computed from the
            // run's own coefficients, with the angle in radians, and field 5 is not used.
            const double a = D(calc.values[0]), b = D(calc.values[1]), c = D(calc.values[2]), d = D(calc.values[3]);
            const double x = V(f[1][i]);
            reference = V(f[2][i]) - (kind == 12 ? a * std::sin(b * x + c) + d : c / (1 + a * std::exp(-b * x)));
            tolerance = 1e-9 * scale;
          } else {
            reference = V(f[5][i]);
            tolerance = (exact ? 1e-9 : 1e-7) * scale + kRealAbsolute;
          }
          EXPECT_NEAR(residuals[i], reference, tolerance) << "residual " << i;
        }
      }
      calc.DeleteWorkLists();
    }, [kind](const std::vector<Field>& f) { return std::stoi(f[0][0]) == kind; });
  }
}

// Box plots: the quartile calculation's five numbers, fences, whisker ends and flags; the plot's
// x list from them and its outliers, each side distinct and ascending.
TEST_P(StatCalcReferenceTest, BoxPlotsAgreeWithTheirDefinitions) {
  Run("box", 4, [&](const std::vector<Field>& f) {
    StupSetFlag(34, static_cast<uint8_t>(std::stoi(f[0][0])));
    MakeList("main", "x", f[1]);
    const bool weighted = f[2][0] != "-";
    if (weighted) MakeList("main", "f", f[2]);
    for (bool modified : {false, true}) {
      StatCalc calc;
      calc.SetXList("main", "x", false);
      calc.SetFreq("main", weighted ? "f" : "1", !weighted, false);
      calc.SetKind(modified ? 21 : 20, false);
      ASSERT_EQ(calc.Run(false), 0);
      const Field& five = f[3];
      // The gaps belong to the modified plot: positions 2 and 6 are the whisker ends, 8 and 9 the
      // fences.
      const int positions[] = {1, 3, 4, 5, 7};
      for (int k = 0; k < 5; ++k) EXPECT_TRUE(Same(calc.values[positions[k]], N(five[k]))) << k;
      if (!modified) {
        EXPECT_EQ(calc.LowFlag() | calc.HighFlag(), 0);
        continue;
      }
      const Field& ends = f[4];
      EXPECT_TRUE(Same(calc.values[8], N(ends[0])));
      EXPECT_TRUE(Same(calc.values[9], N(ends[1])));
      EXPECT_TRUE(Same(calc.values[2], N(ends[2])));
      EXPECT_TRUE(Same(calc.values[6], N(ends[3])));
      EXPECT_EQ(calc.LowFlag(), std::stoi(ends[4]));
      EXPECT_EQ(calc.HighFlag(), std::stoi(ends[5]));

      StatPlotData plot;
      plot.graphType = kStatGraphModBox;
      ASSERT_TRUE(plot.SetDrawingLists(2));
      // The preparation starts from no drawing lists.
      McsDeleteVariable(plot.xFolder, plot.xName);
      McsDeleteVariable(plot.yFolder, plot.yName);
      // Ten values and an eleventh entry that carries no number: its first two bytes are the low
      // and high outlier flags.
      DecimalNumber box[11];
      calc.CopyBoxValues(box);
      std::copy(box, box + 10, plot.summary);
      plot.lowFlag = box[10].bytes[0];
      plot.highFlag = box[10].bytes[1];
      ASSERT_EQ(StaBoxData(&plot), 0);
      // Each flag that is set adds one element to the five, so a box with outliers on both sides
      // has 7.
      EXPECT_EQ(StaListLength(plot.xFolder, plot.xName), 5 + plot.lowFlag + plot.highFlag);
      StatGraphSetting setting;
      std::strcpy(setting.xFolder, "main");
      std::strcpy(setting.xList, "x");
      ASSERT_EQ(StaModBoxOutliers(setting, &plot), 0);
      // Low outliers come before high ones, the order in which the y list must hold them; a side
      // marked "-" adds nothing.
      std::vector<std::string> expected;
      for (const Field* side : {&f[5], &f[6]}) {
        if ((*side)[0] != "-") expected.insert(expected.end(), side->begin(), side->end());
      }
      EXPECT_EQ(plot.lowOutliers, f[5][0] == "-" ? 0 : static_cast<int32_t>(f[5].size()));
      EXPECT_EQ(plot.highOutliers, f[6][0] == "-" ? 0 : static_cast<int32_t>(f[6].size()));
      const std::vector<double> outliers = ListValues(plot.yFolder, plot.yName);
      ASSERT_EQ(outliers.size(), expected.size());
      for (size_t k = 0; k < outliers.size(); ++k) EXPECT_EQ(outliers[k], V(expected[k])) << k;
      DecimalNumber low, high;
      ASSERT_TRUE(plot.Minimum(&low));
      ASSERT_TRUE(plot.Maximum(&high));
      // The plot's range must reach the data's extremes, not the whisker ends, so that outliers
      // lie inside it.
      EXPECT_TRUE(Same(low, N(five[0])));
      EXPECT_TRUE(Same(high, N(five[4])));
    }
  });
}

// Histograms: the bins' starts and weighted counts as NumPy's histogram gives them.
TEST_P(StatCalcReferenceTest, HistogramCountsAgreeWithNumPy) {
  Run("hist", 4, [&](const std::vector<Field>& f) {
    MakeList("main", "x", f[0]);
    StatGraphSetting setting;
    std::strcpy(setting.xFolder, "main");
    std::strcpy(setting.xList, "x");
    std::strcpy(setting.freqFolder, "main");
    if (f[1][0] != "-") {
      MakeList("main", "f", f[1]);
      std::strcpy(setting.freqList, "f");
    }
    // Start and step reach StaHistogramData through these result variables, not as arguments, so
    // they must be written before the call.
    ASSERT_TRUE(StaWriteResultVar(kHStart, N(f[2][0])));
    ASSERT_TRUE(StaWriteResultVar(kHStep, N(f[2][1])));
    StatPlotData plot;
    ASSERT_TRUE(plot.SetDrawingLists(4));
    // Starts at -1, which no list length equals, so a count left unset fails the check below.
    int32_t bins = -1;
    ASSERT_EQ(StaHistogramData(setting, &plot, &bins, nullptr), 0);
    ASSERT_EQ(bins, static_cast<int32_t>(f[3].size()));
    const std::vector<double> starts = ListValues(plot.xFolder, plot.xName), counts = ListValues(plot.yFolder, plot.yName);
    ASSERT_EQ(starts.size(), f[3].size());
    ASSERT_EQ(counts.size(), f[4].size());
    for (size_t k = 0; k < starts.size(); ++k) {
      EXPECT_EQ(starts[k], V(f[3][k])) << k;
      EXPECT_EQ(counts[k], V(f[4][k])) << k;
    }
    EXPECT_EQ(D(plot.halfStep), V(f[2][1]) / 2);
  });
}

// The normal curve: the peak as element 1 of the plot's x list, and the formula, evaluated through
// the engine, equal to SciPy's density within 1e-12 relative. The density at the calculation's own
// mean and deviation is the formula's to match, so their difference from the reference's is carried
// over to the density at first order. The built-in backend keeps 13 significant digits of every
// result: its eight steps of the exponent cost up to 5e-12 (1 + z²) there.
TEST_P(StatCalcReferenceTest, NormalCurveIsTheDensity) {
  Run("ncurve", 4, [&](const std::vector<Field>& f) {
    MakeList("main", "x", f[0]);
    StatCalc calc;
    calc.SetXList("main", "x", true);
    calc.SetFreq(nullptr, nullptr, true, false);
    calc.SetKind(1, false);
    ASSERT_EQ(calc.Run(false), 0);
    const double mu = V(f[1][0]), sigma = V(f[1][1]);
    // Positions 1 and 4 are the kind 1 mean and population deviation, the counterparts of field
    // 1's first two words.
    const double dMu = D(calc.values[1]) - mu, dSigma = D(calc.values[4]) - sigma;
    EXPECT_NEAR(D(calc.values[1]), mu, kExactRelative * std::fabs(mu));
    EXPECT_NEAR(D(calc.values[4]), sigma, kExactRelative * sigma);
    StatPlotData plot;
    ASSERT_TRUE(plot.SetDrawingLists(1));
    ASSERT_EQ(StaNormalCurve(calc, &plot), 0);
    const std::vector<double> x = ListValues(plot.xFolder, plot.xName);
    ASSERT_EQ(x.size(), 1u);
    // The peak is 1 / (sigma * sqrt(2 pi)), so a relative error in sigma appears as the same
    // relative error in the peak.
    EXPECT_NEAR(x[0], V(f[1][2]), (1e-12 + std::fabs(dSigma) / sigma) * V(f[1][2]));
    ASSERT_NE(plot.Formula(), nullptr);
    for (size_t k = 0; k < f[2].size(); ++k) {
      const DecimalNumber at = N(f[2][k]);
      // The formula is evaluated at the variable x, and this write puts a number where the data
      // list was. The run and StaNormalCurve must therefore come first; the next case makes the
      // list again.
      ASSERT_EQ(McsWriteVariable("main", "x", kMcsTypeNumber, sizeof at, &at), kMcsOk);
      DecimalNumber density;
      ASSERT_EQ(EvalTextToNumber(plot.Formula(), &density, 1), 0) << plot.Formula();
      const double z = (V(f[2][k]) - mu) / sigma;
      // From the logarithm of the density: a shift of the mean changes it by z * dMu / sigma, one
      // of the deviation by (z² - 1) * dSigma / sigma. At z = 2 a relative deviation error of
      // 1e-11 allows 3e-11. The magnitudes are added, so opposite signs cannot cancel.
      const double carried = std::fabs(z * dMu / sigma) + std::fabs((z * z - 1) * dSigma / sigma);
      // At z = 3 the built-in allowance is 5e-12 * 10 = 5e-11.
      const double arithmetic = Handheld() ? 1e-12 : 5e-12 * (1 + z * z);
      EXPECT_NEAR(D(density), V(f[3][k]), (arithmetic + carried) * V(f[3][k])) << k;
    }
    calc.DeleteWorkLists();
  });
}

INSTANTIATE_TEST_SUITE_P(Backends, StatCalcReferenceTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
