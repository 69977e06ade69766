// Typed values held on the figures: a segment's length by one fixed-distance
// constraint found again and released, refused and accepted lengths, a
// line's direction in degrees, a point pinned by a typed pair, a function
// curve's typed equation, the validity test's error box, the pair parser,
// and a failed update that leaves the figures as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "cas/core/cas_globals.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// The window's part, recorded.
class RecordingHost : public GeoMeasureHost {
 public:
  // Copies the text, so a test can check both the wording and the number of errors raised so far;
  // the list is not cleared within a test.
  void ShowError(const MbString& text) override { errors.emplace_back(text.Text()); }
  void ConstructIntersection(GeoFigure* first, GeoFigure* second) override {
    intersections.emplace_back(first, second);
  }
  // Refuses each edit and hands back "Domain", which lets a test check that the refusal and its
  // message both travel back through RunViewAction.
  bool EditCurveDefinition(GeoFigure* /*curve*/, MbString* message) override {
    *message = MbString("Domain");
    return false;
  }
  bool EditMathText(GeoFigure* /*box*/) override { return false; }
  bool EditTransform(GeoFigure* /*transform*/, GeoTransform* /*out*/) override { return false; }
  GeoDocument* Document() override { return document; }

  std::vector<std::string> errors;
  std::vector<std::pair<GeoFigure*, GeoFigure*>> intersections;
  GeoDocument* document = nullptr;
};

class MeasureHoldTest : public GeoDocumentTest {
 public:
  void SetUp() override {
    GeoDocumentTest::SetUp();
    // The engine is reset first and installed after that, because typed values are read by it when
    // a test applies a text.
    CasResetEngineForTest();
    InstallHandheldSoftware();
    GeoMeasureResetViews();
    GeoSetMeasureHost(&host_);
  }
  void TearDown() override {
    // GeoSetMeasureHost was given the address of host_, which dies with the fixture, so the
    // registration is taken back while the object still lives.
    GeoSetMeasureHost(nullptr);
    GeoMeasureResetViews();
    CasResetEngineForTest();
    GeoDocumentTest::TearDown();
  }
  // Selects exactly the given figures, lets the filter choose the kind and sets the view. The view
  // has to be set here because Apply receives only the text. When the filter chooses nothing, the
  // empty reference is returned and the caller's assertion has to catch it.
  static MeasureRef Measure(GeoDocument& doc, std::initializer_list<GeoFigure*> selected, MeasureView view) {
    doc.EndEdit();
    // Figures left selected by an earlier call would take part in the choice of the kind, so the
    // selection is cleared first.
    doc.SelectAll(false);
    for (GeoFigure* f : selected) f->SetAttributeBits(kGeoAttrSelected, true);
    GeoFigureFilter filter(&doc.Figures());
    MeasureRef m(filter.GeoMeasureChoose());
    if (m) m->SetValue(view);
    return m;
  }
  // Walks the store's objects, so constraints are counted as well as drawn figures. The tests use
  // it to prove that a typed value added one constraint or none.
  static int Count(GeoDocument& doc, uint32_t type) {
    int n = 0;
    GeoFigureListIter it(doc.Store().Objects());
    while (GeoFigure* f = it.Next()) n += f->TypeCode() == type ? 1 : 0;
    return n;
  }
  // Opens an edit before applying and leaves it open. Results are read straight after; a caller
  // that needs the edit closed calls EndEdit, as Measure does at its start.
  static bool Apply(GeoDocument& doc, const MeasureRef& m, const char* text) {
    doc.BeginEdit();
    return m->Apply(doc.Store(), MbString(text));
  }

  RecordingHost host_;
};

}}  // namespace

