// The distribution graphs: the table of pairs, the density texts, the range rule and the
// lists of the discrete graphs, and what the real graph window shows, checked pixel by pixel
// against SciPy's values (tests/apps/stat/data/dist_graph.txt from tools/dist_graph_reference.py)
// mapped through the window's own view window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/wizard/dist_graph.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "storage/mcs_check.h"
#include "storage/messages.h"
#include "ui/app_frame.h"

namespace { inline namespace TLX_UNITY_ID {

double Dbl(const DecimalNumber& x) { return BcdToDouble(&x); }

// The SciPy table: rows of words, the value last.
struct Reference {
  // Each row is one line of the table split at white space and kept as text. Numbers in a key are
  // therefore compared as spelled: "0.3" does not find a row that says "0.30".
  std::vector<std::vector<std::string>> rows;
  // If the table cannot be opened, rows stays empty and nothing is reported here. Value then adds
  // a failure for the row it misses, and CheckCurve fails on a curve of too few points.
  Reference() {
    std::ifstream in(std::string(TLX_STAT_DATA) + "/dist_graph.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::vector<std::string> row;
      for (std::string w; words >> w;) row.push_back(w);
      // Blank lines are dropped, so a stored row has at least one word and back() is defined.
      if (!row.empty()) rows.push_back(row);
    }
  }
  // The rows that start with the key's words: (second to last word, last word).
  std::vector<std::pair<double, double>> Curve(const std::vector<std::string>& key) const {
    // The length must fit exactly. The key {"pdf", "t", "5"} takes rows of five words, the last
    // two being x and the density, so a longer row that merely begins alike is left out. The
    // points keep the order of the table.
    std::vector<std::pair<double, double>> out;
    for (const auto& r : rows)
      if (r.size() == key.size() + 2 && std::equal(key.begin(), key.end(), r.begin()))
        out.emplace_back(std::stod(r[r.size() - 2]), std::stod(r.back()));
    return out;
  }
  double Value(const std::vector<std::string>& key) const {
    // The key names everything but the value, and the first row that fits wins: {"pdf", "t", "99",
    // "0"} finds the density of t with 99 degrees of freedom at 0.
    for (const auto& r : rows)
      if (r.size() == key.size() + 1 && std::equal(key.begin(), key.end(), r.begin())) return std::stod(r.back());
    ADD_FAILURE() << "no reference row " << key.front() << " " << key.back();
    // NaN makes a comparison made with the result fail as well, so a missing row cannot pass as a
    // value.
    return NAN;
  }
};

// The table is read on the first call and then shared by the tests; it is const, so one test
// cannot change what another compares with.
const Reference& Ref() {
  static const Reference r;
  return r;
}

// Linear interpolation in a density's grid; NaN outside it.
double Interpolate(const std::vector<std::pair<double, double>>& curve, double x) {
  // The points must be in ascending x. Between (0, 0.4) and (1, 0.2), x 0.25 gives t = 0.25 and
  // the value 0.4 + 0.25 * (0.2 - 0.4) = 0.35. A curve of fewer than two points has no interval,
  // so the answer is NaN.
  for (size_t i = 1; i < curve.size(); ++i)
    if (x >= curve[i - 1].first && x <= curve[i].first) {
      const double t = (x - curve[i - 1].first) / (curve[i].first - curve[i - 1].first);
      return curve[i - 1].second + t * (curve[i].second - curve[i - 1].second);
    }
  return NAN;
}

// A result set and page of texts.
class FakeSource : public DistGraphSource {
 public:
  std::map<std::string, std::string> results;
  std::map<std::string, std::string> inputs;
  int tail = 0;
  std::map<int, std::pair<std::string, std::string>> lists;
  std::vector<std::pair<std::string, std::string>> factors;

