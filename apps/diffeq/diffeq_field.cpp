// The slope and direction field of DiffEqGraphObject: the grid of cell
// vectors computed once per view into two buffers, and its segments with
// their arrowheads.
#include <new>

#include "apps/diffeq/diffeq_arrowheads.h"
#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/graph/graph_services.h"
#include "apps/main/window_notices.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/sys_services.h"
#include "ui/ui_screen.h"

namespace {

bool IsFinite(const DecimalNumber& d) { return BcdClassify(&d) == kDecimalFinite; }

DecimalNumber Undefined() {
  DecimalNumber d;
  BcdSetUndefined(&d);
  return d;
}

ExprHandle NameHandle(const MbString& name) {
  ExprHandle h;
  h.AssignName(&name);
  return h;
}

// (x - x0) / step taken to the nearest integer, halves away from zero.
DecimalNumber RoundHalfAway(const DecimalNumber& q) {
  static const DecimalNumber half = [] {
    DecimalNumber d;
    BcdFromText("0.5", &d);
    return d;
  }();
  // Rounding the magnitude and restoring the sign makes -2.5 become -3; a floor of q plus a half
  // would give -2.
  const DecimalNumber n = DecFloor(DecAbs(q) + half);
  return q.IsNegative() ? n.UnaryMinus() : n;
}

// One or two right-hand sides at (x, y) with the axis variables by name; a
// soft status makes the value undefined, another becomes *error.
struct FieldEvaluator {
  ExprHandle horizontal;
  ExprHandle vertical;
  // Borrowed from the equation set, so an evaluator must not outlive a change of its list.
  const DiffEqEquation* first = nullptr;
  const DiffEqEquation* second = nullptr;

  // The first failure stays in *error, since a later one is stored only over zero. The caller may
  // therefore evaluate several cells or both sides before looking at it.
  DecimalNumber One(const DiffEqEquation* e, const DecimalNumber& x, const DecimalNumber& y, int32_t* error) const {
    if (!e) return Undefined();
    int status = 0;
    DecimalNumber v = e->Expression().EvalNumberAt(horizontal, x, vertical, y, true, &status);
    if (status != 0) {
      DecimalNumber unused;
      if (GraphEvalErrorFilter(status, &unused) == 0) {
        v = Undefined();
      } else {
        if (*error == 0) *error = status;
        v = Undefined();
      }
    } else if (BcdGetError(&v) == 1) {
      // The engine's numeric road saw the break request: the value carries it.
      if (*error == 0) *error = 1;
      v = Undefined();
    }
    return v;
  }
};

// The names come from the effective axes, so the two variables given values differ even when the
// stored axes coincide.
FieldEvaluator MakeEvaluator(DiffEqEquationSet& set, bool system) {
  FieldEvaluator f;
  f.horizontal = NameHandle(set.EffectiveHorizontalName());
  f.vertical = NameHandle(set.EffectiveVerticalName());
  f.first = set.NthValid(0);
  f.second = system ? set.NthValid(1) : nullptr;
  return f;
}

}  // namespace

// The width of one cell: a range from -10 to 10 in 20 columns gives 1.
DecimalNumber DiffEqGraphObject::FieldStepX() const {
  return DecDivideSafe(xRange.max - xRange.min, DecimalNumber(initial_.fieldColumns));
}

DecimalNumber DiffEqGraphObject::FieldStepY() const {
  return DecDivideSafe(yRange.max - yRange.min, DecimalNumber(initial_.fieldRows));
}

// The zero cell count and the empty buffers both make FieldCacheValid fail, so the next draw
// computes the field again.
void DiffEqGraphObject::FreeField() {
  firstBuffer_.reset();
  secondBuffer_.reset();
  segments_.reset();
  segmentsValid_ = false;
  initial_.fieldCellCount = 0;
  redrawPending_ = 1;
}

