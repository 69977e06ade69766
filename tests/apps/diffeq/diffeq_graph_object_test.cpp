// The graph object on a memory screen: the slope field against the test's own
// geometry, its cache and budget, the solution curves and starting points,
// the operations on initial conditions, and the errors a draw reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_arrowheads.h"
#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "diffeq_test_util.h"
#include "storage/sys_services.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"

namespace { inline namespace TLX_UNITY_ID {

int gDispatches = 0;
ExprNode* CountDispatch(ExprNode*) {
  ++gDispatches;
  return nullptr;
}

// The engine's own break polls: the numeric road of EvalNumberAt walks the tree
// without the dispatcher and polls here instead.
int gEnginePolls = 0;
int CountEnginePoll() {
  ++gEnginePolls;
  return 0;
}

int gPolls = 0;
int gBreakAt = -1;
uint16_t CountingSource() {
  ++gPolls;
  return gBreakAt >= 0 && gPolls >= gBreakAt ? 1 : 0;
}

// The screen conversion of the view, in doubles: X = (x - ox) sx, Y = -(y - oy) sy.
struct Conversion {
  double ox, oy, sx, sy;
  explicit Conversion(const GeoViewTransform& v)
      : ox(DeDouble(v.Origin().x)), oy(DeDouble(v.Origin().y)), sx(DeDouble(v.ScaleX())), sy(DeDouble(v.ScaleY())) {}
  double X(double x) const { return (x - ox) * sx; }
  double Y(double y) const { return -(y - oy) * sy; }
};

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

class DiffEqGraphObjectTest : public DiffEqScreenTest {
 public:
  void SetUp() override {
    DiffEqScreenTest::SetUp();
    gDispatches = 0;
    gPolls = 0;
    gBreakAt = -1;
    view = View();
    object = std::make_unique<DiffEqGraphObject>();
    object->SetView(view.get());
  }
  void TearDown() override {
    CasSetDispatchHook(nullptr);
    CasSetBreakPolls(nullptr, nullptr);
    object.reset();
    view.reset();
    DiffEqScreenTest::TearDown();
  }

  void Clear() { Draw([&] { screen.Rectangle(&root, UiRect::Of(0, 0, 159, 239), Brush{0, 0, Brush::kFill}, 0, kUiReplace); }); }
  void DrawField() {
    Draw([&] { object->DrawField(*view); });
  }
  // Evaluations in the engine while f runs: nodes through its dispatcher and
  // the break polls of its numeric road.
  template <typename F>
  int Dispatches(F f) {
    gDispatches = 0;
    gEnginePolls = 0;
    CasSetDispatchHook(CountDispatch);
    CasSetBreakPolls(CountEnginePoll, nullptr);
    f();
    CasSetDispatchHook(nullptr);
    CasSetBreakPolls(nullptr, nullptr);
    return gDispatches + gEnginePolls;
  }

  std::unique_ptr<GeoViewTransform> view;
  std::unique_ptr<DiffEqGraphObject> object;
};

// The expected segment of every cell of y' = x y: length 2 m sqrt(2) / 5 about
// the cell centre along (1, x y), as screen end points.
struct Segment {
  double ax, ay, bx, by;
};
std::vector<Segment> ExpectedSlopeField(const Conversion& c, int columns, int rows, double (*f)(double, double)) {
  const double dx = 15.4 / columns, dy = 7.6 / rows, m = std::min(dx, dy);
  const double half = m * std::sqrt(2.0) / 5;
  std::vector<Segment> out;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      const double x = -7.7 + dx / 2 + i * dx, y = -3.8 + dy / 2 + j * dy;
      const double s = f(x, y);
      if (!std::isfinite(s)) continue;
      const double n = std::sqrt(1 + s * s);
      const double ux = half / n, uy = half * s / n;
      out.push_back({c.X(x - ux) + 0.41, c.Y(y - uy) + 0.41, c.X(x + ux) + 0.41, c.Y(y + uy) + 0.41});
    }
  }
  return out;
}

double TimesXY(double x, double y) { return x * y; }

