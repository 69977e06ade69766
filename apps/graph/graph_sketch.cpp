// The sketches drawn into the graph window's curve layer, their equations in the edit line,
// the program read-outs and the "Enter Value" dialog of the typed sketches.
#include "apps/graph/graph_sketch.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/value_dialogs.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_handle.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// The error for a point or size that cannot be drawn. The Draw and Plot functions return it only
// when report is set and otherwise leave quietly with 0.
constexpr int kDomain = 16;
constexpr int kProgramReadouts = 36;
constexpr int kMsgEnterValue = 86;
constexpr int kMsgOk = 93;
constexpr int kMsgCancel = 94;
constexpr int kMsgLine = 698;
constexpr int kMsgCircle = 704;
constexpr int kMsgVertical = 703;
constexpr int kMsgHorizontal = 695;
// Pixels on each side of the centre, so an arm of the cross is 5 pixels long: at column 10 it
// covers 8 to 12.
constexpr int kCrossHalf = 2;

GraphPlotter* PlotterOf(GraphWindow* w) { return w ? w->Plotter() : nullptr; }

std::string NumberText(const DecimalNumber& d) {
  char out[kNumTextSize] = {};
  BcdToTextStandard(&d, out);
  return out;
}

// The engine's printed text of an expression, with x and y kept as names.
std::string Printed(ExprHandle e) {
  // While the names are held, x and y stay symbols instead of being replaced by stored values. The
  // hold must be released on every path, so nothing returns before CasReleaseNames.
  CasHoldXY();
  e.Evaluate();
  int code = 0;
  const MbString text = e.ToText(&code);
  CasReleaseNames();
  // A failed print gives an empty text, and the edit line then shows only the prefix, such as
  // "x=".
  return code == 0 ? std::string(text.Text()) : std::string();
}

void ShowEquation(GraphWindow* w, const std::string& text) {
  if (w) w->SetEditText(text.c_str());
}

UiBitmap* CurveLayer(GraphWindow* w) { return w && w->Canvas() ? w->Canvas()->CurveLayer() : nullptr; }

void Repaint(GraphWindow* w) {
  if (w && w->Canvas()) w->Canvas()->Repaint();
}

// A Bresenham line between two plot pixels set in the curve layer.
void LayerLine(GraphWindow* w, int x0, int y0, int x1, int y1) {
  UiBitmap* layer = CurveLayer(w);
  if (!layer) return;
  // Callers pass plot rows and the shift to layer rows happens here, for both ends. Passing rows
  // that are already shifted would move the line twice on a half-height window.
  y0 = SketchLayerRow(w, y0);
  y1 = SketchLayerRow(w, y1);
  // dy is kept negative, so that one error term serves every direction. From (0,0) to (3,1), dx is
  // 3, dy is -1 and the error starts at 2; the pixels set are (0,0), (1,0), (2,1) and (3,1).
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  // The ends lie on the layer or near it: the line is never longer than its size.
  for (int guard = 0; guard <= layer->width + layer->height + 2; ++guard) {
    GraphSetLayerPixel(layer, x0, y0, true);
    if (x0 == x1 && y0 == y1) break;
    // Taken once before either step: both tests must see the same error, and when both hold the
    // line moves diagonally.
    const int e2 = 2 * error;
    if (e2 >= dy) error += dy, x0 += sx;
    if (e2 <= dx) error += dx, y0 += sy;
  }
}

void LayerCross(GraphWindow* w, int x, int y) {
  LayerLine(w, x - kCrossHalf, y, x + kCrossHalf, y);
  LayerLine(w, x, y - kCrossHalf, x, y + kCrossHalf);
}

void VerticalLine(GraphWindow* w, int column) {
  // The client height rather than the layer height, because LayerLine adds the half-height shift
  // itself. Without a canvas the height is 0, but then there is no layer either and LayerLine
  // draws nothing. w must not be null.
  const int height = w->Canvas() ? w->Canvas()->clientRect.Height() : 0;
  LayerLine(w, column, 0, column, height - 1);
}

void HorizontalLine(GraphWindow* w, int row) {
  const int width = w->Canvas() ? w->Canvas()->clientRect.Width() : 0;
  LayerLine(w, 0, row, width - 1, row);
}

