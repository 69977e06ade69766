// The plotting context: screen geometry, the view window loaded, checked and stored, the
// plot area and the conversions between pixels and graph units.
#include "apps/graph/graph_plotter.h"

#include <climits>

#include "apps/graph/graph_function.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kDefaultScreenWidth = 160;
constexpr int kDefaultScreenHeight = 240;
// Two exponents further apart than this leave no digit of the difference in the sum.
constexpr int kPrecisionDigits = 12;
// Pixels beyond the plot area that the loose conversions still accept.
constexpr int kLooseSlack = 100;
constexpr int kLogDecadesForUnitScale = 20;

// The precision test of the load: the ends are so far above their distance that a scale step
// added to the lower end lands exactly on the upper one.
bool PrecisionLost(const DecimalNumber& low, const DecimalNumber& high, const DecimalNumber& distance,
                   const DecimalNumber& scale) {
  // Both ends must lie more than 12 exponents above their distance. For 1E15 and 1E15 + 100 the
  // difference is 13, so a scale of 100, which lands on the upper end, counts as lost, while a
  // scale of 10 does not.
  const int e = PlotExponent(distance);
  if (PlotExponent(low) - e <= kPrecisionDigits || PlotExponent(high) - e <= kPrecisionDigits) return false;
  return PlotEqual(PlotAdd(low, scale), high);
}

// The automatic scale of a logarithmic axis: 1 below 20 decades, -1 below half the area's
// extent, else an error value (no ticks).
DecimalNumber LogScale(const DecimalNumber& span, int halfExtent) {
  if (PlotLess(span, PlotInt(kLogDecadesForUnitScale))) return PlotInt(1);
  if (PlotLess(span, PlotInt(halfExtent))) return PlotInt(-1);
  DecimalNumber error;
  BcdSetError(3, &error);
  return error;
}

// The y range of a record widened (or narrowed) about its centre to rows rows of ydot.
void SetYRangeRows(ViewWindowRecord* r, int rows) {
  // The dot stays as it is and only the ends move. With y from 0 to 10, a dot of 0.1 and 200 rows,
  // the centre is 5 and the half range 10, giving -5 to 15.
  DecimalNumber& ymin = r->values[kVwYMin];
  DecimalNumber& ymax = r->values[kVwYMax];
  const DecimalNumber centre = PlotDiv(PlotAdd(ymin, ymax), PlotInt(2));
  const DecimalNumber half = PlotDiv(PlotMul(PlotInt(rows), r->values[kVwYDot]), PlotInt(2));
  ymin = PlotSub(centre, half);
  ymax = PlotAdd(centre, half);
}

}  // namespace

int GraphScreenWidth() {
  const UiScreen* s = UiGetScreen();
  return s ? s->Width() : kDefaultScreenWidth;
}

int GraphScreenHeight() {
  const UiScreen* s = UiGetScreen();
  return s ? s->Height() : kDefaultScreenHeight;
}

int GraphFullRows() { return GraphEvenDown(GraphScreenHeight() - 64); }

int GraphHalfBottom() { return GraphEvenDown((GraphScreenHeight() - 50) / 2 - 18); }

// Half of the rows by which the full-height area exceeds the half-height one, which is the offset
// between two areas sharing a middle.
int GraphHalfShift() { return (GraphFullRows() - GraphHalfBottom()) / 2; }

// For a screen height of 240 this is 95 + 33 = 128.
int GraphFullHeightThreshold() { return (GraphScreenHeight() - 50) / 2 + 33; }