TEST_F(DiffEqGraphObjectTest, SlopeFieldSegmentsLieOnTheCellCentresAlongTheSlope) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x*y", 0)));
  object->SetArrows(0);
  DrawField();
  ASSERT_EQ(object->ErrorCode(), 0);
  EXPECT_EQ(object->FieldCellCount(), 144);
  const Conversion c(*view);
  const auto expected = ExpectedSlopeField(c, 12, 12, TimesXY);
  ASSERT_EQ(expected.size(), 144u);
  // Both screen ends of every segment are drawn, within one pixel.
  const auto near = [&](double x, double y) {
    for (int ddx = -1; ddx <= 1; ++ddx)
      for (int ddy = -1; ddy <= 1; ++ddy)
        if (screen.GetPixel(static_cast<int>(std::floor(x)) + ddx, static_cast<int>(std::floor(y)) + ddy)) return true;
    return false;
  };
  for (const Segment& s : expected) {
    EXPECT_TRUE(near(s.ax, s.ay)) << s.ax << "," << s.ay;
    EXPECT_TRUE(near(s.bx, s.by)) << s.bx << "," << s.by;
  }
  // And nothing else: every set pixel lies on one of them.
  for (const auto& [px, py] : SetPixels(screen)) {
    double best = 1e9;
    for (const Segment& s : expected) best = std::min(best, DistanceToSegment(px + 0.5, py + 0.5, s.ax, s.ay, s.bx, s.by));
    EXPECT_LE(best, 1.5) << px << "," << py;
  }
  // No cell centre lies on an axis.
  for (int i = 0; i < 12; ++i) EXPECT_GT(std::fabs(-7.7 + 15.4 / 24 + i * 15.4 / 12), 1e-9);
  for (int j = 0; j < 12; ++j) EXPECT_GT(std::fabs(-3.8 + 7.6 / 24 + j * 7.6 / 12), 1e-9);
}

TEST_F(DiffEqGraphObjectTest, AnUndefinedCellDrawsNoSegmentWhileTheOthersDraw) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("1/x", 0)));
  ASSERT_TRUE(object->SetFieldColumns(11));  // the middle column's centres lie on x = 0
  object->SetArrows(0);
  DrawField();
  EXPECT_EQ(object->ErrorCode(), 0);
  const int rows = object->FieldRows();
  for (int r = 0; r < rows; ++r) {
    // One-equation cells hold (dx, s dx) normalised: the slope is in the second.
    EXPECT_FALSE(object->FieldValue(1, 5 * rows + r).IsBelowLimit()) << r;
    EXPECT_TRUE(object->FieldValue(1, 4 * rows + r).IsBelowLimit()) << r;
  }
  // The middle column of the screen stays empty; its neighbours' columns do not.
  const Conversion c(*view);
  const int middle = static_cast<int>(std::floor(c.X(0) + 0.41));
  int inMiddle = 0, elsewhere = 0;
  for (const auto& [px, py] : SetPixels(screen)) (std::abs(px - middle) <= 1 ? inMiddle : elsewhere)++;
  EXPECT_EQ(inMiddle, 0);
  EXPECT_GT(elsewhere, 100);
}

TEST_F(DiffEqGraphObjectTest, TheFieldIsComputedOncePerViewAndAgainWhenTheOriginMoves) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x*y", 0)));
  EXPECT_GT(Dispatches([&] { DrawField(); }), 0);
  const std::string first = Picture(screen, UiRect::Of(0, 0, kWidth, kHeight));
  Clear();
  EXPECT_EQ(Dispatches([&] { DrawField(); }), 0);
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, kWidth, kHeight)), first);
  // A scrolled view: its origin moves, the field is computed again, once.
  GeoRect moved;
  moved.Set(GeoNum("-6.7"), GeoNum("-3.8"), GeoNum("8.7"), GeoNum("3.8"));
  view->Fit(moved, false);
  EXPECT_GT(Dispatches([&] { DrawField(); }), 0);
  EXPECT_EQ(Dispatches([&] { DrawField(); }), 0);
}

