// The solver: its constants, one Cash-Karp step against the decimal
// reference, whole curves against SciPy, the directions of a pass, the
// capacity of a curve, and the failures that end a pass quietly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_solver.h"
#include "apps/graph/graph_services.h"
#include "diffeq_test_util.h"
#include "test_data.h"

namespace { inline namespace TLX_UNITY_ID {

// Empty fields between separators are kept, but one after a trailing separator is not: "a,,b"
// gives three fields and "a," gives one.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, sep)) out.push_back(field);
  return out;
}

std::vector<std::vector<std::string>> ReadTable(const char* file) {
  // A file that can't be opened gives no rows rather than an error, so a caller has to check what
  // it got.
  std::ifstream in(std::string(TLX_TEST_DATA) + "/" + file);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) rows.push_back(Split(line, '\t'));
  return rows;
}

using DiffEqSolverTest = DiffEqScreenTest;

TEST_F(DiffEqSolverTest, EachConstantIsTheNumberOfItsText) {
  // There is no c2, c5 or d2 in the list because those Cash-Karp weights are zero.
  const DiffEqCashKarpTable& t = DiffEqCashKarp();
  const std::pair<const DecimalNumber*, const char*> cases[] = {
      {&t.a2, "0.2"}, {&t.a3, "0.3"}, {&t.a4, "0.6"}, {&t.a5, "1"}, {&t.a6, "0.875"}, {&t.b21, "0.2"},
      {&t.b31, "0.075"}, {&t.b32, "0.225"}, {&t.b41, "0.3"}, {&t.b42, "-0.9"}, {&t.b43, "1.2"},
      {&t.b51, "-0.2037037037037037037"}, {&t.b52, "2.5"}, {&t.b53, "-2.592592592592592592"},
      {&t.b54, "1.296296296296296296"}, {&t.b61, "0.02949580439814814814"}, {&t.b62, "0.341796875"},
      {&t.b63, "0.0415943287037037037"}, {&t.b64, "0.4003454137731481481"}, {&t.b65, "0.061767578125"},
      {&t.c1, "0.09788359788359788359"}, {&t.c3, "0.4025764895330112721"}, {&t.c4, "0.2104377104377104377"},
      {&t.c6, "0.2891022021456804065"}, {&t.d1, "-0.004293774801587301592"}, {&t.d3, "0.01866858609385783299"},
      {&t.d4, "-0.03415502683080808081"}, {&t.d5, "-0.01932198660714285714"},
      {&t.d6, "0.03910220214568040655"}};
  // The table holds nothing but 12-byte numbers, so its 29 constants take 348 bytes. A constant
  // added to the table without a row above stops the build here.
  static_assert(sizeof(DiffEqCashKarpTable) == sizeof cases / sizeof cases[0] * 12, "every constant is listed");
  for (const auto& [held, text] : cases) {
    const DecimalNumber parsed = GeoNum(text);
    // The bytes are compared, not the values, so a constant with another encoding or a different
    // last digit fails.
    EXPECT_EQ(std::memcmp(held->bytes, parsed.bytes, 12), 0) << text;
  }
}

