// The plotter's raster primitives: pixels of the curve and shade layers, lines with their
// styles, joins to the area's edge, inequality shading, marks, rectangles, the leading cursor
// and the automatic range.
#include <cstdlib>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/plot_decimal.h"
#include "storage/setup_flags.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kUnionFlag = 33;

// The five rows (top first) of each mark; bit 0 is column x + 2, bit 4 column x - 2.
struct MarkRows {
  int mark;
  uint8_t rows[5];
};
const MarkRows kMarks[] = {
    {1, {0x1F, 0x11, 0x11, 0x11, 0x1F}},  // hollow square
    {2, {0x11, 0x0A, 0x04, 0x0A, 0x11}},  // cross
    {3, {0x00, 0x0E, 0x0E, 0x0E, 0x00}},  // dot
    {5, {0x00, 0x0E, 0x0A, 0x0E, 0x00}},  // small square
};
// Used for a mark number that kMarks does not list: row 2, bit 2 is the point (x, y) itself.
const uint8_t kPixelMark[5] = {0x00, 0x00, 0x04, 0x00, 0x00};

bool Odd(int v) { return (v & 1) != 0; }

// Brackets the screen's drawing around a run of pixels.
class DrawBracket {
 public:
  // Without a canvas or a screen screen_ stays null, and both the constructor and the destructor
  // then do nothing. The class is not copyable, so each BeginDraw gets one EndDraw.
  explicit DrawBracket(GraphCanvas* canvas) : canvas_(canvas), screen_(canvas ? UiGetScreen() : nullptr) {
    if (screen_) screen_->BeginDraw(canvas_);
  }
  ~DrawBracket() {
    if (screen_) screen_->EndDraw();
  }
  DrawBracket(const DrawBracket&) = delete;
  DrawBracket& operator=(const DrawBracket&) = delete;

 private:
  GraphCanvas* canvas_;
  UiScreen* screen_;
};

}  // namespace

bool GraphPlotter::PixelShown(int x, int y) const {
  const GraphCanvas* c = Canvas();
  return c && (GraphLayerPixel(c->CurveLayer(), x, y) || GraphLayerPixel(c->ShadeLayer(), x, y));
}

// Clips to the area with its edges included, so callers such as PlotStyled and DrawMark may pass
// neighbours that fall outside. A drawMode of 1 sets the pixel in the chosen layer, other values
// clear it.
void GraphPlotter::PlotPixel(int x, int y) {
  if (y > area.bottom || y < area.top || x < area.left || x > area.right) return;
  GraphCanvas* c = Canvas();
  if (!c) return;
  UiBitmap* target = layer == 1 ? c->ShadeLayer() : c->CurveLayer();
  if (!target) return;
  GraphSetLayerPixel(target, x, y, drawMode == 1);
  if (plotFlags & kPlotNoShow) return;
  // The dot shows both layers together, so clearing a shade pixel leaves the screen dot lit where
  // the curve layer has one. The layers keep unshifted rows; only the screen row moves when the
  // owner is not at full height.
  c->DrawDot(x, OwnerFullHeight() ? y : y - GraphHalfShift(), PixelShown(x, y) ? 1 : 0);
}

void GraphPlotter::PlotStyled(int x, int y, int style) {
  // In a shade phase, styles 2, 3 and 5 are thinned to points whose x + y is a multiple of 4,
  // which staggers neighbouring columns. Phase 0 turns the thinning off.
  const bool patternHere = shadePhase == 0 || ((x + y) % 4 + 4) % 4 == 0;
  switch (style) {
    case 1:
      for (int dy = -1; dy <= 0; ++dy)
        for (int dx = -1; dx <= 0; ++dx) PlotPixel(x + dx, y + dy);
      break;
    case 2:
      if (styleCounter % 3 == 0 && patternHere)
        for (int dy = -1; dy <= 0; ++dy)
          for (int dx = -1; dx <= 0; ++dx) PlotPixel(x + dx, y + dy);
      break;
    case 3:
      if (Odd(styleCounter) && patternHere)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) PlotPixel(x + dx, y + dy);
      break;
    case 4:
      // The parity is taken from the pixel's own position, not from the line's start, so
      // overlapping blocks fall on one common checkerboard instead of filling each other's gaps.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (Odd(x + dx + y + dy)) PlotPixel(x + dx, y + dy);
      break;
    case 5:
      if (Odd(styleCounter) && patternHere) PlotPixel(x, y);
      break;
    case 6:
      if (Odd(y)) PlotPixel(x, y);
      break;
    case 7:
      if (Odd(x)) PlotPixel(x, y);
      break;
    case 8:
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) PlotPixel(x + dx, y + dy);
      break;
    case 9: break;
    default: PlotPixel(x, y); break;
  }
}