TEST_F(DiffEqGraphObjectTest, FortyByFortyComputesSixteenHundredCellsAndTheSettersRefuseZeroAndFortyOne) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x*y", 0)));
  for (int bad : {0, 41, -1}) {
    EXPECT_FALSE(object->SetFieldColumns(bad));
    EXPECT_FALSE(object->SetFieldRows(bad));
  }
  EXPECT_EQ(object->FieldColumns(), 12);
  EXPECT_EQ(object->FieldRows(), 12);
  ASSERT_TRUE(object->SetFieldColumns(40));
  ASSERT_TRUE(object->SetFieldRows(40));
  SysSetInterruptSource(CountingSource);
  EXPECT_GT(Dispatches([&] { DrawField(); }), 0);
  SysSetInterruptSource(nullptr);
  EXPECT_EQ(object->FieldCellCount(), 1600);
  EXPECT_EQ(gPolls, 1600);  // one poll a cell
  for (int i = 0; i < 1600; i += 97) EXPECT_TRUE(object->FieldValue(0, i).IsBelowLimit()) << i;
}

TEST_F(DiffEqGraphObjectTest, ABreakStopsTheFieldAtTheNextCellAndNothingIsDrawnUntilTheNextChange) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x*y", 0)));
  object->SetFieldShown(1);
  gBreakAt = 10;
  SysSetInterruptSource(CountingSource);
  CasSetBreakPolls(CountEnginePoll, nullptr);  // the source is polled by the field alone
  Draw([&] { object->Draw(*view); });
  EXPECT_EQ(gPolls, 10);  // the tenth cell's poll broke; the eleventh cell was never started
  EXPECT_EQ(object->ErrorCode(), 0);
  for (int i = 0; i < object->FieldCellCount(); ++i) EXPECT_FALSE(object->FieldValue(0, i).IsBelowLimit()) << i;
  // Only the axes were drawn.
  Clear();
  DiffEqGraphObject empty;
  Draw([&] { empty.Draw(*view); });
  const std::string axesOnly = Picture(screen, UiRect::Of(0, 0, kWidth, kHeight));
  Clear();
  gPolls = 0;
  gBreakAt = -1;
  EXPECT_EQ(Dispatches([&] { Draw([&] { object->Draw(*view); }); }), 0);
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, kWidth, kHeight)), axesOnly);
  // A change computes the field again.
  object->Invalidate(true);
  Clear();
  CasSetBreakPolls(CountEnginePoll, nullptr);
  Draw([&] { object->Draw(*view); });
  SysSetInterruptSource(nullptr);
  EXPECT_EQ(gPolls, 144);
  EXPECT_GT(CountSet(screen), std::count(axesOnly.begin(), axesOnly.end(), 'X') + 144);
}

TEST_F(DiffEqGraphObjectTest, AHardEvaluationErrorPostsOneMessagePerDrawAndLeavesTheCodeZero) {
  // string() of a number answers code 65, a hard code for the graph.
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("string(x)", 0)));
  ASSERT_TRUE(UiSystemStart(nullptr));
  UiSetScreen(&screen);
  screen.RebuildViewports(&root);
  MessageQueue* queue = UiGetMessageQueue();
  ASSERT_NE(queue, nullptr);
  UiMessage m;
  while (queue->TryPop(&m)) {
  }
  for (int draw = 0; draw < 2; ++draw) {
    object->Invalidate(true);
    Draw([&] { object->Draw(*view); });
    EXPECT_EQ(object->ErrorCode(), 0);
    int notices = 0;
    uint16_t data = 0;
    while (queue->TryPop(&m)) {
      if (m.type == 3888) {
        ++notices;
        data = m.data;
      }
    }
    EXPECT_EQ(notices, 1) << draw;
    EXPECT_EQ(data, SysErrorMessageId(65)) << draw;
  }
  // Without a change, a further draw reports nothing more.
  Draw([&] { object->Draw(*view); });
  int notices = 0;
  while (queue->TryPop(&m)) notices += m.type == 3888;
  EXPECT_EQ(notices, 0);
}

// ---- curves

double Solution(double x) { return x - 1 + std::exp(-x); }

