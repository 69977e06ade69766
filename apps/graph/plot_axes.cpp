// The background of the graph window: axes with their scale ticks and the tick record, the
// lines of logarithmic axes, grid points, and the two figures of the statistics graphs that
// are more than points and lines: the box plot and the histogram bar.
#include <climits>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

// Draws the background of the plot and two statistical figures. DrawAxesAndGrid clears the tick
// record, draws the axes with ticks or logarithmic lines, then numbers and grid, all under a
// BackgroundPass that holds the no-show bit. ForEachMultiple and ForEachLogValue turn scale steps
// into pixels and hand them to a callback, so ticks and grid share one stepping rule. InStrip
// narrows the marks to one side of the area while the window scrolls. DrawBoxPlot and
// DrawHistogramBar take rows, columns and statuses prepared by the code that walks the graph list.
// The long loops poll for a break and return 1 on it.
constexpr int kAxesFlag = 16;
constexpr int kAxesWithNumbers = 2;
constexpr int kStripReach = 10;
constexpr int kSmallSquareMark = 5;
constexpr uint32_t kSmallBoxBit = 0x8;

bool BreakRequested() { return SysPendingInterrupt() == 1; }

// The plot flags and the no-show bit kept for the time of a background pass.
class BackgroundPass {
 public:
  // The whole flag word is saved, and the bit is added by OR, so the strip bits set by a scroll
  // stay in force during the pass.
  explicit BackgroundPass(GraphPlotter* p) : p_(p), saved_(p->plotFlags) {
    SysBeginBusy();
    p_->plotFlags = static_cast<uint16_t>(p_->plotFlags | kPlotNoShow);
  }
  // Runs on every way out of DrawAxesAndGrid, the early returns after a break included, so neither
  // the no-show bit nor the busy state outlives the pass.
  ~BackgroundPass() {
    p_->plotFlags = saved_;
    SysEndBusy();
  }
  // A copy would restore the flags and end the busy state a second time.
  BackgroundPass(const BackgroundPass&) = delete;
  BackgroundPass& operator=(const BackgroundPass&) = delete;

 private:
  GraphPlotter* p_;
  uint16_t saved_;
};

}  // namespace

// Whole and non-finite values come back unchanged. With up set, a fraction goes to the next
// integer above: 2.3 gives floor 2 plus 1 = 3, and -6.3 gives floor -7 plus 1 = -6. Without it the
// fraction is dropped.
DecimalNumber AxisRoundLabelValue(const DecimalNumber& value, int up) {
  if (!PlotFinite(value) || !BcdHasFraction(&value)) return value;
  DecimalNumber v = value;
  if (up) {
    BcdFloor(&v);
    v = PlotAdd(v, PlotInt(1));
  } else {
    BcdIntPart(&v);
  }
  return PlotNormalized(v);
}

// The view window keeps exponents for a logarithmic axis, while XToColumn takes the user's value;
// an x of 2 there stands for 100 and is raised before the conversion.
PixelStatus GraphPlotter::PlotterXToColumn(int32_t* column, const DecimalNumber& x) const {
  return XToColumn(column, LogX() ? PlotPow10(x) : x);
}

PixelStatus GraphPlotter::PlotterYToRow(int32_t* row, const DecimalNumber& y) const {
  return YToRow(row, LogY() ? PlotPow10(y) : y);
}

// Outside a scroll every column passes. In a scroll the strip is 11 columns wide, from the edge to
// 10 pixels inside it, which covers the 8 pixels ScrollWithCursor pans by.
bool GraphPlotter::InStrip(int column) const {
  if (!(plotFlags & kPlotStripOnly)) return true;
  return (plotFlags & kPlotStripRight) ? column >= area.right - kStripReach : column <= area.left + kStripReach;
}

