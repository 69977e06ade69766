// The measurement kinds: their views and remembered views, the choice of a
// kind from the selection, the stream factory, and what each kind computes
// and shows (values, texts, captions, math nodes).
#include "apps/geometry/measure/geo_measure_kinds.h"

#include <new>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/document/geo_figure_store.h"
#include "numtext/number_text.h"
#include "ui/tool_icons.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_visibility.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/text_node.h"
#include "math2d/widgets/icon_drop_button.h"
#include "numtext/decimal_value.h"
#include "storage/messages.h"
#include "ui/data_stream.h"

namespace {

// Numbers that Msg hands to MsgGetText. Captions and yes/no answers are looked up through them,
// and the one answer spelled out in the code is the lower-case "no" in YesNo.
constexpr int kMsgYes = 98;
constexpr int kMsgNo = 99;
constexpr int kMsgAngle = 1661;
constexpr int kMsgRadius = 1654;
constexpr int kMsgLength = 1368;
constexpr int kMsgDirection = 1369;
constexpr int kMsgSlope = 1370;
constexpr int kMsgEquation = 1371;
constexpr int kMsgCircum = 1372;
constexpr int kMsgArea = 1373;
constexpr int kMsgPerimeter = 1374;
constexpr int kMsgDistance = 1392;

MbString Msg(int number) { return MbString(MsgGetText(number)); }

DecimalNumber Num(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}
// Built on the first call and kept from then on, so it does not depend on the order in which
// static objects are set up. The constant has 15 significant digits, and the folding of angles
// compares against exactly this value.
const DecimalNumber& Pi() {
  static const DecimalNumber pi = Num("3.14159265358979");
  return pi;
}
// The limit under which YesNo takes a quantity for zero. Divisors and whole-number checks go by
// Tiny instead, so changing this one moves only the yes/no answers.
const DecimalNumber& Tolerance() {
  static const DecimalNumber t = Num("1\xE4\x04-5");
  return t;
}
const DecimalNumber& Tiny() {
  static const DecimalNumber t = Num("1\xE4\x04-10");
  return t;
}

// The gate before geometry is read: a null pointer and a figure without the defined attribute both
// fail. Because null is accepted, the result of a dynamic_cast can be passed in directly.
bool Ready(const GeoFigure* f) { return f && (f->Attributes() & kGeoAttrDefined) != 0; }

// Turns a distance or a difference into an answer. The sign is dropped first, so a gap on either
// side of zero counts alike, and a quantity exactly at the tolerance is already a no. With lowerNo
// the negative answer is the literal "no" instead of the message text.
MbString YesNo(const DecimalNumber& quantity, bool lowerNo = false) {
  if (DecAbs(quantity) < Tolerance()) return Msg(kMsgYes);
  return lowerNo ? MbString("no") : Msg(kMsgNo);
}

GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

// y/x, a signed infinity when |x| is below 1e-10.
DecimalNumber SafeQuotient(const DecimalNumber& y, const DecimalNumber& x) {
  if (DecAbs(x) < Tiny()) {
    DecimalNumber inf;
    // Kind 3 stands for the negative infinity and kind 2 for the positive one. Only the sign of y
    // decides, so a vertical direction pointing down gives the negative one, whatever tiny x is
    // left over.
    inf.SetKind(y.IsNegative() ? 3 : 2);
    return inf;
  }
  return y / x;
}

// The text counterpart of SafeQuotient. It uses the same limit on x, so the number and the shown
// text change over to the vertical case together. The minus sign is put in front by hand because
// the symbol itself is the same for both directions.
MbString SlopeText(const GeoPoint& d) {
  if (DecAbs(d.x) < Tiny()) {
    MbString s(d.y.IsNegative() ? "-" : "");
    s.Append(MbString("\xEE\x05"));
    return s;
  }
  return GeoMeasureNumberText(d.y / d.x, 7);
}

// The circle record and the share of the full turn (an arc's sweep over 2 pi).
GeoCircle CircleOf(const GeoFigure* f, DecimalNumber* share) {
  *share = DecimalNumber(1);
  // The sweep is divided by a full turn in radians: a sweep of pi/2 gives a share of 0.25, and a
  // figure that is not an arc keeps the share 1 set above.
  if (const auto* arc = dynamic_cast<const GeoArcFigure*>(f)) *share = arc->Sweep() / (Pi() * DecimalNumber(2));
  return f ? f->GetCurveRecord() : GeoCircle{};
}

// The equation text of a figure for the system node.
MbString EquationOf(const GeoFigure* f) {
  // A missing figure gives an empty text, so SystemNode still fills both of its cells.
  if (!f) return MbString();
  // These are the figure's own type codes, which are numbered independently of the codes of the
  // measurement kinds used further down.
  const uint32_t t = f->TypeCode();
  if (t == 1 || t == 4 || t == 5) return f->GetCurveRecord().ToText();
  if (t == 6 || t == 10 || t == 11 || t == 13) return f->GetLine().ToExplicitText();
  if (const auto* c = dynamic_cast<const GeoConicFigure*>(f)) {
    MbString s;
    c->Conic().EquationText(&s);
    return s;
  }
  // A figure that is neither a circle, a line nor a conic has no equation to offer here, so its
  // name text takes the place.
  return f->NameText();
}

// A 2 x 1 grid in brackets.
NodeRef ColumnMatrix(const NodeRef& top, const NodeRef& bottom) {
  // The raw pointer is kept just to fill the cells. The node itself is passed on through its
  // NodeRef, which wraps it before anything else happens.
  auto* grid = new MatrixGrid(2, 1);
  const NodeRef g(grid);
  grid->SetCell(0, 0, top);
  grid->SetCell(1, 0, bottom);
  return NodeRef(new BracketNode(g));
}

NodeRef TextOf(const MbString& text) { return NodeRef(new TextNode(text)); }

// Sets the two equations one above the other and wraps them in a solve node for x and y. This is
// the node of a two-figure kind that does not build its own.
NodeRef SystemNode(const GeoFigure* a, const GeoFigure* b) {
  auto* grid = new MatrixGrid(2, 1);
  const NodeRef g(grid);
  grid->SetCell(0, 0, TextOf(EquationOf(a)));
  grid->SetCell(1, 0, TextOf(EquationOf(b)));
  return NodeRef(new SolveNode(g, TextOf(MbString("x,y"))));
}

// ---- remembered views ----------------------------------------------------------------

constexpr int kKinds = 27;
// Indexed by the kind code of a measurement, so entry 1 belongs to segments, entry 4 to circles
// and entry 6 to polygons. A 0 means that the kind has no view to start from. A new kind needs an
// entry at its own index here and in g_remembered.
const MeasureView kResetViews[kKinds] = {
    0,                 kLengthView,   kEquationView,  kEquationView,   kRadiusView,   kEquationView, kAreaView,
    kCoordinatesView,  kEquationView, kEquationView,  kEquationView,   0,             kEquationView, kLengthView,
    kTangencyView,     kTangencyView, kAngleView,     kAngleView,      kLengthView,   kIncidenceView, 0,
    kAreaView,         kNameView,     kExpressionView, kEditContentView, kTangencyView, 0,
};
// The changing copy, shared by all measurements in the program. It starts with the same values as
// kResetViews, and the two tables have to be edited together, or the first start and a reset would
// give different views.
MeasureView g_remembered[kKinds] = {
    0,                 kLengthView,   kEquationView,  kEquationView,   kRadiusView,   kEquationView, kAreaView,
    kCoordinatesView,  kEquationView, kEquationView,  kEquationView,   0,             kEquationView, kLengthView,
    kTangencyView,     kTangencyView, kAngleView,     kAngleView,      kLengthView,   kIncidenceView, 0,
    kAreaView,         kNameView,     kExpressionView, kEditContentView, kTangencyView, 0,
};

// Kinds 8 and 9 keep one remembered view together.
int SlotOf(uint32_t typeCode) {
  if (typeCode == 9) return 8;
  // A code beyond the table shares slot 0, so the result is a valid index into g_remembered for
  // whatever code comes in.
  return typeCode < kKinds ? static_cast<int>(typeCode) : 0;
}

// ---- view lists ------------------------------------------------------------------------

const MeasureView kNoViews[] = {0};
// Each list ends with 0, which MakeSelector looks for. The address of a list is also the key under
// which its icon table is found again, so kinds that return the same list share one table.
const MeasureView kSegmentViews[] = {kLengthView, kSlopeView, kDirectionView, kEquationView, kNameView, 0};
const MeasureView kLineViews[] = {kSlopeView, kDirectionView, kEquationView, kNameView, 0};
const MeasureView kCircleViews[] = {kRadiusView, kPerimeterView, kAreaView, kEquationView, kNameView, 0};
const MeasureView kEllipseViews[] = {kPerimeterView, kAreaView, kEquationView, kNameView, 0};
const MeasureView kConicViews[] = {kEquationView, kNameView, 0};
const MeasureView kAreaViews[] = {kPerimeterView, kAreaView, 0};
const MeasureView kPointViews[] = {kCoordinatesView, kNameView, 0};
const MeasureView kCurveViews[] = {kEquationView, kEditCurveView, 0};
const MeasureView kTraceViews[] = {kEquationView, 0};
const MeasureView kPointFigureViews[] = {kLengthView, kIncidenceView, 0};
const MeasureView kTangencyLengthViews[] = {kTangencyView, kLengthView, 0};
const MeasureView kLinePairViews[] = {kAngleView, kSupplementaryAngleView, kLengthView, 0};
const MeasureView kSegmentPairViews[] = {kAngleView, kSupplementaryAngleView, kEqualLengthView, kLengthView, 0};
const MeasureView kRotationViews[] = {kLengthView, kRotationAngleView, 0};
const MeasureView kDilationViews[] = {kLengthView, kScaleFactorView, 0};
const MeasureView kTransformViews[] = {kLengthView, kEditTransformView, 0};
const MeasureView kLengthOnly[] = {kLengthView, 0};
const MeasureView kIncidenceViews[] = {kIncidenceView, 0};
const MeasureView kNameViews[] = {kNameView, 0};
const MeasureView kExpressionViews[] = {kNameView, kExpressionView, 0};
const MeasureView kContentViews[] = {kEditContentView, 0};
const MeasureView kTangencyOnly[] = {kTangencyView, 0};

// The cases are kind codes, not figure codes: 1 is the segment kind here, while a figure with code
// 1 is measured as a circle. Kinds 5 and 18 have no case because ConicMeasure and PointPairMeasure
// supply their own Views, which depend on the figures.
const MeasureView* ViewsOfKind(uint32_t typeCode) {
  switch (typeCode) {
    // Segments and vectors offer the same views, but VectorMeasure::Text answers the equation view
    // with the components instead of a line equation.
    case 1:
    case 2:
      return kSegmentViews;
    case 3:
      return kLineViews;
    case 4:
      return kCircleViews;
    case 6:
    case 21:
      return kAreaViews;
    case 7:
      return kPointViews;
    case 8:
    case 9:
    case 10:
      return kCurveViews;
    case 12:
      return kTraceViews;
    case 13:
      return kPointFigureViews;
    case 14:
    case 15:
      return kTangencyLengthViews;
    case 16:
      return kLinePairViews;
    case 17:
      return kSegmentPairViews;
    case 19:
      return kIncidenceViews;
    case 22:
      return kNameViews;
    case 23:
      return kExpressionViews;
    case 24:
      return kContentViews;
    case 25:
      return kTangencyOnly;
    default:
      return kNoViews;
  }
}

// The icon lists of the selectors: one static table per view list, made on
// first use; each lives as long as the program.
IconDropButton* MakeSelector(const MeasureView* views) {
  // A kind without views gets no button at all, so callers must expect a null result.
  if (!views || views[0] == 0) return nullptr;
  constexpr int kMaxViews = 6;
  struct Table {
    const MeasureView* views;
    IconChoice choices[kMaxViews + 1];
  };
  // The buttons are given a pointer into these tables, which is why the tables are static and
  // their entries are not moved or reused. The 22 non-empty lists above fit into the 24 places.
  static Table tables[24];
  static int used = 0;
  Table* table = nullptr;
  // The search compares addresses, not contents, so two lists with equal entries would still take
  // two places.
  for (int i = 0; i < used; ++i) {
    if (tables[i].views == views) table = &tables[i];
  }
  if (!table) {
    // With all places taken, a further list gets no selector. Raise both this number and the array
    // size when more lists are added.
    if (used == 24) return nullptr;
    table = &tables[used++];
    table->views = views;
    int n = 0;
    // Copying stops at the closing 0 or after six views. The array has one place more than
    // kMaxViews, so the empty closing entry written next fits in either case; for the five circle
    // views it lands at index 5.
    for (; n < kMaxViews && views[n] != 0; ++n) table->choices[n] = IconChoice{UiMeasureIcon(views[n]), views[n]};
    table->choices[n] = IconChoice{nullptr, 0};
  }
  UiRect rect = UiRect::Of(0, 0, 21, 14);
  return new (std::nothrow) IconDropButton(rect, table->choices, 2, 1, 0x8000);
}

// ---- the choice -----------------------------------------------------------------------

bool IsLineCode(uint32_t t) { return t == 6 || t == 10 || t == 11 || t == 13; }

// Returns the conic's kind number, or -1 for a null figure and for one that is not a conic. The -1
// lets callers compare directly without a separate check of the type.
int ConicForm(const GeoFigure* f) {
  const auto* c = dynamic_cast<const GeoConicFigure*>(f);
  return c ? c->Conic().kind : -1;
}

GeoMeasure* ChooseTwo(GeoFigureList* list, GeoFigure* p, GeoFigure* q) {
  // Puts the smaller figure code first, so each pair has to be handled in one order only. A branch
  // further down can rely on the smaller codes having been dealt with before it.
  if (q->TypeCode() < p->TypeCode()) std::swap(p, q);
  const uint32_t a = p->TypeCode();
  const uint32_t b = q->TypeCode();
  // Such a pair may describe a polygon, so that is tried first. When CreateFromSelection gives
  // nothing, the pair goes on to the ordinary choice below.
  if (a == 1 && (b == 1 || b == 10)) {
    if (GeoPolygonFigure* polygon = list ? GeoPolygonFigure::CreateFromSelection(*list) : nullptr) {
      return new (std::nothrow) PolygonMeasure(polygon, false);
    }
  }
  if (a == 1 || a == 4 || a == 5) {
    if (b == 1 || b == 4 || b == 5) return new (std::nothrow) CirclePairMeasure(p, q);
    // The arguments are turned round on purpose: the kind wants the line in slot 0 and the circle
    // in slot 1, as Measures checks for kind 14. For a circle of code 4 and a line of code 6, p is
    // the circle and q the line.
    if (IsLineCode(b)) return new (std::nothrow) CircleLineMeasure(q, p);
    if (b == 7) return new (std::nothrow) PointFigureMeasure(q, p);
    // Among the conics of code 61, only those of kind 0 are paired with a circle; the other forms
    // end in the empty measurement.
    if (b == 61 && ConicForm(q) == 0) return new (std::nothrow) CircleConicMeasure(p, q);
    return new (std::nothrow) EmptyMeasure(list);
  }
  if (a == 2 || a == 3) {
    // The circle has the larger code here but belongs in slot 0, so the order is reversed. The
    // line and point cases below are turned round for the same reason.
    if (b == 4 || b == 5) return new (std::nothrow) CircleConicMeasure(q, p);
    if (IsLineCode(b)) return new (std::nothrow) ConicLineMeasure(q, p);
    if (b == 7) return new (std::nothrow) PointCurveMeasure(q, p);
    return new (std::nothrow) EmptyMeasure(list);
  }
  if (a == 6) {
    if (IsLineCode(b)) return new (std::nothrow) LinePairMeasure(p, q);
    if (b == 7) return new (std::nothrow) PointFigureMeasure(q, p);
    // The line already comes first after the sorting, so nothing is swapped, unlike for the conic
    // codes 2 and 3 above.
    if (b == 61) return new (std::nothrow) ConicLineMeasure(p, q);
    return new (std::nothrow) EmptyMeasure(list);
  }
  if (a == 7) {
    if (b == 7) return new (std::nothrow) PointPairMeasure(p, q);
    // Code 6 is missing from this list because a pair of 6 and 7 has been sorted into the branch
    // for 6 already.
    if (b == 10 || b == 11 || b == 13) return new (std::nothrow) PointFigureMeasure(p, q);
    if ((b >= 17 && b <= 20) || b == 61 || b == 64) return new (std::nothrow) PointCurveMeasure(p, q);
    return new (std::nothrow) EmptyMeasure(list);
  }
  if (a == 10 || a == 11 || a == 13) {
    // The second figure has to be a segment or a vector. The first may also be a line of code 11,
    // which then skips the look for shared ends.
    if (b == 10 || b == 13) {
      auto* m = new (std::nothrow) SegmentPairMeasure(p, q);
      // Segments that share an end show the angle between them as it is.
      if (m && a != 11) {
        // Any of the four combinations of ends may coincide, since the order in which the ends
        // were set says nothing about where the figures meet.
        const GeoPointPair e1 = GeoSegmentEnds(p);
        const GeoPointPair e2 = GeoSegmentEnds(q);
        const bool shared = GeoPointEqual(e1.first, e2.first) || GeoPointEqual(e1.first, e2.second) ||
                            GeoPointEqual(e1.second, e2.first) || GeoPointEqual(e1.second, e2.second);
        // Without acute mode LineAngle no longer folds angles above a right angle, so 120 degrees
        // stays 120 and does not turn into 60.
        if (shared) m->SetAcuteMode(false);
      }
      return m;
    }
    if (b == 11) return new (std::nothrow) LinePairMeasure(p, q);
    if (b == 61) return new (std::nothrow) ConicLineMeasure(p, q);
  }
  return new (std::nothrow) EmptyMeasure(list);
}

// Maps figure codes to kinds. GeoMeasureOneKind::Measures holds the same pairing seen from the
// kind's side, so a figure code added here has to be added there as well.
GeoMeasure* ChooseOne(GeoFigureList* list, GeoFigure* f) {
  switch (f->TypeCode()) {
    case 1:
    case 4:
    case 5:
      return new (std::nothrow) CircleMeasure(f);
    case 2:
    case 3:
    case 61:
      return new (std::nothrow) ConicMeasure(f);
    case 6:
    case 11:
      return new (std::nothrow) LineMeasure(f);
    case 7:
      return new (std::nothrow) PointMeasure(f);
    case 8:
      // The flag is true where the polygon is a selected figure and false where
      // CreateFromSelection has just built one.
      return new (std::nothrow) PolygonMeasure(f, true);
    case 10:
      return new (std::nothrow) SegmentMeasure(f);
    case 13:
      return new (std::nothrow) VectorMeasure(f);
    case 15:
      return new (std::nothrow) ExpressionFigureMeasure(f);
    case 17:
      return new (std::nothrow) FunctionCurveMeasure(f);
    case 18:
      return new (std::nothrow) TraceCurveMeasure(f);
    case 19:
      return new (std::nothrow) PolarCurveMeasure(f);
    case 20:
      return new (std::nothrow) ParametricCurveMeasure(f);
    case 57:
    case 58:
      return new (std::nothrow) BoxFigureMeasure(f);
    case 59:
      return new (std::nothrow) MathTextMeasure(f);
    default:
      return new (std::nothrow) EmptyMeasure(list);
  }
}

}  // namespace