TEST_F(DiffEqGraphObjectTest, TheCurveOfXMinusYFromTheOriginFollowsItsSolution) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x-y", 0)));
  DiffEqInitialCondition* c = object->AddInitialCondition(GeoNum("0"), GeoNum("0"), false);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->IsValid());
  Draw([&] { object->DrawCurve(*view, *c); });
  ASSERT_EQ(object->ErrorCode(), 0);
  ASSERT_GE(object->CurvePointCount(0), 3);
  const Conversion conv(*view);
  const auto pixels = SetPixels(screen);
  ASSERT_FALSE(pixels.empty());
  for (const auto& [px, py] : pixels) {
    double best = 1e9;
    for (double X = px - 1; X <= px + 1.0001; X += 0.05) {
      const double x = X / conv.sx + conv.ox;
      best = std::min(best, std::fabs(conv.Y(Solution(x)) - (py + 0.5)));
    }
    EXPECT_LE(best, 1.5) << px << "," << py;
  }
  // Every column where the solution is inside the view has a pixel.
  std::vector<bool> column(kWidth + 1, false);
  for (const auto& p : pixels) column[static_cast<size_t>(p.first)] = true;
  for (int px = 1; px < kWidth - 1; ++px) {
    const double x = (px + 0.5) / conv.sx + conv.ox;
    const double y = Solution(x);
    if (y < -3.7 || y > 3.7) continue;
    EXPECT_TRUE(column[static_cast<size_t>(px)]) << px;
  }
  // The stored curve is drawn again without a computation.
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, kWidth, kHeight));
  Clear();
  EXPECT_EQ(Dispatches([&] { Draw([&] { object->DrawCurve(*view, *c); }); }), 0);
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, kWidth, kHeight)), drawn);
  // Its own value again keeps the curve; another value drops it.
  const int points = object->CurvePointCount(0);
  object->SetValue(0, c->HorizontalPosition(), GeoNum("0"));
  EXPECT_EQ(object->CurvePointCount(0), points);
  object->SetValue(0, c->VerticalPosition(), GeoNum("1"));
  EXPECT_EQ(object->CurvePointCount(0), 0);
}

TEST_F(DiffEqGraphObjectTest, AStoredCurveOfTwoPointsIsNeitherDrawnNorComputed) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x-y", 0)));
  DiffEqInitialCondition* c = object->AddInitialCondition(GeoNum("0"), GeoNum("0"), false);
  c->Curve().horizontal.SetCapacity(2);
  c->Curve().vertical.SetCapacity(2);
  c->Curve().horizontal.Append(GeoNum("-5"));
  c->Curve().vertical.Append(GeoNum("-3"));
  c->Curve().horizontal.Append(GeoNum("5"));
  c->Curve().vertical.Append(GeoNum("3"));
  EXPECT_EQ(Dispatches([&] { Draw([&] { object->DrawCurve(*view, *c); }); }), 0);
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_EQ(object->CurvePointCount(0), 2);
}

TEST_F(DiffEqGraphObjectTest, AnotherKindDeletesTheInitialConditionsAtTheNextOperation) {
  object->AddInitialCondition(GeoNum("1"), GeoNum("1"), false);
  object->AddInitialCondition(GeoNum("2"), GeoNum("1"), false);
  ASSERT_EQ(object->Count(), 2);
  object->SetKind(2);
  EXPECT_EQ(object->InitialList().Count(), 2);  // kept until they are asked for
  EXPECT_EQ(object->Count(), 0);
  object->SetKind(2);  // the same kind again changes nothing
  object->AddInitialCondition(GeoNum("1"), GeoNum("1"), false);
  EXPECT_EQ(object->Count(), 1);
}