TEST_F(MeasureHoldTest, SegmentLengthIsHeldByOneConstraint) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0", true);
  GeoPointFigure* b = Point(doc, "3", "0");
  auto* s = new GeoSegmentFigure(a, b);
  doc.Store().AddFigure(s);
  MeasureRef m = Measure(doc, {s}, kLengthView);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->IsApplied(doc.Store()));
  EXPECT_TRUE(Apply(doc, m, "5"));
  EXPECT_EQ(Count(doc, 29), 1);
  EXPECT_TRUE(m->IsApplied(doc.Store()));
  EXPECT_EQ(m->Text(kLengthView).Text(), std::string("5"));
  // Applying the same length again has to find the constraint of type 29 that already exists; a
  // second one would raise the count to 2.
  EXPECT_TRUE(Apply(doc, m, "5"));
  EXPECT_EQ(Count(doc, 29), 1);
  // Another figure moves; the length stays.
  GeoPointFigure* c = Point(doc, "7", "7");
  // The point is moved directly, so the store is marked dirty to make the update in EndEdit take
  // the change in.
  c->SetPointValue(GeoNum("8"), GeoNum("8"));
  doc.Store().MarkDirty();
  EXPECT_EQ(doc.EndEdit(), 0);
  EXPECT_EQ(m->Text(kLengthView).Text(), std::string("5"));
  // EndEdit above closed the edit, so a new one is opened before Release takes the constraint out
  // of the store.
  doc.BeginEdit();
  m->Release(doc.Store());
  EXPECT_EQ(Count(doc, 29), 0);
  EXPECT_FALSE(m->IsApplied(doc.Store()));
}

TEST_F(MeasureHoldTest, TypedLengthsAreRefusedOrAccepted) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Zero is a valid length and "2+2" shows that an expression is taken. A negative length, an
  // empty text, an unfinished expression and a division by zero are refused. The third literal is
  // split in two because a hex escape would otherwise swallow the digit 7.
  const Case cases[] = {{"-1", false}, {"0", true},  {"1\xE4\x04" "7", false}, {"abc+", false},
                        {"", false},   {"2+2", true}, {"1/0", false}};
  for (const Case& c : cases) {
    GeoDocument doc;
    auto* s = new GeoSegmentFigure(Point(doc, "0", "0", true), Point(doc, "3", "0"));
    doc.Store().AddFigure(s);
    MeasureRef m = Measure(doc, {s}, kLengthView);
    // Taken as a copy after Measure has closed the edit, so it holds the settled position to
    // compare with.
    const GeoPoint before = s->SecondPoint()->GetPosition();
    EXPECT_EQ(Apply(doc, m, c.text), c.accepted) << c.text;
    // A refusal must also leave no constraint behind, not merely return false.
    EXPECT_EQ(Count(doc, 29), c.accepted ? 1 : 0) << c.text;
    // The accepted lengths, 0 and 4, differ from the starting length of 3, so the end may move
    // then; the position is compared for refused texts alone.
    if (!c.accepted) {
      EXPECT_TRUE(GeoPointEqual(before, s->SecondPoint()->GetPosition())) << c.text;
    }
  }
}

TEST_F(MeasureHoldTest, FailedUpdateLeavesTheFiguresAsTheyWere) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0", true);
  GeoPointFigure* b = Point(doc, "3", "0", true);
  auto* s = new GeoSegmentFigure(a, b);
  doc.Store().AddFigure(s);
  MeasureRef m = Measure(doc, {s}, kLengthView);
  // Here both ends are made with the last argument true, while the tests above do so for the first
  // end alone, and the length 5 cannot be reached. The checks below cover each trace a failed
  // attempt could leave: the constraint, the applied state, the position and the shown length.
  EXPECT_FALSE(Apply(doc, m, "5"));
  EXPECT_EQ(Count(doc, 29), 0);
  EXPECT_FALSE(m->Applied());
  EXPECT_TRUE(GeoClose(b->GetPosition(), GeoPt(3, 0)));
  EXPECT_EQ(m->Text(kLengthView).Text(), std::string("3"));
}

