// The geometry window through the applications' test driver, as a new user works it: opened
// from Main's window button, points, a segment held at length 5 and dragged, a circle and
// its area, undo and redo, saving to a variable and opening it again, the saved state and a
// new window that draws the same screen; and an animation run tick by tick.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/geometry/animation/geo_animation_table.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/measure/geo_measure.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_status_line.h"
#include "ui/ui_controls.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t Cmd(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

double Num(const DecimalNumber& x) { return BcdToDouble(&x); }

struct GeoBoxes {
  static inline std::vector<int> answers;
  static inline std::vector<std::string> shown;  // "title|text" of each box
  static int Show(const SysMessageBox& box) {
    shown.push_back(box.title + "|" + box.text);
    if (answers.empty()) return kSysBoxClosed;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

// The file dialog (type 151) answered: Enter and the name's keys into its name field, then
// its button.
struct GeoFileSteps {
  static inline std::vector<std::pair<bool, uint16_t>> steps;
  static inline size_t next = 0;
  static void Pump() {
    UiObject* dialog = nullptr;
    for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
      if (o->type == 151) dialog = o;
    if (!dialog || next >= steps.size()) {
      UiSystemRequestQuit();
      return;
    }
    const auto [tap, value] = steps[next++];
    UiMessage m;
    if (tap) {
      UiObject* button = dialog->Find(value, false);
      if (!button) return;
      m.SetPoint(UiPoint::FromPacked(button->realRect.Center()));
      m.type = kUiMsgPenDown;
      UiGetMessageQueue()->Push(m);
      m.type = kUiMsgPenUp;
    } else {
      m.type = kUiMsgCommand;
      m.SetCommand(value);
    }
    UiGetMessageQueue()->Push(m);
  }
  static void Set(const char* name, uint16_t button) {
    steps.clear();
    next = 0;
    steps.push_back({false, 13});
    for (const char* c = name; *c; ++c) steps.push_back({false, static_cast<uint16_t>(*c)});
    steps.push_back({true, button});
  }
};

class GeoDriverTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    if (HasFatalFailure()) return;
    GeoBoxes::answers.clear();
    GeoBoxes::shown.clear();
    SysSetMessageBoxHook(GeoBoxes::Show);
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    AppDriverTest::TearDown();
  }
  static void Settle() { AppDriver::DrainQueue(); }
  static void Send(UiObject* target, uint16_t type, uint16_t data = 0) { AppDriver::SendAndDrain(target, type, data); }
  // Geometry opened from Main's window button.
  GeoWindow* OpenFromMain() {
    std::string failure;
    if (!driver.Frame()->FindWindowByNumber(203)) {
      EXPECT_TRUE(driver.Run("main", "open\t203\n", &failure)) << failure;
    }
    AppWindow* main = driver.Frame()->FindWindowByNumber(203);
    EXPECT_NE(main, nullptr);
    if (!main) return nullptr;
    Send(main, Cmd(2301), GeoWindow::kNumber);
    w = dynamic_cast<GeoWindow*>(driver.Frame()->FindWindowByNumber(GeoWindow::kNumber));
    if (w) {
      w->Activate();
      UiSetFocus(w);
      Settle();
    }
    return w;
  }
  UiPoint ScreenOf(const GeoPoint& p) const {
    const UiPoint c = w->ModelToCanvas(p);
    return UiPoint{static_cast<int16_t>(c.x + w->Canvas()->clientRect.left),
                   static_cast<int16_t>(c.y + w->Canvas()->clientRect.top)};
  }
  static void Pen(uint16_t type, UiPoint p) {
    UiMessage m;
    m.type = type;
    m.SetPoint(p);
    UiGetObjectManager()->Dispatch(m);
    Settle();
  }
  static void Tap(UiPoint p) {
    Pen(kUiMsgPenDown, p);
    Pen(kUiMsgPenUp, p);
  }
  void TapModel(double x, double y) { Tap(ScreenOf(Pt(x, y))); }
  static GeoPoint Pt(double x, double y) {
    GeoPoint p;
    DecimalNumber a, b;
    BcdFromDouble(x, &a);
    BcdFromDouble(y, &b);
    p.SetXY(a, b);
    return p;
  }
  std::vector<GeoFigure*> OfType(uint32_t type) {
    std::vector<GeoFigure*> out;
    GeoFigureList& figures = w->Document()->Figures();
    for (GeoFigure* f = figures.First(); f; f = figures.Next())
      if (f->TypeCode() == type) out.push_back(f);
    return out;
  }
  static double Distance(const GeoFigure* a, const GeoFigure* b) {
    const double dx = Num(a->GetPosition().x) - Num(b->GetPosition().x);
    const double dy = Num(a->GetPosition().y) - Num(b->GetPosition().y);
    return std::sqrt(dx * dx + dy * dy);
  }
  std::vector<uint8_t> CanvasPixels() {
    std::vector<uint8_t> out;
    const UiRect r = w->Canvas()->realRect;
    UiScreen* s = UiGetScreen();
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) out.push_back(static_cast<uint8_t>(s->GetPixel(x, y)));
    return out;
  }

  GeoWindow* w = nullptr;
};