  std::string ResultValueText(const std::string& name) const override {
    // A result the test did not set answers empty text. The lookup uses find because the [] of a
    // map would insert the name, which a const method cannot do.
    auto it = results.find(name);
    return it == results.end() ? "" : it->second;
  }
  std::string InputText(const std::string& name) const override {
    auto it = inputs.find(name);
    return it == inputs.end() ? "" : it->second;
  }
  int Tail() const override { return tail; }
  bool ListRow(int labelMessage, std::string* folder, std::string* name) const override {
    auto it = lists.find(labelMessage);
    // On false the two outputs are left untouched, so a caller has to look at the answer before it
    // uses them.
    if (it == lists.end()) return false;
    *folder = it->second.first;
    *name = it->second.second;
    return true;
  }
  bool FactorList(int k, std::string* folder, std::string* name) const override {
    // k counts from 0. It is tested as a signed number before the casts below, which would turn -1
    // into a huge index.
    if (k < 0 || k >= static_cast<int>(factors.size())) return false;
    *folder = factors[static_cast<size_t>(k)].first;
    *name = factors[static_cast<size_t>(k)].second;
    return true;
  }
};

const std::string kLower = "Lower", kUpper = "Upper";

class DistGraphTest : public AppDriverTest {
 protected:
  void TearDown() override {
    // Checked before the base class takes its set-up down, so the memory is examined as the test
    // left it.
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    AppDriverTest::TearDown();
  }
  GraphWindow* Graph() const {
    // Null when there is no frame, no window of that number, or one of another type. The helpers
    // below use the answer without a test, so a test asserts that the window exists before it
    // calls them.
    return driver.Frame() ? dynamic_cast<GraphWindow*>(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber))
                          : nullptr;
  }
  void Run(int family, int variant, const FakeSource& source) {
    // The command gets the address of the source, which therefore has to outlive it; the command
    // itself ends with this method, while the window it opened stays for the checks.
    std::unique_ptr<DistGraphCommand> command = CreateDistGraphCommand(family, variant, &source);
    ASSERT_NE(command, nullptr);
    command->Run();
    // Handles the messages the command left in the queue, so that the window is up to date before
    // its pixels are read.
    AppDriver::DrainQueue();
  }
  static ViewWindowRecord View() {
    ViewWindowRecord r{};
    ViewWindowRead(&r);
    return r;
  }
  // Whether the layer holds a set pixel within one pixel of (x, y) in view-window values.
  bool PixelNear(const UiBitmap* layer, double x, double y) const {
    GraphWindow* w = Graph();
    GraphPlotter* p = w->Plotter();
    int32_t column = 0, row = 0;
    // A point that cannot be mapped to a column and a row counts as near. Callers therefore have
    // to pick points inside the view window, or the check proves nothing.
    if (p->XToColumn(&column, FromDouble(x)) != 0 || p->YToRow(&row, FromDouble(y)) != 0) return true;
    // The plotter's rows and those of the layer are not counted alike; SketchLayerRow converts
    // between them.
    const int layerRow = SketchLayerRow(w, row);
    // The nine pixels around the point are tried, since rounding in the mapping and in the drawing
    // can each move a pixel.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (GraphLayerPixel(layer, column + dx, layerRow + dy)) return true;
    return false;
  }
  static DecimalNumber FromDouble(double v) {
    DecimalNumber d;
    BcdFromDouble(v, &d);
    return d;
  }
  // Every tenth column of the plot area: the drawn curve passes within one pixel of the
  // reference value there, where that lies inside the view window; the columns checked.
  int CheckCurve(const std::vector<std::string>& key) {
    const auto curve = Ref().Curve(key);
    // Catches a missing table or a misspelled key, with which the loop below would check no column
    // at all.
    EXPECT_GT(curve.size(), 300u);
    GraphWindow* w = Graph();
    GraphPlotter* p = w->Plotter();
    const UiBitmap* layer = w->Canvas()->CurveLayer();
    const ViewWindowRecord view = View();
    const double ymin = Dbl(view.values[kVwYMin]), ymax = Dbl(view.values[kVwYMax]);
    int checked = 0;
    for (int column = p->area.left; column <= p->area.right; column += 10) {
      DecimalNumber xd;
      // The x value is taken from the column, not the other way round, so no horizontal rounding
      // enters the comparison.
      p->ColumnToX(&xd, column);
      const double y = Interpolate(curve, Dbl(xd));
      // Written as a negation so that NaN, the answer of Interpolate outside the table, is skipped
      // too: both comparisons are false for it.
      if (!(y > ymin && y < ymax)) continue;
      ++checked;
      EXPECT_TRUE(PixelNear(layer, Dbl(xd), y)) << key[1] << " column " << column << " x " << Dbl(xd) << " y " << y;
    }
    // The callers demand a minimum of this count, because a curve that lies outside the window
    // would otherwise pass unchecked.
    return checked;
  }
  double ColumnX(int column) const {
    DecimalNumber xd;
    Graph()->Plotter()->ColumnToX(&xd, column);
    return Dbl(xd);
  }
  // The set pixels of the curve layer in a column strictly between the x axis and the curve
  // (two pixels off each, where ticks and the curve's joins lie); -1 without room for them.
  int Filled(int column, const std::vector<std::pair<double, double>>& curve) const {
    GraphWindow* w = Graph();
    GraphPlotter* p = w->Plotter();
    int32_t axis = 0, top = 0;
    // The row of y = 0, the lower end of the stretch that is counted.
    p->YToRow(&axis, FromDouble(0));
    const double y = Interpolate(curve, ColumnX(column));
    if (std::isnan(y) || p->YToRow(&top, FromDouble(y)) != 0) return -1;
    // Rows grow downwards, so the curve has the smaller number. With the curve at layer row 40 and
    // the axis at 60, rows 42 to 58 are counted.
    const int from = SketchLayerRow(w, top) + 2, to = SketchLayerRow(w, axis) - 2;
    // At least two rows must remain, so the curve has to be five rows or more above the axis: 40
    // and 45 leave rows 42 and 43, 40 and 44 only row 42. Callers skip a column that answers -1,
    // since 0 would claim that it is not shaded.
    if (to - from < 1) return -1;
    int n = 0;
    for (int row = from; row <= to; ++row) n += GraphLayerPixel(w->Canvas()->CurveLayer(), column, row);
    return n;
  }
  std::string Readout(int k) const {
    GraphWindow* w = Graph();
    // Empty text stands for a missing window or readout, so a comparison with the expected
    // beginning fails without a crash.
    return w && w->readouts[k] ? w->readouts[k]->GetText() : "";
  }
  double ReadoutNumber(int k) const {
    GraphWindow* w = Graph();
    // NaN is equal to nothing, so a readout that is missing or holds no number fails an EXPECT_EQ.
    return w && w->readouts[k] && w->readouts[k]->HasNumber() ? Dbl(w->readouts[k]->Number()) : NAN;
  }
  static double Round9(double v) {
    char t[40];
    // One digit before the point and eight after it make nine significant digits: 0.13361440254
    // becomes 1.33614403e-01. Results arrive as texts of about nine digits while the reference has
    // its own length, so both sides are rounded before they are compared for equality.
    std::snprintf(t, sizeof t, "%.8e", v);
    return std::strtod(t, nullptr);
  }

};

// ---------------------------------------------------------------------------
// The table and the texts

TEST_F(DistGraphTest, TableOfPairsByCalculation) {
  struct Row {
    std::vector<int> commands;
    int family, variant;
  };
  // Several commands may share a pair: 0, 2 and 3 all lead to family 1, variant 0, and 7 and 56 to
  // family 3, variant 0.
  const Row rows[] = {{{0, 2, 3}, 1, 0}, {{1}, 1, 1},   {{4}, 2, 0},   {{5}, 2, 1},   {{6}, 2, 9},   {{7, 56}, 3, 0},
                      {{8}, 4, 1},       {{9}, 8, 0},   {{11}, 1, 6},  {{12}, 1, 7},  {{13}, 1, 4},  {{14}, 1, 5},
                      {{15}, 2, 6},      {{16}, 2, 7},  {{17}, 1, 2},  {{18}, 1, 3},  {{19}, 1, 8},  {{20}, 2, 2},
                      {{21}, 2, 3},      {{22}, 3, 2},  {{23}, 3, 3},  {{24}, 4, 2},  {{25}, 4, 3},  {{26}, 5, 2},
                      {{27}, 5, 3},      {{28}, 6, 2},  {{29}, 6, 3},  {{30}, 7, 2},  {{31}, 7, 3},  {{53}, 9, 2},
                      {{54}, 9, 3}};
  // Marks the commands named above, so that the second loop can demand family 0, which draws
  // nothing, for the rest of the table.
  std::vector<bool> listed(kStatGraphTableSize, false);
  for (const Row& r : rows)
    for (int c : r.commands) {
      listed[static_cast<size_t>(c)] = true;
      EXPECT_EQ(StatGraphTableEntry(c).family, r.family) << c;
      EXPECT_EQ(StatGraphTableEntry(c).variant, r.variant) << c;
    }
  for (int c = 0; c < kStatGraphTableSize; ++c)
    if (!listed[static_cast<size_t>(c)]) {
      EXPECT_EQ(StatGraphTableEntry(c).family, 0) << c;
    }
  // Indexes just past the end and below 0 answer family 0 instead of reading outside the table.
  EXPECT_EQ(StatGraphTableEntry(57).family, 0);
  EXPECT_EQ(StatGraphTableEntry(-1).family, 0);
  FakeSource none;
  // Families 0 and 10 lie on either side of the known 1 to 9 and give no command, so a caller has
  // to expect null.
  EXPECT_EQ(CreateDistGraphCommand(0, 0, &none), nullptr);
  EXPECT_EQ(CreateDistGraphCommand(10, 2, &none), nullptr);
}

TEST_F(DistGraphTest, DensityConstantsByDegreesOfFreedom) {
  EXPECT_EQ(ChiDensityText("1", false).substr(0, 17), "(1/2.506628268)*(");
  // df 2: the integral of x^0 e^(-x/2) over 0 to infinity, 2 within its tolerance.
  const std::string chi2 = ChiDensityText("2", true);
  ASSERT_EQ(chi2.substr(0, 3), "(1/") << chi2;
  // stod stops at the first character that is not part of a number, so the text after "(1/" yields
  // just the divisor.
  EXPECT_NEAR(std::stod(chi2.substr(3)), 2, 0.002) << chi2;
  // The condition that limits the density to the right of 0 ends the text. Its "0" is added as a
  // string of its own because \x010 would be read as a single escape.
  EXPECT_EQ(chi2.substr(chi2.size() - 5), std::string("|x\xE0\x01") + "0");
  // From 100 degrees of freedom the text starts with a fixed factor, while 99 still gets a divisor
  // worked out for it; the two calls sit on either side of that change.
  EXPECT_EQ(TDensityText("100").substr(0, 12), "0.397946187*");
  const std::string t99 = TDensityText("99");
  ASSERT_EQ(t99.substr(0, 3), "(1/");
  // The integral's constant makes the density's peak SciPy's t(99) density at 0.
  EXPECT_NEAR(Dbl(StaTextToNumber(ReplaceChar(t99, 'x', "0"))), Ref().Value({"pdf", "t", "99", "0"}), 1e-9);
  // Both sample sizes 2: df texts "1.0" and the beta term log(pi); one df "1.0": the
  // one-argument beta.
  const std::string f11 = FDensityText("1.0", "1.0", true);
  EXPECT_NE(f11.find("\xE4\x02)"), std::string::npos) << f11;
  EXPECT_NEAR(Dbl(StaTextToNumber(ReplaceChar(f11, 'x', "1"))), Ref().Value({"pdf", "f", "1", "1", "1"}), 1e-9);
  EXPECT_EQ(f11.substr(f11.size() - 7), std::string("|6>x\xE0\x01") + "0");
  EXPECT_EQ(ReplaceChar("a#b#", '#', "12"), "a12b12");
  // The tokens come back readable for the engine's reader.
  EXPECT_NEAR(Dbl(StaTextToNumber(ReplaceChar(StandardNormalDensityText(), 'x', "0"))), 0.398942280401432, 1e-12);
  const DecimalNumber empty = StaTextToNumber("");
  EXPECT_NE(BcdClassify(&empty), kDecimalFinite);
}

// ---------------------------------------------------------------------------
// The range rule and the lists

struct RangeCase {
  const char* name;
  int family, variant;
  std::map<std::string, std::string> results;
  // In each row of the test, count is n + 2 but at most 1000, and end is start plus the smaller of
  // count and 33. For x 40 of 50 that gives count 52 and end 25 + 33 = 58; an n of -1 still leaves
  // a count of 1.
  int32_t start, n, count, end;
};

TEST_F(DistGraphTest, RangeRule) {
  const std::string trials = MsgGetText(kMsgNumtrial);
  // For a single x the start is x - 15 but not below 0 when x is positive: 3 gives 0, 40 gives 25,
  // 2000 gives 1985. Without a usable trial count n is twice x, so x 5 gives 10. The cumulative
  // rows start at Lower, and n is the distance from there: 10 trials from 2 on give 8. The rows
  // near 2147483647 keep start and end within 32 bits.
  const RangeCase cases[] = {
      {"binomial x 3 of 10", 5, 2, {{"x", "3"}, {trials, "10"}, {"pos", "0.3"}}, 0, 10, 12, 12},
      {"binomial x 40 of 50", 5, 2, {{"x", "40"}, {trials, "50"}, {"pos", "0.7"}}, 25, 50, 52, 58},
      {"Poisson x 5", 6, 2, {{"x", "5"}, {"\xED\x71", "2.5"}}, 0, 10, 12, 12},
      {"Poisson x 2000", 6, 2, {{"x", "2000"}, {"\xED\x71", "2000"}}, 1985, 4000, 1000, 2018},
      {"undefined trial count", 5, 2, {{"x", "5"}, {trials, "Undefined"}, {"pos", "0.3"}}, 0, 10, 12, 12},
      {"Poisson CD, Upper below Lower", 6, 3, {{kLower, "5"}, {kUpper, "3"}, {"\xED\x71", "2"}}, 5, -1, 1, 6},
      {"binomial CD, the trials reach further", 5, 3,
       {{kLower, "2"}, {kUpper, "6"}, {trials, "10"}, {"pos", "0.3"}}, 2, 8, 10, 12},
      {"x far below 0", 5, 2, {{"x", "-1000000000"}, {trials, "10"}, {"pos", "0.3"}}, -1000000000, 1000000010, 1000,
       -1000000000 + 33},
      {"x beyond 32 bits", 6, 2, {{"x", "1\xEE\x03" "12"}, {"\xED\x71", "2"}}, 2147483647 - 33, 2147483647, 1000,
       2147483647},
      {"Lower at the top", 7, 3, {{kLower, "2147483647"}, {kUpper, "2"}, {"pos", "0.3"}}, 2147483647 - 1, -1, 1,
       2147483647},
      {"negative trial count", 5, 2, {{"x", "3"}, {trials, "-5"}, {"pos", "0.3"}}, 0, -1, 1, 1},
      {"x not a number", 7, 2, {{"x", "Error"}, {"pos", "0.3"}}, 0, 0, 2, 2},
  };
  for (const RangeCase& c : cases) {
    // Created before the command, which holds its address, and so destroyed after it.
    FakeSource s;
    s.results = c.results;
    auto command = CreateDistGraphCommand(c.family, c.variant, &s);
    auto* d = dynamic_cast<DiscreteDistGraph*>(command.get());
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->Start(), c.start) << c.name;
    EXPECT_EQ(d->N(), c.n) << c.name;
    EXPECT_EQ(d->Count(), c.count) << c.name;
    EXPECT_EQ(d->End(), c.end) << c.name;
    EXPECT_LE(d->Count(), 1000) << c.name;
    // Widened to 64 bits, so that a wrong end far from the start shows as a large difference and
    // cannot overflow.
    EXPECT_LE(int64_t{d->End()} - d->Start(), 33) << c.name;
  }
}