TEST_F(MeasureHoldTest, LineDirectionInDegrees) {
  // With degrees chosen, the typed 90 means a right angle and leads to the direction (0,1); read
  // as radians, the same text would give another direction.
  StupSetPackedOption(1, 2);
  GeoDocument doc;
  // The coefficients 1, -1, 0 stand for x-y=0, a line at 45 degrees, so 90 is a real change.
  GeoLineFigure* l = Line(doc, "1", "-1", "0", false);
  MeasureRef m = Measure(doc, {l}, kDirectionView);
  ASSERT_TRUE(m);
  ASSERT_TRUE(Apply(doc, m, "90"));
  EXPECT_EQ(Count(doc, 34), 1);
  EXPECT_TRUE(GeoClose(l->GetDirection(), GeoPt(0, 1)));
  EXPECT_EQ(m->Text(kDirectionView).Text(), std::string("90"));
}

TEST_F(MeasureHoldTest, PointsArePinnedByATypedPair) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Square and round brackets are both accepted. A missing closing bracket, a single component and
  // an unreadable second component are refused, and the point must then stay at (5,5). The last
  // literal is split so that the 9 does not become part of the hex escape.
  const Case cases[] = {{"[1,2]", true}, {"(1,2)", true}, {"[1,2", false}, {"[1]", false}, {"[1,1\xE4\x04" "9]", false}};
  for (const Case& c : cases) {
    GeoDocument doc;
    GeoPointFigure* p = Point(doc, "5", "5");
    MeasureRef m = Measure(doc, {p}, kCoordinatesView);
    EXPECT_EQ(Apply(doc, m, c.text), c.accepted) << c.text;
    EXPECT_TRUE(GeoClose(p->GetPosition(), c.accepted ? GeoPt(1, 2) : GeoPt(5, 5))) << c.text;
    EXPECT_EQ(m->IsApplied(doc.Store()), c.accepted) << c.text;
    if (c.accepted) {
      m->Release(doc.Store());
      EXPECT_FALSE(m->IsApplied(doc.Store()));
    }
  }
  MbString first, second;
  // The name and colon before the bracket are skipped, and the two parts come back without
  // brackets.
  EXPECT_TRUE(GeoSplitPairText(MbString("p:(3,4)"), &first, &second));
  EXPECT_EQ(std::string(first.Text()), "3");
  EXPECT_EQ(std::string(second.Text()), "4");
  // The closing bracket has to match the opening one, and a pair without brackets is no pair.
  EXPECT_FALSE(GeoSplitPairText(MbString("[3,4)"), &first, &second));
  EXPECT_FALSE(GeoSplitPairText(MbString("3,4"), &first, &second));
}

TEST_F(MeasureHoldTest, FunctionCurvesTakeATypedEquation) {
  GeoDocument doc;
  auto* f = new GeoFunctionFigure(MbString("x"));
  doc.Store().AddFigure(f);
  MeasureRef m = Measure(doc, {f}, kEquationView);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->TypeCode(), 8u);
  // The "y=" is not part of the stored expression: the figure keeps "x^2", and the equation view
  // puts the "y=" in front again.
  EXPECT_TRUE(Apply(doc, m, "y=x^2"));
  EXPECT_EQ(std::string(f->ExpressionText().Text()), "x^2");
  EXPECT_EQ(std::string(m->Text(kEquationView).Text()), "y=x^2");
  EXPECT_TRUE(host_.errors.empty());
  // A complex number is no function: the error box, the old expression kept.
  EXPECT_FALSE(Apply(doc, m, "x+\xEE\x01"));
  // The host's list grows through the whole test, so the expected size goes from 1 to 2 to 3, one
  // error box for each refused text.
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0], "Invalid Function");
  EXPECT_EQ(std::string(f->ExpressionText().Text()), "x^2");
  // An expression the curve cannot take whole is refused the same way (it
  // once became the curve's definition, an error the saved document kept).
  EXPECT_FALSE(Apply(doc, m, "r=sin("));
  EXPECT_EQ(host_.errors.size(), 2u);
  EXPECT_EQ(std::string(f->ExpressionText().Text()), "x^2");
  // A call left open reads, but prints as "x()", which does not read: a
  // document that kept it would not open again.
  EXPECT_FALSE(Apply(doc, m, "y=x("));
  EXPECT_EQ(host_.errors.size(), 3u);
  EXPECT_EQ(std::string(f->ExpressionText().Text()), "x^2");
  // The editor's refusal comes back as the message.
  m->SetValue(kEditCurveView);
  MbString message;
  // RunViewAction acts on the view set above, which leads to the host's EditCurveDefinition.
  EXPECT_FALSE(m->RunViewAction(&host_, &message));
  EXPECT_EQ(std::string(message.Text()), "Domain");
}