TEST_F(GeoDriverTest, ANewUserDrawsMeasuresHoldsDragsSavesAndOpens) {
  ASSERT_NE(OpenFromMain(), nullptr);
  GeoDocument* doc = w->Document();
  // Point: A and B.
  Send(w, Cmd(2048));
  TapModel(-2, -1);
  TapModel(1, 0);
  std::vector<GeoFigure*> points = OfType(7);
  ASSERT_EQ(points.size(), 2u);
  GeoFigure* a = points[0];
  GeoFigure* b = points[1];
  EXPECT_EQ(a->GetLabel(), MbString("A"));
  EXPECT_EQ(b->GetLabel(), MbString("B"));
  // Line Segment on A and B.
  Send(w, Cmd(2049));
  Tap(ScreenOf(a->GetPosition()));
  Tap(ScreenOf(b->GetPosition()));
  ASSERT_EQ(OfType(10).size(), 1u);
  GeoFigure* segment = OfType(10)[0];
  EXPECT_EQ(OfType(7).size(), 2u);
  // Selected, it shows its length in the measure box.
  Send(w, Cmd(2114));
  Tap(ScreenOf(GeoPointMidpoint(a->GetPosition(), b->GetPosition())));
  ASSERT_TRUE(segment->IsSelected());
  const double before = Distance(a, b);
  const std::string shown = w->MeasureBox()->Text();
  EXPECT_NEAR(std::stod(shown), before, 1e-3) << shown;
  // 5 typed and confirmed: the length is held at 5.
  w->MeasureBox()->SetText("5");
  Send(w, static_cast<uint16_t>(128 + 16 * 2018 + 13));
  EXPECT_NEAR(Distance(a, b), 5, 1e-9);
  EXPECT_TRUE(w->MeasureKindButton()->Latched());
  // B dragged: where the pen went, A along the line from B, the length still 5.
  const GeoPoint oldA = a->GetPosition();
  Tap(ScreenOf(Pt(3.7, 2.9)));  // empty space: nothing selected
  const UiPoint from = ScreenOf(b->GetPosition());
  Tap(from);
  ASSERT_TRUE(b->IsSelected());
  const UiPoint to{static_cast<int16_t>(from.x + 12), static_cast<int16_t>(from.y - 6)};
  Pen(kUiMsgPenDown, from);
  Pen(kUiMsgPenMove, to);
  Pen(kUiMsgPenUp, to);
  const UiPoint bNow = ScreenOf(b->GetPosition());
  EXPECT_NEAR(bNow.x, to.x, 1);
  EXPECT_NEAR(bNow.y, to.y, 1);
  EXPECT_NEAR(Distance(a, b), 5, 1e-9);
  const double ux = Num(oldA.x) - Num(b->GetPosition().x), uy = Num(oldA.y) - Num(b->GetPosition().y);
  const double vx = Num(a->GetPosition().x) - Num(b->GetPosition().x), vy = Num(a->GetPosition().y) - Num(b->GetPosition().y);
  EXPECT_NEAR(ux * vy - uy * vx, 0, 1e-6);
  EXPECT_GT(ux * vx + uy * vy, 0);
  // Circle on A through a new point; selected, Draw > Measurement > Area.
  Send(w, Cmd(2028));
  Tap(ScreenOf(a->GetPosition()));
  const UiPoint rim{static_cast<int16_t>(ScreenOf(a->GetPosition()).x + 15), ScreenOf(a->GetPosition()).y};
  Tap(rim);
  ASSERT_EQ(OfType(5).size(), 1u);
  GeoFigure* circle = OfType(5)[0];
  Send(w, Cmd(2114));
  Tap(ScreenOf(Pt(3.7, 2.9)));
  const UiPoint centre = ScreenOf(a->GetPosition());
  Tap(UiPoint{centre.x, static_cast<int16_t>(centre.y + 15)});
  ASSERT_TRUE(circle->IsSelected());
  Send(w, Cmd(2196));
  ASSERT_EQ(OfType(57).size(), 1u);
  auto* box = dynamic_cast<GeoMeasureBox*>(OfType(57)[0]);
  ASSERT_NE(box, nullptr);
  const double r = Num(circle->GetCurveRecord().radius);
  const std::string area = box->GetShownText().Text();
  ASSERT_FALSE(area.empty());
  EXPECT_NEAR(std::stod(area.substr(area.find_first_of("0123456789."))), M_PI * r * r, 1e-3 * M_PI * r * r) << area;
  // Undo and Redo, twice: the box goes and comes back.
  for (int i = 0; i < 2; ++i) {
    w->Undo();
    EXPECT_EQ(OfType(57).size(), 0u);
    w->Undo();
    EXPECT_EQ(OfType(57).size(), 1u);
  }
  // File > Save under main\geo1, Clear All, File > Open: the same figures.
  const int figures = doc->Figures().Count();
  UiSetIdlePumpHook(GeoFileSteps::Pump);
  GeoFileSteps::Set("geo1", 1006);
  Send(w, Cmd(1041));
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("main", "geo1", &type), 0);
  EXPECT_EQ(type, GeoWindow::kStateType);
  GeoBoxes::answers = {kSysBoxOk};
  Send(w, Cmd(1914));
  EXPECT_EQ(w->Document()->Figures().Count(), 0);
  GeoFileSteps::Set("geo1", 1002);
  Send(w, Cmd(1040));
  EXPECT_EQ(w->Document()->Figures().Count(), figures);
  EXPECT_EQ(OfType(7).size(), 3u);
  EXPECT_EQ(OfType(10).size(), 1u);
  EXPECT_EQ(OfType(5).size(), 1u);
  UiSetIdlePumpHook(nullptr);
  // The frame's notice 44 writes GSave; a new window restores it onto the same screen.
  w->Refresh();
  Settle();
  const std::vector<uint8_t> screen = CanvasPixels();
  Send(w, 44);
  EXPECT_EQ(McsFindVariable("system", "GSave"), 0);
  driver.Frame()->CloseWindow(w);
  Settle();
  ASSERT_NE(OpenFromMain(), nullptr);
  w->Refresh();
  Settle();
  EXPECT_EQ(w->Document()->Figures().Count(), figures);
  EXPECT_EQ(CanvasPixels(), screen);
}