// ---- shared helpers ---------------------------------------------------------------------

GeoPointPair GeoSegmentEnds(const GeoFigure* f) {
  GeoPointPair p;
  // An end whose point figure is missing keeps the default point, so the caller gets a complete
  // pair without having to test for it.
  if (const auto* s = dynamic_cast<const GeoTwoPointFigure*>(f)) {
    if (const GeoPointFigure* a = s->FirstPoint()) p.first = a->GetPosition();
    if (const GeoPointFigure* b = s->SecondPoint()) p.second = b->GetPosition();
    return p;
  }
  // Any other figure gives its position for both ends, which makes its length zero. For null, both
  // ends are the default point.
  p.first = f ? f->GetPosition() : GeoPoint{};
  p.second = p.first;
  return p;
}

// Digits are significant digits, not decimals, so large and small values are cut alike. The kinds
// ask for 7 digits for single values, 6 for coordinates and transformation entries, and 4 for
// polygon and trace tables.
MbString GeoMeasureNumberText(const DecimalNumber& value, int digits) {
  DecimalNumber x = value;
  // The value layer keeps one digit fewer than it is asked for.
  x.RoundSignificant(digits + 1);
  return x.ToText();
}

// The shape of the brackets tells the two uses apart: points are written in square ones, as [1,2],
// and vector components in round ones, as (1,2).
MbString GeoMeasurePairText(const GeoPoint& p, int digits, bool square) {
  MbString s(square ? "[" : "(");
  s.Append(GeoMeasureNumberText(p.x, digits));
  s.Append(MbString(","));
  s.Append(GeoMeasureNumberText(p.y, digits));
  s.Append(MbString(square ? "]" : ")"));
  return s;
}