// Visits the pixels of the multiples of scale from the first one not below the window's low end:
// low -6.3 with scale 1 starts at index -6. The scale must not be zero, which the callers check
// first. Returns 1 on a break, else 0, also when the walk ends early.
int GraphPlotter::ForEachMultiple(bool vertical, const DecimalNumber& scale,
                                  const std::function<void(int)>& visit) {
  const DecimalNumber& low = view.values[vertical ? kVwYMin : kVwXMin];
  DecimalNumber index = AxisRoundLabelValue(PlotDiv(low, scale), 1);
  if (!PlotFinite(index)) return 0;
  int previous = INT32_MIN;
  // Each multiple moves at least one pixel, so the area's extent bounds the loop.
  const int budget = (vertical ? area.height : area.width) + 2;
  for (int n = 0; n <= budget; ++n) {
    if (BreakRequested()) return 1;
    const DecimalNumber value = PlotMul(index, scale);
    int32_t pixel = 0;
    const PixelStatus s = vertical ? PlotterYToRow(&pixel, value) : PlotterXToColumn(&pixel, value);
    // A status other than 0 means the multiple has no pixel in the area. The same pixel twice
    // means the steps are smaller than a pixel, so going on would visit it again and again.
    if (s != 0 || pixel == previous) break;
    visit(pixel);
    previous = pixel;
    index = PlotAdd(index, PlotInt(1));
  }
  return 0;
}

// Visits 1 to 9 times each power of ten in the window, passing the multiplier so that the callback
// can tell a decade (1) from the values between. Returns 1 on a break, else 0.
int GraphPlotter::ForEachLogValue(bool vertical, const std::function<void(int, int)>& visit) {
  DecimalNumber decade = view.values[vertical ? kVwYMin : kVwXMin];
  // Starting at the whole exponent below the low end catches the rest of a decade the window cuts:
  // for a low end of 0.5 it starts at 10^0, and 4 is the first value past 10^0.5, about 3.16.
  BcdFloor(&decade);
  decade = PlotNormalized(decade);
  const DecimalNumber& high = view.values[vertical ? kVwYMax : kVwXMax];
  if (!PlotFinite(decade)) return 0;
  // A valid log scale spans fewer decades than half the area's pixels.
  const int budget = (vertical ? area.height : area.width) + 2;
  for (int k = 0; k <= budget && !PlotLess(high, decade); ++k) {
    const DecimalNumber power = PlotPow10(decade);
    for (int m = 1; m <= 9; ++m) {
      if (BreakRequested()) return 1;
      int32_t pixel = 0;
      const DecimalNumber v = PlotMul(PlotInt(m), power);
      const PixelStatus s = vertical ? YToRow(&pixel, v) : XToColumn(&pixel, v);
      // Values off the area are skipped rather than ending the loop, because those below the low
      // end come before the visible ones.
      if (s == 0) visit(pixel, m);
    }
    decade = PlotAdd(decade, PlotInt(1));
  }
  return 0;
}