// The ellipse with half-axes rx and ry around a plot pixel, into the curve layer (the midpoint
// algorithm; pixels off the layer are left out).
void LayerCircle(GraphWindow* w, int cx, int cy, int rx, int ry) {
  UiBitmap* layer = CurveLayer(w);
  // HalfAxis gives -1 for a size that does not fit an integer. SketchPenCircle passes that on
  // unchecked and relies on this test.
  if (!layer || rx < 0 || ry < 0) return;
  // Half-axes far beyond the layer would only cost time: none of their pixels is on it.
  if (rx > 4 * layer->width || ry > 4 * layer->height) return;
  cy = SketchLayerRow(w, cy);
  // One quadrant is computed and mirrored into the other three. On the axes the mirrored pixels
  // coincide, which does no harm as setting a pixel twice changes nothing.
  const auto plot4 = [&](int x, int y) {
    GraphSetLayerPixel(layer, cx + x, cy + y, true);
    GraphSetLayerPixel(layer, cx - x, cy + y, true);
    GraphSetLayerPixel(layer, cx + x, cy - y, true);
    GraphSetLayerPixel(layer, cx - x, cy - y, true);
  };
  // 64 bits because the terms grow with the fourth power of the axes: for rx = ry = 400 the
  // product a2 * b2 is already 25,600,000,000.
  const int64_t a2 = int64_t{rx} * rx, b2 = int64_t{ry} * ry;
  int64_t x = 0, y = ry;
  // dx and dy are kept equal to 2 * b2 * x and 2 * a2 * y throughout, so each step needs additions
  // only. They also tell where the slope passes 1.
  int64_t dx = 0, dy = 2 * a2 * y;
  // The ellipse equation at the midpoint (1, ry - 1/2). A negative value means that the midpoint
  // lies inside, so y stays.
  int64_t d = b2 - a2 * ry + a2 / 4;
  // The flat part, where x advances every time and y only sometimes. For rx = ry = 2 it sets (0,2)
  // and (1,2) and leaves with x = 2, y = 1.
  while (dx < dy) {
    plot4(static_cast<int>(x), static_cast<int>(y));
    ++x;
    dx += 2 * b2;
    if (d < 0) {
      d += b2 + dx;
    } else {
      --y;
      dy -= 2 * a2;
      d += b2 + dx - dy;
    }
  }
  // The steep part begins, so the test value is set up anew at the midpoint (x + 1/2, y - 1). The
  // half is squared as (2x + 1) * (2x + 1) / 4 to stay in integers. In the example with both axes
  // 2 it is 25 + 0 - 16 = 9.
  d = b2 * (2 * x + 1) * (2 * x + 1) / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
  // Now y falls every time, and it has to run down to 0 to close the figure at its sides. The
  // example goes on with (2,1) and (2,0).
  while (y >= 0) {
    plot4(static_cast<int>(x), static_cast<int>(y));
    --y;
    dy -= 2 * a2;
    if (d > 0) {
      d += a2 - dy;
    } else {
      ++x;
      dx += 2 * b2;
      d += a2 - dy + dx;
    }
  }
}

// A sketch that set-up flag 26 finishes: 1 its equation now, 2 the title and a record kept
// for the next EXE in state, 0 nothing. keep fills the record.
template <typename Show, typename Keep>
void FinishSketch(GraphWindow* w, int title, int state, Show show, Keep keep) {
  // show and keep are called before this function returns, if at all, so the callers' lambdas may
  // capture their arguments by reference.
  const int flag = StupGetFlag(26);
  if (flag == 1) {
    show();
    return;
  }
  if (flag != 2 || !w || !w->Plotter()) return;
  GraphPlotter* p = w->Plotter();
  // The plotter has one trace record, and the sketch takes it over: whatever an earlier trace or
  // sketch kept there is dropped before the new record is filled.
  delete p->trace;
  p->trace = new GraphTraceState;
  keep(p->trace);
  w->ShowTitle(MsgGetText(title));
  // The state tells SketchShowKeptEquation which equation the record belongs to, so state and
  // record must be set together.
  w->operationState = state;
}