// A matching count keeps the buffers with their old contents; any other count drops the curves as
// well as the field. Allocation failure leaves null pointers, and the count is set regardless, so
// the caller must test both value buffers. segments_ may stay null, which only costs the reuse of
// segments.
void DiffEqGraphObject::AllocateField(int32_t n) {
  if (n == initial_.fieldCellCount && firstBuffer_ && secondBuffer_) return;
  FreeField();
  FreeCurves();
  if (n <= 0) return;
  firstBuffer_.reset(new (std::nothrow) DecimalNumber[static_cast<size_t>(n)]);
  secondBuffer_.reset(new (std::nothrow) DecimalNumber[static_cast<size_t>(n)]);
  segments_.reset(new (std::nothrow) ScreenSegment[static_cast<size_t>(n)]);
  initial_.fieldCellCount = n;
}

DecimalNumber DiffEqGraphObject::FieldValue(int32_t c, int32_t i) const {
  const DecimalNumber* buffer = c == 0 ? firstBuffer_.get() : secondBuffer_.get();
  if (!buffer || i < 0 || i >= initial_.fieldCellCount) return Undefined();
  return buffer[i];
}

// Asking also records the view as the cached one, so a second call with the same view can succeed
// before anything is computed. DrawField calls it once and fills the buffers straight after a
// miss. Equations and unitVectors are not compared: a change to them needs FreeField.
bool DiffEqGraphObject::FieldCacheValid(const GeoViewTransform& view) {
  const bool valid = initial_.fieldCellCount == initial_.fieldColumns * initial_.fieldRows && firstBuffer_ &&
                     secondBuffer_ && view.ScaleX() == cachedScaleX_ && view.ScaleY() == cachedScaleY_ &&
                     view.Origin().x == cachedOrigin_.x && view.Origin().y == cachedOrigin_.y;
  cachedScaleX_ = view.ScaleX();
  cachedScaleY_ = view.ScaleY();
  cachedOrigin_ = view.Origin();
  return valid;
}

// Gives the unscaled values, unlike the buffers, which may hold vectors sized for drawing. For a
// single equation a is the slope and b is undefined. current_ must be set, and an earlier
// errorCode_ is kept, not cleared.
void DiffEqGraphObject::FieldVector(const DecimalNumber& x, const DecimalNumber& y, DecimalNumber* a,
                                    DecimalNumber* b) {
  const FieldEvaluator f = MakeEvaluator(*current_, Kind() == 2);
  if (SysPendingInterrupt() != 0 && errorCode_ == 0) errorCode_ = 1;
  if (a) *a = f.One(f.first, x, y, &errorCode_);
  if (b) *b = f.second ? f.One(f.second, x, y, &errorCode_) : Undefined();
}

bool DiffEqGraphObject::SnapToField(GeoPoint* point, DecimalNumber* a, DecimalNumber* b) {
  if (!point || initial_.fieldCellCount != initial_.fieldColumns * initial_.fieldRows || !firstBuffer_) return false;
  static const DecimalNumber two(2);
  const DecimalNumber dx = FieldStepX(), dy = FieldStepY();
  // Cells are sampled at their centres, half a step inside the range. With a range from 0 to 10 in
  // 5 columns, dx is 2 and x0 is 1; 4.2 lies 1.6 steps away, rounds to 2 and snaps to 5. A point
  // outside the range snaps to the continued grid, as nothing clamps it.
  const DecimalNumber x0 = xRange.min + dx / two;
  const DecimalNumber y0 = yRange.min + dy / two;
  point->x = x0 + dx * RoundHalfAway(DecDivideSafe(point->x - x0, dx));
  point->y = y0 + dy * RoundHalfAway(DecDivideSafe(point->y - y0, dy));
  FieldVector(point->x, point->y, a, b);
  return true;
}