// One Cash-Karp step of each table row on both decimal backends.
TEST_F(DiffEqSolverTest, OneStepAgreesWithTheDecimalReference) {
  const auto rows = ReadTable("cash_karp_steps.tsv");
  ASSERT_EQ(rows.size(), 48u);
  for (int backend : {0, 1}) {
    // Backend 0 is what SetUp left in place. Backend 1 lasts as long as this pointer, which goes
    // out of scope at the end of each pass of the outer loop.
    std::unique_ptr<BcdBackendScope> handheld;
    if (backend) handheld = std::make_unique<BcdBackendScope>();
    for (const auto& row : rows) {
      // The columns are right-hand side, x, step, start values, values after the step and error
      // estimates; the last three are comma-separated lists.
      ASSERT_EQ(row.size(), 6u);
      DiffEqSolver s;
      if (row[0] == "{y,-x}") {
        Fill(s, {"t", "x", "y"}, {"y", "-x"});
      } else {
        Fill(s, {"x", "y"}, {row[0]});
      }
      const auto ys = Split(row[3], ',');
      // Slot 0 of every state array belongs to the independent variable, so a row with start
      // values "1,0" needs n = 3, and the dependent values begin at slot 1.
      const int n = static_cast<int>(ys.size()) + 1;
      s.x = GeoNum(row[1]);
      s.y.SetCapacity(n);
      s.y.Set(0, s.x);
      for (int i = 1; i < n; ++i) s.y.Set(i, GeoNum(ys[i - 1]));
      s.dydx.SetCapacity(n);
      s.dydx.SetCount(n);
      // The slope at the starting point has to be in dydx before the step, whose arguments carry
      // only the step size and the outputs.
      s.EvaluateDerivatives(s.x, s.y, &s.dydx);
      GeoNumberArray state, slope, error;
      // CashKarpStep returns false on success, and the errorCode check confirms that no evaluation
      // failed.
      ASSERT_FALSE(s.CashKarpStep(GeoNum(row[2]), &state, &slope, &error)) << row[0] << " " << row[1];
      ASSERT_EQ(s.errorCode, 0);
      const auto wantNew = Split(row[4], ','), wantErr = Split(row[5], ',');
      for (int i = 1; i < n; ++i) {
        DecimalNumber got;
        const std::string where = row[0] + " x=" + row[1] + " h=" + row[2] + " backend " + std::to_string(backend);
        for (auto [array, want] : {std::pair{&state, wantNew[i - 1]}, std::pair{&error, wantErr[i - 1]}}) {
          array->Get(i, &got);
          const double g = DeDouble(got), w = std::stod(want);
          // The tolerance is relative, 1e-10 of the expected value, but below 0.001 a floor of
          // 1e-13 is added. An expected 0 would otherwise demand an exact match; an expected 2
          // allows 2e-10.
          const double tol = std::fabs(w) < 1e-3 ? 1e-13 + 1e-10 * std::fabs(w) : 1e-10 * std::fabs(w);
          EXPECT_NEAR(g, w, tol) << where;
        }
      }
    }
  }
}

// The reference curve of one name, by the independent variable.
struct Reference {
  // t must ascend, and y[k] holds the dependent values at t[k] without the independent one.
  std::vector<double> t;
  std::vector<std::vector<double>> y;

  // Cubic interpolation on the grid; false outside it.
  bool At(double x, std::vector<double>* out) const {
    // Four grid points are the least a cubic needs. The slack of 1e-9 accepts an x that conversion
    // to double has pushed just past an end.
    if (t.size() < 4 || x < t.front() - 1e-9 || x > t.back() + 1e-9) return false;
    size_t k = 1;
    while (k + 2 < t.size() - 0 && t[k + 1] < x) ++k;
    // The window runs from k - 1 to k + 2 and must stay on the grid. With 10 points the loop can
    // stop at k = 8, where k + 2 is 10; k then becomes 7 and the window 6 to 9.
    if (k + 2 >= t.size()) k = t.size() - 3;
    const size_t i0 = k - 1;
    out->assign(y[0].size(), 0.0);
    for (size_t a = i0; a < i0 + 4; ++a) {
      // The weight of node a is 1 at t[a] and 0 at the other three nodes, so at a grid point the
      // table's own value comes back.
      double w = 1;
      for (size_t b = i0; b < i0 + 4; ++b)
        if (b != a) w *= (x - t[b]) / (t[a] - t[b]);
      for (size_t c = 0; c < y[a].size(); ++c) (*out)[c] += w * y[a][c];
    }
    return true;
  }
};

std::map<std::string, Reference> ReadCurves() {
  std::map<std::string, Reference> out;
  for (const auto& row : ReadTable("curves.tsv")) {
    // The first row of a name creates its entry and later rows append to it in file order, so the
    // file must list each curve by ascending independent variable.
    Reference& r = out[row[0]];
    r.t.push_back(std::stod(row[1]));
    std::vector<double> ys;
    for (size_t k = 2; k < row.size(); ++k) ys.push_back(std::stod(row[k]));
    r.y.push_back(ys);
  }
  return out;
}

struct CurveCase {
  const char* name;
  std::vector<std::string> variables;
  std::vector<std::string> rhs;
  std::vector<std::string> start;
  int32_t horizontal, vertical;
  // The reference leaves out the independent variable, so this is one less than the index in
  // variables: vertical 1 goes with component 0.
  int component;  // of the reference, for the vertical value
};