DecimalNumber RadiusFromPixels(const GraphPlotter* p, int dx, int dy) {
  // Each side is scaled by its own dot size before the root, since a pixel need not be as wide as
  // it is high in units. With both dots 0.5, an offset of 3 and 4 pixels gives 1.5 and 2, a radius
  // of 2.5.
  const DecimalNumber a = PlotMul(PlotInt(dx), p->view.values[kVwXDot]);
  const DecimalNumber b = PlotMul(PlotInt(dy), p->view.values[kVwYDot]);
  DecimalNumber sum = PlotAdd(PlotMul(a, a), PlotMul(b, b));
  BcdSqrt(&sum);
  return PlotNormalized(sum);
}

// The radius in pixels along one axis: 2.5 units at 0.1 per pixel are 25. A quotient that cannot
// be converted gives -1, which callers treat as not drawable.
int HalfAxis(const DecimalNumber& radius, const DecimalNumber& dot) {
  DecimalNumber n = PlotDiv(radius, dot);
  int32_t v = 0;
  if (BcdToInt(&n, &v) != 0) return -1;
  return v;
}

}  // namespace

int SketchLayerRow(const GraphWindow* w, int plotRow) {
  // Plot rows and layer rows are the same on a full-height window, and also without a window.
  return w && !w->FullHeight() ? plotRow + GraphHalfShift() : plotRow;
}

bool SketchColumnOf(GraphWindow* w, const DecimalNumber& x, int32_t* column) {
  GraphPlotter* p = PlotterOf(w);
  if (!p) return false;
  // The limits are inclusive and are tested only after the conversion has succeeded. On false,
  // column must not be used, as it may hold a value outside the plot area.
  return p->XToColumn(column, x) == 0 && *column >= p->area.left && *column <= p->area.right;
}

bool SketchRowOf(GraphWindow* w, const DecimalNumber& y, int32_t* row) {
  GraphPlotter* p = PlotterOf(w);
  if (!p) return false;
  return p->YToRow(row, y) == 0 && *row >= p->area.top && *row <= p->area.bottom;
}

// ---------------------------------------------------------------------------
// Points and lines

int SketchPlotPoint(int column, int row, GraphWindow* w, int report, int clear) {
  GraphPlotter* p = PlotterOf(w);
  if (!p) return 0;
  const PlotArea& a = p->area;
  if (column < a.left || column > a.right || row < a.top || row > a.bottom) return report ? kDomain : 0;
  GraphCanvas* c = w->Canvas();
  if (!c) return 0;
  // Two row systems from here on: the layers take layerRow, while DrawDot takes the plot row.
  const int layerRow = SketchLayerRow(w, row);
  // Clearing removes the pixel from both layers, as a shaded one would otherwise stay visible.
  // Setting touches the curve layer only.
  if (clear) {
    GraphSetLayerPixel(c->ShadeLayer(), column, layerRow, false);
    GraphSetLayerPixel(c->CurveLayer(), column, layerRow, false);
  } else {
    GraphSetLayerPixel(c->CurveLayer(), column, layerRow, true);
  }
  // The dot's colour is read back after the change, so the screen shows what the layers now hold.
  // Only this one dot is drawn, with no repaint of the canvas.
  c->DrawDot(column, row, p->PixelShown(column, layerRow) ? 1 : 0);
  return 0;
}

int SketchPlotAt(const DecimalNumber& x, const DecimalNumber& y, GraphWindow* w, int report, int clear) {
  int32_t column = 0, row = 0;
  // Both conversions refuse a null window, so nothing further down has to cope with one on this
  // path.
  if (!SketchColumnOf(w, x, &column) || !SketchRowOf(w, y, &row)) return report ? kDomain : 0;
  return SketchPlotPoint(column, row, w, report, clear);
}

int SketchDrawVertical(const DecimalNumber& x, GraphWindow* w, int report) {
  int32_t column = 0;
  if (!SketchColumnOf(w, x, &column)) return report ? kDomain : 0;
  VerticalLine(w, column);
  Repaint(w);
  // derivativesOn marks the kind of record: 1 when the numbers themselves are kept, 0 when a pen
  // sketch kept pixels. SketchShowKeptEquation chooses by it.
  FinishSketch(w, kMsgVertical, kSketchVerticalDone, [&] { SketchEquationVertical(x, w); },
               [&](GraphTraceState* r) { r->x = x, r->derivativesOn = 1; });
  return 0;
}