// Steps along the longer axis and leaves out the start pixel, so that chained segments do not plot
// a shared point twice. From (0,0) to (4,2) error runs 4, 0, then -4 raised to 4 with a step in y,
// and again: the pixels are (1,0), (2,1), (3,1), (4,2). Equal ends draw nothing.
void GraphPlotter::DrawLine(int x1, int y1, int x2, int y2, int style) {
  if (style == 9) return;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool alongX = dx >= dy;
  const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
  DrawBracket bracket(Canvas());
  int error = major;
  int x = x1, y = y1;
  for (int i = 0; i < major; ++i) {
    error -= 2 * minor;
    if (alongX) {
      x += sx;
      if (error < 0) {
        error += 2 * major;
        y += sy;
      }
    } else {
      y += sy;
      if (error < 0) {
        error += 2 * major;
        x += sx;
      }
    }
    PlotStyled(x, y, style);
    // The counter is a member and is not reset here, so a dotted style keeps its rhythm from one
    // short segment to the next.
    if (style != 0) ++styleCounter;
  }
}

// Supplies the start pixel that DrawLine omits, for lines that begin at an edge or at a point not
// yet plotted.
void GraphPlotter::PlotAndDrawLine(int x1, int y1, int x2, int y2, int style) {
  PlotPixel(x1, y1);
  DrawLine(x1, y1, x2, y2, style);
}

// Joins points[0] and points[index] where they may have left the area through its top or bottom.
// With one point outside, a vertical line runs between the edge and the inside point, in the
// inside point's column. Two points outside draw nothing.
void GraphPlotter::JoinAcross(int index, int style) {
  if (index <= 0 || index >= kPointBufferSize) return;
  const int savedPhase = shadePhase;
  // Phase 0 keeps PlotStyled from thinning the curve with the shading pattern; the saved phase is
  // put back at the end.
  shadePhase = 0;
  const PlotPoint& p = points[0];
  const PlotPoint& q = points[index];
  if (p.status == kPixelAbove && q.status == 0) {
    DrawLine(q.column, q.row, q.column, area.top, style);
  } else if (p.status == kPixelBelow && q.status == 0) {
    DrawLine(q.column, q.row, q.column, area.bottom, style);
  } else if (p.status == 0) {
    if (q.status == 0) {
      // The line starts at q, whose pixel DrawLine leaves out, and ends on p, whose pixel it
      // plots.
      DrawLine(q.column, q.row, p.column, p.row, style);
    } else if (q.status == kPixelAbove) {
      PlotAndDrawLine(p.column, area.top, p.column, p.row, style);
    } else if (q.status == kPixelBelow) {
      PlotAndDrawLine(p.column, area.bottom, p.column, p.row, style);
    } else if (q.status == kPixelYNotFinite) {
      // There is no edge to run to from an undefined neighbour, so p gets its single pixel.
      PlotPixel(p.column, p.row);
    }
  }
  shadePhase = savedPhase;
}

// The counterpart of JoinAcross for points that leave through the left or right edge: the joining
// line stays in the inside point's row.
void GraphPlotter::JoinAlong(int index, int style) {
  if (index <= 0 || index >= kPointBufferSize) return;
  const int savedPhase = shadePhase;
  shadePhase = 0;
  const PlotPoint& p = points[0];
  const PlotPoint& q = points[index];
  if (p.status == kPixelRight && q.status == 0) {
    DrawLine(q.column, q.row, area.right, q.row, style);
  } else if (p.status == kPixelLeft && q.status == 0) {
    DrawLine(q.column, q.row, area.left, q.row, style);
  } else if (p.status == 0) {
    if (q.status == 0) {
      DrawLine(q.column, q.row, p.column, p.row, style);
    } else if (q.status == kPixelRight) {
      PlotAndDrawLine(area.right, p.row, p.column, p.row, style);
    } else if (q.status == kPixelLeft) {
      PlotAndDrawLine(area.left, p.row, p.column, p.row, style);
    } else if (q.status == kPixelXNotFinite) {
      PlotPixel(p.column, p.row);
    }
  }
  shadePhase = savedPhase;
}