TEST_F(DiffEqSolverTest, CurvesFollowTheReferenceWithinATenthOfAPixel) {
  const auto refs = ReadCurves();
  const CurveCase cases[] = {
      {"x-y", {"x", "y"}, {"x-y"}, {"0", "0"}, 0, 1, 0},
      {"-y", {"x", "y"}, {"-y"}, {"0", "1"}, 0, 1, 0},
      {"{y2,-y1}", {"x", "y1", "y2"}, {"y2", "-y1"}, {"0", "1", "0"}, 0, 1, 0},
  };
  auto view = View();
  for (const CurveCase& c : cases) {
    DiffEqSolver s;
    Fill(s, c.variables, c.rhs);
    s.horizontalIndex = c.horizontal;
    s.verticalIndex = c.vertical;
    DiffEqCurve curve;
    EXPECT_EQ(Solve(s, *view, Values(c.start), &curve), 0) << c.name;
    const Reference& ref = refs.at(c.name);
    ASSERT_GT(curve.horizontal.Count(), 20) << c.name;
    // The limit is three points per pixel column, 3 * 155 = 465.
    ASSERT_LE(curve.horizontal.Count(), 3 * kWidth);
    double last = -1e9;
    for (int32_t k = 0; k < curve.horizontal.Count(); ++k) {
      const double px = DeDouble(*curve.horizontal.ItemAt(k)), py = DeDouble(*curve.vertical.ItemAt(k));
      // The abscissas must rise strictly across the whole curve, so the points of the backward
      // pass have to come out ahead of the start.
      EXPECT_GT(px, last) << c.name << " point " << k;
      last = px;
      std::vector<double> want;
      ASSERT_TRUE(ref.At(px, &want)) << c.name << " x=" << px;
      // The view is 7.6 high over 177 pixels, about 0.043 per pixel, and a tenth of that is
      // 0.0043.
      EXPECT_NEAR(py, want[c.component], 0.0043) << c.name << " x=" << px;
    }
  }
  // The plane system: every point on the unit circle.
  DiffEqSolver s;
  // With x' = y and y' = -x the sum x² + y² stays constant, so from (1, 0) each point must keep
  // distance 1 from the origin. No table lookup is needed, and none by abscissa would work, as x
  // turns back.
  Fill(s, {"t", "x", "y"}, {"y", "-x"});
  s.horizontalIndex = 1;
  s.verticalIndex = 2;
  DiffEqCurve curve;
  EXPECT_EQ(Solve(s, *view, Values({"0", "1", "0"}), &curve), 0);
  ASSERT_GT(curve.horizontal.Count(), 20);
  for (int32_t k = 0; k < curve.horizontal.Count(); ++k) {
    const double px = DeDouble(*curve.horizontal.ItemAt(k)), py = DeDouble(*curve.vertical.ItemAt(k));
    EXPECT_NEAR(std::hypot(px, py), 1.0, 0.0043) << "point " << k;
    std::vector<double> want;
    (void)want;
  }
  // The reference table of the plane system lies on the circle too.
  for (const auto& y : refs.at("{y,-x}").y) EXPECT_NEAR(std::hypot(y[0], y[1]), 1.0, 1e-9);
}

// Where the starting point lies among the stored points.
int32_t IndexOf(const DiffEqCurve& c, const DecimalNumber& px) {
  // Returns -1 when the start isn't stored. The comparison is on the exact decimal, so the start
  // must be stored unrounded.
  int32_t found = -1;
  for (int32_t k = 0; k < c.horizontal.Count(); ++k)
    if (*c.horizontal.ItemAt(k) == px) {
      EXPECT_EQ(found, -1) << "the starting point is stored once";
      found = k;
    }
  return found;
}