TEST_F(DiffEqGraphObjectTest, AStartPointIsADotAndASelectedOneACircle) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x-y", 0)));
  DiffEqInitialCondition* c = object->AddInitialCondition(GeoNum("0"), GeoNum("0"), false);
  const UiPoint p = view->PointToScreen(c->StartPoint());
  Draw([&] { object->DrawStartPoints(*view); });
  const std::string dot = Picture(screen, UiRect::Of(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
  EXPECT_TRUE(screen.GetPixel(p.x, p.y)) << dot;
  for (auto [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {1, 1}}) EXPECT_TRUE(screen.GetPixel(p.x + dx, p.y + dy)) << dot;
  for (auto [dx, dy] : {std::pair{3, 0}, {0, 3}, {-3, 0}, {0, -3}}) EXPECT_FALSE(screen.GetPixel(p.x + dx, p.y + dy)) << dot;
  Clear();
  c->SetState(DiffEqInitialCondition::kPointSelected);
  Draw([&] { object->DrawStartPoints(*view); });
  const std::string ring = Picture(screen, UiRect::Of(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
  EXPECT_FALSE(screen.GetPixel(p.x, p.y)) << ring;
  for (auto [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}}) EXPECT_TRUE(screen.GetPixel(p.x + dx, p.y + dy)) << ring;
  for (auto [dx, dy] : {std::pair{4, 0}, {0, 4}, {1, 0}}) EXPECT_FALSE(screen.GetPixel(p.x + dx, p.y + dy)) << ring;
}

TEST_F(DiffEqGraphObjectTest, ArrowheadsSitAtTheSegmentsEndsByTheirSector) {
  // y' = 0 on one cell: one horizontal segment pointing right (sector 0).
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("0", 0)));
  ASSERT_TRUE(object->SetFieldColumns(1));
  ASSERT_TRUE(object->SetFieldRows(1));
  for (int arrows : {1, 2}) {
    object->SetArrows(static_cast<uint8_t>(arrows));
    Clear();
    object->Invalidate(true);
    DrawField();
    // The end is the segment's right screen end.
    const double half = std::min(15.4, 7.6) * std::sqrt(2.0) / 5;
    GeoPoint end;
    end.SetXY(DecimalNumber(0), DecimalNumber(0));
    end.x = GeoNum(std::to_string(half).c_str());
    const UiPoint e = view->PointToScreen(end);
    const UiBitmap* head = DiffEqArrowhead(arrows == 1 ? 3 : 5, 0);
    const UiPoint offset = arrows == 1 ? UiPoint{1, 1} : DiffEqArrowheadOffset(0);
    for (int r = 0; r < head->height; ++r) {
      for (int k = 0; k < head->width; ++k) {
        if (head->data[r] & (0x80 >> k)) {
          EXPECT_TRUE(screen.GetPixel(e.x - offset.x + k, e.y - offset.y + r)) << arrows << " " << k << "," << r;
        }
      }
    }
  }
  // Sector 8 is drawn as sector 0; there is no ninth picture.
  EXPECT_EQ(DiffEqArrowhead(3, 8), DiffEqArrowhead(3, 0));
  EXPECT_EQ(DiffEqArrowhead(5, 9), nullptr);
  EXPECT_EQ(DiffEqArrowhead(4, 0), nullptr);
}

TEST_F(DiffEqGraphObjectTest, SnapToFieldTakesTheNearestCentreWithHalvesAwayFromZero) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x*y", 0)));
  ASSERT_TRUE(object->SetFieldColumns(11));  // dx = 1.4, the first centre at x = -7
  GeoPoint p;
  DecimalNumber a, b;
  EXPECT_FALSE(object->SnapToField(&p, &a, &b));  // no buffers yet
  DrawField();
  const struct {
    const char* x;
    double snapped;
  } cases[] = {{"-6.3", -5.6}, {"-7.7", -8.4}, {"-6.4", -7.0}, {"0.01", 0.0}, {"-20", -19.6}};
  for (const auto& c : cases) {
    p.SetXY(GeoNum(c.x), GeoNum("0.1"));
    ASSERT_TRUE(object->SnapToField(&p, &a, &b)) << c.x;
    EXPECT_NEAR(DeDouble(p.x), c.snapped, 1e-9) << c.x;
    EXPECT_NEAR(DeDouble(p.y), -3.8 + 7.6 / 24 + 6 * 7.6 / 12, 1e-9) << c.x;
    EXPECT_NEAR(DeDouble(a), DeDouble(p.x) * DeDouble(p.y), 1e-9) << c.x;
  }
}