// Phase 1 fills and phase 2 erases. For an intersection the first inequality fills its region, and
// later ones remove what lies outside theirs; phase 2 then stays. For a union the phase remains 1,
// so further regions are added.
void GraphPlotter::NextShadePhase(int) {
  if (shadePhase == 0) {
    shadePhase = 1;
  } else if (shadePhase == 1) {
    // "or" builds the union of the inequalities, "and" their intersection.
    shadePhase = StupGetFlag(kUnionFlag) == 1 ? 1 : 2;
  }
}

// Shades one column, where y is the graph's row and status tells where the graph lies if it is not
// in the area. For "greater" in phase 1, a graph below the area fills the whole column, and one
// above it fills nothing.
void GraphPlotter::ShadeColumn(int x, int y, PixelStatus status, int functionIndex) {
  const GraphFunction* f = Function(functionIndex);
  if (!f) return;
  const uint8_t savedMode = drawMode;
  const int32_t savedLayer = layer;
  // Shading goes to its own layer, so erasing in phase 2 cannot damage the curves. The layer and
  // draw mode are restored before returning.
  layer = 1;
  const bool greater = (f->flags & kFnGreater) != 0;
  const int top = area.top, bottom = area.bottom;
  if (shadePhase == 1) {
    drawMode = 1;
    const int style = f->lineStyle;
    if (greater) {
      if (status == 0) PlotAndDrawLine(x, top, x, y, style);
      else if (status == kPixelBelow) PlotAndDrawLine(x, top, x, bottom, style);
    } else {
      if (status == 0) PlotAndDrawLine(x, bottom, x, y, style);
      else if (status == kPixelAbove) PlotAndDrawLine(x, top, x, bottom, style);
    }
  } else if (shadePhase == 2) {
    // Erasing uses style 0, which reaches each pixel of the run; a patterned style would leave
    // part of the earlier shading behind. A column with an undefined value is erased whole, since
    // the inequality cannot hold there.
    drawMode = 0;
    if (greater) {
      if (status == 0) PlotAndDrawLine(x, bottom, x, y, 0);
      else if (status & (kPixelAbove | kPixelYNotFinite)) PlotAndDrawLine(x, top, x, bottom, 0);
    } else {
      if (status == 0) PlotAndDrawLine(x, top, x, y, 0);
      else if (status & (kPixelBelow | kPixelYNotFinite)) PlotAndDrawLine(x, top, x, bottom, 0);
    }
  }
  drawMode = savedMode;
  layer = savedLayer;
}

// The same scheme as ShadeColumn turned sideways: x is the graph's column in row y, and "greater"
// means the part to its right.
void GraphPlotter::ShadeRow(int y, int x, PixelStatus status, int functionIndex) {
  const GraphFunction* f = Function(functionIndex);
  if (!f) return;
  const uint8_t savedMode = drawMode;
  const int32_t savedLayer = layer;
  layer = 1;
  const bool greater = (f->flags & kFnGreater) != 0;
  const int left = area.left, right = area.right;
  if (shadePhase == 1) {
    drawMode = 1;
    const int style = f->lineStyle;
    if (greater) {
      if (status == 0) PlotAndDrawLine(x, y, right, y, style);
      else if (status == kPixelLeft) PlotAndDrawLine(left, y, right, y, style);
    } else {
      if (status == 0) PlotAndDrawLine(left, y, x, y, style);
      else if (status == kPixelRight) PlotAndDrawLine(left, y, right, y, style);
    }
  } else if (shadePhase == 2) {
    drawMode = 0;
    if (greater) {
      if (status == 0) PlotAndDrawLine(left, y, x, y, 0);
      else if (status & (kPixelRight | kPixelXNotFinite)) PlotAndDrawLine(left, y, right, y, 0);
    } else {
      if (status == 0) PlotAndDrawLine(x, y, right, y, 0);
      else if (status & (kPixelLeft | kPixelXNotFinite)) PlotAndDrawLine(left, y, right, y, 0);
    }
  }
  drawMode = savedMode;
  layer = savedLayer;
}