// Returns 0 with backgroundFlag at 1 when the background is complete, or 1 with the flag at 0
// after a break. The order matters: the axis rows and columns found first decide where the ticks
// go.
int GraphPlotter::DrawAxesAndGrid() {
  GraphCanvas* canvas = Canvas();
  BackgroundPass pass(this);
  UiBitmap* tickRow = canvas ? canvas->TickRow() : nullptr;
  if (tickRow && tickRow->data) {
    // The record is rebuilt from nothing on each pass, a scroll's strip pass included.
    for (int x = 0; x < tickRow->width; ++x) GraphSetLayerPixel(tickRow, x, 0, false);
  }
  const auto broken = [this] {
    backgroundFlag = 0;
    return 1;
  };
  const DecimalNumber* v = view.values;
  const bool xsclUsable = PlotFinite(v[kVwXScl]) && !PlotIsZero(v[kVwXScl]);
  const bool ysclUsable = PlotFinite(v[kVwYScl]) && !PlotIsZero(v[kVwYScl]);
  // Ticks are drawn singly when a scale step is longer than one pixel's worth of the axis; with a
  // dot of 0.1, a scale of 1 puts them 10 pixels apart.
  const bool xTicksFine = xsclUsable && PlotLess(v[kVwXDot], v[kVwXScl]);
  const bool yTicksFine = ysclUsable && PlotLess(v[kVwYDot], v[kVwYScl]);
  const bool axes = (format & kFormatAxes) != 0;

  // On a logarithmic axis the lines of ForEachLogValue take the place of axis and ticks; decades
  // get line style 0 and the values between another one.
  if (axes) {
    if (LogY() && PlotFinite(v[kVwYScl])) {
      if (ForEachLogValue(true, [&](int row, int m) { DrawLine(area.left - 1, row, area.right, row, m == 1 ? 0 : 7); }))
        return broken();
    }
    if (LogX() && PlotFinite(v[kVwXScl])) {
      if (ForEachLogValue(false, [&](int column, int m) {
            DrawLine(column, area.top - 1, column, area.bottom, m == 1 ? 0 : 6);
          }))
        return broken();
    }
    int32_t axisRow = 0;
    int tickRowAt = 0;
    // Finds the row of y = 0 and from it the tick row. Off the area, the ticks move to the nearer
    // border and no axis line is drawn.
    if (!LogY()) {
      const PixelStatus s = YToRow(&axisRow, PlotInt(0));
      const int shift = GraphHalfShift();
      int position = 0;
      if (s == 0) {
        PlotAndDrawLine(area.left, axisRow, area.right, axisRow, 0);
        // Ticks stand one row above the axis, or one below it when the axis is the top row and
        // there is no room above.
        tickRowAt = axisRow == area.top ? axisRow + 1 : axisRow - 1;
        // With top 0 and a shift of 3, an axis on row 3 gives -1 and rows 0 to 2 give 1; an axis
        // less than the shift from the bottom gives 2, and the rest stay 0. An axis off the area
        // counts as near the border it lies beyond.
        if (axisRow == area.top + shift) position = -1;
        else if (axisRow < area.top + shift) position = 1;
        else if (axisRow > area.bottom - shift) position = 2;
      } else if (s & kPixelAbove) {
        tickRowAt = area.top;
        position = 1;
      } else if (s & kPixelBelow) {
        tickRowAt = area.bottom;
        position = 2;
      }
      if (canvas) canvas->axisPosition = position;
    }
    int tickColumn = 0;
    bool atEdge = false;
    // The same for the column of x = 0, with ticks one column to its right. atEdge records that
    // the ticks stand at a border, or beside an axis on the right border.
    if (!LogX()) {
      int32_t axisColumn = 0;
      const PixelStatus s = XToColumn(&axisColumn, PlotInt(0));
      if (s == 0) {
        PlotAndDrawLine(axisColumn, area.top, axisColumn, area.bottom, 0);
        atEdge = axisColumn == area.right;
        tickColumn = atEdge ? axisColumn - 1 : axisColumn + 1;
      } else if (s & kPixelRight) {
        tickColumn = area.right;
        atEdge = true;
      } else if (s & kPixelLeft) {
        tickColumn = area.left;
        atEdge = true;
      }
    }
    if (!LogY() && xsclUsable) {
      if (xTicksFine) {
        const int code = ForEachMultiple(false, v[kVwXScl], [&](int column) {
          // Recorded for columns outside the strip too, since the record was cleared whole, while
          // the pixel itself is drawn in the strip alone.
          if (tickRow && tickRow->data) GraphSetLayerPixel(tickRow, column, 0, true);
          if (InStrip(column)) PlotPixel(column, tickRowAt);
        });
        if (code) return broken();
      } else {
        // Steps of a pixel or less make every column of the area a tick.
        if (tickRow && tickRow->data)
          for (int x = area.left; x <= area.right; ++x) GraphSetLayerPixel(tickRow, x, 0, true);
        if (YToRow(&axisRow, PlotInt(0)) == 0) PlotAndDrawLine(area.left, axisRow, area.right, axisRow, 0);
      }
    }
    // A tick column held at a border does not travel with the scrolled picture, so it is drawn in
    // a strip pass even when it lies outside the strip.
    if (!LogX() && ysclUsable && yTicksFine && (atEdge || InStrip(tickColumn))) {
      int previous = INT32_MIN;
      bool merged = false;
      DecimalNumber index = AxisRoundLabelValue(PlotDiv(v[kVwYMin], v[kVwYScl]), 1);
      for (int n = 0; n <= area.height + 2 && PlotFinite(index); ++n) {
        if (BreakRequested()) return broken();
        int32_t row = 0;
        if (YToRow(&row, PlotMul(index, v[kVwYScl])) != 0) break;
        if (row == previous) {
          // The multiples no longer part: the rest of the column is all ticks.
          DrawLine(tickColumn, row, tickColumn, area.top, 0);
          merged = true;
          break;
        }
        PlotPixel(tickColumn, row);
        previous = row;
        index = PlotAdd(index, PlotInt(1));
      }
      static_cast<void>(merged);
    }
  }
  if (StupGetFlag(kAxesFlag) == kAxesWithNumbers) DrawAxisNumbers();

  if (format & kFormatGrid) {
    // On two linear axes the grid is points where both scales step by more than a pixel, lines
    // where just one does, and a rectangle over the whole area where neither does.
    if (!LogX() && !LogY() && xsclUsable && ysclUsable) {
      if (xTicksFine) {
        const int code = ForEachMultiple(false, v[kVwXScl], [&](int column) {
          if (yTicksFine) {
            if (!InStrip(column)) return;
            ForEachMultiple(true, v[kVwYScl], [&](int row) { PlotPixel(column, row); });
          } else {
            PlotAndDrawLine(column, area.top, column, area.bottom, 0);
          }
        });
        if (code) return broken();
      } else if (yTicksFine) {
        if (ForEachMultiple(true, v[kVwYScl], [&](int row) { PlotAndDrawLine(area.left, row, area.right, row, 0); }))
          return broken();
      } else {
        DrawRectangle(area.left, area.top, area.right, area.bottom, 1);
      }
    } else if (!axes && LogX() && LogY()) {
      const int code = ForEachLogValue(false, [&](int column, int) {
        if (InStrip(column)) ForEachLogValue(true, [&](int row, int) { PlotPixel(column, row); });
      });
      if (code) return broken();
    } else if (!axes && LogX() && ysclUsable) {
      const int code = ForEachLogValue(false, [&](int column, int) {
        if (yTicksFine) {
          if (InStrip(column)) ForEachMultiple(true, v[kVwYScl], [&](int row) { PlotPixel(column, row); });
        } else {
          PlotAndDrawLine(column, area.top, column, area.bottom, 0);
        }
      });
      if (code) return broken();
    } else if (!axes && LogY() && xsclUsable) {
      const int code = ForEachLogValue(true, [&](int row, int) {
        if (xTicksFine) {
          ForEachMultiple(false, v[kVwXScl], [&](int column) {
            if (InStrip(column)) PlotPixel(column, row);
          });
        } else {
          PlotAndDrawLine(area.left, row, area.right, row, 0);
        }
      });
      if (code) return broken();
    }
  }
  backgroundFlag = 1;
  return 0;
}