std::vector<double> ListValues(const char* name) {
  std::vector<DecimalNumber> values;
  // The code the read returns is not looked at; a list that cannot be read comes out empty, and
  // the size checks of the tests catch that.
  StaListReadReals("system", name, &values);
  std::vector<double> out;
  for (const DecimalNumber& v : values) out.push_back(Dbl(v));
  return out;
}

// The lists start with the asked pair, here x = 3, and then hold the whole range from 0 to 11, so
// 3 appears twice and the size is 12 + 1 = 13. Index k + 1 therefore belongs to x = k. The last
// pair, x = 11, lies beyond the 10 trials and has probability 0.
TEST_F(DistGraphTest, BinomialPDListsHoldTheAskedPairAndTheRange) {
  FakeSource s;
  s.results = {{"x", "3"}, {MsgGetText(kMsgNumtrial), "10"}, {"pos", "0.3"}, {"prob", "0.266827932"}};
  BinomialGraph g(2, &s);
  g.FillPD();
  const std::vector<double> x = ListValues("DistX"), y = ListValues("DistY");
  ASSERT_EQ(x.size(), 13u);
  ASSERT_EQ(y.size(), 13u);
  EXPECT_EQ(x[0], 3);
  EXPECT_NEAR(y[0], Ref().Value({"pmf", "binom", "10", "0.3", "3"}), 1e-9);
  for (int k = 0; k <= 11; ++k) {
    EXPECT_EQ(x[static_cast<size_t>(k + 1)], k);
    EXPECT_NEAR(y[static_cast<size_t>(k + 1)], Ref().Value({"pmf", "binom", "10", "0.3", std::to_string(k)}), 1e-9)
        << k;
  }
  EXPECT_EQ(y[12], 0);
  // At most one calculation for each pair: the range and the asked value.
  EXPECT_LE(g.Computed(), g.Count() + 1);
}