// Puts back the starting view of each kind. Measurements that exist already keep the view they
// hold, since just the table is changed.
void GeoMeasureResetViews() {
  for (int i = 0; i < kKinds; ++i) g_remembered[i] = kResetViews[i];
}

// Makes a measurement of the given kind with null figures, ready for Load. The cases have to agree
// with the codes that GeoMeasureSaveRef writes, as a code without a case gives nullptr and the
// reading stops there.
GeoMeasure* GeoMeasureMakeEmpty(uint32_t typeCode) {
  switch (typeCode) {
    case 1:
      return new (std::nothrow) SegmentMeasure(nullptr);
    case 2:
      return new (std::nothrow) VectorMeasure(nullptr);
    case 3:
      return new (std::nothrow) LineMeasure(nullptr);
    case 4:
      return new (std::nothrow) CircleMeasure(nullptr);
    case 5:
      return new (std::nothrow) ConicMeasure(nullptr);
    case 6:
      return new (std::nothrow) PolygonMeasure(nullptr, false);
    case 7:
      return new (std::nothrow) PointMeasure(nullptr);
    case 8:
      return new (std::nothrow) FunctionCurveMeasure(nullptr);
    case 9:
      return new (std::nothrow) PolarCurveMeasure(nullptr);
    case 10:
      return new (std::nothrow) ParametricCurveMeasure(nullptr);
    case 12:
      return new (std::nothrow) TraceCurveMeasure(nullptr);
    case 13:
      return new (std::nothrow) PointFigureMeasure(nullptr, nullptr);
    case 14:
      return new (std::nothrow) CircleLineMeasure(nullptr, nullptr);
    case 15:
      return new (std::nothrow) CirclePairMeasure(nullptr, nullptr);
    case 16:
      return new (std::nothrow) LinePairMeasure(nullptr, nullptr);
    case 17:
      return new (std::nothrow) SegmentPairMeasure(nullptr, nullptr);
    case 18:
      return new (std::nothrow) PointPairMeasure(nullptr, nullptr);
    case 19:
      return new (std::nothrow) PointCurveMeasure(nullptr, nullptr);
    case 21:
      return new (std::nothrow) TotalAreaMeasure(nullptr);
    case 22:
      return new (std::nothrow) BoxFigureMeasure(nullptr);
    case 23:
      return new (std::nothrow) ExpressionFigureMeasure(nullptr);
    case 24:
      return new (std::nothrow) MathTextMeasure(nullptr);
    case 25:
      return new (std::nothrow) ConicLineMeasure(nullptr, nullptr);
    default:
      return nullptr;
  }
}

// Reads what GeoMeasureSaveRef wrote: the kind code first, because it decides which class must
// read the rest. On a failed read, a negative code or an unknown one the holder is left as it was.
void GeoMeasureCreate(MeasureRef* holder, DataStream& stream) {
  const int32_t code = stream.ReadInt32();
  if (stream.Failed() || code < 0) return;
  GeoMeasure* m = GeoMeasureMakeEmpty(static_cast<uint32_t>(code));
  if (!m) return;
  *holder = m;
  // The measurement sits in the holder before its data is read, and nothing is returned from here.
  // A caller that needs to know whether Load succeeded has to ask the stream.
  m->Load(stream);
}

// An empty holder writes nothing, not even a code. The reading side must therefore know from
// elsewhere whether a measurement follows, since GeoMeasureCreate begins by reading a number.
void GeoMeasureSaveRef(const MeasureRef& holder, DataStream& stream) {
  GeoMeasure* m = holder.Get();
  if (!m) return;
  stream.WriteInt32(static_cast<int32_t>(m->TypeCode()));
  m->Save(stream);
}

// Picks the kind for the current selection: boxes first, then by the number of selected figures.
// The result may be null, either because nothing suits or because memory ran out.
GeoMeasure* GeoFigureFilter::GeoMeasureChoose() {
  GeoFigure* box1 = nullptr;
  GeoFigure* box2 = nullptr;
  GeoFigure* first = nullptr;
  GeoFigure* second = nullptr;
  const int32_t a = CountSelectedBoxes(&box1, &box2);
  const int32_t b = CountSelected(&first, &second);
  if (a >= 1) {
    // Boxes are measured only among themselves. If the count of boxes differs from the count of
    // all selected figures, for example 1 against 2, there is no measurement.
    if (a != b) return nullptr;
    if (a == 1) return new (std::nothrow) BoxFigureMeasure(box1);
    return new (std::nothrow) EmptyMeasure(List());
  }
  // With nothing selected the total area is offered, provided that at least one figure would
  // contribute. The loop stops at the first such figure, and the sum itself is worked out later in
  // TotalAreaMeasure::Value.
  if (b == 0) {
    if (!List()) return nullptr;
    GeoFigureListIter it(*List());
    while (GeoFigure* f = it.Next()) {
      if (TotalAreaMeasure::Sums(f)) return new (std::nothrow) TotalAreaMeasure(List());
    }
    return nullptr;
  }
  if (b == 1) return ChooseOne(List(), first);
  if (b == 2) return ChooseTwo(List(), first, second);
  // From three figures on, first and second are just two of the selection. A polygon followed by
  // something other than a polygon is measured itself; otherwise an attempt is made to build a
  // polygon from all that is selected.
  if (first->TypeCode() == 8 && second->TypeCode() != 8) return new (std::nothrow) PolygonMeasure(first, true);
  if (GeoPolygonFigure* polygon = List() ? GeoPolygonFigure::CreateFromSelection(*List()) : nullptr) {
    return new (std::nothrow) PolygonMeasure(polygon, false);
  }
  return new (std::nothrow) EmptyMeasure(List());
}