// The measurement selector shows the views' pictures from the one table (ui/tool_icons):
// every view a measurement can have has its picture there, a selected segment's selector
// offers its views' pictures, and the face shows the chosen one.
TEST_F(GeoDriverTest, TheMeasurementSelectorDrawsTheViewsPicturesFromTheTable) {
  const MeasureView kViews[] = {kAngleView,     kEditContentView,   kAreaView,      kPerimeterView,
                                kEqualLengthView, kCoordinatesView, kEditCurveView, kScaleFactorView,
                                kDirectionView, kEquationView,      kExpressionView, kIncidenceView,
                                kLengthView,    kNameView,          kRadiusView,    kRotationAngleView,
                                kSlopeView,     kSupplementaryAngleView, kTangencyView, kEditTransformView};
  for (MeasureView view : kViews) EXPECT_NE(UiMeasureIcon(view), nullptr) << view;

  ASSERT_NE(OpenFromMain(), nullptr);
  Send(w, Cmd(2049));
  TapModel(-2, -1);
  TapModel(1, 1);
  ASSERT_EQ(OfType(10).size(), 1u);
  Send(w, Cmd(2114));
  Tap(ScreenOf(Pt(-0.5, 0)));
  auto* selector = dynamic_cast<IconDropButton*>(w->Panel());
  ASSERT_NE(selector, nullptr);
  std::vector<int> offered;
  for (const IconChoice* c = selector->Choices(); c && c->bitmap; ++c) {
    offered.push_back(c->id);
    EXPECT_EQ(c->bitmap, UiMeasureIcon(c->id)) << "view " << c->id;
  }
  EXPECT_EQ(offered, (std::vector<int>{kLengthView, kSlopeView, kDirectionView, kEquationView, kNameView}));
  for (int index = 0; index < static_cast<int>(offered.size()); ++index) {
    selector->SetSelection(index);
    selector->Draw();
    const UiBitmap* picture = UiMeasureIcon(offered[static_cast<size_t>(index)]);
    UiScreen* s = UiGetScreen();
    const UiRect r = selector->realRect;
    bool found = false;
    for (int oy = r.top; !found && oy + picture->height - 1 <= r.bottom; ++oy)
      for (int ox = r.left; !found && ox + picture->width - 1 <= r.right; ++ox) {
        bool same = true;
        for (int y = 0; same && y < picture->height; ++y)
          for (int x = 0; same && x < picture->width; ++x) {
            const bool ink = (picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1;
            same = ink == (s->GetPixel(ox + x, oy + y) != 0);
          }
        found = same;
      }
    std::string shown;
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) shown += s->GetPixel(x, y) ? '#' : '.';
      shown += '\n';
    }
    EXPECT_TRUE(found) << "the face does not show view " << offered[static_cast<size_t>(index)] << ":\n" << shown;
  }
}