TEST_F(MeasureHoldTest, CirclesTakeATypedSizeArcsOnlyTheirRadius) {
  GeoDocument doc;
  GeoFreeCircleFigure* c = Circle(doc, "0", "0", "1", false);
  MeasureRef m = Measure(doc, {c}, kAreaView);
  ASSERT_EQ(m->TypeCode(), 4u);
  // An area of zero or less gives no circle, so both texts are refused before a valid one is
  // tried.
  EXPECT_FALSE(Apply(doc, m, "0"));
  EXPECT_FALSE(Apply(doc, m, "-2"));
  // The text is 4*pi cut to nine decimals, and an area of 4*pi means a radius of 2. The comparison
  // below needs its tolerance because of the cut digits.
  ASSERT_TRUE(Apply(doc, m, "12.566370614"));
  EXPECT_TRUE(GeoClose(c->GetNumber(), GeoNum("2"), "1e-8"));
  EXPECT_TRUE(m->IsApplied(doc.Store()));
  m->Release(doc.Store());
  EXPECT_FALSE(m->IsApplied(doc.Store()));

  // A quarter arc of radius 2 around the last point. It gets the same type code as the circle, yet
  // refuses a typed perimeter, so the type code alone does not tell whether a size can be typed.
  auto* arc = new GeoArcFigure(Point(doc, "2", "0"), Point(doc, "0", "2"), Point(doc, "0", "0"));
  doc.Store().AddFigure(arc);
  MeasureRef a = Measure(doc, {arc}, kPerimeterView);
  ASSERT_EQ(a->TypeCode(), 4u);
  EXPECT_FALSE(Apply(doc, a, "12.566370614"));
  EXPECT_FALSE(a->IsApplied(doc.Store()));
}

TEST_F(MeasureHoldTest, SlopesTypedAsTheInfinitySignMakeALineVertical) {
  struct Case {
    const char* text;
    int dy;
  };
  // The sign decides which way the vertical line points: plain gives (0,1), with a minus (0,-1).
  // Both are vertical, so the direction is what tells them apart.
  const Case cases[] = {{"\xEE\x05", 1}, {"-\xEE\x05", -1}};
  for (const Case& c : cases) {
    GeoDocument doc;
    GeoLineFigure* l = Line(doc, "1", "-1", "0", false);
    MeasureRef m = Measure(doc, {l}, kSlopeView);
    ASSERT_TRUE(Apply(doc, m, c.text)) << c.text;
    EXPECT_TRUE(GeoClose(l->GetDirection(), GeoPt(0, c.dy))) << c.text;
  }
  // A line's equation must be a line: a circle's leaves it as it was.
  GeoDocument doc;
  GeoLineFigure* l = Line(doc, "0", "1", "0", false);
  MeasureRef m = Measure(doc, {l}, kEquationView);
  // A copy, so the line's normal can still be compared after the refused equation.
  const GeoLine before = l->GetLine();
  EXPECT_FALSE(Apply(doc, m, "x^2+y^2=1"));
  EXPECT_TRUE(GeoClose(l->GetLine().n, before.n));
  EXPECT_TRUE(Apply(doc, m, "y=2"));
  EXPECT_EQ(std::string(m->Text(kEquationView).Text()), "y=2");
  EXPECT_TRUE(m->IsApplied(doc.Store()));
}