// ---- the kind bases ---------------------------------------------------------------------

void GeoMeasureOneKind::RememberView() { g_remembered[SlotOf(TypeCode())] = View(); }
// The view is remembered for the kind and not for the single measurement, so the last view stored
// by any measurement in the same slot is the one returned.
MeasureView GeoMeasureOneKind::RememberedView() const { return g_remembered[SlotOf(TypeCode())]; }
const MeasureView* GeoMeasureOneKind::Views() const { return ViewsOfKind(TypeCode()); }
IconDropButton* GeoMeasureOneKind::CreateSelector() { return MakeSelector(Views()); }

// Tells whether a figure can fill the slot of this kind. A one-figure kind has slot 0 alone, so
// other slots are refused. The switch goes by kind codes, while the comparisons with t use figure
// codes.
bool GeoMeasureOneKind::Measures(const GeoFigure* figure, int slot) const {
  if (slot != 0 || !figure) return false;
  const uint32_t t = figure->TypeCode();
  switch (TypeCode()) {
    case 1:
      return t == 10;
    case 2:
      return t == 13;
    case 3:
      return t == 6 || t == 11;
    case 4:
      return t == 1 || t == 4 || t == 5;
    case 5:
      return t == 2 || t == 3 || t == 61;
    case 6:
      return t == 8;
    case 7:
      return t == 7;
    case 8:
      return t == 17;
    case 9:
      return t == 19;
    case 10:
      return t == 20;
    case 12:
      return t == 18;
    case 22:
      return t == 57 || t == 58;
    case 23:
      return t == 15;
    case 24:
      return t == 59;
    default:
      return false;
  }
}

void GeoMeasureTwoKind::RememberView() { g_remembered[SlotOf(TypeCode())] = View(); }
MeasureView GeoMeasureTwoKind::RememberedView() const { return g_remembered[SlotOf(TypeCode())]; }
const MeasureView* GeoMeasureTwoKind::Views() const { return ViewsOfKind(TypeCode()); }
IconDropButton* GeoMeasureTwoKind::CreateSelector() { return MakeSelector(Views()); }
// Used by the two-figure kinds that have no node of their own. A missing figure leaves its cell
// with an empty text.
void GeoMeasureTwoKind::BuildNode(NodeRef* out) { *out = SystemNode(First(), Second()); }

// The same check for two slots. Where the roles differ, as with a point and a circle, the slot
// decides which codes are accepted, and this must match the order of arguments in ChooseTwo.
bool GeoMeasureTwoKind::Measures(const GeoFigure* figure, int slot) const {
  if (!figure || slot > 1) return false;
  const uint32_t t = figure->TypeCode();
  const bool circle = t == 1 || t == 4 || t == 5;
  const bool line = IsLineCode(t);
  const bool conic = t == 2 || t == 3 || t == 61;
  switch (TypeCode()) {
    case 13:
      // The point belongs in slot 0 and the circle or line it is measured against in slot 1.
      return slot == 0 ? t == 7 : (circle || line);
    case 14:
      return slot == 0 ? line : circle;
    case 15:
      return circle;
    case 16:
    case 17:
      return line;
    case 18:
      return t == 7;
    case 19:
      return slot == 0 ? t == 7 : (conic || (t >= 17 && t <= 20) || t == 64);
    case 25:
      // Both slots take either role, because ConicLineMeasure::Text finds out by itself which of
      // its figures is the conic.
      return slot == 0 ? (line || conic) : (line || conic);
    case 26:
      return slot == 0 ? circle : conic;
    default:
      return false;
  }
}

// ---- kind 0 and 21 ----------------------------------------------------------------------

bool TotalAreaMeasure::Sums(const GeoFigure* f) {
  // The figure must not be null. Hidden and undefined figures are left out, so the total changes
  // when a figure is hidden.
  if (!f->IsVisible() || !Ready(f)) return false;
  const uint32_t t = f->TypeCode();
  // A polygon counts whether shaded or not. The other codes listed below count only while they are
  // shaded.
  if (t == 8) return true;
  const bool filled = (f->Flags() & kGeoFlagShaded) != 0;
  return filled && (t == 3 || t == 61 || t == 5);
}

// The list is walked afresh on each call and no sum is kept, so the result follows the figures as
// they are now. Without a list, or for a view other than area and perimeter, it is 0.
DecimalNumber TotalAreaMeasure::Value(MeasureView view) {
  DecimalNumber sum(0);
  if (!list_ || (view != kAreaView && view != kPerimeterView)) return sum;
  GeoFigureListIter it(*list_);
  while (GeoFigure* f = it.Next()) {
    if (!Sums(f)) continue;
    const bool area = view == kAreaView;
    // Code and class are tested separately: a figure that passes Sums but is none of these three
    // classes adds nothing.
    if (const auto* p = dynamic_cast<const GeoPolygonFigure*>(f)) {
      sum = sum + (area ? p->Area() : p->Perimeter());
    } else if (const auto* c = dynamic_cast<const GeoConicFigure*>(f)) {
      sum = sum + (area ? c->Area() : c->Perimeter());
    } else if (const auto* k = dynamic_cast<const GeoFreeCircleFigure*>(f)) {
      sum = sum + (area ? k->Area() : k->Circumference());
    }
  }
  return sum;
}

MbString TotalAreaMeasure::Text(MeasureView view) {
  if (view != kAreaView && view != kPerimeterView) return MbString();
  return GeoMeasureNumberText(Value(view), 7);
}

MbString TotalAreaMeasure::Label(MeasureView view) {
  if (view == kAreaView) return Msg(kMsgArea);
  return view == kPerimeterView ? Msg(kMsgPerimeter) : MbString();
}

// Slot 21 is written out here instead of being worked out by SlotOf. It must stay the index of the
// area entry in the tables of remembered views.
void TotalAreaMeasure::RememberView() { g_remembered[21] = View(); }
MeasureView TotalAreaMeasure::RememberedView() const { return g_remembered[21]; }
bool TotalAreaMeasure::IsNumeric() { return View() == kAreaView || View() == kPerimeterView; }
IconDropButton* TotalAreaMeasure::CreateSelector() { return MakeSelector(kAreaViews); }

void TotalAreaMeasure::Load(DataStream& stream) {
  GeoMeasure::Load(stream);
  // The list pointer is not part of the stored data. Until a list is set again, Value gives 0 for
  // this measurement.
  list_ = nullptr;
}

// ---- values and texts of the kinds of one figure ------------------------------------------

DecimalNumber SegmentMeasure::Value(MeasureView view) {
  const GeoFigure* f = First();
  // An undefined segment has the value 0, which looks like a real one. Text tests for the same
  // state first and gives an empty text instead.
  if (!Ready(f)) return DecimalNumber(0);
  const GeoPointPair e = GeoSegmentEnds(f);
  // The difference runs from the first end to the second, so swapping the ends turns the direction
  // round but leaves length and slope as they are.
  const GeoPoint d = GeoPointSubtract(e.second, e.first);
  switch (view) {
    case kLengthView:
      return GeoPointDistance(e.first, e.second);
    case kSlopeView:
      return SafeQuotient(d.y, d.x);
    case kDirectionView:
      return GeoAngleToDisplayUnit(GeoDirectionAngle(d));
    default:
      return DecimalNumber(0);
  }
}

MbString SegmentMeasure::Text(MeasureView view) {
  const GeoFigure* f = First();
  if (!f) return MbString();
  // The label comes before the test for a defined figure, so a segment that currently cannot be
  // drawn still shows its name. The line, circle, conic and point kinds keep the same order.
  if (view == kNameView) return f->GetLabel();
  if (!Ready(f)) return MbString();
  switch (view) {
    case kLengthView:
    case kDirectionView:
      return GeoMeasureNumberText(Value(view), 7);
    case kSlopeView: {
      const GeoPointPair e = GeoSegmentEnds(f);
      // The slope goes through SlopeText and not through Value, because a vertical segment needs
      // the special symbol and not the text of an infinite number.
      return SlopeText(GeoPointSubtract(e.second, e.first));
    }
    default:
      return f->GetLine().ToExplicitText();
  }
}

MbString SegmentMeasure::Label(MeasureView view) {
  switch (view) {
    case kLengthView:
      return Msg(kMsgLength);
    case kSlopeView:
      return Msg(kMsgSlope);
    case kDirectionView:
      return Msg(kMsgDirection);
    case kEquationView:
      return Msg(kMsgEquation);
    default:
      return MbString();
  }
}

// Depends on the view in use and not just on the kind: the same segment is numeric while it shows
// its length and not numeric while it shows its equation.
bool SegmentMeasure::IsNumeric() {
  return View() == kLengthView || View() == kSlopeView || View() == kDirectionView;
}