// Draw > Measurement offers what the measurement panel can show: a segment's four views
// while it is selected, nothing once the panel is gone (animation mode, nothing selected).
TEST_F(GeoDriverTest, TheMeasurementItemsFollowThePanel) {
  ASSERT_NE(OpenFromMain(), nullptr);
  static constexpr uint16_t kItems[] = {2194, 2214, 2196, 2197, 2200, 2203, 2204, 2207, 2211, 2213};
  const auto enabled = [this] {
    std::vector<uint16_t> on;
    for (uint16_t id : kItems) {
      auto* item = dynamic_cast<UiMenuItem*>(w->MenuBar() ? w->MenuBar()->Find(id, true) : nullptr);
      if (item && item->IsEnabled()) on.push_back(id);
    }
    return on;
  };
  Send(w, Cmd(2049));
  TapModel(-2, -1);
  TapModel(1, 1);
  ASSERT_EQ(OfType(10).size(), 1u);
  GeoFigure* segment = OfType(10)[0];
  Send(w, Cmd(2114));
  Tap(ScreenOf(Pt(-0.5, 0)));
  ASSERT_TRUE(segment->IsSelected());
  const std::vector<uint16_t> segmentViews = enabled();
  EXPECT_EQ(segmentViews, (std::vector<uint16_t>{2203, 2204, 2207, 2213}));
  struct Step {
    const char* what;
    uint16_t command;
    std::vector<uint16_t> offered;
  };
  const Step steps[] = {
      {"animation mode", 2122, {}},
      {"animation mode left", 2122, segmentViews},
  };
  for (const Step& step : steps) {
    Send(w, Cmd(step.command));
    if (step.offered == segmentViews && !segment->IsSelected()) {
      Tap(ScreenOf(Pt(-0.5, 0)));
      ASSERT_TRUE(segment->IsSelected()) << step.what;
    }
    EXPECT_EQ(enabled(), step.offered) << step.what;
  }
  Send(w, Cmd(2114));
  Tap(ScreenOf(Pt(3.7, 2.9)));
  EXPECT_FALSE(segment->IsSelected());
  EXPECT_EQ(enabled(), std::vector<uint16_t>{}) << "nothing selected";
}