int SketchDrawHorizontal(const DecimalNumber& y, GraphWindow* w, int report) {
  int32_t row = 0;
  if (!SketchRowOf(w, y, &row)) return report ? kDomain : 0;
  HorizontalLine(w, row);
  Repaint(w);
  FinishSketch(w, kMsgHorizontal, kSketchHorizontalDone, [&] { SketchEquationHorizontal(y, w); },
               [&](GraphTraceState* r) { r->y = y, r->derivativesOn = 1; });
  return 0;
}

int SketchDrawCircle(const DecimalNumber& cx, const DecimalNumber& cy, const DecimalNumber& radius, GraphWindow* w,
                     int report) {
  GraphPlotter* p = PlotterOf(w);
  int32_t column = 0, row = 0;
  // Only the centre has to lie in the plot area; the circle itself may run over the edge, where
  // its pixels are left out.
  if (!p || !SketchColumnOf(w, cx, &column) || !SketchRowOf(w, cy, &row)) return report ? kDomain : 0;
  if (!PlotPositive(radius)) return report ? kDomain : 0;
  // One radius gives two half-axes, because the dot sizes of x and y differ: radius 1 with dots
  // 0.1 and 0.2 becomes 10 by 5 pixels.
  const int rx = HalfAxis(radius, p->view.values[kVwXDot]), ry = HalfAxis(radius, p->view.values[kVwYDot]);
  if (rx < 0 || ry < 0) return report ? kDomain : 0;
  LayerCircle(w, column, row, rx, ry);
  Repaint(w);
  FinishSketch(w, kMsgCircle, kSketchCircleDone, [&] { SketchEquationCircle(cx, cy, radius, w); },
               [&](GraphTraceState* r) { r->x = cx, r->y = cy, r->r = radius, r->derivativesOn = 1; });
  return 0;
}

int SketchDrawLine(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2, const DecimalNumber& y2,
                   GraphWindow* w, int report) {
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  // Both ends must be in the plot area. A segment that crosses it with one end outside is refused
  // as a whole rather than clipped.
  if (!SketchColumnOf(w, x1, &c1) || !SketchRowOf(w, y1, &r1) || !SketchColumnOf(w, x2, &c2) ||
      !SketchRowOf(w, y2, &r2))
    return report ? kDomain : 0;
  LayerLine(w, c1, r1, c2, r2);
  Repaint(w);
  // The record has no fields for a second point, so x2 and y2 travel in lowerBound and upperBound;
  // SketchShowKeptEquation reads them back in the same order.
  FinishSketch(w, kMsgLine, kSketchLineDone, [&] { SketchEquationLine(x1, y1, x2, y2, w); },
               [&](GraphTraceState* r) {
                 r->x = x1, r->y = y1, r->lowerBound = x2, r->upperBound = y2, r->derivativesOn = 1;
               });
  return 0;
}

int SketchDrawDistance(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                       const DecimalNumber& y2, GraphWindow* w, int report) {
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!SketchColumnOf(w, x1, &c1) || !SketchRowOf(w, y1, &r1) || !SketchColumnOf(w, x2, &c2) ||
      !SketchRowOf(w, y2, &r2))
    return report ? kDomain : 0;
  LayerCross(w, c1, r1);
  LayerCross(w, c2, r2);
  Repaint(w);
  // Set-up flag 26 plays no part here: the distance is put in the edit line at once and no record
  // is kept.
  SketchDistance(x1, y1, x2, y2, w);
  return 0;
}

// ---------------------------------------------------------------------------
// The pen's sketches

namespace {

// Flag 26 after a pen sketch: 1 the equation and the end, 2 the title and the pixels kept for
// EXE, else the end.
template <typename Show>
void FinishPenSketch(GraphWindow* w, int title, int state, UiPoint first, UiPoint second,
                     const DecimalNumber& radius, Show show) {
  // With flag 2 the operation stays open, waiting for EXE, so EndOperation is not called. In the
  // other cases, including flag 2 without a plotter, it ends here. The callers have already made
  // sure that w is not null.
  if (StupGetFlag(26) == 2 && w->Plotter()) {
    FinishSketch(w, title, state, show, [&](GraphTraceState* r) {
      // The points are kept as pixels: the first in the cursor fields, the second in the pointer
      // fields. They become numbers only when the equation is shown.
      r->cursorColumn = first.x, r->cursorRow = first.y, r->pointerColumn = second.x, r->pointerRow = second.y;
      r->r = radius;
      r->derivativesOn = 0;
    });
    return;
  }
  // The equation is shown before the operation is ended.
  if (StupGetFlag(26) == 1) show();
  w->EndOperation(0);
}

}  // namespace