void DiffEqGraphObject::DrawField(GeoViewTransform& view) {
  static const DecimalNumber two(2), three(3), five(5);
  errorCode_ = 0;
  if (!initial_.fieldShown || !current_ || !current_->HasField() || !current_->NthValid(0)) return;
  SysBeginBusy();
  const bool system = HasPlaneSystem();
  // Slopes are drawn at one length; a plane system keeps its relative magnitudes unless unit
  // vectors are chosen.
  const bool normalise = !system || initial_.unitVectors == 1;
  UiScreen* screen = UiGetScreen();
  if (screen && view.Target()) screen->Invalidate(view.TargetRect());
  const DecimalNumber dx = FieldStepX(), dy = FieldStepY();
  const int32_t columns = initial_.fieldColumns, rows = initial_.fieldRows;
  const DecimalNumber xStart = xRange.min + dx / two;
  const DecimalNumber yStart = yRange.min + dy / two;

  if (!FieldCacheValid(view)) {
    // The stored segments belong to the previous view and must not be replayed if this computation
    // ends early.
    segmentsValid_ = false;
    StatusProgressShow();
    initial_.fieldVectorMaximum.Clear();
    AllocateField(columns * rows);
    if (!firstBuffer_ || !secondBuffer_) {
      FreeField();
      FreeCurves();
      StatusProgressHide();
      return;
    }
    const int32_t n = initial_.fieldCellCount;
    const DecimalNumber m = DecMin(dx, dy);
    // Half the length of a drawn segment, as it extends to both sides of the centre. With dx and
    // dy of 1 this is about 0.28, so the whole segment is about 0.57 long and stays within its
    // cell.
    const DecimalNumber length = m * DecSqrt(two) / five;
    const FieldEvaluator f = MakeEvaluator(*current_, system);
    DecimalNumber x = xStart;
    bool stopped = false;
    for (int32_t c = 0; c < columns && !stopped; ++c, x = x + dx) {
      DecimalNumber y = yStart;
      for (int32_t r = 0; r < rows; ++r, y = y + dy) {
        // Cells are stored column by column: with 10 rows, column 2 and row 3 is cell 23. The
        // drawing loop below relies on the same order.
        const int32_t index = c * rows + r;
        // An error or break in one cell is noticed at the start of the next. All cells then become
        // undefined, so no half-computed field remains in the buffers.
        if (errorCode_ != 0) {
          for (int32_t i = 0; i < n; ++i) firstBuffer_[i] = secondBuffer_[i] = Undefined();
          stopped = true;
          break;
        }
        if (SysPendingInterrupt() != 0) errorCode_ = 1;
        const DecimalNumber a = f.One(f.first, x, y, &errorCode_);
        DecimalNumber vx, vy, compared;
        if (system) {
          const DecimalNumber b = f.One(f.second, x, y, &errorCode_);
          vx = a;
          vy = b;
          compared = DecSqrt(a * a + b * b);
        } else {
          // A slope becomes the vector across one column: slope 2 with dx 1 gives (1, 2), which
          // normalising turns into about (0.45, 0.89) before it is scaled by length.
          vx = dx;
          vy = a * dx;
          compared = a;
        }
        if (compared > initial_.fieldVectorMaximum) initial_.fieldVectorMaximum = compared;
        if (normalise && IsFinite(vx) && IsFinite(vy)) {
          const DecimalNumber len = DecSqrt(vx * vx + vy * vy);
          vx = DecDivideSafe(vx, len);
          vy = DecDivideSafe(vy, len);
          // A quotient that is not finite is stored as it is, without scaling.
          if (IsFinite(vx) && IsFinite(vy)) {
            vx = vx * length;
            vy = vy * length;
          }
        }
        firstBuffer_[index] = vx;
        secondBuffer_[index] = vy;
        StatusProgressSet((index + 1) * 100 / n);
      }
    }
    StatusProgressHide();
  }

  if (screen) screen->BeginDraw(view.Target());
  // Replaying needs no conversion to the screen, and the target was already invalidated as a whole
  // above.
  if (errorCode_ == 0 && segmentsValid_ && segments_) {
    // The buffers and the view are those of the draw that made the segments.
    const int32_t n = initial_.fieldCellCount;
    for (int32_t i = 0; i < n; ++i)
      if (segments_[i].shown) Paint(view, segments_[i], false);
  } else if (errorCode_ == 0 && firstBuffer_ && secondBuffer_) {
    // Scales the longest vector to three fifths of the smaller step on each side of the centre:
    // with steps of 1 and a maximum of 6, k is 0.1. It is applied while drawing because the
    // maximum is known only once all cells are computed.
    const DecimalNumber k = DecDivideSafe(DecMin(three * dx, three * dy), five * initial_.fieldVectorMaximum);
    DecimalNumber x = xStart;
    for (int32_t c = 0; c < columns; ++c, x = x + dx) {
      DecimalNumber y = yStart;
      for (int32_t r = 0; r < rows; ++r, y = y + dy) {
        const int32_t index = c * rows + r;
        if (index >= initial_.fieldCellCount) break;
        DecimalNumber vx = firstBuffer_[index], vy = secondBuffer_[index];
        if (!normalise) {
          vx = k * vx;
          vy = k * vy;
        }
        ScreenSegment segment;
        if (vx.IsBelowLimit() && vy.IsBelowLimit()) {
          segment = ToScreen(view, x - vx, y - vy, x + vx, y + vy);
          Paint(view, segment, true);
        }
        // Cells that fail the limit test store their unpainted segment too, so each slot matches
        // its cell when replayed.
        if (segments_) segments_[index] = segment;
      }
      if (errorCode_ != 0) break;
    }
    // Only a pass without an error may be replayed by the next draw.
    segmentsValid_ = errorCode_ == 0 && segments_ != nullptr;
  }
  if (screen) screen->EndDraw();
}