TEST_F(DiffEqGraphObjectTest, TheSettingsRecordRoundsTheRangesAndRefusesWhatIsOutOfRange) {
  object->SetXRange(GeoNum("-7.123456789"), GeoNum("7.7"));
  DiffEqSettingsRecord r;
  r.Fill(*object);
  EXPECT_TRUE(r.xMin == GeoNum("-7.123457")) << DeDouble(r.xMin);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.grid, 12);
  EXPECT_EQ(r.arrows, 1);
  const struct {
    int grid, arrows, unit, direction;
    int columns, arrowsAfter, unitAfter;
  } cases[] = {{20, 2, 1, 1, 20, 2, 1}, {41, 5, 2, 2, 20, 0, 0}, {0, 7, 1, 0, 20, 0, 1}, {40, 4, 0, 0, 40, 4, 0}};
  for (const auto& c : cases) {
    r.grid = c.grid;
    r.arrows = c.arrows;
    r.unitVectors = c.unit;
    r.direction = c.direction;
    r.Apply(*object);
    EXPECT_EQ(object->FieldColumns(), c.columns) << c.grid;
    EXPECT_EQ(object->FieldRows(), c.columns) << c.grid;
    EXPECT_EQ(object->Arrows(), c.arrowsAfter) << c.arrows;
    EXPECT_EQ(object->UnitVectors(), c.unitAfter) << c.unit;
    EXPECT_EQ(object->Direction(), c.direction);
  }
  // Ranges given the wrong way round are ordered.
  r.xMin = GeoNum("3");
  r.xMax = GeoNum("-3");
  r.Apply(*object);
  EXPECT_TRUE(object->xRange.min == GeoNum("-3") && object->xRange.max == GeoNum("3"));
}

TEST_F(DiffEqGraphObjectTest, ACloneCarriesSettingsSetsRangesAndFiguresButNoConditions) {
  object->SetKind(2);
  object->SetEquationExpression(0, ExprHandle("y", 0));
  object->SetEquationExpression(1, ExprHandle("-x", 0));
  object->AddInitialCondition(GeoNum("1"), GeoNum("0"), false);
  object->SetArrows(2);
  object->SetFieldColumns(7);
  object->SetYRange(GeoNum("-2"), GeoNum("2"));
  ASSERT_TRUE(object->AddFigure(new GeoFunctionFigure(MbString("sin(x)"))));
  std::unique_ptr<DiffEqGraphObject> copy(object->Clone());
  EXPECT_EQ(copy->Kind(), 2);
  EXPECT_EQ(copy->CurrentSet()->ValidCount(), 2);
  EXPECT_EQ(copy->Arrows(), 2);
  EXPECT_EQ(copy->FieldColumns(), 7);
  EXPECT_TRUE(copy->yRange.min == GeoNum("-2"));
  EXPECT_EQ(copy->Count(), 0);
  ASSERT_NE(copy->Figure(0), nullptr);
  EXPECT_NE(copy->Figure(0), object->Figure(0));
  // The copy's sets are its own.
  copy->SetEquationExpression(0, ExprHandle("2*y", 0));
  EXPECT_EQ(std::string(object->CurrentSet()->NthValid(0)->Expression().ToText().Text()), "y");
  // Reset keeps the kind and empties the rest.
  object->Reset();
  EXPECT_EQ(object->Kind(), 2);
  EXPECT_EQ(object->CurrentSet()->ValidCount(), 0);
  EXPECT_EQ(object->Count(), 0);
  EXPECT_EQ(object->Figure(0), nullptr);
  EXPECT_FALSE(object->HasContent());
}

TEST_F(DiffEqGraphObjectTest, HitTestsSelectAndDeselectAndTheNearestCurvePointIsFound) {
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("x-y", 0)));
  DiffEqInitialCondition* c = object->AddInitialCondition(GeoNum("1"), GeoNum("1"), false);
  Draw([&] { object->Draw(*view); });
  ASSERT_GE(object->CurvePointCount(0), 3);
  GeoRect around, elsewhere;
  around.Set(GeoNum("0.9"), GeoNum("0.9"), GeoNum("1.1"), GeoNum("1.1"));
  elsewhere.Set(GeoNum("-7"), GeoNum("3"), GeoNum("-6.9"), GeoNum("3.1"));
  EXPECT_EQ(object->HitStart(around), 0);
  EXPECT_EQ(object->HitStart(elsewhere), -1);
  EXPECT_EQ(object->HitTestAll(around), 0);
  EXPECT_EQ(c->RawState(), DiffEqInitialCondition::kPointSelected);
  object->Deselect();
  EXPECT_EQ(c->RawState(), DiffEqInitialCondition::kOn);
  // The solution through (1, 1) is y = x - 1 + e^(1 - x): near (3, 2.135).
  GeoPoint probe, found;
  probe.SetXY(GeoNum("3"), GeoNum("2.2"));
  int32_t index = -1, point = -1;
  ASSERT_TRUE(object->NearestCurvePoint(probe, false, false, &index, &point, &found));
  EXPECT_EQ(index, 0);
  EXPECT_GT(point, 0);
  EXPECT_NEAR(DeDouble(found.y), DeDouble(found.x) - 1 + std::exp(1 - DeDouble(found.x)), 0.05);
  EXPECT_NEAR(DeDouble(found.x), 3, 0.3);
  EXPECT_TRUE(object->HasContent());
  object->SetState(0, false);
  EXPECT_EQ(object->HitStart(around), 0);  // the point is still there
  EXPECT_FALSE(object->NearestCurvePoint(probe, false, false, &index, &point, &found));
}