void SketchPenLine(GraphWindow* w, UiPoint first, UiPoint second) {
  if (!w) return;
  LayerLine(w, first.x, first.y, second.x, second.y);
  Repaint(w);
  FinishPenSketch(w, kMsgLine, kSketchLineDone, first, second, DecimalNumber{},
                  [&] { SketchEquationLinePixels(first, second, w); });
}

void SketchPenCircle(GraphWindow* w, UiPoint centre, UiPoint through) {
  GraphPlotter* p = PlotterOf(w);
  if (!p) return;
  // The radius goes from pixels to units and back to pixels per axis. With dots 0.1 and 0.2, a
  // point 10 columns to the right gives radius 1 and half-axes 10 and 5, which is a true circle in
  // units though not on the screen.
  const DecimalNumber radius = RadiusFromPixels(p, through.x - centre.x, through.y - centre.y);
  const int rx = HalfAxis(radius, p->view.values[kVwXDot]), ry = HalfAxis(radius, p->view.values[kVwYDot]);
  LayerCircle(w, centre.x, centre.y, rx, ry);
  Repaint(w);
  FinishPenSketch(w, kMsgCircle, kSketchCircleDone, centre, through, radius,
                  [&] { SketchEquationCirclePixels(centre, radius, w); });
}

void SketchPenStraight(GraphWindow* w, UiPoint at, bool vertical) {
  if (!w) return;
  if (vertical) VerticalLine(w, at.x);
  else HorizontalLine(w, at.y);
  Repaint(w);
  // A straight line needs a single point, so at fills both places of the record; the equation
  // reads only the first.
  FinishPenSketch(w, vertical ? kMsgVertical : kMsgHorizontal, vertical ? kSketchVerticalDone : kSketchHorizontalDone,
                  at, at, DecimalNumber{}, [&] {
                    if (vertical) SketchEquationVerticalPixels(at, w);
                    else SketchEquationHorizontalPixels(at, w);
                  });
}

void SketchPenCross(GraphWindow* w, UiPoint at) {
  // Drawn without a title, a record or the end of the operation; the caller carries on from there.
  // A null window draws nothing.
  LayerCross(w, at.x, at.y);
  Repaint(w);
}