TEST_F(GeoDriverTest, APointAnimatedOnACircleVisitsTwentyPlacesTracesAndTabulates) {
  ASSERT_NE(OpenFromMain(), nullptr);
  GeoDocument* doc = w->Document();
  Send(w, Cmd(2028));
  TapModel(0, 0);
  TapModel(2, 0);
  ASSERT_EQ(OfType(5).size(), 1u);
  GeoFigure* circle = OfType(5)[0];
  ASSERT_NEAR(Num(circle->GetCurveRecord().radius), 2, 1e-9);
  // A point on the circle.
  Send(w, Cmd(2048));
  TapModel(0, 2);
  std::vector<GeoFigure*> points = OfType(7);
  ASSERT_EQ(points.size(), 3u);
  GeoFigure* p = points[2];
  // Traced, then animated with the circle.
  Send(w, Cmd(2114));
  Tap(ScreenOf(Pt(3.7, 2.9)));
  Tap(ScreenOf(p->GetPosition()));
  ASSERT_TRUE(p->IsSelected());
  Send(w, Cmd(2124));
  EXPECT_EQ(doc->Animation().TraceCount(), 1);
  Send(w, Cmd(2112));
  Tap(ScreenOf(Pt(-2, 0)));
  ASSERT_TRUE(circle->IsSelected());
  Send(w, Cmd(2009));
  ASSERT_EQ(doc->Animation().ItemCount(), 1);
  // Go (once), the timer's ticks fed here.
  Send(w, Cmd(2010));
  ASSERT_TRUE(w->AnimationRunning());
  // From the start of the range, one place a tick.
  std::vector<GeoPoint> visited{p->GetPosition()};
  for (int tick = 0; tick < 100 && w->AnimationRunning(); ++tick) {
    Send(w, kUiMsgTimer, GeoWindow::kAnimationTimer);
    const GeoPoint now = p->GetPosition();
    if (now.x != visited.back().x || now.y != visited.back().y) visited.push_back(now);
  }
  EXPECT_FALSE(w->AnimationRunning());
  const GeoPoint centre = circle->GetCurveCentre();
  const double cx = Num(centre.x), cy = Num(centre.y);
  ASSERT_EQ(visited.size(), 20u);
  for (size_t i = 0; i < visited.size(); ++i) {
    const double x = Num(visited[i].x) - cx, y = Num(visited[i].y) - cy;
    EXPECT_NEAR(std::hypot(x, y), 2, 1e-9) << i;
    EXPECT_NEAR(std::atan2(y, x), 2 * M_PI * static_cast<double>(i) / 19 - (i > 9 ? 2 * M_PI : 0), 1e-6) << i;
  }
  // It ends at the end of its range.
  GeoRelation53* item = doc->Animation().Item(0);
  ASSERT_NE(item, nullptr);
  EXPECT_NEAR(Num(item->Current()), Num(item->SecondBound()), 1e-9);
  // The trace recorded the locus.
  const GeoTraceEntry* trace = doc->Animation().Trace(0);
  ASSERT_NE(trace, nullptr);
  auto* locus = dynamic_cast<GeoTraceLocus*>(static_cast<GeoFigure*>(trace->locus.Get()));
  ASSERT_NE(locus, nullptr);
  EXPECT_GE(locus->PointCount(), 19);
  // The table of the point's coordinates: x is 2 cos of the parameter.
  // (The run ended where the circle's own point B is: the point is selected by hand.)
  doc->SelectAll(false);
  p->SetAttributeBits(kGeoAttrSelected, true);
  doc->RefreshMeasurement();
  Send(w, Cmd(2052));
  auto* table = dynamic_cast<GeoAnimationTableWindow*>(driver.Frame()->OtherPane(w));
  ASSERT_NE(table, nullptr);
  ASSERT_GE(table->Document()->ColumnCount(), 1);
  const GeoArrayValueList* xs = table->Document()->Cell(0)->column.get();
  ASSERT_NE(xs, nullptr);
  ASSERT_GE(xs->Count(), 20);
  const double t0 = Num(item->FirstBound()), t1 = Num(item->SecondBound());
  for (int32_t i = 0; i < xs->Count(); ++i) {
    const double t = t0 + (t1 - t0) * i / (xs->Count() - 1);
    EXPECT_NEAR(Num(xs->ValueAt(i)), cx + 2 * std::cos(2 * M_PI * t), 1e-6) << i;
  }
}