namespace {

// An integer within 1e-10, written as text.
bool IntegerText(const DecimalNumber& x, MbString* out) {
  DecimalNumber i = x;
  i.RoundTo(0);
  // The distance to the nearest whole number decides: 2.00000000001 is off by 1e-11 and gives "2",
  // whereas 2.5 fails. On failure the caller's text is left untouched.
  if (!(DecAbs(x - i) < Tiny())) return false;
  *out = i.ToText();
  return true;
}

}  // namespace

// Writes the equation with an exact fraction as its slope, which is possible only when all four
// coordinates are whole numbers. In any other case the general node of the base class is used.
void SegmentMeasure::BuildNode(NodeRef* out) {
  const GeoFigure* f = First();
  if (!Ready(f)) {
    GeoMeasure::BuildNode(out);
    return;
  }
  const GeoPointPair e = GeoSegmentEnds(f);
  MbString x1, y1, x2, y2;
  if (!IntegerText(e.first.x, &x1) || !IntegerText(e.first.y, &y1) || !IntegerText(e.second.x, &x2) ||
      !IntegerText(e.second.y, &y2)) {
    GeoMeasure::BuildNode(out);
    return;
  }
  MbString dx, dy;
  IntegerText(e.second.x - e.first.x, &dx);
  IntegerText(e.second.y - e.first.y, &dy);
  MbString text;
  // The vertical case has to come first, since dx is the divisor in the general form below and
  // would be zero.
  if (x1 == x2) {
    text = MbString("x=");
    text.Append(x1);
  } else if (dy == MbString("0")) {
    text = MbString("y=");
    text.Append(y1);
  } else {
    // The line is written through the first end and is not simplified. The ends (1,2) and (4,4)
    // give dx 3 and dy 2, so the text is y=x times 2/3 + 2 - 2/3 times 1, which yields 2 at x=1 as
    // it should.
    const MbString dot("\xEE\x92");
    text = MbString("y=x");
    text.Append(dot);
    text.Append(dy);
    text.Append(MbString("/"));
    text.Append(dx);
    text.Append(MbString("+"));
    text.Append(y1);
    text.Append(MbString("-"));
    text.Append(dy);
    text.Append(MbString("/"));
    text.Append(dx);
    text.Append(dot);
    text.Append(x1);
  }
  *out = TextOf(text);
}

// The equation view of a vector shows its components. Name, length, slope and direction are the
// same as for a segment and are left to SegmentMeasure.
MbString VectorMeasure::Text(MeasureView view) {
  if (view == kEquationView) {
    if (!Ready(First())) return MbString();
    return GeoMeasurePairText(PointValue(), 6, false);
  }
  if (view == kNameView || view == kLengthView || view == kSlopeView || view == kDirectionView) {
    return SegmentMeasure::Text(view);
  }
  // The fall-back is the vector's own primary text: its components.
  return Text(kEquationView);
}

// The components are second end minus first end: a vector from (1,2) to (4,4) gives (3,2). An
// undefined vector falls back to the base class, and Text and BuildNode both build on this result.
GeoPoint VectorMeasure::PointValue() {
  const GeoFigure* f = First();
  if (!Ready(f)) return GeoMeasure::PointValue();
  const GeoPointPair e = GeoSegmentEnds(f);
  return GeoPointSubtract(e.second, e.first);
}

void VectorMeasure::BuildNode(NodeRef* out) {
  const GeoPoint p = PointValue();
  *out = ColumnMatrix(TextOf(GeoMeasureNumberText(p.x, 6)), TextOf(GeoMeasureNumberText(p.y, 6)));
}

// A line has no ends to subtract, so slope and direction are taken from its direction vector.
// Apart from that, the two views are worked out as for a segment.
DecimalNumber LineMeasure::Value(MeasureView view) {
  const GeoFigure* f = First();
  if (!Ready(f)) return DecimalNumber(0);
  const GeoPoint d = f->GetDirection();
  if (view == kDirectionView) return GeoAngleToDisplayUnit(GeoDirectionAngle(d));
  if (view == kSlopeView) return SafeQuotient(d.y, d.x);
  return DecimalNumber(0);
}

MbString LineMeasure::Text(MeasureView view) {
  const GeoFigure* f = First();
  if (!f) return MbString();
  if (view == kNameView) return f->GetLabel();
  if (!Ready(f)) return MbString();
  if (view == kDirectionView) return GeoMeasureNumberText(Value(view), 7);
  if (view == kSlopeView) return SlopeText(f->GetDirection());
  return f->GetLine().ToExplicitText();
}

MbString LineMeasure::Label(MeasureView view) {
  if (view == kSlopeView) return Msg(kMsgSlope);
  if (view == kDirectionView) return Msg(kMsgDirection);
  return view == kEquationView ? Msg(kMsgEquation) : MbString();
}

bool LineMeasure::IsNumeric() { return View() == kSlopeView || View() == kDirectionView; }

DecimalNumber CircleMeasure::Value(MeasureView view) {
  const GeoFigure* f = First();
  if (!Ready(f)) return DecimalNumber(0);
  // CircleOf sets the share to 1 for a full circle and to a smaller part for an arc. The radius is
  // not scaled by it.
  DecimalNumber share;
  const GeoCircle c = CircleOf(f, &share);
  switch (view) {
    case kRadiusView:
      return c.radius;
    case kPerimeterView:
      return DecimalNumber(2) * Pi() * c.radius * share;
    case kAreaView:
      // For an arc this is the area of the sector. With radius 2 and a quarter turn, the share is
      // 0.25, and both the area pi*4*0.25 and the length 2*pi*2*0.25 come to pi.
      return Pi() * c.radius * c.radius * share;
    default:
      return DecimalNumber(0);
  }
}

MbString CircleMeasure::Text(MeasureView view) {
  const GeoFigure* f = First();
  if (!f) return MbString();
  if (view == kNameView) return f->GetLabel();
  if (!Ready(f)) return MbString();
  if (view == kRadiusView || view == kPerimeterView || view == kAreaView) return GeoMeasureNumberText(Value(view), 7);
  return f->GetCurveRecord().ToText();
}

MbString CircleMeasure::Label(MeasureView view) {
  switch (view) {
    case kRadiusView:
      return Msg(kMsgRadius);
    case kPerimeterView:
      return Msg(kMsgCircum);
    case kAreaView:
      return Msg(kMsgArea);
    default:
      return MbString();
  }
}

bool CircleMeasure::IsNumeric() {
  return View() == kRadiusView || View() == kPerimeterView || View() == kAreaView;
}

// Rebuilds the circle's equation as a row of nodes so that the squares stand as real exponents. It
// relies on the exact beginning of the text: if the way circles are written changes, the count of
// seven below must change with it.
void CircleMeasure::BuildNode(NodeRef* out) {
  const MbString text = DefaultText();
  // The first seven characters spell the two squares, which become nodes.
  const char* tail = text.Text();
  // Stops early at the end of the text, so a shorter one gives an empty tail and nothing is read
  // past its end.
  for (int i = 0; i < 7 && *tail; ++i) ++tail;
  // The row grows from the left, each step wrapping the row so far: x, its exponent, +y, the
  // second exponent and last the unchanged rest of the text.
  NodeRef row(new RowNode(TextOf(MbString("x")), NodeRef(new PowerNode(TextOf(MbString("2"))))));
  row = NodeRef(new RowNode(row, TextOf(MbString("+y"))));
  row = NodeRef(new RowNode(row, NodeRef(new PowerNode(TextOf(MbString("2"))))));
  *out = NodeRef(new RowNode(row, TextOf(MbString(tail))));
}

DecimalNumber ConicMeasure::Value(MeasureView view) {
  const auto* c = dynamic_cast<const GeoConicFigure*>(First());
  // Ready also rejects the null left by a failed cast, so the conic is looked at only when there
  // is one. Area and perimeter exist here for kind 0 alone; the other forms give 0.
  if (!Ready(c) || c->Conic().kind != 0) return DecimalNumber(0);
  if (view == kAreaView) return c->Area();
  return view == kPerimeterView ? c->Perimeter() : DecimalNumber(0);
}

MbString ConicMeasure::Text(MeasureView view) {
  const auto* c = dynamic_cast<const GeoConicFigure*>(First());
  if (!c) return MbString();
  if (view == kNameView) return c->GetLabel();
  if (!Ready(c)) return MbString();
  if (view == kAreaView || view == kPerimeterView) return GeoMeasureNumberText(Value(view), 7);
  MbString s;
  c->Conic().EquationText(&s);
  return s;
}

MbString ConicMeasure::Label(MeasureView view) {
  if (view == kAreaView) return Msg(kMsgArea);
  return view == kPerimeterView ? Msg(kMsgCircum) : MbString();
}

bool ConicMeasure::IsNumeric() { return View() == kAreaView || View() == kPerimeterView; }

// The list depends on the form of the present conic: kind 0 also offers perimeter and area, while
// kinds 1 and 2 have just equation and name. ConicForm gives -1 without a conic, which leads to
// the empty list.
const MeasureView* ConicMeasure::Views() const {
  const int form = ConicForm(First());
  if (form == 0) return kEllipseViews;
  return form == 1 || form == 2 ? kConicViews : kNoViews;
}