// The flags do not all read the same way: connect is set when flag 25 is 0, the axes for every
// nonzero value of flag 16, and the other flags count only when they are exactly 1. The two
// logarithmic bits come from the view window items instead.
uint16_t GraphReadFormat() {
  uint16_t f = 0;
  if (StupGetFlag(25) == 0) f |= kFormatConnect;
  if (StupGetFlag(22) == 1) f |= kFormatDerivative;
  if (StupGetFlag(14) == 1) f |= kFormatCoordinates;
  if (StupGetFlag(17) == 1) f |= kFormatLabels;
  if (StupGetFlag(13) == 1) f |= kFormatFunction;
  if (StupGetFlag(21) == 1) f |= kFormatSimul;
  if (StupGetFlag(16) != 0) f |= kFormatAxes;
  if (StupGetFlag(15) == 1) f |= kFormatGrid;
  if (StupGetFlag(18) == 1) f |= kFormatLeadingCursor;
  if (ViewWindowGetItem1() != 0) f |= kFormatLogX;
  if (ViewWindowGetItem2() != 0) f |= kFormatLogY;
  return f;
}

// Clears what rounding leaves of a sum that should be zero: with a step of 0.1 a value of 1E-14
// becomes 0, since its exponent is more than 8 below that of the step.
void SnapToZero(DecimalNumber* value, const DecimalNumber& step) {
  if (PlotExponent(*value) < PlotExponent(step) - 8) BcdSetZero(value);
}

GraphPlotter::GraphPlotter(GraphWindow* ownerWindow) : owner(ownerWindow) {
  // The empty brackets set every slot to null. The plotter owns the functions in the first
  // functionCount slots and deletes them in its destructor.
  functions = new GraphFunction*[kMaxFunctions]();
  points = new PlotPoint[kPointBufferSize];
  angleUnit = StupGetFlag(2);
  format = GraphReadFormat();
  // A view window the memory cannot give leaves the record empty; drawing reports it later.
  if (LoadViewWindow(nullptr, 0) == 0) ViewWindowSaveOriginal(view, 0);
  BcdSetZero(&tracedValue);
}

GraphPlotter::~GraphPlotter() {
  for (int i = 0; i < functionCount; ++i) delete functions[i];
  functionCount = 0;
  delete[] functions;
  delete[] points;
  delete trace;
}

// Without an owner the layout is the half-height one and there is no canvas.
int GraphPlotter::OwnerFullHeight() const { return owner ? owner->FullHeight() : 0; }

GraphCanvas* GraphPlotter::Canvas() const { return owner ? owner->Canvas() : nullptr; }

PlotArea GraphPlotter::AreaOfLayout(bool fullHeight) {
  const int w = GraphScreenWidth(), h = GraphScreenHeight();
  PlotArea a;
  a.right = static_cast<int16_t>(w - 5);
  // The width comes out as GraphEvenDown(w - 5), the same count LoadViewWindow divides the x range
  // by; the two must stay equal or columns and x values drift apart. Any pixel lost to the
  // rounding goes to the left margin.
  a.left = static_cast<int16_t>(w - GraphEvenDown(w - 5) - 5);
  // Chosen so that top plus GraphFullRows() is h - 64, the bottom of the full-height area.
  a.top = static_cast<int16_t>(h - GraphFullRows() - 64);
  a.bottom = static_cast<int16_t>(fullHeight ? h - 64 : GraphHalfBottom());
  a.width = static_cast<int16_t>(a.right - a.left);
  a.height = static_cast<int16_t>(a.bottom - a.top);
  return a;
}

void GraphPlotter::SetPlotArea(int fullHeight) { area = AreaOfLayout(fullHeight || OwnerFullHeight()); }

// Tests the record as the user stores it, before any logarithm is taken. The sign of a scale is
// ignored on a logarithmic axis, because LoadViewWindow replaces that scale with its own. A zero T
// step is refused since stepping by it would never advance.
int GraphViewWindowRefusal(const ViewWindowRecord& r) {
  const DecimalNumber* v = r.values;
  const bool logX = ViewWindowGetItem1() != 0;
  const bool logY = ViewWindowGetItem2() != 0;
  if (logX && (!PlotPositive(v[kVwXMin]) || !PlotPositive(v[kVwXMax]))) return kGraphErrorLogValue;
  if (logY && (!PlotPositive(v[kVwYMin]) || !PlotPositive(v[kVwYMax]))) return kGraphErrorLogValue;
  if ((!logX && PlotNegative(v[kVwXScl])) || (!logY && PlotNegative(v[kVwYScl]))) return kGraphErrorNegativeScale;
  if (PlotIsZero(v[kVwTStep])) return kGraphErrorViewWindow;
  return 0;
}