// An expression box written through the measure box: a text that does not read is refused
// with "Invalid Syntax", and the box keeps and shows the expression it had. The box was
// evaluated just before each try, so the syntax check runs as the follow-up of an evaluation.
TEST_F(GeoDriverTest, AnExpressionThatDoesNotReadLeavesTheOneBeforeIt) {
  ASSERT_NE(OpenFromMain(), nullptr);
  std::string failure;
  // A new expression box takes the measure box's text on EXE.
  auto write = [&](const std::string& text) {
    std::string script = "key\t603\n";
    for (int i = 0; i < 24; ++i) script += "key\t8\n";
    script += "type\t" + text + "\nkey\t13\n";
    return driver.Run("expression box", script, &failure);
  };
  ASSERT_TRUE(driver.Run("new box", "cmd\t2037\n", &failure)) << failure;
  ASSERT_EQ(OfType(15).size(), 1u);
  auto* first = dynamic_cast<GeoExpressionBox*>(OfType(15)[0]);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(write("2+3")) << failure;
  EXPECT_EQ(std::string(first->ExpressionText().Text()), "2+3");
  EXPECT_EQ(std::string(first->GetShownText().Text()), "EXPR=5.00");
  EXPECT_TRUE(GeoBoxes::shown.empty());
  const std::string reference = GeoExprReferenceText(first).Text();
  // A second box refers to the first; its own references and syntax are checked too.
  ASSERT_TRUE(driver.Run("new box", "cmd\t2037\n", &failure)) << failure;
  ASSERT_EQ(OfType(15).size(), 2u);
  auto* second = dynamic_cast<GeoExpressionBox*>(OfType(15)[1]);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(write(reference + "*2")) << failure;
  EXPECT_EQ(std::string(second->GetShownText().Text()), "EXPR=10.00");
  const std::string kept = second->ExpressionText().Text();
  for (const std::string& text : {std::string("2+"), reference + "+", std::string("2+*3"), std::string(")(")}) {
    SCOPED_TRACE(text);
    GeoBoxes::shown.clear();
    ASSERT_TRUE(write(text)) << failure;
    EXPECT_EQ(GeoBoxes::shown, std::vector<std::string>{"ERROR!|Invalid Syntax"});
    EXPECT_EQ(std::string(second->ExpressionText().Text()), kept);
    EXPECT_EQ(std::string(second->GetShownText().Text()), "EXPR=10.00");
  }
  // A good text after the refusals is taken.
  GeoBoxes::shown.clear();
  ASSERT_TRUE(write(reference + "-1")) << failure;
  EXPECT_TRUE(GeoBoxes::shown.empty());
  EXPECT_EQ(std::string(second->GetShownText().Text()), "EXPR=4.00");
}


// Select taps one figure after another: each tap adds the figure under the pen, a tap on empty
// space clears the selection, and a press that moves after a tap still drags what is selected.
TEST_F(GeoDriverTest, TapsSelectOneFigureAfterAnotherAndAPressThatMovesDrags) {
  ASSERT_NE(OpenFromMain(), nullptr);
  Send(w, Cmd(2038));
  for (const GeoPoint& p : {Pt(-3, 0), Pt(2, 0), Pt(-1, -3), Pt(-3, 0)}) Tap(ScreenOf(p));
  ASSERT_EQ(OfType(7).size(), 3u);
  Send(w, Cmd(2114));
  const UiPoint ab = ScreenOf(Pt(-0.5, 0)), ac = ScreenOf(Pt(-2, -1.5)), empty = ScreenOf(Pt(1.5, -2.5));
  const auto selected = [this] {
    int n = 0;
    GeoFigureList& figures = w->Document()->Figures();
    for (GeoFigure* f = figures.First(); f; f = figures.Next()) n += f->IsSelected() ? 1 : 0;
    return n;
  };
  struct Case {
    std::vector<UiPoint> taps;
    int selected;
  };
  const Case cases[] = {
      {{ab}, 1}, {{ab, ac}, 2}, {{ac, ab}, 2}, {{ab, empty}, 0}, {{ab, ac, empty}, 0}, {{ab, ab}, 1},
  };
  for (const Case& c : cases) {
    Tap(empty);
    for (UiPoint p : c.taps) Tap(p);
    EXPECT_EQ(selected(), c.selected) << "after " << c.taps.size() << " taps";
  }
  // Two sides: the measurement box reads the angle between them.
  Tap(empty);
  Tap(ab);
  Tap(ac);
  const std::string angle = w->MeasureBox()->Text();
  const std::vector<GeoFigure*> v = OfType(7);
  const auto at = [&](int i, bool y) { return Num(y ? v[i]->GetPosition().y : v[i]->GetPosition().x); };
  const double ab1 = std::atan2(at(1, true) - at(0, true), at(1, false) - at(0, false));
  const double ac1 = std::atan2(at(2, true) - at(0, true), at(2, false) - at(0, false));
  EXPECT_NEAR(std::atof(angle.c_str()), std::fabs(ab1 - ac1) * 180 / M_PI, 1e-4) << angle;
  // C tapped, then pressed and moved: C goes where the pen went.
  GeoFigure* c = v[2];
  Tap(empty);
  const UiPoint from = ScreenOf(c->GetPosition());
  Tap(from);
  const UiPoint to{static_cast<int16_t>(from.x + 10), static_cast<int16_t>(from.y - 4)};
  Pen(kUiMsgPenDown, from);
  Pen(kUiMsgPenMove, to);
  Pen(kUiMsgPenUp, to);
  EXPECT_NEAR(ScreenOf(c->GetPosition()).x, to.x, 1);
  EXPECT_NEAR(ScreenOf(c->GetPosition()).y, to.y, 1);
}

