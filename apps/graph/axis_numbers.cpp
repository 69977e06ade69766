// The axis numbers: the four ends of the view window written on the canvas's label layer,
// kept off the G-Controller arrows.
#include "apps/graph/axis_numbers.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/plot_decimal.h"
#include "storage/setup_flags.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Writes the view window's limits as short texts into a bitmap of their own. DrawAxisNumbers
// clears that bitmap, reads the window into a local record, widens its y limits for a full-height
// view, and then takes each limit through formatting, measuring, placement and drawing. Placement
// works in the bitmap's coordinates, so the plot area's top and bottom are first converted to
// them.
constexpr int kAxesFlag = 16;
constexpr int kAxesWithNumbers = 2;
constexpr int kGControllerFlag = 23;
constexpr int kLabelFont = 24;
constexpr int kMeasureFont = 7;
constexpr int kLabelRows = 9;
constexpr int kArrowGap = 2;

int LabelWidth(const char* text) {
  // The width is measured in font 7 although the label is drawn in font 24; it is 0 without a
  // screen.
  UiScreen* s = UiGetScreen();
  return s ? s->TextWidth(text, UiGetFont(kMeasureFont), -1) : 0;
}

}  // namespace

void AxisFormatLabel(const DecimalNumber& value, char* out) {
  DecimalNumber v = value;
  if (PlotFinite(v) && BcdHasFraction(&v)) {
    DecimalNumber whole = v;
    BcdIntPart(&whole);
    BcdNormalize(&whole);
    if (PlotIsZero(whole)) {
      // Below one: two significant digits (the rounding keeps one less than it is given).
      BcdRoundSignificant(&v, 3);
      BcdNormalize(&v);
      BcdToTextNormal(&v, out, 2);
      return;
    }
    v = whole;
  }
  // The test sees the value after the cut: 999.9 has become 999 and keeps the standard form, while
  // 1000.5 has become 1000 and goes scientific. Non-finite values skip the cut and take the
  // standard form.
  if (PlotFinite(v) && !PlotLess(PlotAbs(v), PlotInt(1000))) {
    BcdToTextSci(&v, out, 1);
  } else {
    BcdToTextStandard(&v, out);
  }
}

void AxisDrawLabel(UiBitmap* labelLayer, int x, int y, const char* text, uint8_t pen) {
  UiScreen* s = UiGetScreen();
  if (!s || !labelLayer || !labelLayer->data || !text) return;
  s->BeginBitmapDrawing(nullptr, labelLayer);
  s->DrawText(nullptr, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, text,
              UiTextColours{pen, 0, UiTextColours::kPaper}, UiGetFont(kLabelFont), -1);
  s->EndBitmapDrawing();
}

void AxisPlaceLabel(int* x, int* y, int width, const PlotArea& area) {
  if (StupGetFlag(kGControllerFlag) != 1) return;
  // Each arrow is tested against the label's present position, so a move made for one arrow counts
  // for the ones after it.
  for (int k = 0; k < 4; ++k) {
    const UiRect arrow = GraphArrowRect(k, area, UiPoint{0, 0});
    const UiRect label = UiRect::Of(*x, *y, *x + width - 1, *y + kLabelRows - 1);
    if (!label.Overlaps(arrow)) continue;
    if (k < 2) {
      // The top and bottom arrows: the label moves sideways, away from the arrow's middle.
      const bool leftOfArrow = (label.left + label.right) < (arrow.left + arrow.right);
      *x = leftOfArrow ? arrow.left - kArrowGap - width + 1 : arrow.right + kArrowGap;
    } else {
      // Comparing the sums of the edges compares the middles without halving; equal middles send
      // the label down. Above an arrow whose top is 50, y becomes 40 and the 9 rows end at 48.
      const bool aboveArrow = (label.top + label.bottom) < (arrow.top + arrow.bottom);
      *y = aboveArrow ? arrow.top - kArrowGap - kLabelRows + 1 : arrow.bottom + kArrowGap;
    }
  }
}

void GraphPlotter::DrawAxisNumbers() {
  if (StupGetFlag(kAxesFlag) != kAxesWithNumbers) return;
  GraphCanvas* c = Canvas();
  UiBitmap* labels = c ? c->LabelLayer() : nullptr;
  if (!labels || !labels->data) return;
  // Cleared before the view is checked, so a refused view leaves no old numbers behind.
  std::memset(labels->data, 0, static_cast<size_t>(labels->PixelBytes()));
  // A view the plotter refuses (a log axis over zero, say) shows an empty canvas: no numbers.
  ViewWindowRecord r;
  if (ViewWindowRead(&r) != 0 || GraphViewWindowRefusal(r) != 0) return;
  DecimalNumber* v = r.values;
  const bool full = OwnerFullHeight() != 0;
  if (full) {
    // The y range the drawing pass shows: widened about its centre to the full-height rows.
    const bool logY = ViewWindowGetItem2() != 0;
    DecimalNumber low = logY ? PlotLog10(v[kVwYMin]) : v[kVwYMin];
    DecimalNumber high = logY ? PlotLog10(v[kVwYMax]) : v[kVwYMax];
    // The half-height view sets the value of one row. Limits of -3 and 3 over 60 rows make a row
    // 0.1, and 120 full rows then give -6 to 6. On a log axis the same sums run on the exponents.
    const DecimalNumber dot = PlotDiv(PlotSub(high, low), PlotInt(GraphHalfBottom() - area.top));
    const DecimalNumber centre = PlotDiv(PlotAdd(low, high), PlotInt(2));
    const DecimalNumber half = PlotDiv(PlotMul(PlotInt(GraphFullRows()), dot), PlotInt(2));
    low = PlotSub(centre, half);
    high = PlotAdd(centre, half);
    v[kVwYMin] = logY ? PlotPow10(low) : low;
    v[kVwYMax] = logY ? PlotPow10(high) : high;
  }
  const int h = GraphScreenHeight(), shift = GraphHalfShift();
  const int top = full ? area.top : area.top + shift;
  const int bottom = full ? h - 64 : h - 64 - shift;
  const int middle = (bottom - top) / 2 + top + 2;
  const int right = area.right, left = area.left;
  PlotArea layerArea = area;
  layerArea.top = static_cast<int16_t>(top);
  layerArea.bottom = static_cast<int16_t>(bottom);

  const auto place = [&](int k, int x, int y) {
    char text[kNumTextSize] = {};
    AxisFormatLabel(v[k], text);
    const int width = LabelWidth(text);
    if (k == kVwXMax) x = right - width, y = middle - 13;
    if (k == kVwYMin) x = std::max(right / 2 - width - 2, static_cast<int>(left));
    // With right at 300, a label 40 wide starts at 156; one 150 wide would reach 306, so it starts
    // at 148 instead.
    if (k == kVwYMax) x = right / 2 + 6 + width > right ? right - width - 2 : right / 2 + 6;
    AxisPlaceLabel(&x, &y, width, layerArea);
    AxisDrawLabel(labels, x, y, text, 1);
  };
  place(kVwXMin, 1, middle);
  place(kVwXMax, 0, 0);
  place(kVwYMin, 0, bottom - 8);
  place(kVwYMax, 0, top);
}