// Works on a local record, so view, format and *out change only when every test has passed. The
// plot area is the exception: it is set once the first checks pass and stays set if a later one
// fails.
int GraphPlotter::LoadViewWindow(ViewWindowRecord* out, int fullHeight) {
  ViewWindowRecord r;
  if (const int code = ViewWindowRead(&r)) return code;
  if (const int code = GraphViewWindowRefusal(r)) return code;
  DecimalNumber* v = r.values;
  const bool logX = ViewWindowGetItem1() != 0;
  const bool logY = ViewWindowGetItem2() != 0;
  SetPlotArea(fullHeight);

  // From here on the ends of a logarithmic axis are exponents: 1 to 1000 becomes 0 to 3, and the
  // dot is a fraction of a decade.
  if (logX) {
    v[kVwXMin] = PlotLog10(v[kVwXMin]);
    v[kVwXMax] = PlotLog10(v[kVwXMax]);
  }
  const DecimalNumber xSpan = PlotSub(v[kVwXMax], v[kVwXMin]);
  v[kVwXDot] = PlotDiv(xSpan, PlotInt(GraphEvenDown(GraphScreenWidth() - 5)));
  // A dot that is not positive has two causes: ends that are equal or reversed, or a correct range
  // too small to leave a positive dot after the division. Each has its own error.
  if (!PlotPositive(v[kVwXDot])) return PlotLess(v[kVwXMin], v[kVwXMax]) ? kGraphErrorOutOfRange : kGraphErrorMinMax;
  if (PrecisionLost(v[kVwXMin], v[kVwXMax], xSpan, v[kVwXScl])) return kGraphErrorRange;

  if (logY) {
    v[kVwYMin] = PlotLog10(v[kVwYMin]);
    v[kVwYMax] = PlotLog10(v[kVwYMax]);
  }
  const DecimalNumber ySpan = PlotSub(v[kVwYMax], v[kVwYMin]);
  // Divided by the half-height rows even for a full-height load. The full height then shows more
  // of the y axis at the same dot instead of stretching the graph.
  v[kVwYDot] = PlotDiv(ySpan, PlotInt(GraphHalfBottom() - area.top));
  if (!PlotPositive(v[kVwYDot])) return PlotLess(v[kVwYMin], v[kVwYMax]) ? kGraphErrorViewWindow : kGraphErrorMinMax;
  if (PrecisionLost(v[kVwYMin], v[kVwYMax], ySpan, v[kVwYScl])) return kGraphErrorRange;

  // A drawing pass works on the full-height rows; a half-height window shows their middle.
  if (fullHeight || OwnerFullHeight()) SetYRangeRows(&r, GraphFullRows());

  if (logX) v[kVwXScl] = LogScale(PlotSub(v[kVwXMax], v[kVwXMin]), area.width / 2);
  if (logY) {
    // Taken after the range was set to the full rows, so the decades counted include the added
    // ones.
    v[kVwYScl] = LogScale(PlotSub(v[kVwYMax], v[kVwYMin]), area.height / 2);
    // Widening can push an exponent so far that its power of ten is no longer a positive number;
    // such a window is refused.
    for (int k : {kVwYMin, kVwYMax})
      if (!PlotPositive(PlotPow10(v[k]))) return kGraphErrorViewWindow;
  }

  // Stepping always runs from tθmin towards tθmax.
  const bool down = PlotLess(v[kVwTMax], v[kVwTMin]);
  // With equal T ends neither test holds and the step keeps its sign. From 0 to -6 a step of 0.1
  // becomes -0.1.
  const bool up = PlotLess(v[kVwTMin], v[kVwTMax]);
  if ((down && PlotPositive(v[kVwTStep])) || (up && PlotNegative(v[kVwTStep]))) {
    v[kVwTStep] = PlotNeg(v[kVwTStep]);
  }

  view = r;
  format = static_cast<uint16_t>((format & ~(kFormatLogX | kFormatLogY)) | (logX ? kFormatLogX : 0) |
                                 (logY ? kFormatLogY : 0));
  if (out) *out = r;
  return 0;
}