TEST_F(DistGraphTest, DiscreteFillsAgainstScipy) {
  const std::string trials = MsgGetText(kMsgNumtrial);
  struct Case {
    int family;
    std::map<std::string, std::string> results;
    std::vector<std::string> key;
  };
  const Case pd[] = {
      {6, {{"x", "4"}, {"\xED\x71", "2.5"}}, {"pmf", "poisson", "2.5"}},
      {7, {{"x", "4"}, {"pos", "0.3"}}, {"pmf", "geom", "0.3"}},
      {9, {{"x", "4"}, {"n", "7"}, {"M", "12"}, {"N", "20"}}, {"pmf", "hypergeom", "7", "12", "20"}},
  };
  for (const Case& c : pd) {
    FakeSource s;
    s.results = c.results;
    auto command = CreateDistGraphCommand(c.family, 2, &s);
    auto* d = dynamic_cast<DiscreteDistGraph*>(command.get());
    d->FillPD();
    const std::vector<double> x = ListValues("DistX"), y = ListValues("DistY");
    // The range's probabilities that are no error value, the asked value's first.
    ASSERT_GE(x.size(), 2u);
    // An upper bound and not an equality, because pairs whose probability is an error value are
    // left out of the lists.
    ASSERT_LE(static_cast<int>(x.size()), d->Count() + 1) << c.key[1];
    for (size_t i = 1; i < x.size(); ++i) {
      EXPECT_EQ(x[i], static_cast<double>(i - 1)) << c.key[1];
      std::vector<std::string> key = c.key;
      key.push_back(std::to_string(static_cast<int>(x[i])));
      // The reference is asked for x up to 13 only. Larger x get NaN, which the next line skips,
      // instead of a failure for a missing row.
      const double want = x[i] > 13 ? NAN : Ref().Value(key);
      if (!std::isnan(want)) {
        // The absolute part of the tolerance serves the values near 0, the relative part the
        // larger ones.
        EXPECT_NEAR(y[i], want, 1e-9 + 1e-8 * want) << c.key[1] << " " << x[i];
      }
    }
    EXPECT_LE(d->Computed(), d->Count() + 1);
  }
  // The cumulative pages: the probability between Lower and each x of the range.
  const Case cd[] = {
      {5, {{kLower, "2"}, {kUpper, "6"}, {trials, "10"}, {"pos", "0.3"}}, {"between", "binom", "10", "0.3", "2"}},
      {6, {{kLower, "1"}, {kUpper, "7"}, {"\xED\x71", "2.5"}}, {"between", "poisson", "2.5", "1"}},
      {7, {{kLower, "1"}, {kUpper, "5"}, {"pos", "0.3"}}, {"between", "geom", "0.3", "1"}},
      {9, {{kLower, "1"}, {kUpper, "5"}, {"n", "7"}, {"M", "12"}, {"N", "20"}},
       {"between", "hypergeom", "7", "12", "20", "1"}},
  };
  for (const Case& c : cd) {
    FakeSource s;
    s.results = c.results;
    auto command = CreateDistGraphCommand(c.family, 3, &s);
    auto* d = dynamic_cast<DiscreteDistGraph*>(command.get());
    d->FillCD();
    const std::vector<double> x = ListValues("DistX"), y = ListValues("DistY");
    // An exact size here, unlike the test of single probabilities above: each x of the range has a
    // value, and the asked pair comes on top.
    ASSERT_EQ(static_cast<int>(x.size()), d->Count() + 1) << c.key[1];
    for (size_t i = 0; i < x.size(); ++i) {
      std::vector<std::string> key = c.key;
      key.push_back(std::to_string(static_cast<int>(x[i])));
      EXPECT_NEAR(y[i], Ref().Value(key), 1e-9) << c.key[1] << " " << x[i];
    }
  }
}

TEST_F(DistGraphTest, AVeryNegativeXStopsOnceTheListsAreFull) {
  FakeSource s;
  s.results = {{"x", "-1000000000"}, {MsgGetText(kMsgNumtrial), "10"}, {"pos", "0.3"}};
  BinomialGraph g(2, &s);
  // With this x, N() is 1000000010, as in the range test, while the lists take 1000 pairs and the
  // asked one. The count of calculations shows that the loop ends with the lists instead of
  // running on through a billion values.
  g.FillPD();
  EXPECT_EQ(ListValues("DistX").size(), 1001u);
  EXPECT_LE(g.Computed(), g.Count() + 1);
}

// ---------------------------------------------------------------------------
// What the graph window shows