// The entries that show nothing on a fresh, empty window act once it holds a triangle: the
// zooms move it, Clear Constraints lets go of a held length, Select replaces a drawing tool,
// General Transform opens its dialog, and New clears the figures.
TEST_F(GeoDriverTest, TheEntriesAnEmptyWindowCannotShowActOnATriangle) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\tGeometry\nmenu\tDraw>Polygon\n"
                     "pen\t30,150\npen\t110,150\npen\t70,210\npen\t30,150\nmenu\tView>Select\n"));
  w = dynamic_cast<GeoWindow*>(driver.Frame()->FindWindowByNumber(GeoWindow::kNumber));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(OfType(7).size(), 3u);
  for (const char* zoom : {"View>Zoom In", "View>Zoom Out", "View>Zoom Out", "View>Zoom to Fit"}) {
    const std::vector<uint8_t> before = CanvasPixels();
    ASSERT_TRUE(Script(std::string("menu\t") + zoom + "\n"));
    EXPECT_NE(CanvasPixels(), before) << zoom;
  }
  // AC held at length 3 by the measurement box, then let go.
  const std::vector<GeoFigure*> v = OfType(7);
  const UiPoint mid = ScreenOf(GeoPointMidpoint(v[0]->GetPosition(), v[2]->GetPosition()));
  const std::string tapAC = "pen\t" + std::to_string(mid.x) + "," + std::to_string(mid.y) + "\n";
  ASSERT_TRUE(Script(tapAC));
  w->MeasureBox()->SetText("3");
  Send(w, static_cast<uint16_t>(128 + 16 * 2018 + 13));
  EXPECT_NEAR(Distance(v[0], v[2]), 3, 1e-9);
  ASSERT_TRUE(Script("menu\tEdit>Clear Constraints\n"));
  // C dragged away from A: the length no longer holds.
  const UiPoint c = ScreenOf(v[2]->GetPosition());
  ASSERT_TRUE(Script("pen\t150,225\npen\t" + std::to_string(c.x) + "," + std::to_string(c.y) + "\npen\t" +
                     std::to_string(c.x) + "," + std::to_string(c.y) + "-" + std::to_string(c.x + 20) + "," +
                     std::to_string(c.y) + "\n"));
  EXPECT_GT(Distance(v[0], v[2]), 3.2);
  // After Draw > Point, Select makes a tap on B select it instead of placing a point there.
  const UiPoint b = ScreenOf(v[1]->GetPosition());
  const std::string tapB = "pen\t" + std::to_string(b.x) + "," + std::to_string(b.y) + "\n";
  ASSERT_TRUE(Script("menu\tDraw>Point\nmenu\tView>Select\n" + tapB));
  EXPECT_EQ(OfType(7).size(), 3u);
  EXPECT_TRUE(v[1]->IsSelected());
  // General Transform: its dialog, whole on the screen, cancelled; Translation's the same.
  EXPECT_TRUE(Script("menu\tDraw>Construct>General Transform\nlayout\ntap\t0\t1003\n"));
  EXPECT_TRUE(Script("menu\tDraw>Construct>Translation\nlayout\ntap\t0\t1003\n"));
  // New: the triangle goes once the box is answered.
  GeoBoxes::answers = {kSysBoxOk};
  ASSERT_TRUE(Script("menu\tFile>New\n"));
  EXPECT_EQ(w->Document()->Figures().Count(), 0);
}