// The way back from LoadViewWindow: the range of a full-height window is cut to the half-height
// rows, and logarithmic ends become plain numbers again, so that a stored window loads as the same
// view.
int GraphPlotter::StoreViewWindow(const ViewWindowRecord& record) {
  ViewWindowRecord r = record;
  DecimalNumber* v = r.values;
  if (OwnerFullHeight()) {
    SetYRangeRows(&r, GraphHalfBottom() - area.top);
    // Ends with an exponent of 998 or more are replaced by large fixed values, negative for the
    // minimum and positive for the maximum, which keeps their order.
    if (PlotExponent(v[kVwYMin]) >= 998) BcdFromText("-9.99999999999992\xE4\x04" "996", &v[kVwYMin]);
    if (PlotExponent(v[kVwYMax]) >= 998) BcdFromText("9.99999999999992\xE4\x04" "996", &v[kVwYMax]);
  }
  // On a log axis the scale and the dot are the user's, not the plotter's automatic ones.
  const auto fromVariable = [&](int k) {
    // A variable that cannot be read leaves the value of the record in place.
    DecimalNumber stored;
    if (McsGetSystemNumber(ViewWindowRecord::kNames[k], &stored) == kMcsOk) v[k] = stored;
  };
  if (LogX()) {
    v[kVwXMin] = PlotPow10(v[kVwXMin]);
    v[kVwXMax] = PlotPow10(v[kVwXMax]);
    fromVariable(kVwXScl);
    fromVariable(kVwXDot);
  }
  if (LogY()) {
    v[kVwYMin] = PlotPow10(v[kVwYMin]);
    v[kVwYMax] = PlotPow10(v[kVwYMax]);
    fromVariable(kVwYScl);
    fromVariable(kVwYDot);
  }
  ViewWindowWrite(r);
  return 0;
}

// Expects a record in the plotter's form, with logarithmic ends as exponents, unlike
// GraphViewWindowRefusal.
int GraphPlotter::ValidateViewWindow(const ViewWindowRecord& record) const {
  const DecimalNumber* v = record.values;
  for (int k : {kVwTMax, kVwTMin, kVwTStep, kVwXDot, kVwXMax, kVwXMin, kVwYDot, kVwYMax, kVwYMin})
    if (PlotExponent(v[k]) >= 998) return kGraphErrorOutOfRange;
  const bool logX = ViewWindowGetItem1() != 0;
  const bool logY = ViewWindowGetItem2() != 0;
  // The scale of a logarithmic axis is left out because LogScale may have set it to an error value
  // on purpose, meaning no ticks.
  if ((!logX && PlotExponent(v[kVwXScl]) >= 998) || (!logY && PlotExponent(v[kVwYScl]) >= 998))
    return kGraphErrorOutOfRange;
  if (!PlotPositive(v[kVwXDot]) || !PlotPositive(v[kVwYDot]) || PlotIsZero(v[kVwTStep])) return kGraphErrorMinMax;
  // An exponent can be small while its power is not: an end of 1000 stands for 10 to the 1000th,
  // so the power is tested as well.
  if (logX && (PlotExponent(PlotPow10(v[kVwXMin])) >= 998 || PlotExponent(PlotPow10(v[kVwXMax])) >= 998))
    return kGraphErrorOutOfRange;
  if (logY && (PlotExponent(PlotPow10(v[kVwYMin])) >= 998 || PlotExponent(PlotPow10(v[kVwYMax])) >= 998))
    return kGraphErrorOutOfRange;
  return 0;
}