DiffEqGraphObject::ScreenSegment DiffEqGraphObject::ToScreen(const GeoViewTransform& view, const DecimalNumber& x1,
                                                             const DecimalNumber& y1, const DecimalNumber& x2,
                                                             const DecimalNumber& y2) const {
  ScreenSegment s;
  GeoPoint p1, p2;
  p1.SetXY(x1, y1);
  p2.SetXY(x2, y2);
  s.a = view.PointToScreen(p1);
  s.b = view.PointToScreen(p2);
  s.shown = true;
  const int32_t arrows = initial_.arrows;
  if (arrows == 1 || arrows == 2) {
    // The angle comes from the graph's coordinates, not the screen's, whose axes may be scaled
    // differently.
    int32_t angle = DecToInt(DecAngleOfPointDegrees(y2 - y1, x2 - x1));
    if (angle < 0) angle += 360;
    // Sectors are 45 degrees wide and centred on the multiples of 45: 0 to 22 gives 0, 23 to 67
    // gives 1, 90 gives 2. From 338 upwards the result is 8, the same direction as 0.
    const int32_t sector = (angle + 22) / 45;
    if (sector >= 0 && sector <= 8) s.sector = static_cast<int8_t>(sector);
  }
  return s;
}

// The arrow style is read again here, while the direction comes from the segment. A negative
// sector means that no direction was worked out, and just the line is drawn.
void DiffEqGraphObject::Paint(GeoViewTransform& view, const ScreenSegment& segment, bool invalidate) {
  UiObject* target = view.Target();
  UiScreen* screen = UiGetScreen();
  if (!target || !screen || !segment.shown) return;
  if (invalidate) {
    UiRect area;
    area.SetNormalized(segment.a.Packed(), segment.b.Packed());
    screen->Invalidate(area);
  }
  ScreenLineFor(target, segment.a, segment.b, 1, 1);
  const int32_t arrows = initial_.arrows;
  if (segment.sector < 0 || (arrows != 1 && arrows != 2)) return;
  const UiBitmap* head = DiffEqArrowhead(arrows == 1 ? 3 : 5, segment.sector);
  if (!head) return;
  const UiPoint offset = arrows == 1 ? UiPoint{1, 1} : DiffEqArrowheadOffset(segment.sector);
  // The offset places the bitmap over the segment's end: an end at (50, 40) with offset (1, 1)
  // puts its corner at (49, 39).
  const UiPoint at{static_cast<int16_t>(segment.b.x - offset.x), static_cast<int16_t>(segment.b.y - offset.y)};
  if (invalidate) screen->Invalidate(UiRect::Of(at.x, at.y, at.x + head->width - 1, at.y + head->height - 1));
  // Combining with OR keeps the line pixels under the head.
  screen->DrawBitmap(target, at, head, false, kUiOr);
}

// Draws one segment outside the grid's cache: it is not kept in segments_, so a replay does not
// bring it back.
void DiffEqGraphObject::DrawSegment(GeoViewTransform& view, const DecimalNumber& x1, const DecimalNumber& y1,
                                    const DecimalNumber& x2, const DecimalNumber& y2) {
  Paint(view, ToScreen(view, x1, y1, x2, y2), true);
}