void SketchShowKeptEquation(GraphWindow* w, int state) {
  GraphPlotter* p = PlotterOf(w);
  const GraphTraceState* r = p ? p->trace : nullptr;
  if (!r) return;
  // The record holds wider integers than UiPoint, hence the casts. The points have a meaning only
  // for a pen sketch, but reading them does no harm otherwise.
  const UiPoint first = {static_cast<int16_t>(r->cursorColumn), static_cast<int16_t>(r->cursorRow)};
  const UiPoint second = {static_cast<int16_t>(r->pointerColumn), static_cast<int16_t>(r->pointerRow)};
  // Kept numbers are used as they were given, so a typed 0.123 is not rounded to the nearest
  // pixel; kept pixels go through the conversion to x and y.
  const bool numbers = r->derivativesOn != 0;
  switch (state) {
    case kSketchLineDone:
      if (numbers) SketchEquationLine(r->x, r->y, r->lowerBound, r->upperBound, w);
      else SketchEquationLinePixels(first, second, w);
      break;
    case kSketchCircleDone:
      if (numbers) SketchEquationCircle(r->x, r->y, r->r, w);
      else SketchEquationCirclePixels(first, r->r, w);
      break;
    case kSketchVerticalDone:
      if (numbers) SketchEquationVertical(r->x, w);
      else SketchEquationVerticalPixels(first, w);
      break;
    case kSketchHorizontalDone:
      if (numbers) SketchEquationHorizontal(r->y, w);
      else SketchEquationHorizontalPixels(first, w);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Equations

void SketchEquationVertical(const DecimalNumber& x, GraphWindow* w) {
  ShowEquation(w, "x=" + Printed(ExprHandle(x)));
}

void SketchEquationHorizontal(const DecimalNumber& y, GraphWindow* w) {
  ShowEquation(w, "y=" + Printed(ExprHandle(y)));
}

void SketchEquationLine(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                        const DecimalNumber& y2, GraphWindow* w) {
  // Equal x values are caught before the slope is formed, because its divisor x2 - x1 would be
  // zero.
  if (PlotEqual(x1, x2)) {
    ShowEquation(w, "x=" + Printed(ExprHandle(x1)));
    return;
  }
  // Slope and intercept: for (1,3) and (3,7), m is 4 / 2 = 2 and c is 3 - 2 * 1 = 1.
  const DecimalNumber m = PlotDiv(PlotSub(y2, y1), PlotSub(x2, x1));
  const DecimalNumber c = PlotSub(y1, PlotMul(m, x1));
  // Two nearly equal x values can still push the slope out of range. The user then gets an error
  // box and the edit line keeps its text.
  if (!PlotFinite(m) || !PlotFinite(c)) {
    SysShowError(kDomain, 0);
    return;
  }
  // "x" has to enter the handle as a name, not as the value stored in x. Printed takes its own
  // hold later, so this one ends as soon as the expression is built.
  CasHoldXY();
  const ExprHandle line = ExprHandleProduct(ExprHandle(m), ExprHandle("x", 0)).Sum(ExprHandle(c));
  CasReleaseNames();
  ShowEquation(w, "y=" + Printed(line));
}

void SketchEquationCircle(const DecimalNumber& cx, const DecimalNumber& cy, const DecimalNumber& radius,
                          GraphWindow* w) {
  const std::string text =
      "(x-" + NumberText(cx) + ")^2+(y-" + NumberText(cy) + ")^2=" + NumberText(radius) + "^2";
  // Parsing needs the hold too, since the text contains both x and y as free names.
  CasHoldXY();
  const ExprHandle parsed(text.c_str(), 0);
  CasReleaseNames();
  ShowEquation(w, Printed(parsed));
}

void SketchDistance(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                    const DecimalNumber& y2, GraphWindow* w) {
  const DecimalNumber dx = PlotSub(x2, x1), dy = PlotSub(y2, y1);
  const DecimalNumber sum = PlotAdd(PlotMul(dx, dx), PlotMul(dy, dy));
  // Only the root is left to the engine: for (0,0) and (3,4) the decimal sum 25 goes in and the
  // distance is 5.
  ShowEquation(w, "D=" + Printed(ExprHandle(sum).Apply1(kOpSqrt)));
}

namespace {

DecimalNumber ColumnX(GraphWindow* w, int column) {
  // Without a plotter the value stays zero-initialised; the equation functions still get a defined
  // number.
  DecimalNumber x{};
  if (GraphPlotter* p = PlotterOf(w)) p->ColumnToX(&x, column);
  return x;
}

DecimalNumber RowY(GraphWindow* w, int row) {
  DecimalNumber y{};
  if (GraphPlotter* p = PlotterOf(w)) p->RowToY(&y, row);
  return y;
}

}  // namespace

void SketchEquationVerticalPixels(UiPoint point, GraphWindow* w) { SketchEquationVertical(ColumnX(w, point.x), w); }

void SketchEquationHorizontalPixels(UiPoint point, GraphWindow* w) {
  SketchEquationHorizontal(RowY(w, point.y), w);
}

void SketchEquationLinePixels(UiPoint first, UiPoint second, GraphWindow* w) {
  // Two points of one column make a vertical line, never a division by zero.
  if (first.x == second.x) {
    // Columns are compared instead of x values, so the case is decided exactly, without arithmetic
    // on decimals.
    SketchEquationVertical(ColumnX(w, first.x), w);
    return;
  }
  SketchEquationLine(ColumnX(w, first.x), RowY(w, first.y), ColumnX(w, second.x), RowY(w, second.y), w);
}

void SketchEquationCirclePixels(UiPoint centre, const DecimalNumber& radius, GraphWindow* w) {
  // Only the centre is converted. The radius is already in units, as SketchPenCircle computed it.
  SketchEquationCircle(ColumnX(w, centre.x), RowY(w, centre.y), radius, w);
}

void SketchDistancePixels(UiPoint first, UiPoint second, GraphWindow* w) {
  SketchDistance(ColumnX(w, first.x), RowY(w, first.y), ColumnX(w, second.x), RowY(w, second.y), w);
}

// ---------------------------------------------------------------------------
// Program read-outs

namespace {

void ShowReadoutPair(GraphWindow* w, int first, const DecimalNumber* x, const DecimalNumber* y, const char* label1,
                     const char* label2) {
  GraphPlotter* p = PlotterOf(w);
  if (!p || !w->Canvas()) return;
  // With coordinates switched off no field is made or changed, yet the window is still redrawn and
  // the state still set below.
  if (p->format & kFormatCoordinates) {
    const DecimalNumber* values[2] = {x, y};
    const char* labels[2] = {label1, label2};
    for (int k = 0; k < 2; ++k) {
      // A null value leaves its field alone: one shown earlier keeps its old number, and none is
      // created.
      if (!values[k]) continue;
      // A reference to the window's slot, so that a new field is remembered there. The next call
      // finds it and only changes label and number instead of adding a second one to the canvas.
      NumberReadout*& field = w->readouts[first + k];
      if (!field) {
        field = new NumberReadout(w->ReadoutRect(first + k), "", GraphWindow::kReadoutId, GraphWindow::kReadoutStyle);
        w->Canvas()->Add(field, false);
      }
      field->SetLabelAndNumber(labels[k] ? labels[k] : "", *values[k], 0);
    }
  }
  if (UiScreen* s = UiGetScreen(); s && (w->status & kUiVisible)) {
    s->Invalidate(w->realRect);
    // Drawn at once and not left to the next paint, but only while the window is visible.
    w->Draw();
  }
  w->operationState = kProgramReadouts;
}

}  // namespace

void GraphShowReadouts(GraphWindow* w, const DecimalNumber* x, const DecimalNumber* y, const char* label1,
                       const char* label2) {
  ShowReadoutPair(w, 0, x, y, label1, label2);
}

void GraphShowReadoutsLower(GraphWindow* w, const DecimalNumber* x, const DecimalNumber* y, const char* label1,
                            const char* label2) {
  // Slots 2 and 3, so this pair can stand beside the one of GraphShowReadouts, which uses 0 and 1.
  ShowReadoutPair(w, 2, x, y, label1, label2);
}

// ---------------------------------------------------------------------------
// EnterValueDialog

namespace {

constexpr uint16_t kFieldStyle = 0x102;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr int16_t kFieldBytes = 64;
constexpr int kFieldHeight = 12;
constexpr int kRowStep = 15;
constexpr int kLabelFont = 6;
constexpr uint16_t kMsgFocusGained = 16;
constexpr uint16_t kKeyEndOfText = 603;
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;

// A signal message packs the sender's id and the signal into one number: id 3 with signal 13 is
// the base plus 61. Message takes the two apart again.
uint16_t ClickOf(uint16_t id) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + kSignalPress); }

void Focus(UiObject* object) {
  if (ObjectManager* manager = UiGetObjectManager(); manager && object) manager->SetFocus(object);
}

std::string KeyText(uint16_t code) {
  if (code == 0) return "";
  // A code above 0xFF is a two-byte character and its high byte comes first: 0xE41A becomes the
  // bytes E4 and 1A.
  if (code > 0xFF) return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

}  // namespace

EnterValueDialog::EnterValueDialog(int fields, DecimalNumber* values, uint16_t initialKey)
    : Dialog(1, 1, MsgGetText(kMsgEnterValue), nullptr, 2, 0), values_(values), initialPending_(initialKey != 0) {
  static const char* const three[] = {"x-value:", "y-value:", "Radius"};
  static const char* const four[] = {"x1:", "y1:", "x2:", "y2:"};
  // Anything but 4 gives the three circle fields. values must have room for as many numbers as
  // there are fields and has to outlive the dialog, since only the pointer is kept.
  const int count = fields == 4 ? 4 : 3;
  const char* const* labels = count == 4 ? four : three;
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  int widest = 0;
  // The widest label sets the left edge of all the fields, so they line up whatever the texts.
  for (int k = 0; k < count; ++k) widest = std::max(widest, UiTextWidthInFont(labels[k], kLabelFont));
  const int left = L + 4 + widest + 3;
  fields_.resize(static_cast<size_t>(count));
  // Children are added in front of each other: the last row first.
  for (int row = count - 1; row >= 0; --row) {
    // Rows are 15 pixels apart: row 2 has its label at T + 35 and its field from T + 33 to T + 45.
    const int y = T + 5 + kRowStep * row;
    const std::string text = row == 0 ? KeyText(initialKey) : std::string();
    auto* field = new SelectAllField(UiRect::Of(left, y - 2, R - 4, y - 2 + kFieldHeight), text.c_str(),
                                     static_cast<uint16_t>(kFirstId + row), kFieldStyle, kFieldBytes, true);
    Add(field, false);
    // Stored by row, so fields_ runs from top to bottom although the rows are created from the
    // last to the first. The focus moves and the order of values depend on that.
    fields_[static_cast<size_t>(row)] = field;
    auto* label = new UiTextButton(L + 4, y, labels[row], 0, kLabelStyle);
    label->RemoveStatus(kUiCanFocus);
    Add(label, false);
  }
  const int bottom = clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(L + 30, bottom - 15, L + 69, bottom - 3), MsgGetText(kMsgOk),
                          ValueDialog::kOkId, kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(L + 76, bottom - 15, L + 115, bottom - 3), MsgGetText(kMsgCancel),
                              ValueDialog::kCancelId, kButtonStyle);
  // The buttons never take the focus, so it stays among the fields while they are tapped.
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  Add(cancel, false);
  SetFocusTarget(fields_.front());
}