// Counts dots from the low end, rounds, and adds the count to the left edge or takes it from the
// bottom one. With ymin 0, a dot of 0.1 and a bottom of 176, y = 5 is 50 dots up, row 126. *pixel
// is also written for a point outside the area, but not when the value is not finite or the pixel
// does not fit 32 bits.
PixelStatus GraphPlotter::ToPixel(int32_t* pixel, const DecimalNumber& value, bool vertical, int slack) const {
  DecimalNumber v = value;
  if (vertical ? LogY() : LogX()) v = PlotLog10(v);
  const DecimalNumber& low = view.values[vertical ? kVwYMin : kVwXMin];
  const DecimalNumber& dot = view.values[vertical ? kVwYDot : kVwXDot];
  v = PlotDiv(PlotSub(v, low), dot);
  if (!PlotFinite(v)) return vertical ? kPixelYNotFinite : kPixelXNotFinite;
  BcdRound(&v);
  BcdNormalize(&v);
  const bool positive = PlotPositive(v);
  const PixelStatus beyondHigh = vertical ? kPixelAbove : kPixelRight;
  const PixelStatus beyondLow = vertical ? kPixelBelow : kPixelLeft;
  int32_t n = 0;
  // The count is too large for an integer, so only its sign tells on which side the point lies.
  if (BcdToInt(&v, &n) != 0) return positive ? beyondHigh : beyondLow;
  // The pixel itself must fit 32 bits too: a count near the limit moved by the area's edge.
  const int64_t p = vertical ? static_cast<int64_t>(area.bottom) - n : static_cast<int64_t>(area.left) + n;
  if (p < INT32_MIN || p > INT32_MAX) return positive ? beyondHigh : beyondLow;
  *pixel = static_cast<int32_t>(p);
  if (vertical) {
    // Rows grow downwards, so a smaller row than the top is above the area.
    if (p < area.top - slack) return kPixelAbove;
    if (p > area.bottom + slack) return kPixelBelow;
  } else {
    if (p > area.right + slack) return kPixelRight;
    if (p < area.left - slack) return kPixelLeft;
  }
  return 0;
}

PixelStatus GraphPlotter::XToColumn(int32_t* pixel, const DecimalNumber& x) const {
  return ToPixel(pixel, x, false, 0);
}

PixelStatus GraphPlotter::YToRow(int32_t* pixel, const DecimalNumber& y) const { return ToPixel(pixel, y, true, 0); }

// Points up to 100 pixels outside still count as inside, and their true column is returned, not
// one moved to the edge.
PixelStatus GraphPlotter::XToColumnLoose(int32_t* pixel, const DecimalNumber& x) const {
  return ToPixel(pixel, x, false, kLooseSlack);
}

PixelStatus GraphPlotter::YToRowLoose(int32_t* pixel, const DecimalNumber& y) const {
  return ToPixel(pixel, y, true, kLooseSlack);
}

// The inverse of XToColumn: with a left edge of 1, a dot of 0.1 and xmin -5, column 51 gives 50
// dots, thus 0.
void GraphPlotter::ColumnToX(DecimalNumber* x, int32_t column) const {
  const DecimalNumber& dot = view.values[kVwXDot];
  DecimalNumber v = PlotAdd(PlotMul(PlotSub(PlotInt(column), PlotInt(area.left)), dot), view.values[kVwXMin]);
  // Snapped before the power is taken, so that on a logarithmic axis a leftover near 0 gives
  // exactly 10 to the 0, which is 1.
  SnapToZero(&v, dot);
  if (LogX()) v = PlotPow10(v);
  *x = v;
}

void GraphPlotter::RowToY(DecimalNumber* y, int32_t row) const {
  const DecimalNumber& dot = view.values[kVwYDot];
  // Counted upwards from the bottom edge, as ToPixel does.
  DecimalNumber v = PlotAdd(PlotMul(PlotSub(PlotInt(area.bottom), PlotInt(row)), dot), view.values[kVwYMin]);
  SnapToZero(&v, dot);
  if (LogY()) v = PlotPow10(v);
  *y = v;
}

// The difference is measured against a, so swapping the arguments can change the answer near the
// limit.
bool GraphPlotter::IsRelativelyClose(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber tolerance;
  BcdFromText("1\xE4\x04-6", &tolerance);
  return PlotLess(PlotAbs(PlotDiv(PlotSub(b, a), a)), tolerance);
}