DecimalNumber PolygonMeasure::Value(MeasureView view) {
  const auto* p = dynamic_cast<const GeoPolygonFigure*>(First());
  if (!p) return DecimalNumber(0);
  if (view == kAreaView) return p->Area();
  return view == kPerimeterView ? p->Perimeter() : DecimalNumber(0);
}

MbString PolygonMeasure::Text(MeasureView view) {
  const auto* p = dynamic_cast<const GeoPolygonFigure*>(First());
  if (!p || (view != kAreaView && view != kPerimeterView)) return MbString();
  // A polygon whose sides cross is marked with two stars in front of the number. The mark is in
  // the text alone, and Value returns the plain number.
  MbString s(p->IsSelfIntersecting() ? "**" : "");
  s.Append(GeoMeasureNumberText(Value(view), 7));
  return s;
}

MbString PolygonMeasure::Label(MeasureView view) {
  if (view == kAreaView) return Msg(kMsgArea);
  return view == kPerimeterView ? Msg(kMsgPerimeter) : MbString();
}

bool PolygonMeasure::IsNumeric() { return View() == kAreaView || View() == kPerimeterView; }

// Shows the vertices as a matrix with one column each, the x values in the upper row and the y
// values in the lower. A triangle gives a 2 by 3 grid.
void PolygonMeasure::BuildNode(NodeRef* out) {
  const auto* p = dynamic_cast<const GeoPolygonFigure*>(First());
  const std::vector<GeoPointFigure*> vertices = p ? p->Vertices() : std::vector<GeoPointFigure*>();
  // Covers a missing figure, a figure of another class and a polygon without vertices, so the grid
  // below has at least one column.
  if (vertices.empty()) {
    GeoMeasure::BuildNode(out);
    return;
  }
  const auto n = static_cast<int32_t>(vertices.size());
  auto* grid = new MatrixGrid(2, n);
  const NodeRef g(grid);
  for (int32_t i = 0; i < n; ++i) {
    const GeoPoint v = vertices[i]->GetPosition();
    grid->SetCell(0, i, TextOf(GeoMeasureNumberText(v.x, 4)));
    grid->SetCell(1, i, TextOf(GeoMeasureNumberText(v.y, 4)));
  }
  *out = NodeRef(new BracketNode(g));
}

bool PolygonMeasure::DependsOnMarked() const {
  GeoFigure* p = First();
  if (!p) return false;
  // Asks the polygon's own marking and leaves its mark as it was.
  const bool was = p->HasDeleteMark();
  p->PropagateDeleteMark();
  const bool marked = p->HasDeleteMark();
  // Restoring the saved bit makes the question free of lasting effects, although the figure is
  // changed for a moment inside a const method. Leaving it out would leave the polygon marked for
  // deletion.
  p->SetStateBits(kGeoStateDeleteMark, was);
  return marked;
}

// Compares vertices and not pointers, because the measured polygon may have been built from a
// selection and be a different object from the one in the document. The first match is returned,
// or null if there is none.
GeoFigure* PolygonMeasure::FindInDocument(GeoFigureStore& store) const {
  const auto* mine = dynamic_cast<const GeoPolygonFigure*>(First());
  if (!mine) return nullptr;
  GeoFigureListIter it(store.Figures());
  while (GeoFigure* f = it.Next()) {
    const auto* p = dynamic_cast<const GeoPolygonFigure*>(f);
    if (p && p->HasSameVertices(mine)) return f;
  }
  return nullptr;
}

MbString PointMeasure::Text(MeasureView view) {
  const GeoFigure* f = First();
  if (!f) return MbString();
  if (view == kNameView) return f->GetLabel();
  if (!Ready(f)) return MbString();
  return GeoMeasurePairText(f->GetPosition(), 6, true);
}

// Tests only for a missing figure. Text is stricter and also gives nothing for a point that is not
// defined at present.
GeoPoint PointMeasure::PointValue() {
  const GeoFigure* f = First();
  return f ? f->GetPosition() : GeoMeasure::PointValue();
}

void PointMeasure::BuildNode(NodeRef* out) {
  const GeoPoint p = PointValue();
  *out = ColumnMatrix(TextOf(GeoMeasureNumberText(p.x, 6)), TextOf(GeoMeasureNumberText(p.y, 6)));
}

MbString FunctionCurveMeasure::Text(MeasureView /*view*/) {
  const GeoFigure* f = First();
  // Figure code 19 is the polar curve and gets r= in front; the others get y=. The prefix is set
  // before the expression is looked up, and without a figure it is dropped again below.
  MbString s(f && f->TypeCode() == 19 ? "r=" : "y=");
  if (const auto* fn = dynamic_cast<const GeoFunctionFigure*>(f)) {
    s.Append(fn->ExpressionText());
  } else if (const auto* polar = dynamic_cast<const GeoPolarFigure*>(f)) {
    s.Append(polar->ExpressionText());
  } else if (f) {
    // The spreadsheet's function graph (kind code 101) and other curves
    // answer their expression as their name text.
    s.Append(f->NameText());
  } else {
    return MbString();
  }
  return s;
}

// The view is ignored by Text, so the 0 passed here has no influence on the result.
void FunctionCurveMeasure::BuildNode(NodeRef* out) { *out = TextOf(Text(0)); }

MbString ParametricCurveMeasure::Text(MeasureView /*view*/) {
  const auto* f = dynamic_cast<const GeoParametricFigure*>(First());
  return f ? f->ExpressionText() : MbString();
}

// The two coordinate expressions are stacked in one column, using the nodes the figure already
// provides.
void ParametricCurveMeasure::BuildNode(NodeRef* out) {
  const auto* f = dynamic_cast<const GeoParametricFigure*>(First());
  if (!f) {
    GeoMeasure::BuildNode(out);
    return;
  }
  *out = ColumnMatrix(f->XNode(), f->YNode());
}

namespace {

// The points of a trace locus as a matrix text: the x over the y row.
MbString TracePoints(const GeoTraceLocus* locus, NodeRef* node) {
  // A missing locus and a locus without a list both lead to a count of 0, which then gives an
  // empty text and, if asked for, an empty text node.
  const GeoListPlot* list = locus ? locus->List() : nullptr;
  const int32_t n = list ? list->EntryCount() : 0;
  MbString rows[2] = {MbString("["), MbString("[")};
  // The grid is made only when a node is wanted and there is at least one point. Text passes a
  // null node and so skips this work.
  MatrixGrid* grid = (node && n > 0) ? new MatrixGrid(2, n) : nullptr;
  const NodeRef g(grid);
  for (int32_t i = 0; i < n && list; ++i) {
    const GeoPoint p = Pt(list->EvalX(DecimalNumber(i)), list->EvalY(DecimalNumber(i)));
    const MbString x = GeoMeasureNumberText(p.x, 4);
    const MbString y = GeoMeasureNumberText(p.y, 4);
    if (i > 0) {
      rows[0].Append(MbString(","));
      rows[1].Append(MbString(","));
    }
    rows[0].Append(x);
    rows[1].Append(y);
    if (grid) {
      grid->SetCell(0, i, TextOf(x));
      grid->SetCell(1, i, TextOf(y));
    }
  }
  if (node) *node = grid ? NodeRef(new BracketNode(g)) : TextOf(MbString());
  if (n == 0) return MbString();
  // Each row already carries its opening bracket. The points (1,2) and (3,4) have given "[1,3" and
  // "[2,4", which join to "[[1,3][2,4]]".
  MbString s("[");
  s.Append(rows[0]);
  s.Append(MbString("]"));
  s.Append(rows[1]);
  s.Append(MbString("]]"));
  return s;
}

}  // namespace

MbString TraceCurveMeasure::Text(MeasureView /*view*/) {
  return TracePoints(dynamic_cast<const GeoTraceLocus*>(First()), nullptr);
}

// Uses the same walk over the points as Text, so node and text cannot differ in their digits. The
// returned text is not needed here.
void TraceCurveMeasure::BuildNode(NodeRef* out) { TracePoints(dynamic_cast<const GeoTraceLocus*>(First()), out); }

MbString BoxFigureMeasure::Text(MeasureView view) {
  const GeoFigure* f = First();
  if (const auto* box = dynamic_cast<const GeoMeasureBox*>(f)) {
    // The name view stops at the box's own text; any other view adds the value text behind it.
    if (view == kNameView) return box->GetText();
    MbString s = box->GetText();
    s.Append(box->ValueText12());
    return s;
  }
  if (const auto* text = dynamic_cast<const GeoTextBox*>(f)) {
    // Only figure code 58 answers with its text here. Other text boxes fall through to the empty
    // result.
    if (f->TypeCode() == 58) return text->GetText();
  }
  return MbString();
}