// Draws the five values of a box plot from left to right, each kept in points[1] to points[5] so
// that it can be joined to the one before. Returns 1 on a break, 0 otherwise, also when the
// function has no statistics plot.
int GraphPlotter::DrawBoxPlot(int functionIndex) {
  const GraphFunction* f = Function(functionIndex);
  const StatGraphPlot* plot = f ? f->statPlot : nullptr;
  if (!plot) return 0;
  const int row = f->word1 + GraphHalfShift();
  const bool small = (f->extraFlags & kSmallBoxBit) != 0;
  const int endTick = small ? 1 : 2;
  const int box = small ? 2 : 4;
  const bool outliers = plot->GraphType() == 6;
  const int32_t lowCount = outliers ? plot->LowPointCount() : 0;
  const int32_t highCount = outliers ? plot->HighPointCount() : 0;
  // Takes x by reference on purpose: the call that fills x is an argument beside it, and the
  // reference is read after that call has finished.
  const auto mark = [&](bool found, const DecimalNumber& x) {
    int32_t column = 0;
    if (found && XToColumnLoose(&column, x) == 0) DrawMark(column, row, kSmallSquareMark);
  };
  DecimalNumber x;
  if (outliers) {
    mark(plot->Minimum(&x), x);
    // The last low point is the whisker's end, not an outlier. With three low points, the minimum
    // and points 1 and 2 get marks and the whisker starts at point 3.
    for (int32_t i = 1; i < lowCount; ++i) {
      if (BreakRequested()) return 1;
      mark(plot->LowPointAt(i, &x), x);
    }
  }
  for (int k = 1; k <= 5; ++k) {
    if (BreakRequested()) return 1;
    bool found = false;
    switch (k) {
      case 1: found = outliers && lowCount > 0 ? plot->LowPointAt(lowCount, &x) : plot->Minimum(&x); break;
      case 2: found = plot->Q1(&x); break;
      case 3: found = plot->Median(&x); break;
      case 4: found = plot->Q3(&x); break;
      default: found = outliers && highCount > 0 ? plot->HighPointAt(1, &x) : plot->Maximum(&x); break;
    }
    PlotPoint& p = points[k];
    p.row = row;
    p.column = 0;
    // A value that is not available gets the not-finite status, so it draws no tick and matches
    // none of the joining cases below.
    p.status = found ? XToColumnLoose(&p.column, x) : kPixelXNotFinite;
    if (p.status == 0) {
      const int reach = (k == 1 || k == 5) ? endTick : box;
      PlotAndDrawLine(p.column, row - reach, p.column, row + reach, 0);
    }
    if (k == 1) continue;
    const PlotPoint& q = points[k - 1];
    int from = 0, to = 0;
    // Joins neighbours as far as the area shows them: an end beyond the left or right is replaced
    // by that border. Two values off the same side, or one not finite, leave nothing to draw.
    if (p.status == kPixelRight && q.status == 0) {
      from = q.column;
      to = area.right;
    } else if (p.status == 0 && q.status == kPixelLeft) {
      from = area.left;
      to = p.column;
    } else if (p.status == kPixelRight && q.status == kPixelLeft) {
      from = area.left;
      to = area.right;
    } else if (p.status == 0 && q.status == 0) {
      from = q.column;
      to = p.column;
    } else {
      continue;
    }
    // Steps 2 and 5 are the whiskers, one line on the middle row; steps 3 and 4 are the two parts
    // of the box, drawn as its upper and lower sides.
    if (k == 2 || k == 5) {
      PlotAndDrawLine(from, row, to, row, 0);
    } else {
      PlotAndDrawLine(from, row - box, to, row - box, 0);
      PlotAndDrawLine(from, row + box, to, row + box, 0);
    }
  }
  if (outliers) {
    // The mirror of the low side: high point 1 ends the whisker, so the marks begin at 2.
    for (int32_t i = 2; i <= highCount; ++i) {
      if (BreakRequested()) return 1;
      mark(plot->HighPointAt(i, &x), x);
    }
    mark(plot->Maximum(&x), x);
  }
  return 0;
}

// Draws one bar from its top to the row of y = 0. Nothing is drawn when an edge, the top or the
// base is not finite.
void GraphPlotter::DrawHistogramBar(int left, PixelStatus leftStatus, int top, PixelStatus topStatus, int right,
                                    PixelStatus rightStatus) {
  if ((leftStatus | rightStatus) & kPixelXNotFinite) return;
  if (topStatus & kPixelYNotFinite) return;
  // An edge off the area is put 2 pixels beyond it, so the bar does not seem to end at the border.
  const auto column = [this](int c, PixelStatus s) {
    if (s & kPixelLeft) return area.left - 2;
    if (s & kPixelRight) return area.right + 2;
    return c;
  };
  const auto rowOf = [this](int r, PixelStatus s) {
    if (s & kPixelAbove) return area.top - 2;
    if (s & kPixelBelow) return area.bottom + 2;
    return r;
  };
  int32_t base = 0;
  const PixelStatus baseStatus = YToRow(&base, PlotInt(0));
  if (baseStatus & kPixelYNotFinite) return;
  // The top may lie below the base, for a negative value; both rows are passed as they are.
  DrawRectangle(column(left, leftStatus), rowOf(top, topStatus), column(right, rightStatus), rowOf(base, baseStatus),
                0);
}