TEST_F(DiffEqSolverTest, DirectionsOfThePasses) {
  auto view = View();
  struct Case {
    const char* start;
    bool before, after;  // points before and after the start
  };
  // The solve range is -7.7 to 7.7: a start inside it has points on both sides, a start on an end
  // has them on one side only, and 9 lies beyond the right end, which leaves just the backward
  // pass.
  const Case cases[] = {{"1", true, true}, {"7.7", true, false}, {"-7.7", false, true}, {"9", true, false}};
  for (const Case& c : cases) {
    DiffEqSolver s;
    Fill(s, {"x", "y"}, {"-y/4"});
    DiffEqCurve curve;
    EXPECT_EQ(Solve(s, *view, Values({c.start, "0.5"}), &curve), 0) << c.start;
    const int32_t at = IndexOf(curve, GeoNum(c.start));
    // For a start outside the range the test asks only for direction 2 and a well-filled curve,
    // not for the start among the points.
    if (std::string(c.start) == "9") {
      EXPECT_EQ(s.direction, 2);
      EXPECT_GT(curve.horizontal.Count(), 100);
      continue;
    }
    ASSERT_GE(at, 0) << c.start;
    EXPECT_EQ(at > 0, c.before) << c.start;
    EXPECT_EQ(at < curve.horizontal.Count() - 1, c.after) << c.start;
    // SolveCurve leaves the direction it settled on in the solver: 0 for both, 1 for forward, 2
    // for backward.
    EXPECT_EQ(s.direction, c.before && c.after ? 0 : c.before ? 2 : 1) << c.start;
    for (int32_t k = 1; k < curve.horizontal.Count(); ++k)
      EXPECT_LT(*curve.horizontal.ItemAt(k - 1), *curve.horizontal.ItemAt(k)) << c.start << " " << k;
    EXPECT_EQ(curve.horizontal.Capacity(), curve.horizontal.Count()) << "shrunk to the points";
  }
}

// A curve reaches both ends of its solve range: the step clipped to an end is the last
// point stored, so a trace at the end reads the solution there (y' = y from y(0) = 1:
// e and 1/e at x = 1 and -1).
TEST_F(DiffEqSolverTest, ACurveEndsOnTheEndsOfItsSolveRange) {
  auto view = View();
  DiffEqSolver s;
  Fill(s, {"x", "y"}, {"y"});
  // The range is narrowed after Fill, which would set it back to -7.7 and 7.7.
  s.solveStart = GeoNum("-1");
  s.solveEnd = GeoNum("1");
  DiffEqCurve curve;
  EXPECT_EQ(Solve(s, *view, Values({"0", "1"}), &curve), 0);
  const int32_t n = curve.horizontal.Count();
  ASSERT_GT(n, 20);
  // The abscissas at the ends are compared exactly because the last step is cut to land on the
  // end; only the solution values get a tolerance.
  EXPECT_EQ(DeDouble(*curve.horizontal.ItemAt(0)), -1.0);
  EXPECT_EQ(DeDouble(*curve.horizontal.ItemAt(n - 1)), 1.0);
  EXPECT_NEAR(DeDouble(*curve.vertical.ItemAt(0)), std::exp(-1.0), 1e-7);
  EXPECT_NEAR(DeDouble(*curve.vertical.ItemAt(n - 1)), std::exp(1.0), 1e-7);
  for (int32_t k = 1; k < n; ++k) EXPECT_LT(*curve.horizontal.ItemAt(k - 1), *curve.horizontal.ItemAt(k)) << k;
}

// The passes of direction 0 share the curve's capacity: a pass that draws
// more than the curve still holds drops the rest.
TEST_F(DiffEqSolverTest, NoCurveHoldsMoreThanThreePointsAPixel) {
  auto view = View();
  DiffEqSolver s;
  Fill(s, {"t", "x", "y"}, {"y", "-x"});
  s.horizontalIndex = 1;
  s.verticalIndex = 2;
  DiffEqCurve curve;
  EXPECT_EQ(Solve(s, *view, Values({"0", "1", "0"}), &curve), 0);
  EXPECT_EQ(s.direction, 0);
  EXPECT_GT(curve.horizontal.Count(), 200);
  EXPECT_LE(curve.horizontal.Count(), 3 * kWidth);
  // Both passes again into a curve that holds 50 points.
  curve.horizontal.Clear();
  curve.vertical.Clear();
  curve.horizontal.SetCapacity(50);
  curve.vertical.SetCapacity(50);
  const GeoNumberArray start = Values({"0", "1", "0"});
  Draw([&] {
    // The integration position lives in the solver, so x goes back to the start before each pass;
    // otherwise the second would not begin at 0.
    s.x = GeoNum("0");
    EXPECT_EQ(s.Integrate(start, GeoNum("0"), GeoNum("-7.7"), GeoNum("0.01"), &curve, 3 * kWidth, 9 * kWidth / 2), 0);
    s.x = GeoNum("0");
    EXPECT_EQ(s.Integrate(start, GeoNum("0"), GeoNum("7.7"), GeoNum("0.01"), &curve, 3 * kWidth, 9 * kWidth / 2), 0);
  });
  // Running out of room is no error: both passes return 0 and the count stays at the capacity.
  EXPECT_EQ(curve.horizontal.Count(), 50);
  EXPECT_EQ(curve.vertical.Count(), 50);
}