// On the program's frame the bar spans the row: its first page shows the view tools, a
// measurement box that reads a measure and the kind button, apart and left of the switch.
TEST_F(GeoDriverTest, TheWholeRowShowsTheViewToolsBesideAReadableMeasureBox) {
  ASSERT_NE(OpenFromMain(), nullptr);
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(w->MeasureBox(), nullptr);
  IconDropButton* tools = nullptr;
  for (UiObject* c = bar->Page(0) ? bar->Page(0)->firstChild : nullptr; c; c = c->next)
    if (auto* chooser = dynamic_cast<IconDropButton*>(c)) tools = chooser;
  ASSERT_NE(tools, nullptr) << "no tool chooser on the first page";
  const UiRect& box = w->MeasureBox()->realRect;
  const UiRect& kind = w->MeasureKindButton()->realRect;
  EXPECT_LT(tools->realRect.right, box.left);
  EXPECT_LT(box.right, kind.left);
  EXPECT_LT(kind.right, bar->Switch()->realRect.left);
  EXPECT_LE(UiGetScreen()->TextWidth("55.96787", w->MeasureBox()->GetFont(), -1), box.Width() - 4);
}

// The first tap of a segment leaves its cross; a menu opened and closed again repaints only
// what it covered, and the cross, drawn in exclusive-or over that repaint, stays on the screen
// once and whole (the rules compare the screen with a whole redraw after every step).
TEST_F(GeoDriverTest, TheFirstTapsCrossOutlivesAMenuOpenedAndClosed) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\tGeometry\nmenu\tDraw>Line Segment\npen\t19,213\n"));
  UiScreen* s = UiGetScreen();
  const auto crossShown = [&] { return s->GetPixel(17, 213) && s->GetPixel(21, 213) && s->GetPixel(19, 211) && s->GetPixel(19, 215); };
  ASSERT_TRUE(crossShown());
  ASSERT_TRUE(Script("pen\t97,5\nkey\tESC\n"));
  EXPECT_TRUE(crossShown());
}

// An expression too long for the room right of its box ends in the overflow mark at the
// canvas's edge, every glyph whole (the rules hear a glyph cut by the canvas's clip).
TEST_F(GeoDriverTest, AnExpressionTooLongForTheCanvasEndsInTheOverflowMark) {
  ASSERT_TRUE(Script("open\t206\nmenu\tDraw>Expression\n"
                     "type\tabcdefgh*ijklmno+qrstuvwx*yzabcdef\nkey\tEXE\n"));
  w = dynamic_cast<GeoWindow*>(driver.Frame()->FindWindowByNumber(GeoWindow::kNumber));
  ASSERT_NE(w, nullptr);
  // The text reaches the edge: ink in the canvas's last columns, along the box's row.
  const UiRect c = w->Canvas()->clientRect;
  UiScreen* s = UiGetScreen();
  int ink = 0;
  for (int y = c.top; y < c.top + 14; ++y)
    for (int x = c.right - 7; x <= c.right; ++x) ink += s->GetPixel(x, y) ? 1 : 0;
  EXPECT_GT(ink, 0);
}

// A segment's first tap leaves its cross; whatever puts the tool aside takes the cross off the
// screen with it (the rules compare the screen with a whole redraw, which no longer draws it):
// the view's Pan and Zoom Box, and a tap on the measurement box, which takes the focus.
TEST_F(GeoDriverTest, TheFirstTapsCrossGoesWithTheToolPutAside) {
  ASSERT_TRUE(Script("open\t206\n"));
  UiScreen* s = UiGetScreen();
  for (const char* aside : {"menu\tView>Pan\n", "menu\tView>Zoom Box\n", "pen\t90,20\n"}) {
    ASSERT_TRUE(Script("menu\tDraw>Line Segment\npen\t14,39\n"));
    ASSERT_TRUE(s->GetPixel(12, 39) && s->GetPixel(16, 39) && s->GetPixel(14, 37)) << aside;
    EXPECT_TRUE(Script(aside));
    EXPECT_FALSE(s->GetPixel(12, 39) || s->GetPixel(16, 39) || s->GetPixel(14, 37)) << aside;
  }
}

}  // namespace TLX_UNITY_ID
}  // namespace