// There are three forms: the text alone, the expression alone, and for any other view the text
// followed by the command pieces.
MbString ExpressionFigureMeasure::Text(MeasureView view) {
  const auto* box = dynamic_cast<const GeoExpressionBox*>(First());
  if (!box) return MbString();
  if (view == kNameView) return box->GetText();
  if (view == kExpressionView) return box->ExpressionText();
  MbString s = box->GetText();
  s.Append(box->CommandPieces());
  return s;
}

MbString MathTextMeasure::Text(MeasureView /*view*/) {
  const auto* box = dynamic_cast<const GeoMathTextBox*>(First());
  return box ? box->ContentText() : MbString();
}

void MathTextMeasure::BuildNode(NodeRef* out) {
  // Without a box the caller's node stays as it was, unlike in the kinds that fall back to the
  // base class.
  if (const auto* box = dynamic_cast<const GeoMathTextBox*>(First())) *out = box->ContentRef();
}

// ---- values and texts of the kinds of two figures -------------------------------------------

DecimalNumber PointFigureMeasure::Value(MeasureView /*view*/) {
  const GeoFigure* a = First();
  const GeoFigure* f = Second();
  if (!Ready(a) || !Ready(f)) return DecimalNumber(0);
  const GeoPoint p = a->GetPosition();
  // The display code decides here and not the type code, so a figure is measured by the shape it
  // is shown as.
  const uint32_t shape = f->DisplayCode();
  if (shape == 1 || shape == 4 || shape == 5) {
    const GeoCircle c = f->GetCurveRecord();
    return GeoPointCircleDistance(p, c.centre, c.radius);
  }
  if (shape == 6 || shape == 10 || shape == 11) {
    GeoLine l = f->GetLine();
    // The line's equation gives a true distance only when it is normalised. For 3x+4y-10=0 the
    // origin yields 10 before and 2 after, and the sign, which tells the side, is dropped.
    l.Normalize();
    return DecAbs(GeoLineValueAt(p, l));
  }
  return DecimalNumber(0);
}

MbString PointFigureMeasure::Text(MeasureView view) {
  if (!Ready(First()) || !Ready(Second())) return MbString();
  // A point lies on the figure when its distance is below the tolerance, so the answer comes from
  // the same number that the length view prints.
  if (view == kIncidenceView) return YesNo(Value(view));
  return GeoMeasureNumberText(Value(view), 7);
}

MbString PointFigureMeasure::Label(MeasureView view) {
  return view == kLengthView ? Msg(kMsgDistance) : MbString();
}

DecimalNumber CircleLineMeasure::Value(MeasureView /*view*/) {
  const GeoFigure* l = First();
  const GeoFigure* c = Second();
  if (!Ready(l) || !Ready(c)) return DecimalNumber(0);
  GeoLine line = l->GetLine();
  line.Normalize();
  const GeoCircle k = c->GetCurveRecord();
  // The gap is 0 when the line just touches the circle. Dropping the sign makes the length view
  // positive, and the tangency answer in Text is a test of this same value.
  return DecAbs(GeoCircleLineGap(line, k.centre, k.radius));
}

MbString CircleLineMeasure::Text(MeasureView view) {
  if (!Ready(First()) || !Ready(Second())) return MbString();
  if (view == kTangencyView) return YesNo(Value(view));
  return view == kLengthView ? GeoMeasureNumberText(Value(view), 7) : MbString();
}

MbString CircleLineMeasure::Label(MeasureView view) {
  return view == kLengthView ? Msg(kMsgLength) : MbString();
}

DecimalNumber CirclePairMeasure::Value(MeasureView /*view*/) {
  // Cleared before anything else, so an early return or a pair with a straight figure does not
  // keep the flag of an earlier call.
  bothCircles_ = 0;
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  if (!Ready(a) || !Ready(b)) return DecimalNumber(0);
  // A figure may have been chosen for this kind by its type code and still be displayed as
  // something other than a circle. The two lambdas therefore sort the pair by display code, and
  // what is not round is treated as a line.
  const auto round = [](const GeoFigure* f) { return f->DisplayCode() == 4 || f->DisplayCode() == 5; };
  const auto lineOf = [](const GeoFigure* f) {
    GeoLine l = f->GetLine();
    l.Normalize();
    return l;
  };
  if (round(a) && round(b)) {
    bothCircles_ = 1;
    const GeoCircle c1 = a->GetCurveRecord();
    const GeoCircle c2 = b->GetCurveRecord();
    return GeoCircleCircleGap(c1.centre, c1.radius, c2.centre, c2.radius);
  }
  if (round(a) || round(b)) {
    // One round figure and one straight one: the roles are settled here, so the selection order
    // does not matter.
    const GeoFigure* circle = round(a) ? a : b;
    const GeoFigure* other = round(a) ? b : a;
    const GeoCircle c = circle->GetCurveRecord();
    return GeoCircleLineGap(lineOf(other), c.centre, c.radius);
  }
  return GeoLineLineDistance(lineOf(a), lineOf(b));
}

MbString CirclePairMeasure::Text(MeasureView view) {
  if (!Ready(First()) || !Ready(Second())) return MbString();
  // Asks for the literal "no" in place of the message text, which the other kinds use for a
  // negative answer.
  if (view == kTangencyView) return YesNo(Value(view), true);
  return view == kLengthView ? GeoMeasureNumberText(Value(view), 7) : MbString();
}

MbString CirclePairMeasure::Label(MeasureView view) {
  return view == kLengthView ? Msg(kMsgDistance) : MbString();
}

// The flag follows the data of the base class, and Load reads in the same order. It holds what the
// last call of Value found.
void CirclePairMeasure::Save(DataStream& stream) {
  GeoMeasureTwo::Save(stream);
  stream.WriteInt32(bothCircles_);
}

void CirclePairMeasure::Load(DataStream& stream) {
  GeoMeasureTwo::Load(stream);
  const int32_t both = stream.ReadInt32();
  // A failed read leaves the flag as it is, and any non-zero number is stored as 1.
  if (!stream.Failed()) bothCircles_ = both != 0 ? 1 : 0;
}

// Works in radians; Value converts the result to the display unit. Besides returning the angle it
// updates flipped_, so a call has an effect on what is saved.
DecimalNumber LinePairMeasure::LineAngle(MeasureView view) {
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  if (!Ready(a) || !Ready(b)) return DecimalNumber(0);
  // The counter-clockwise turn from the first direction onto the second,
  // folded into [0, pi).
  DecimalNumber theta = GeoAngleBetween(a->GetDirection(), b->GetDirection());
  // Lines have no sense of direction, so adding or taking off half a turn changes nothing about
  // them. In degrees, -30 becomes 150. The count of four keeps both loops finite whatever value
  // comes in.
  for (int i = 0; i < 4 && theta.IsNegative(); ++i) theta = theta + Pi();
  for (int i = 0; i < 4 && theta >= Pi(); ++i) theta = theta - Pi();
  if (acuteMode_) {
    // Picks the smaller of the two angles: 150 becomes 30 and flipped_ is set to 1, while 90
    // itself stays and clears it. Outside acute mode flipped_ keeps its earlier value.
    if (theta > Pi() / DecimalNumber(2)) {
      theta = Pi() - theta;
      flipped_ = 1;
    } else {
      flipped_ = 0;
    }
  }
  // Taken after the folding, so the two angle views of a pair add up to half a turn: 30 here
  // becomes 150.
  if (view == kSupplementaryAngleView) theta = Pi() - theta;
  return theta;
}

DecimalNumber LinePairMeasure::Value(MeasureView view) {
  if (view == kAngleView || view == kSupplementaryAngleView) return GeoAngleToDisplayUnit(LineAngle(view));
  if (view != kLengthView) return DecimalNumber(0);
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  if (!a || !b) return DecimalNumber(0);
  GeoLine l1 = a->GetLine();
  GeoLine l2 = b->GetLine();
  l1.Normalize();
  l2.Normalize();
  return DecAbs(GeoLineLineDistance(l1, l2));
}

MbString LinePairMeasure::Text(MeasureView view) {
  if (view != kAngleView && view != kSupplementaryAngleView && view != kLengthView) return MbString();
  return GeoMeasureNumberText(Value(view), 7);
}

MbString LinePairMeasure::Label(MeasureView view) {
  if (view == kAngleView || view == kSupplementaryAngleView) return Msg(kMsgAngle);
  return view == kLengthView ? Msg(kMsgDistance) : MbString();
}

bool LinePairMeasure::IsNumeric() {
  return View() == kAngleView || View() == kSupplementaryAngleView || View() == kLengthView;
}

void LinePairMeasure::Save(DataStream& stream) {
  GeoMeasureTwo::Save(stream);
  stream.WriteInt32(acuteMode_);
  stream.WriteInt32(flipped_);
}

void LinePairMeasure::Load(DataStream& stream) {
  GeoMeasureTwo::Load(stream);
  const int32_t acute = stream.ReadInt32();
  const int32_t flipped = stream.ReadInt32();
  // Both numbers are read before the test, so the two flags are replaced together or not at all.
  if (stream.Failed()) return;
  acuteMode_ = acute != 0 ? 1 : 0;
  flipped_ = flipped != 0 ? 1 : 0;
}