TEST_F(DiffEqSolverTest, APoleEndsThePassQuietlyBeforeIt) {
  auto view = View();
  DiffEqSolver s;
  Fill(s, {"x", "y"}, {"1/(x-0.5)"});
  // Only the forward pass runs, from 0 towards the pole at 0.5; the evaluation failure there ends
  // the curve but SolveCurve still returns 0.
  s.direction = 1;
  DiffEqCurve curve;
  EXPECT_EQ(Solve(s, *view, Values({"0", "0"}), &curve), 0);
  EXPECT_GT(curve.horizontal.Count(), 3);
  for (int32_t k = 0; k < curve.horizontal.Count(); ++k) EXPECT_LT(DeDouble(*curve.horizontal.ItemAt(k)), 0.5);
}

TEST_F(DiffEqSolverTest, AnUndefinedStartStoresOnlyTheStart) {
  auto view = View();
  for (const char* rhs : {"ln(x)", "1/x"}) {
    DiffEqSolver s;
    Fill(s, {"x", "y"}, {rhs});
    DiffEqCurve curve;
    // Each right-hand side starts where it has no value: ln(x) at -1 and 1/x at 0. The start is
    // kept, no step follows, and the result is still 0.
    EXPECT_EQ(Solve(s, *view, Values({rhs[0] == 'l' ? "-1" : "0", "1"}), &curve), 0) << rhs;
    EXPECT_EQ(curve.horizontal.Count(), 1) << rhs;
  }
}

TEST_F(DiffEqSolverTest, AHardEngineCodeIsReturned) {
  auto view = View();
  DiffEqSolver s;
  // The name a is not one of the solver's variables, so the right-hand side doesn't evaluate to a
  // number; unlike a pole, this must reach the caller as a code that GraphEvalErrorFilter treats
  // as an error.
  Fill(s, {"x", "y"}, {"a+y"});
  DiffEqCurve curve;
  const int32_t code = Solve(s, *view, Values({"0", "1"}), &curve);
  DecimalNumber unused;
  EXPECT_NE(code, 0);
  EXPECT_EQ(GraphEvalErrorFilter(code, &unused), 1) << code;
}

int gPolls = 0;
int gBreakAfter = 0;
// The interrupt source is a plain function, hence the globals. With gBreakAfter at 40, polls 1 to
// 40 return 0 and each poll from the 41st on returns 1.
uint16_t BreakAfterSomePolls() { return ++gPolls > gBreakAfter ? 1 : 0; }

TEST_F(DiffEqSolverTest, ABreakEndsTheCurveAndSkipsTheForwardPass) {
  auto view = View();
  // 0 breaks at the very first poll, 40 in the middle of the work.
  for (int after : {0, 40}) {
    gPolls = 0;
    gBreakAfter = after;
    DiffEqSolver s;
    Fill(s, {"x", "y"}, {"-y/4"});
    SysSetInterruptSource(BreakAfterSomePolls);
    DiffEqCurve curve;
    EXPECT_EQ(Solve(s, *view, Values({"1", "0.5"}), &curve), 1) << after;
    SysSetInterruptSource(nullptr);
    // Every stored point lies at or before the start: no forward pass.
    for (int32_t k = 0; k < curve.horizontal.Count(); ++k)
      EXPECT_LE(DeDouble(*curve.horizontal.ItemAt(k)), 1.0) << after;
    // Each poll that returns 0 lets at most one more round of evaluations through, with one round
    // to spare: 41 for a break after 40.
    EXPECT_LE(s.evaluationRounds, after + 1) << "no evaluation after the break";
  }
}

}}  // namespace