// Plots through PlotPixel, so a mark follows the current layer and draw mode and is cut off at the
// area's edge. In a row 0x0E, bits 1 to 3 give the columns x + 1, x and x - 1.
void GraphPlotter::DrawMark(int x, int y, int mark) {
  const uint8_t* rows = kPixelMark;
  for (const MarkRows& m : kMarks)
    if (m.mark == mark) rows = m.rows;
  DrawBracket bracket(Canvas());
  for (int r = 0; r < 5; ++r)
    for (int bit = 0; bit < 5; ++bit)
      if (rows[r] & (1 << bit)) PlotPixel(x + 2 - bit, y - 2 + r);
}

void GraphPlotter::DrawRectangle(int x1, int y1, int x2, int y2, int filled) {
  if (filled) {
    const int from = x1 < x2 ? x1 : x2, to = x1 < x2 ? x2 : x1;
    for (int column = from; column <= to; ++column) {
      DrawBracket bracket(Canvas());
      // DrawLine skips its start, so the pixel in row y1 is plotted first; without it the fill
      // would lack that row.
      PlotPixel(column, y1);
      DrawLine(column, y1, column, y2, 0);
    }
    return;
  }
  // The sides run head to tail: each starts on the corner that the side before it has plotted, and
  // the last one ends on the first corner.
  DrawLine(x1, y1, x1, y2, 0);
  DrawLine(x1, y2, x2, y2, 0);
  DrawLine(x2, y2, x2, y1, 0);
  DrawLine(x2, y1, x1, y1, 0);
}

// The cursor is drawn straight on the screen and not into a layer, which is why a repaint can
// remove it and why it must be drawn again after one.
void GraphPlotter::DrawLeadingCursor(int x, int y) {
  GraphCanvas* c = Canvas();
  UiScreen* s = UiGetScreen();
  if (!c || !s) return;
  // The repaint from the layers takes the previous cursor away.
  c->Repaint();
  if (!OwnerFullHeight()) y -= GraphHalfShift();
  const UiPoint o = c->Origin();
  const int cx = o.x + x, cy = o.y + y;
  s->Invalidate(UiRect::Of(cx - 4, cy - 4, cx + 4, cy + 4));
  s->BeginDraw(c);
  const Brush ink{1, 1, 0};
  const Brush paper{0, 0, 0};
  s->Line(c, cx - 3, cy - 1, cx + 3, cy - 1, ink, 3, kUiReplace);
  s->Line(c, cx - 1, cy - 3, cx - 1, cy + 3, ink, 3, kUiReplace);
  // The thin paper lines come after the thick ink ones so that they stay visible where the two
  // overlap.
  s->Line(c, cx + 2, cy, cx - 2, cy, paper, 1, kUiReplace);
  s->Line(c, cx, cy + 2, cx, cy - 2, paper, 1, kUiReplace);
  s->EndDraw();
}

// Uses four trace fields as limits: dydx and drdtheta hold the lowest and highest x, dydt and r
// the lowest and highest y. A high limit that is not finite means no value yet, so the first value
// sets both; after 3, 5 and 1 the pair is 1 and 5.
void GraphPlotter::TrackRange(const DecimalNumber& x, const DecimalNumber& y, PixelStatus status) {
  if (!trace) return;
  const auto widen = [](const DecimalNumber& v, DecimalNumber* low, DecimalNumber* high) {
    if (!PlotFinite(*high)) {
      *low = v;
      *high = v;
    } else if (PlotLess(*high, v)) {
      *high = v;
    } else if (PlotLess(v, *low)) {
      *low = v;
    }
  };
  // The coordinates are judged separately, so a point with an undefined y still widens the x
  // range. Exponents above 997 are left out of the range.
  if (!(status & kPixelXNotFinite) && PlotExponent(x) <= 997) widen(x, &trace->dydx, &trace->drdtheta);
  if (!(status & kPixelYNotFinite) && PlotExponent(y) <= 997) widen(y, &trace->dydt, &trace->r);
}