TEST_F(DiffEqGraphObjectTest, TheChoiceListsOfferTheVariablesOfTheKind) {
  // Kinds 1 and 2: one button with the variable's name.
  std::unique_ptr<UiObject> one(object->VariableChoice(2, 2));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->style, 24609);
  // Kind 0: y1 ... y10 (ids 4 to 13), and x as the one kept below 3.
  object->SetKind(0);
  std::unique_ptr<UiObject> choice(object->VariableChoice(4, 1));
  auto* list = dynamic_cast<UiItemList*>(choice.get());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->Find(2, false), nullptr);   // i = 1, kept
  EXPECT_EQ(list->Find(1, false), nullptr);   // t
  EXPECT_EQ(list->Find(3, false), nullptr);   // y
  for (uint16_t id = 4; id <= 13; ++id) EXPECT_NE(list->Find(id, false), nullptr) << id;
  EXPECT_EQ(list->CurrentId(), 5);
  // Folded to its row, showing the choice, so both axes' choices fit the dialog's page.
  auto* dropDown = dynamic_cast<UiDropDownList*>(list);
  ASSERT_NE(dropDown, nullptr);
  EXPECT_FALSE(dropDown->Unfolded());
  EXPECT_EQ(dropDown->realRect.Height(), UiDropDownList::kFoldedHeight);
  EXPECT_STREQ(dropDown->Display()->Text(), "y2");
  // The independent variable: "t" or "x" for kind 0, one button for kind 2.
  std::unique_ptr<UiObject> independent(object->IndependentChoice(1));
  auto* pair = dynamic_cast<UiItemList*>(independent.get());
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->CurrentId(), 2);
  object->SetKind(2);
  std::unique_ptr<UiObject> fixed(object->IndependentChoice(0));
  EXPECT_EQ(fixed->style, 24641);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The numbers at the axes' outermost ticks stand on a clear ground: with the slope field of
// y' = y drawn, each number's box and the ring one pixel around it look as they do on the axes
// alone (the number and its tick), with no arrow running into them.
TEST_F(DiffEqGraphObjectTest, TheAxisNumbersStandClearOfTheFieldsArrows) {
  // The axes with their numbers, as the window's axes mode 2 shows them.
  object->flags |= kGeoViewAxes | kGeoViewTickLabels;
  const auto boxes = [&] {
    std::vector<UiRect> out = object->AxisLabelBoxes(*view);
    for (UiRect& box : out) box.Inflate(1);
    return out;
  };
  const auto pictures = [&] {
    std::vector<std::string> out;
    for (const UiRect& box : boxes()) out.push_back(Picture(screen, box));
    return out;
  };
  Draw([&] { object->Draw(*view); });
  ASSERT_EQ(boxes().size(), 4u) << "-7.7 .. 7.7 and -3.8 .. 3.8: each half axis has its number";
  const std::vector<std::string> alone = pictures();
  for (const std::string& p : alone) EXPECT_NE(p.find('X'), std::string::npos) << "each number is drawn";
  ASSERT_TRUE(object->SetEquationExpression(0, ExprHandle("y", 0)));
  ASSERT_TRUE(object->CanDrawField());
  Clear();
  Draw([&] { object->Draw(*view); });
  const std::vector<std::string> withField = pictures();
  for (size_t k = 0; k < alone.size(); ++k) EXPECT_EQ(withField[k], alone[k]) << "number " << k;
}

} }  // namespace