TEST_F(DistGraphTest, TwoSidedZTestShadesBothTailsAndNothingElse) {
  FakeSource s;
  // The probability is the area of both tails, 0.0668 on each side of 1.5, so the shading must
  // appear on the right as well although z itself is negative.
  s.results = {{"z", "-1.5"}, {"prob", "0.133614403"}};
  s.tail = 0;
  Run(1, 0, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  const ViewWindowRecord v = View();
  EXPECT_EQ(Dbl(v.values[kVwXMin]), -4);
  EXPECT_EQ(Dbl(v.values[kVwXMax]), 4);
  EXPECT_EQ(Dbl(v.values[kVwYMin]), -0.15);
  EXPECT_EQ(Dbl(v.values[kVwYMax]), 0.5);
  const auto curve = Ref().Curve({"pdf", "norm", "0", "1"});
  GraphPlotter* p = w->Plotter();
  int inside = 0;
  for (int column = p->area.left; column <= p->area.right; ++column) {
    const double x = ColumnX(column);
    // A pixel away from the bounds and the y axis.
    if (std::fabs(std::fabs(x) - 1.5) < 0.1 || std::fabs(std::fabs(x) - 4) < 0.1 || std::fabs(x) < 0.1) continue;
    const int filled = Filled(column, curve);
    if (filled < 0) continue;
    const bool tail = std::fabs(x) > 1.5 && std::fabs(x) < 4;
    EXPECT_EQ(filled > 0, tail) << "column " << column << " x " << x;
    // Counts the shaded columns that were really judged. Far out in the tails the curve is too
    // close to the axis and Filled answers -1, so without a minimum the test might compare nothing
    // there.
    inside += tail;
  }
  EXPECT_GT(inside, 10);
  EXPECT_GT(CheckCurve({"pdf", "norm", "0", "1"}), 8);
  EXPECT_EQ(Readout(0).substr(0, 2), "z=");
  EXPECT_EQ(ReadoutNumber(0), -1.5);
  EXPECT_EQ(Readout(1).substr(0, 2), "p=");
  EXPECT_EQ(Round9(ReadoutNumber(1)), Round9(Ref().Value({"prob", "z_two_sided_-1.5"})));
}

TEST_F(DistGraphTest, DensitiesPassWithinOnePixelOfScipy) {
  struct Case {
    int family;
    std::map<std::string, std::string> results;
    std::vector<std::string> key;
    double xmin, xmax;
  };
  // The chi-square windows widen with the degrees of freedom: df * 1.1571458 + 14.735396, so df 5
  // ends at 20.521125. The t windows are the same for 5 and for 100.
  const Case cases[] = {
      {2, {{"x", "1"}, {"df", "5"}, {"prob", "0.2196797"}}, {"pdf", "t", "5"}, -4, 4},
      {2, {{"x", "1"}, {"df", "100"}, {"prob", "0.2403"}}, {"pdf", "t", "100"}, -4, 4},
      {3, {{"x", "1"}, {"df", "1"}, {"prob", "0.24197"}}, {"pdf", "chi2", "1"}, 0, 1.1571458 + 14.735396},
      {3, {{"x", "1"}, {"df", "2"}, {"prob", "0.3033"}}, {"pdf", "chi2", "2"}, 0, 2 * 1.1571458 + 14.735396},
      {3, {{"x", "3"}, {"df", "5"}, {"prob", "0.154"}}, {"pdf", "chi2", "5"}, 0, 5 * 1.1571458 + 14.735396},
      {4, {{"x", "1"}, {"n:df", "3"}, {"d:df", "5"}, {"prob", "0.361"}}, {"pdf", "f", "3", "5"}, 0, 5},
  };
  for (const Case& c : cases) {
    FakeSource s;
    s.results = c.results;
    Run(c.family, 2, s);
    ASSERT_NE(Graph(), nullptr);
    const ViewWindowRecord v = View();
    EXPECT_NEAR(Dbl(v.values[kVwXMin]), c.xmin, 1e-9) << c.key[1];
    EXPECT_NEAR(Dbl(v.values[kVwXMax]), c.xmax, 1e-9) << c.key[1];
    if (c.family == 4) {
      EXPECT_EQ(Dbl(v.values[kVwYMin]), -0.6);
      EXPECT_EQ(Dbl(v.values[kVwYMax]), 2.0);
    }
    EXPECT_GT(CheckCurve(c.key), 6) << c.key[1] << " " << c.key[2];
    EXPECT_EQ(Readout(0).substr(0, 2), "x=");
    EXPECT_EQ(Readout(1).substr(0, 2), "y=");
    // The source's text and the readout must give the same double, which works without a tolerance
    // because the readout keeps the decimal number it was given.
    EXPECT_EQ(ReadoutNumber(1), std::stod(c.results.at("prob")));
  }
}

TEST_F(DistGraphTest, NormalPDWindowAroundTheMean) {
  FakeSource s;
  s.results = {{"x", "0.5"}, {"\xED\x78", "2"}, {"\xED\x72", "1"}, {"prob", "0.193334058"}};
  Run(1, 2, s);
  ASSERT_NE(Graph(), nullptr);
  const ViewWindowRecord v = View();
  // The density at the mean, about 0.1995 for a deviation of 2. The window runs from a quarter of
  // it below the axis to 1.25 times it, about -0.05 to 0.249, and in x four deviations to each
  // side: 1 - 8 = -7 and 1 + 8 = 9.
  const double peak = 1 / (std::sqrt(2 * M_PI) * 2);
  EXPECT_EQ(Dbl(v.values[kVwXMin]), -7);
  EXPECT_EQ(Dbl(v.values[kVwXMax]), 9);
  EXPECT_NEAR(Dbl(v.values[kVwYMin]), -0.25 * peak, 1e-9);
  EXPECT_NEAR(Dbl(v.values[kVwYMax]), 1.25 * peak, 1e-9);
  EXPECT_GT(CheckCurve({"pdf", "norm", "1", "2"}), 8);
  // The segment from (x, 0) up to (x, prob).
  const UiBitmap* layer = Graph()->Canvas()->CurveLayer();
  // Stops short of the segment's end at 0.1933, so each height tried lies on the segment itself.
  for (double y = 0.02; y < 0.19; y += 0.02) EXPECT_TRUE(PixelNear(layer, 0.5, y)) << y;
}

TEST_F(DistGraphTest, NormalCDShadesBetweenTheBounds) {
  FakeSource s;
  s.results = {{MsgGetText(kMsgZLow), "-1"}, {MsgGetText(kMsgZUp), "1"}, {"prob", "0.682689492"}};
  Run(1, 3, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  GraphPlotter* p = w->Plotter();
  const auto curve = Ref().Curve({"pdf", "norm", "0", "1"});
  int inside = 0;
  for (int column = p->area.left; column <= p->area.right; ++column) {
    const double x = ColumnX(column);
    // Leaves out the columns beside the two bounds and the y axis, where lines other than the
    // shading set pixels.
    if (std::fabs(std::fabs(x) - 1) < 0.1 || std::fabs(x) < 0.1) continue;
    const int filled = Filled(column, curve);
    if (filled < 0) continue;
    // Tested in both directions: a column between the bounds must be shaded and one outside must
    // not.
    EXPECT_EQ(filled > 0, std::fabs(x) < 1) << column;
    inside += std::fabs(x) < 1;
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(Readout(0).substr(0, 6), "Lower=");
  EXPECT_EQ(Readout(1).substr(0, 6), "Upper=");
  EXPECT_EQ(Readout(2).substr(0, 2), "p=");
  // Three readouts here: the bounds come first, so the probability moves to index 2.
  EXPECT_EQ(Round9(ReadoutNumber(2)), Round9(Ref().Value({"prob", "norm_between_-1_1"})));
}

TEST_F(DistGraphTest, BinomialPDPlotsEveryPairInsideTheWindow) {
  FakeSource s;
  s.results = {{"x", "3"}, {MsgGetText(kMsgNumtrial), "10"}, {"pos", "0.3"}, {"prob", "0.266827932"}};
  Run(5, 2, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  const ViewWindowRecord v = View();
  EXPECT_EQ(Dbl(v.values[kVwXMin]), 0);
  EXPECT_EQ(Dbl(v.values[kVwXMax]), 12);
  const std::vector<double> x = ListValues("DistX"), y = ListValues("DistY");
  ASSERT_EQ(x.size(), 13u);
  const double ymax = Dbl(v.values[kVwYMax]);
  // 3 is the most probable count for these numbers, so its probability sets the height: 1.25 *
  // 0.266827932 is about 0.3335.
  EXPECT_NEAR(ymax, 1.25 * Ref().Value({"pmf", "binom", "10", "0.3", "3"}), 1e-9);
  const UiBitmap* layer = w->Canvas()->CurveLayer();
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] > 0 && x[i] < 12) {
      EXPECT_TRUE(PixelNear(layer, x[i], y[i])) << x[i];
    }
  EXPECT_EQ(Readout(2).substr(0, 2), "p=");
  EXPECT_EQ(Round9(ReadoutNumber(2)), Round9(Ref().Value({"prob", "binom_pmf_3_10_0.3"})));
}

TEST_F(DistGraphTest, BinomialCDPlotsTheCumulativeValues) {
  FakeSource s;
  s.results = {{kLower, "2"}, {kUpper, "6"}, {MsgGetText(kMsgNumtrial), "10"}, {"pos", "0.3"}, {"prob", "0.822"}};
  Run(5, 3, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  const ViewWindowRecord v = View();
  EXPECT_EQ(Dbl(v.values[kVwXMin]), 2);
  EXPECT_EQ(Dbl(v.values[kVwXMax]), 12);
  const std::vector<double> x = ListValues("DistX"), y = ListValues("DistY");
  // The asked pair and the ten values from 2 to 11. The window starts at Lower and ends at 12, one
  // past the last x.
  ASSERT_EQ(x.size(), 11u);
  const UiBitmap* layer = w->Canvas()->CurveLayer();
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(y[i], Ref().Value({"between", "binom", "10", "0.3", "2", std::to_string(static_cast<int>(x[i]))}),
                1e-9);
    if (x[i] > 2 && x[i] < 12) {
      EXPECT_TRUE(PixelNear(layer, x[i], y[i])) << x[i];
    }
  }
  EXPECT_EQ(Readout(2).substr(0, 2), "p=");
  EXPECT_EQ(ReadoutNumber(2), 0.822);
}

TEST_F(DistGraphTest, InverseNormalShadesByTail) {
  const auto curve = Ref().Curve({"pdf", "norm", "0", "1"});
  struct Case {
    int tail;
    std::function<bool(double)> shaded;
  };
  // Tail 53 shades between the two bounds, 52 from the left end of the window to the first bound,
  // and 54 from the first bound to the right end. Both bounds are supplied each time, so 52 and 54
  // also show that the second one, 1, does not limit their shading.
  const Case cases[] = {{53, [](double x) { return std::fabs(x) < 1; }},
                        {52, [](double x) { return x > -4 && x < -1; }},
                        {54, [](double x) { return x > -1 && x < 4; }}};
  for (const Case& c : cases) {
    FakeSource s;
    s.results = {{"x\xEC\xF1InvN", "-1"}, {"x\xEC\xF2InvN", "1"}, {"\xED\x78", "1"}, {"\xED\x72", "0"}};
    s.tail = c.tail;
    Run(1, 8, s);
    GraphWindow* w = Graph();
    ASSERT_NE(w, nullptr);
    GraphPlotter* p = w->Plotter();
    int inside = 0;
    for (int column = p->area.left; column <= p->area.right; ++column) {
      const double x = ColumnX(column);
      if (std::fabs(std::fabs(x) - 1) < 0.1 || std::fabs(x) < 0.1 || std::fabs(std::fabs(x) - 4) < 0.1) continue;
      const int filled = Filled(column, curve);
      if (filled < 0) continue;
      EXPECT_EQ(filled > 0, c.shaded(x)) << "tail " << c.tail << " x " << x;
      inside += c.shaded(x);
    }
    EXPECT_GT(inside, 10) << c.tail;
    EXPECT_EQ(Readout(0).substr(0, 3), "x1=");
    EXPECT_EQ(ReadoutNumber(0), -1);
    // Only the shading between two bounds has the second one to show; the other tails are not
    // asked for it.
    if (c.tail == 53) {
      EXPECT_EQ(ReadoutNumber(1), 1);
    }
  }
}

TEST_F(DistGraphTest, TwoSampleFTestShadesBothTails) {
  const auto curve = Ref().Curve({"pdf", "f", "4", "7"});
  FakeSource s;
  // Sample sizes 5 and 8: 4 and 7 degrees of freedom; F 0.8 and its reciprocal 1.25.
  s.results = {{"n\xEC\xF1", "5"}, {"n\xEC\xF2", "8"}, {MsgGetText(1070), "0.8"}, {"prob", "0.74"}};
  s.tail = 0;
  Run(4, 1, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  EXPECT_GT(CheckCurve({"pdf", "f", "4", "7"}), 6);
  GraphPlotter* p = w->Plotter();
  int inside = 0, between = 0;
  for (int column = p->area.left; column <= p->area.right; ++column) {
    const double x = ColumnX(column);
    // Far right the density leaves no room to tell a fill.
    if (std::fabs(x - 0.8) < 0.05 || std::fabs(x - 1.25) < 0.05 || x < 0.05 || x > 2) continue;
    const int filled = Filled(column, curve);
    if (filled < 0) continue;
    // With tail 0 both ends are shaded: below 0.8 and above its reciprocal 1.25. The stretch
    // between them is narrow, so its columns are counted separately to make sure that some were
    // found unshaded.
    const bool tail = x < 0.8 || x > 1.25;
    EXPECT_EQ(filled > 0, tail) << "x " << x;
    inside += tail;
    between += !tail;
  }
  EXPECT_GT(inside, 10);
  EXPECT_GT(between, 5);
  EXPECT_EQ(Readout(0).substr(0, 2), "F=");
  EXPECT_EQ(ReadoutNumber(0), 0.8);
}

TEST_F(DistGraphTest, ChiSquareCDShadesBetweenLowerAndUpper) {
  const auto curve = Ref().Curve({"pdf", "chi2", "5"});
  FakeSource s;
  s.results = {{kLower, "2"}, {kUpper, "6"}, {"df", "5"}, {"prob", "0.543"}};
  Run(3, 3, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  GraphPlotter* p = w->Plotter();
  int inside = 0, outside = 0;
  for (int column = p->area.left; column <= p->area.right; ++column) {
    const double x = ColumnX(column);
    // Left of 0.2 the y axis is too near, and next to 2 and 6 rounding decides whether a column is
    // filled.
    if (std::fabs(x - 2) < 0.2 || std::fabs(x - 6) < 0.2 || x < 0.2) continue;
    const int filled = Filled(column, curve);
    if (filled < 0) continue;
    const bool shaded = x > 2 && x < 6;
    EXPECT_EQ(filled > 0, shaded) << "x " << x;
    inside += shaded;
    outside += !shaded;
  }
  EXPECT_GT(inside, 10);
  EXPECT_GT(outside, 5);
  EXPECT_EQ(ReadoutNumber(0), 2);
  EXPECT_EQ(ReadoutNumber(1), 6);
  EXPECT_EQ(ReadoutNumber(2), 0.543);
}

TEST_F(DistGraphTest, NoProbabilityInTheWindowGivesTheHalfHeight) {
  FakeSource s;
  // A success probability of 0 makes every value of the range from 25 on 0, so there is no highest
  // one to scale by. 0.5 takes its place, and the usual factors 1.25 and -0.25 then give 0.625 and
  // -0.125.
  s.results = {{"x", "40"}, {MsgGetText(kMsgNumtrial), "50"}, {"pos", "0"}};
  BinomialGraph g(2, &s);
  g.FillPD();
  EXPECT_EQ(Dbl(g.YMax()), 0.5);
  g.ApplyViewWindow();
  EXPECT_EQ(Dbl(View().values[kVwYMax]), 0.625);
  EXPECT_EQ(Dbl(View().values[kVwYMin]), -0.125);
}

void WriteList(const char* name, const std::vector<double>& values) {
  // The old list is deleted first, since a longer one would keep its last elements. Elements are
  // counted from 1 here, hence i + 1.
  StaListDelete("system", name);
  for (size_t i = 0; i < values.size(); ++i) {
    DecimalNumber d;
    BcdFromDouble(values[i], &d);
    StaListWriteReal("system", name, static_cast<int>(i + 1), d);
  }
}

TEST_F(DistGraphTest, LinRegTTestShowsTheScatterAndTheLine) {
  const std::vector<double> xs = {1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 2.2}, ys = {2.0, 3.5, 4.1, 5.9, 6.2, 7.7, 3.0};
  WriteList("list1", xs);
  WriteList("list2", ys);
  // The least-squares line of the data.
  double mx = 0, my = 0;
  for (size_t i = 0; i < xs.size(); ++i) mx += xs[i] / xs.size(), my += ys[i] / ys.size();
  double sxy = 0, sxx = 0;
  // Sums of products about the means; the slope is sxy / sxx, and the intercept follows from the
  // line passing through the point of the means.
  for (size_t i = 0; i < xs.size(); ++i) sxy += (xs[i] - mx) * (ys[i] - my), sxx += (xs[i] - mx) * (xs[i] - mx);
  const double b = sxy / sxx, a = my - b * mx;
  FakeSource s;
  char at[32], bt[32];
  std::snprintf(at, sizeof at, "%.9f", a);
  std::snprintf(bt, sizeof bt, "%.9f", b);
  s.results = {{"a", at}, {"b", bt}, {"t", "12"}, {"prob", "0.0001"}};
  // The frequency row holds "1" where a list name would stand, so each point counts once.
  s.lists = {{kMsgXList, {"system", "list1"}}, {kMsgYList, {"system", "list2"}}, {kMsgFreq, {"system", "1"}}};
  Run(2, 9, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  // The window: x widened by a tenth of the range each side, y by a fifth.
  const ViewWindowRecord v = View();
  // The range of x is 6.3 - 1.2 = 5.1 and a tenth of it 0.51; that of y is 7.7 - 2.0 = 5.7 and a
  // fifth of it 1.14. The window is thus 0.69 to 6.81 by 0.86 to 8.84.
  EXPECT_NEAR(Dbl(v.values[kVwXMin]), 1.2 - 0.51, 1e-9);
  EXPECT_NEAR(Dbl(v.values[kVwXMax]), 6.3 + 0.51, 1e-9);
  EXPECT_NEAR(Dbl(v.values[kVwYMin]), 2.0 - 1.14, 1e-9);
  EXPECT_NEAR(Dbl(v.values[kVwYMax]), 7.7 + 1.14, 1e-9);
  const UiBitmap* layer = w->Canvas()->CurveLayer();
  for (size_t i = 0; i < xs.size(); ++i) {
    EXPECT_TRUE(PixelNear(layer, xs[i], ys[i])) << "point " << i;
    EXPECT_TRUE(PixelNear(layer, xs[i], b * xs[i] + a)) << "line at " << xs[i];
  }
  // Nothing between the line and a point that lies off it by more than a few pixels.
  int stray = 0;
  GraphPlotter* p = w->Plotter();
  for (int column = p->area.left; column <= p->area.right; column += 7) {
    const double x = ColumnX(column);
    int32_t row = 0;
    if (p->YToRow(&row, FromDouble(b * x + a)) != 0) continue;
    // Counts the columns where the line's row and the rows directly above and below it are all
    // blank. Columns where the line cannot be mapped to a row were skipped before.
    stray += !GraphLayerPixel(layer, column, SketchLayerRow(w, row)) && !GraphLayerPixel(layer, column, SketchLayerRow(w, row) - 1) &&
             !GraphLayerPixel(layer, column, SketchLayerRow(w, row) + 1);
  }
  EXPECT_EQ(stray, 0) << "the line is drawn across the window";
}

TEST_F(DistGraphTest, OneWayAnovaShowsABoxPlotPerList) {
  // Eight values each: quartiles are the medians of the halves in every convention.
  const std::vector<std::vector<double>> lists = {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 4, 4, 5, 7, 9, 10, 12},
                                                  {0.5, 1.5, 2, 3, 3.5, 5, 6, 9}};
  FakeSource s;
  for (size_t k = 0; k < lists.size(); ++k) {
    const std::string name = "list" + std::to_string(k + 1);
    WriteList(name.c_str(), lists[k]);
    s.factors.emplace_back("system", name);
  }
  Run(8, 0, s);
  GraphWindow* w = Graph();
  ASSERT_NE(w, nullptr);
  GraphPlotter* p = w->Plotter();
  const UiBitmap* layer = w->Canvas()->CurveLayer();
  int boxes = 0;
  for (int i = 0; i < p->functionCount; ++i) {
    const GraphFunction* f = p->Function(i);
    // The plotter also holds functions that are not box plots, so the boxes are counted on their
    // own; they are taken to come in the order of the lists.
    if (!f->statPlot || f->statPlot->GraphType() != 5) continue;
    const std::vector<double>& data = lists[static_cast<size_t>(boxes)];
    ++boxes;
    auto median = [](const double* d, int n) { return n % 2 ? d[n / 2] : (d[n / 2 - 1] + d[n / 2]) / 2; };
    // Least value, lower quartile, median, upper quartile and greatest value. For the list 1 to 8
    // these are 1, 2.5, 4.5, 6.5 and 8, each of which needs a vertical line.
    const double values[] = {data.front(), median(data.data(), 4), median(data.data(), 8),
                             median(data.data() + 4, 4), data.back()};
    const int row = f->word1 + GraphHalfShift();
    for (double x : values) {
      int32_t column = 0;
      ASSERT_EQ(p->XToColumn(&column, FromDouble(x)), 0u) << x;
      bool found = false;
      for (int dx = -1; dx <= 1; ++dx)
        found = found || (GraphLayerPixel(layer, column + dx, row - 1) && GraphLayerPixel(layer, column + dx, row + 1));
      EXPECT_TRUE(found) << "box " << boxes << " line at " << x;
    }
  }
  EXPECT_EQ(boxes, 3);
}

TEST_F(DistGraphTest, TwoWayAnovaAndTheOtherInversesDrawNothing) {
  for (int command : {10, 32, 33, 34, 35, 36, 37, 55}) {
    EXPECT_EQ(StatGraphTableEntry(command).family, 0) << command;
  }
  EXPECT_EQ(Graph(), nullptr);
}

// Every family and variant over random result values: each returns, and the memory stays
// sound.
TEST_F(DistGraphTest, RandomResultValuesAgainstTheRealWindow) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated. The raw
  // numbers are reduced with % because the library's distributions may differ between
  // implementations.
  std::mt19937 rng(133);
  const char* names[] = {"x", "z", "t", "prob", "df", "\xED\x78", "\xED\x72", "n", "n\xEC\xF1", "n\xEC\xF2", "a",
                         "b", "pos", "\xED\x71", "M", "N", "n:df", "d:df", "x\xEC\xF1InvN", "x\xEC\xF2InvN",
                         "\xED\x7C\xED\xF2"};
  // Ordinary numbers are mixed with very large and very small ones, error words and empty text.
  // Some literals are split so that the digits after an escape are not read as part of it.
  const char* values[] = {"0", "1", "-1", "0.5", "2", "1\xEE\x03" "99", "-1\xEE\x03" "99", "Undefined",
                          "Error", "", "1.0", "3", "1000000", "-3.7", "1\xEE\x03\xEC\xEB" "50", "12.25"};
  const std::string extra[] = {MsgGetText(kMsgLower), MsgGetText(kMsgUpper), MsgGetText(kMsgNumtrial),
                               MsgGetText(kMsgZLow), MsgGetText(kMsgZUp), MsgGetText(kMsgTLow), MsgGetText(kMsgTUp),
                               MsgGetText(1070)};
  // Lists for the regression t test and the analysis of variance, one of them empty.
  WriteList("list1", {1, 2, 3, 4, 5});
  WriteList("list2", {2, 1, 4, 3, 6});
  // A list that exists but has no elements; "none" in the names below stands for a list that does
  // not exist at all.
  StaListDelete("system", "list3");
  StaListCreateEmpty("system", "list3");
  const std::string listNames[] = {"list1", "list2", "list3", "none"};
  const int families[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int round = 0; round < 2; ++round) {
    for (int family : families) {
      for (int variant = 0; variant <= 9; ++variant) {
        // Families 1 to 4 run with all ten variants, the discrete ones only with 2 and 3, and
        // family 8 only with 0. That makes 40 + 8 + 1 = 49 runs a round.
        if (family >= 5 && family != 8 && variant != 2 && variant != 3) continue;
        if (family == 8 && variant != 0) continue;
        FakeSource s;
        auto pick = [&] { return std::string(values[rng() % (sizeof values / sizeof *values)]); };
        // About a third of the names stay unset, so the commands also meet results that are
        // missing altogether.
        for (const char* n : names)
          if (rng() % 3) s.results[n] = pick();
        for (const std::string& n : extra)
          if (rng() % 3) s.results[n] = pick();
        // Keep the discrete ranges small enough for a test.
        if (family >= 5) {
          // These replace what the loops above may have picked, so they must come after them. x
          // runs from -20 to 39; the cast comes before the subtraction, which would wrap round in
          // unsigned arithmetic. Upper may fall below Lower, which is a case of the range rule.
          s.results[MsgGetText(kMsgNumtrial)] = std::to_string(rng() % 40);
          s.results["x"] = std::to_string(static_cast<int>(rng() % 60) - 20);
          s.results[MsgGetText(kMsgUpper)] = std::to_string(rng() % 30);
          s.results[MsgGetText(kMsgLower)] = std::to_string(rng() % 10);
        }
        s.tail = static_cast<int>(std::vector<int>{0, 1, 2, 52, 53, 54, 7}[rng() % 7]);
        for (int label : {kMsgXList, kMsgYList, kMsgFreq})
          if (rng() % 4) s.lists[label] = {"system", label == kMsgFreq && rng() % 2 ? "1" : listNames[rng() % 4]};
        // None to three lists, and the same one may come twice.
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) s.factors.emplace_back("system", listNames[rng() % 4]);
        Run(family, variant, s);
        // Checked after each run, so a failure names the pair of family and variant that caused
        // it.
        EXPECT_EQ(McsCheckMemory(), kMcsOk) << family << "," << variant;
      }
    }
  }
}

}  // namespace
}  // namespace TLX_UNITY_ID