DecimalNumber SegmentPairMeasure::Value(MeasureView view) {
  if (!Ready(First()) || !Ready(Second())) return DecimalNumber(0);
  if (view != kAngleView && view != kSupplementaryAngleView) return LinePairMeasure::Value(view);
  const GeoPointPair s1 = GeoSegmentEnds(First());
  const GeoPointPair s2 = GeoSegmentEnds(Second());
  // Tests whether a point of the first segment is also an end of the second. If neither end is
  // shared there is no common corner, and the angle between the two lines is used.
  const auto isEnd = [&s2](const GeoPoint& p) { return GeoPointEqual(p, s2.first) || GeoPointEqual(p, s2.second); };
  GeoPoint v, a;
  if (isEnd(s1.first)) {
    v = s1.first;
    a = s1.second;
  } else if (isEnd(s1.second)) {
    v = s1.second;
    a = s1.first;
  } else {
    return LinePairMeasure::Value(view);
  }
  // The end of the second segment that is not the corner, so both vectors below start from the
  // corner and point outwards.
  const GeoPoint b = GeoPointEqual(s2.first, v) ? s2.second : s2.first;
  const GeoPoint u = GeoPointSubtract(a, v);
  const GeoPoint w = GeoPointSubtract(b, v);
  // The line angle may be either of the two angles at the corner, because lines have no sense of
  // direction. The steps below choose the one that the segments really enclose.
  const DecimalNumber value = LinePairMeasure::Value(view);
  // Half and quarter turn are converted to the display unit, since the value they are compared
  // with has been converted already.
  const DecimalNumber h = GeoAngleToDisplayUnit(Pi() / DecimalNumber(2));
  const DecimalNumber p = GeoAngleToDisplayUnit(Pi());
  const bool obtuse = GeoPointDot(u, w).IsNegative();
  const bool angle = view == kAngleView;
  // A negative dot product means more than a right angle. For rays 120 degrees apart the line
  // angle may be 60, which is below 90 and becomes 120; for the supplementary view 120 becomes 60.
  // Opposite rays give 0 first and then 180.
  if (obtuse) {
    if (angle) return value < h ? p - value : value;
    return value < h ? value : p - value;
  }
  // For rays at most a right angle apart the choice is reversed: 140 becomes 40 in the angle view,
  // and 40 becomes 140 in the supplementary one.
  if (angle) return value > h ? p - value : value;
  return value > h ? value : p - value;
}

MbString SegmentPairMeasure::Text(MeasureView view) {
  if (view == kEqualLengthView) {
    if (!Ready(First()) || !Ready(Second())) return MbString();
    const GeoPointPair s1 = GeoSegmentEnds(First());
    const GeoPointPair s2 = GeoSegmentEnds(Second());
    // Equal length means that the difference stays below the tolerance; which segment is longer
    // does not matter.
    return YesNo(GeoPointDistance(s1.first, s1.second) - GeoPointDistance(s2.first, s2.second));
  }
  if (view != kAngleView && view != kSupplementaryAngleView && view != kLengthView) return MbString();
  return GeoMeasureNumberText(Value(view), 7);
}

namespace {

// The angle of a rotation, the factor of a dilation.
DecimalNumber ParameterOf(const GeoFigure* t) {
  // Any other figure gives 0, so this result alone does not show whether there is a parameter.
  const auto* c = dynamic_cast<const GeoCenteredTransformFigure*>(t);
  return c ? c->Parameter() : DecimalNumber(0);
}

}  // namespace

// Looks for the transformation that links the two points. It is asked from both sides, because the
// selection does not say which point is the image of the other. A paired figure that cannot supply
// a transformation record is not accepted.
GeoFigure* PointPairMeasure::Transformation() const {
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  if (!a || !b) return nullptr;
  GeoFigure* t = a->FindPairedFigure(b);
  if (!t) t = b->FindPairedFigure(a);
  GeoTransform record;
  return t && t->TransformRecord(&record) ? t : nullptr;
}

// The offered views follow the figure code of the transformation: 24 adds the rotation angle, 25
// the scale factor and 21 the editing of the transformation. Points without a link have just their
// distance.
const MeasureView* PointPairMeasure::Views() const {
  const GeoFigure* t = Transformation();
  if (!t) return kLengthOnly;
  if (t->TypeCode() == 24) return kRotationViews;
  if (t->TypeCode() == 25) return kDilationViews;
  if (t->TypeCode() == 21) return kTransformViews;
  return kLengthOnly;
}

DecimalNumber PointPairMeasure::Value(MeasureView /*view*/) {
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  if (!a || !b) return DecimalNumber(0);
  return GeoPointDistance(a->GetPosition(), b->GetPosition());
}

MbString PointPairMeasure::Text(MeasureView view) {
  const GeoFigure* t = Transformation();
  switch (view) {
    case kLengthView:
      return GeoMeasureNumberText(Value(view), 7);
    case kScaleFactorView:
      return t ? GeoMeasureNumberText(ParameterOf(t), 7) : MbString();
    case kRotationAngleView:
      // The parameter is an angle in radians here and is converted for display, while the scale
      // factor above is printed as it stands.
      return t ? GeoMeasureNumberText(GeoAngleToDisplayUnit(ParameterOf(t)), 7) : MbString();
    default:
      return MbString();
  }
}

MbString PointPairMeasure::Label(MeasureView view) {
  return view == kLengthView ? Msg(kMsgDistance) : MbString();
}

void PointPairMeasure::BuildNode(NodeRef* out) {
  GeoTransform t;
  const GeoFigure* f = Transformation();
  if (!f || !f->TransformRecord(&t)) {
    GeoMeasure::BuildNode(out);
    return;
  }
  // The images of the two unit vectors are the columns of the matrix, and the image of the origin
  // is the shift. A counter-clockwise quarter turn about the origin gives u=(0,1), w=(-1,0) and a
  // shift of (0,0).
  const GeoPoint u = t.ApplyToVector(Pt(DecimalNumber(1), DecimalNumber(0)));
  const GeoPoint w = t.ApplyToVector(Pt(DecimalNumber(0), DecimalNumber(1)));
  const GeoPoint v = t.ApplyToPoint(Pt(DecimalNumber(0), DecimalNumber(0)));
  auto* grid = new MatrixGrid(2, 2);
  const NodeRef g(grid);
  // Each image goes down a column, not along a row: the upper row takes the x parts of u and w,
  // the lower row their y parts. Mixing this up would show the transposed matrix.
  grid->SetCell(0, 0, TextOf(GeoMeasureNumberText(u.x, 6)));
  grid->SetCell(0, 1, TextOf(GeoMeasureNumberText(w.x, 6)));
  grid->SetCell(1, 0, TextOf(GeoMeasureNumberText(u.y, 6)));
  grid->SetCell(1, 1, TextOf(GeoMeasureNumberText(w.y, 6)));
  // Puts the parts together as matrix times the column of x and y, plus the column of the shift.
  NodeRef row(new RowNode(NodeRef(new BracketNode(g)), ColumnMatrix(TextOf(MbString("x")), TextOf(MbString("y")))));
  row = NodeRef(new RowNode(row, TextOf(MbString("+"))));
  *out = NodeRef(new RowNode(row, ColumnMatrix(TextOf(GeoMeasureNumberText(v.x, 6)),
                                               TextOf(GeoMeasureNumberText(v.y, 6)))));
}

MbString PointCurveMeasure::Text(MeasureView view) {
  if (view != kIncidenceView) return MbString();
  const GeoFigure* a = First();
  const GeoFigure* k = Second();
  if (!a || !k) return MbString();
  // An applied measurement is answered with yes straight away, without looking for the nearest
  // point.
  if (Applied()) return Msg(kMsgYes);
  const GeoPoint p = a->GetPosition();
  // The curve supplies its point closest to p, and the distance between the two decides the answer
  // within the usual tolerance.
  const GeoPoint n = k->NearestPoint(p, nullptr);
  return YesNo(GeoPointDistance(p, n));
}

MbString ConicLineMeasure::Text(MeasureView /*view*/) {
  const GeoFigure* a = First();
  const GeoFigure* b = Second();
  // The figures may come in either order. The first is taken as the conic if it is one, otherwise
  // the second; the remaining figure is used through its line.
  const GeoFigure* conic = dynamic_cast<const GeoConicFigure*>(a) ? a : b;
  const GeoFigure* line = conic == a ? b : a;
  const auto* c = dynamic_cast<const GeoConicFigure*>(conic);
  // This kind answers an undefined pair with no, whereas the other tangency kinds give an empty
  // text. The test for the conic also covers a pair in which neither figure is one.
  if (!Ready(a) || !Ready(b) || !c) return Msg(kMsgNo);
  GeoLine l = line->GetLine();
  l.Normalize();
  return c->Conic().IsTangent(l) ? Msg(kMsgYes) : Msg(kMsgNo);
}