bool EnterValueDialog::Accept() {
  // Every field must hold a number before any value changes: an empty one is asked for.
  std::vector<DecimalNumber> read(fields_.size());
  for (size_t k = 0; k < fields_.size(); ++k)
    if (!ReadNumberField(fields_[k], &read[k])) return false;
  // A second pass, reached only when every field was read: a bad third field must not leave the
  // first two values changed. A null values_ is allowed and simply drops the numbers.
  for (size_t k = 0; k < fields_.size(); ++k)
    if (values_) values_[k] = read[k];
  return true;
}

int16_t EnterValueDialog::Message(UiMessage& m) {
  if (m.type == kMsgFocusGained && initialPending_) {
    // The key that opened the dialog stands in the first field; the cursor goes behind it.
    initialPending_ = false;
    if (MessageQueue* q = UiGetMessageQueue()) {
      UiMessage key;
      key.type = kUiMsgCommand;
      // Queued instead of sent directly, so that the field handles it after the focus message
      // below has been passed on.
      key.SetCommand(kKeyEndOfText);
      key.target = fields_.front();
      q->Push(key);
    }
    return Dialog::Message(m);
  }
  if (m.type == ClickOf(ValueDialog::kOkId)) {
    // When a field cannot be read the click is swallowed and the dialog stays open. Otherwise it
    // goes on to Dialog as an ordinary OK.
    if (!Accept()) return 0;
    return Dialog::Message(m);
  }
  if (m.type >= kUiMsgSignalBase) {
    // The reverse of ClickOf. Taking the signal as m.type & 15 without subtracting the base works
    // only while the base is a multiple of 16.
    const uint16_t id = static_cast<uint16_t>((m.type - kUiMsgSignalBase) >> 4), signal = m.type & 15;
    const int index = id - kFirstId;
    // Signals from the two buttons and from other senders fall outside this range and go on to
    // Dialog.
    if (index >= 0 && index < static_cast<int>(fields_.size())) {
      SelectAllField* field = fields_[static_cast<size_t>(index)];
      switch (signal) {
        case kSignalUp:
          if (index > 0) Focus(fields_[static_cast<size_t>(index - 1)]);
          // Consumed even in the first field, so the focus does not wrap round; the last field
          // does the same for down.
          return 0;
        case kSignalDown:
          if (index + 1 < static_cast<int>(fields_.size())) Focus(fields_[static_cast<size_t>(index + 1)]);
          return 0;
        case kSignalExe: {
          DecimalNumber v{};
          // An entry that cannot be read keeps the focus where it is.
          if (!ReadNumberField(field, &v)) return 0;
          // The entry is replaced by the number it was read as, in standard form. The caller's
          // values are not touched yet; that happens in Accept.
          field->SetText(NumberText(v).c_str());
          field->RepaintNow();
          if (index + 1 < static_cast<int>(fields_.size())) Focus(fields_[static_cast<size_t>(index + 1)]);
          else Focus(this);
          return 0;
        }
        default: break;
      }
    }
  }
  return Dialog::Message(m);
}
