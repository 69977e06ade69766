// The geometry views' drawing surface: fitting, the mappings between world
// and screen, drawing in world coordinates, and the label boxes.
#include "apps/geometry/plots/geo_view_transform.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "apps/geometry/math/geo_line.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

DecimalNumber Constant(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// Added before a screen coordinate is cut to 16 bits.
const DecimalNumber& RoundingOffset() {
  // The offset is below one half, so a fraction moves up a pixel only from about 0.59: 10.5
  // becomes 10.909 and is cut to 10, while 10.6 becomes 11.009 and gives 11.
  static const DecimalNumber value = Constant("0.4090909090909");
  return value;
}

const DecimalNumber& HalfNumber() {
  static const DecimalNumber value = Constant("0.5");
  return value;
}

// The mapping code multiplies and divides through these two, so a zero scale or an infinite
// coordinate flows on as a special value instead of needing a check at each step.
DecimalNumber Mul(const DecimalNumber& a, const DecimalNumber& b) { return DecMultiplySpecial(a, b); }
DecimalNumber Div(const DecimalNumber& a, const DecimalNumber& b) { return DecDivideSafe(a, b); }

// A radius in pixels: ceil(r * s), kept to 0 .. 32767 whatever the numbers.
int32_t PixelRadius(const DecimalNumber& r, const DecimalNumber& s) {
  // Rounding up keeps a small circle from shrinking to nothing: r = 2.5 at 10.1 pixels per unit is
  // 25.25 and gives 26. Results outside class 4 have no usable integer, so their sign alone picks
  // the end of the range.
  const DecimalNumber pixels = DecCeil(Mul(r, s));
  if (DecClassifyQuick(pixels) != 4) return pixels.IsNegative() ? 0 : 32767;
  return std::clamp<int32_t>(pixels.ToIntSaturated(), 0, 32767);
}

// Whole degrees of an angle in radians, as the screen takes them.
float WholeDegrees(const DecimalNumber& radians) {
  const DecimalNumber degrees = DecRadiansToDegrees(radians);
  // An angle that is not an ordinary number counts as 0 degrees, so the screen still gets a usable
  // value.
  if (DecClassifyQuick(degrees) != 4) return 0.0F;
  return static_cast<float>(DecToInt(degrees));
}

// Callers add and subtract in 32 bits; the clamping setters keep an edge that leaves the
// rectangle's range from wrapping round to the other side.
UiRect BoxOf(int32_t l, int32_t t, int32_t r, int32_t b) {
  UiRect box;
  box.SetLeftClamped(l);
  box.SetTopClamped(t);
  box.SetRightClamped(r);
  box.SetBottomClamped(b);
  return box;
}

}  // namespace

// The target is stored before Fit runs, because fitting reads its rectangle. Virtual calls made
// from here reach this class's own versions, so a derived mapping or OnRefit plays no part in the
// first fit.
GeoViewTransform::GeoViewTransform(UiObject* target, const GeoRect& view, bool equal) : target_(target) {
  Fit(view, equal);
}

// ---- fitting

void GeoViewTransform::Refit(int32_t /*ignored*/, bool equal) {
  // Fit takes its view by reference and overwrites view_, so the current window is copied first.
  // OnRefit then runs even when the fit finds nothing to change.
  const GeoRect view = view_;
  Fit(view, equal);
  OnRefit();
}

void GeoViewTransform::Fit(const GeoRect& view, bool equal) {
  if (equal) {
    FitEqual(view);
  } else {
    FitStretch(view);
  }
}

void GeoViewTransform::FitStretch(const GeoRect& view) { FitStretchTo(view, TargetRect()); }

void GeoViewTransform::FitStretchTo(const GeoRect& view, const UiRect& rect) {
  BcdBackendScope handheldRoutines;
  const GeoRect requested = view;  // view may be this transform's own
  // The divisor pairs with right - left, not the pixel count, so the left and right columns land
  // exactly on xmin and xmax. For columns 20 to 220 and x from -10 to 10, sx is 200 / 20 = 10.
  sx_ = Div(DecimalNumber(rect.right - rect.left), requested.xmax - requested.xmin);
  sy_ = Div(DecimalNumber(rect.bottom - rect.top), requested.ymax - requested.ymin);
  // The origin is the world point at screen (0, 0), not at the target's corner. With left = 20, sx
  // = 10 and xmin = -10 it is -12, and xmin maps back to (-10 + 12) * 10 = 20.
  origin_.x = requested.xmin - Div(DecimalNumber(rect.left), sx_);
  origin_.y = requested.ymax + Div(DecimalNumber(rect.top), sy_);
  // The view is read back through the new scales and origin, so these must be set first. It then
  // agrees with what the mappings really show, including any rounding in the quotients.
  view_ = RectFromScreen(rect);
}

void GeoViewTransform::FitEqual(const GeoRect& view) {
  const UiRect rect = TargetRect();
  const GeoRect requested = view;
  // Panning keeps the scale as it is, so repeated moves do not pile up rounding errors in it. The
  // test uses differences near zero because the sizes come from decimal quotients.
  const bool sameSize = sx_ == sy_ && DecIsNearZero((requested.xmax - requested.xmin) - (view_.xmax - view_.xmin)) &&
                        DecIsNearZero((requested.ymax - requested.ymin) - (view_.ymax - view_.ymin));
  if (sameSize) {
    if (DecIsNearZero(requested.xmin - view_.xmin) && DecIsNearZero(requested.ymax - view_.ymax)) return;
    // The size is unchanged, so it is enough to put the requested top-left corner on the target's
    // top-left corner.
    origin_.x = requested.xmin - Div(DecimalNumber(rect.left), sx_);
    origin_.y = requested.ymax + Div(DecimalNumber(rect.top), sy_);
    view_ = RectFromScreen(rect);
    return;
  }
  // The requested height does not affect the scale. A view of -10 to 10 both ways on a target
  // spanning 0 to 200 by 0 to 100 gets s = 10, origin (-10, 5), and shows y from -5 to 5 only.
  const DecimalNumber s = Div(DecimalNumber(rect.right - rect.left), requested.xmax - requested.xmin);
  const DecimalNumber cx = Mul(requested.xmin + requested.xmax, HalfNumber());
  const DecimalNumber cy = Mul(requested.ymin + requested.ymax, HalfNumber());
  const DecimalNumber screenCx = Mul(DecimalNumber(rect.left + rect.right), HalfNumber());
  const DecimalNumber screenCy = Mul(DecimalNumber(rect.top + rect.bottom), HalfNumber());
  // RectFromScreen works from the members, so the new scale has to be stored before its result can
  // be judged. These copies allow a full return to the old mapping.
  const DecimalNumber oldSx = sx_, oldSy = sy_;
  const GeoPoint oldOrigin = origin_;
  sx_ = sy_ = s;
  origin_.x = cx - Div(screenCx, s);
  origin_.y = cy + Div(screenCy, s);
  const GeoRect shown = RectFromScreen(rect);
  // An infinite or otherwise special width is refused as well as a zero one. view_ has not been
  // touched yet, so restoring scales and origin leaves the transform as it was.
  if (DecIsNearZero(shown.xmax - shown.xmin) || DecClassifyQuick(shown.xmax - shown.xmin) != 4) {
    sx_ = oldSx, sy_ = oldSy, origin_ = oldOrigin;
    return;
  }
  view_ = shown;
}

void GeoViewTransform::ResizeKeepCentre(int32_t l, int32_t t, int32_t r, int32_t b) {
  BcdBackendScope handheldRoutines;
  const UiRect now = RectToScreen(view_);
  // Half the difference in pixel size is taken off each side, and a growing target gives a
  // negative value that widens the window. Going from columns 0 to 199 down to 100 columns gives
  // dx = 50, so columns 50 to 149 are kept. An odd difference loses half a pixel, which changes
  // the scale slightly.
  const int32_t dx = ((now.right - now.left + 1) - (r - l + 1)) / 2;
  const int32_t dy = ((now.bottom - now.top + 1) - (b - t + 1)) / 2;
  const GeoRect world = RectFromScreenNumbers(DecimalNumber(now.left + dx), DecimalNumber(now.top + dy),
                                              DecimalNumber(now.right - dx), DecimalNumber(now.bottom - dy));
  // The new rectangle is passed in directly, so the result does not depend on whether the target
  // has already been resized. OnRefit is not called.
  FitStretchTo(world, BoxOf(l, t, r, b));
}

void GeoViewTransform::SetOriginFromCorner(const GeoPoint& corner, UiPoint screen) {
  SetOriginFromCorner(corner, DecimalNumber(screen.x), DecimalNumber(screen.y));
}

// Only the origin moves; view_, which clipping and the visibility tests use, keeps its value until
// the next fit. Corner (-10, 10) at screen (20, 30) with both scales 10 gives origin (-12, 13).
void GeoViewTransform::SetOriginFromCorner(const GeoPoint& corner, const DecimalNumber& x, const DecimalNumber& y) {
  origin_.x = corner.x - Div(x, sx_);
  origin_.y = corner.y + Div(y, sy_);
}

// ---- mappings

void GeoViewTransform::SegmentToScreen(const GeoPointPair& segment, UiPoint* first, UiPoint* second) const {
  *first = PointToScreen(segment.first);
  *second = PointToScreen(segment.second);
}

UiRect GeoViewTransform::RectToScreen(const GeoRect& rect) const {
  GeoPoint topLeft, bottomRight;
  topLeft.SetXY(rect.xmin, rect.ymax);
  bottomRight.SetXY(rect.xmax, rect.ymin);
  // World y grows upwards and screen y downwards, so ymax supplies the top edge and ymin the
  // bottom one.
  const UiPoint a = PointToScreen(topLeft), b = PointToScreen(bottomRight);
  UiRect out;
  out.SetCorners(a.Packed(), b.Packed());
  return out;
}

// The offset also absorbs small decimal errors: a pixel that comes back from world coordinates as
// 16.9999999 becomes 17.4 and is cut to 17 again. It is added after y is negated, so both axes
// round the same way.
UiPoint GeoViewTransform::PointToScreen(const GeoPoint& p) const {
  const DecimalNumber x = Mul(p.x - origin_.x, sx_) + RoundingOffset();
  const DecimalNumber y = Mul(p.y - origin_.y, sy_).UnaryMinus() + RoundingOffset();
  return UiPoint{x.ToShortSaturated(), y.ToShortSaturated()};
}

// Without the offset a value just under a whole pixel drops to the one before, so 16.9999999 gives
// 16 here where PointToScreen gives 17.
UiPoint GeoViewTransform::PointToScreenTruncated(const GeoPoint& p) const {
  const DecimalNumber x = Mul(p.x - origin_.x, sx_);
  const DecimalNumber y = Mul(p.y - origin_.y, sy_).UnaryMinus();
  return UiPoint{x.ToShortSaturated(), y.ToShortSaturated()};
}

GeoPointPair GeoViewTransform::SegmentFromScreen(UiPoint first, UiPoint second) const {
  GeoPointPair out;
  out.FromPoints(PointFromScreen(first), PointFromScreen(second));
  return out;
}

GeoRect GeoViewTransform::RectFromScreen(const UiRect& rect) const {
  return RectFromScreenNumbers(DecimalNumber(rect.left), DecimalNumber(rect.bottom), DecimalNumber(rect.right),
                               DecimalNumber(rect.top));
}

GeoPoint GeoViewTransform::PointFromScreen(UiPoint p) const {
  return PointFromScreenNumbers(DecimalNumber(p.x), DecimalNumber(p.y));
}

// This is the inverse of the mapping without the rounding offset, so a whole screen coordinate
// stands for the exact grid position and not for the middle of a rounding interval.
GeoPoint GeoViewTransform::PointFromScreenNumbers(const DecimalNumber& x, const DecimalNumber& y) const {
  GeoPoint out;
  out.x = Div(x, sx_) + origin_.x;
  out.y = Div(y, sy_).UnaryMinus() + origin_.y;
  return out;
}

// SetFromCorners orders the two points, so callers may pass any pair of opposite corners;
// ResizeKeepCentre gives the top first, RectFromScreen the bottom.
GeoRect GeoViewTransform::RectFromScreenNumbers(const DecimalNumber& x0, const DecimalNumber& y0,
                                                const DecimalNumber& x1, const DecimalNumber& y1) const {
  GeoRect out;
  out.SetFromCorners(PointFromScreenNumbers(x0, y0), PointFromScreenNumbers(x1, y1));
  return out;
}

// ---- state

UiRect GeoViewTransform::TargetRect() const { return target_ ? target_->clientRect : UiRect::Of(0, 0, -1, -1); }

DecimalNumber GeoViewTransform::PixelWidth() const { return sx_.SafeReciprocal(); }

void GeoViewTransform::SetLineWidth(int32_t width) {
  // The pen is held in one byte, so the width is limited before the cast; 256 would otherwise
  // become 0.
  if (target_) target_->pen = static_cast<uint8_t>(std::clamp<int32_t>(width, 1, 255));
}

int32_t GeoViewTransform::LineWidth() const { return target_ ? std::max<int32_t>(target_->pen, 1) : 1; }

// ---- drawing

void GeoViewTransform::DrawScreenLine(UiPoint a, UiPoint b) {
  ScreenLineFor(target_, a, b, UiGetSystemColours()->outline, LineWidth());
}

void GeoViewTransform::DrawScreenLineDotted(UiPoint a, UiPoint b) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target_) return;
  // The mask has every second bit set, which makes the line dotted.
  screen->DashedLine(target_, a.x, a.y, b.x, b.y, *UiGetSystemColours(), LineWidth(), 0xAAAAAAAAu, kUiReplace);
}

void GeoViewTransform::DrawScreenPolyline(const UiPoint* points, int32_t count) {
  if (!points) return;
  // Each point is joined to the next, so count points give count - 1 lines, and a count of 0 or 1
  // draws nothing.
  for (int32_t i = 0; i + 1 < count; ++i) DrawScreenLine(points[i], points[i + 1]);
}

// The ends are not clipped to the view. An end far outside saturates on each axis separately,
// which can change the slope of the line; DrawSegment avoids this by clipping first.
void GeoViewTransform::DrawLine(const GeoPoint& p, const GeoPoint& q) { DrawScreenLine(PointToScreen(p), PointToScreen(q)); }

void GeoViewTransform::DrawSegment(const GeoPointPair& segment) {
  GeoPointPair clipped;
  int32_t visible = 0;
  // Clipping happens in world coordinates, before conversion. An end at X = 100000 would otherwise
  // be pulled to 32767 with its Y unchanged, and the visible part would tilt.
  segment.ClipToRect(&clipped, view_, &visible);
  if (visible) DrawLine(clipped.first, clipped.second);
}

bool GeoViewTransform::DrawSegmentInvalidate(const GeoPointPair& segment) {
  GeoPointPair clipped;
  int32_t visible = 0;
  segment.ClipToRect(&clipped, view_, &visible);
  if (!visible) return false;
  const UiPoint a = PointToScreen(clipped.first), b = PointToScreen(clipped.second);
  // A piece that falls on a single pixel is drawn without invalidating anything. For the others
  // the corners are normalized, since the segment may run in any direction.
  if (UiPointDiffers(a, b)) {
    if (UiScreen* screen = UiGetScreen()) {
      UiRect area;
      area.SetNormalized(a.Packed(), b.Packed());
      screen->Invalidate(area);
    }
  }
  DrawScreenLine(a, b);
  return true;
}

void GeoViewTransform::DrawLineInView(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c) {
  GeoPointPair ends;
  // A line that misses the view has no ends to draw. The ends found pass through DrawSegment,
  // which clips them once more.
  if (view_.ClipLine(a, b, c, &ends.first, &ends.second)) DrawSegment(ends);
}

void GeoViewTransform::DrawRayToBorder(const GeoPoint& p, const DecimalNumber& a, const DecimalNumber& b,
                                       const DecimalNumber& c) {
  GeoPoint border;
  // The larger coefficient tells which axis the direction (b, -a) mostly follows, and it is also
  // the divisor, so a horizontal or vertical line never divides by its zero coefficient.
  if (DecAbs(a) > DecAbs(b)) {
    // A positive a means the ray heads down, to ymin. For 2x + y - 4 = 0 and ymin = -5, x is -((1
    // * -5) - 4) / 2 = 4.5. That point may lie beyond the view's sides, and DrawSegment then cuts
    // the ray there.
    border.y = a > DecimalNumber() ? view_.ymin : view_.ymax;
    border.x = Div(Mul(b, border.y) + c, a).UnaryMinus();
  } else {
    border.x = b > DecimalNumber() ? view_.xmax : view_.xmin;
    border.y = Div(Mul(a, border.x) + c, b).UnaryMinus();
  }
  GeoPointPair ray;
  ray.FromPoints(p, border);
  DrawSegment(ray);
}

void GeoViewTransform::DrawArc(const GeoPoint& centre, const DecimalNumber& r, const DecimalNumber& start,
                               const DecimalNumber& end) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target_) return;
  const UiPoint c = PointToScreen(centre);
  // The radius uses the x scale alone, so the arc stays round on the screen even when the two axes
  // are stretched differently.
  screen->Arc(target_, c.x, c.y, PixelRadius(r, sx_), WholeDegrees(start), WholeDegrees(end), *UiGetSystemColours(),
              LineWidth(), kUiReplace);
}

void GeoViewTransform::DrawDisc(const GeoPoint& centre, const DecimalNumber& r, bool move) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target_) return;
  const UiPoint c = PointToScreen(centre);
  // With move set the disc is filled in colour 1 whatever the system colours are; otherwise their
  // brush is used as it stands.
  const Brush colour = move ? Brush{1, 1, Brush::kFill} : *UiGetSystemColours();
  screen->DrawCircle(target_, c.x, c.y, PixelRadius(r, sx_), colour, LineWidth(), kUiReplace);
  if (move) MoveTo(centre);
}

void GeoViewTransform::DrawPointSymbol(const GeoPoint& p, int32_t size) {
  // The test concerns the point, not the square: a symbol whose centre is just inside the view may
  // reach past its edge.
  if (!view_.ContainsPoint(p)) return;
  ScreenSymbolFor(target_, PointToScreen(p), size, UiGetSystemColours()->outline);
}

void GeoViewTransform::DrawPointSymbolInk(const GeoPoint& p, int32_t size) {
  if (!view_.ContainsPoint(p)) return;
  ScreenSymbolFor(target_, PointToScreen(p), size, 1);
}

void GeoViewTransform::DrawIconAt(const GeoPoint& p, int32_t a, int32_t b) {
  if (!target_ || !view_.ContainsPoint(p)) return;
  // The target takes the half-size before the mode, the reverse of this method's parameter order.
  target_->DrawSquareAt(PointToScreen(p), b, a);
}

void GeoViewTransform::DrawPolygon(const GeoPoint* points, int32_t count) {
  if (!points || !target_ || count < 1) return;
  // Counts come from figure data: keep them to what 16-bit screens can show.
  count = std::min<int32_t>(count, 32767);
  // PolygonAt takes packed words, so the points are converted into a buffer that lives for this
  // call only. The checks above make count at least 1, which keeps the cast to size_t from turning
  // a negative count into a huge one.
  std::vector<uint32_t> screenPoints;
  screenPoints.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) screenPoints.push_back(PointToScreen(points[i]).Packed());
  target_->PolygonAt(screenPoints.data(), count);
}

void GeoViewTransform::MoveTo(const GeoPoint& p) {
  if (!target_) return;
  const UiRect rect = TargetRect();
  const UiPoint s = PointToScreen(p);
  // A screen point (130, 45) on a target whose corner is (100, 20) gives the position (30, 25).
  target_->SetCurrentPosition(UiPoint::Difference(s, UiPoint{rect.left, rect.top}));
}

void GeoViewTransform::DrawText(const GeoPoint& p, const char* text) { DrawScreenText(PointToScreen(p), text); }

void GeoViewTransform::DrawScreenText(UiPoint s, const char* text) {
  UiScreen* screen = UiGetScreen();
  if (!target_ || !screen || !text) return;
  // Text ends at whichever comes first, the client area or the clip rectangle, so the overflow
  // mark stays visible when the target is partly covered by its clip.
  const int right = std::min(target_->clientRect.right, target_->clipRect.right);
  if (s.x > right) return;
  const UiFont* font = UiGetDefaultFont();
  // The right edge is inclusive, hence the 1: from s.x = 150 to right = 159 there are 10 pixels.
  // The early return above keeps this width at 1 or more.
  const MbString fitted = UiFitText(text, font, right - s.x + 1);
  screen->DrawWholeGlyphs(target_, s, fitted.Text(), UiTextColours{}, font, -1);
}

void GeoViewTransform::ForwardTargetRect(UiSavedArea* area) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target_ || !area) return;
  // The screen gets the address of a local copy, so the target's own rectangle is not exposed to
  // the call.
  UiRect rect = TargetRect();
  screen->SaveArea(area, &rect);
}

void GeoViewTransform::ForwardTarget(UiSavedArea* area, bool client) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target_ || !area) return;
  screen->RestoreArea(target_, area, client);
}

// ---- labels

UiRect GeoViewTransform::LabelBox(const GeoPoint& p, const char* text, int32_t code, int32_t d) const {
  UiRect box = PlacedLabelBox(p, text, code, d);
  // A label that reaches past an edge of the view is moved back inside it, whole, rather
  // than drawn with its letters cut; one that lies wholly outside stays there, not drawn.
  const UiRect view = TargetRect();
  if (box.IsEmpty() || !box.Overlaps(view)) return box;
  int dx = 0, dy = 0;
  // The right and bottom edges are corrected first and the left and top last, so a label larger
  // than the view keeps its beginning visible. In a view of 0 to 159, a box from 140 to 180 moves
  // by -21, while one from 100 to 300 ends up at 0 to 200.
  if (box.right > view.right) dx = view.right - box.right;
  if (box.left + dx < view.left) dx = view.left - box.left;
  if (box.bottom > view.bottom) dy = view.bottom - box.bottom;
  if (box.top + dy < view.top) dy = view.top - box.top;
  return BoxOf(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy);
}

UiRect GeoViewTransform::PlacedLabelBox(const GeoPoint& p, const char* text, int32_t code, int32_t d) const {
  // The automatic code is replaced before the switch, so the cases below deal with fixed positions
  // only.
  if (code == kGeoLabelAutomatic) code = LabelPositionInView(p);
  int w = 0, h = 0;
  if (target_) target_->TextExtent(text ? text : "", &w, &h);
  const UiPoint s = PointToScreen(p);
  // The far edges are built as start plus full size instead of middle plus half, so an odd size
  // loses no pixel: w = 7 gives x - 3 to x + 4.
  const int32_t x = s.x, y = s.y, hw = w / 2, hh = h / 2;
  switch (code) {
    case kGeoLabelAbove:
      return BoxOf(x - hw, y - d - h, x - hw + w, y - d);
    case kGeoLabelRight:
      return BoxOf(x + d, y - hh, x + d + w, y - hh + h);
    case kGeoLabelBelow:
      return BoxOf(x - hw, y + d, x - hw + w, y + d + h);
    case kGeoLabelLeft:
      return BoxOf(x - d - w, y - hh, x - d, y - hh + h);
    case kGeoLabelUpperLeft:
      return BoxOf(x - d - w, y - d - h, x - d, y - d);
    case kGeoLabelUpperRight:
      return BoxOf(x + d, y - d - h, x + d + w, y - d);
    case kGeoLabelLowerLeft:
      return BoxOf(x - d - w, y + d, x - d, y + d + h);
    case kGeoLabelLowerRight:
      return BoxOf(x + d, y + d, x + d + w, y + d + h);
    default:
      // The right edge lies left of the left one, so the box counts as empty and DrawLabel draws
      // nothing.
      return UiRect::Of(0, 0, -1, -1);
  }
}

bool GeoViewTransform::DrawLabel(const GeoPoint& p, const char* text, int32_t code, int32_t d) {
  if (!target_) return false;
  const UiRect box = LabelBox(p, text, code, d);
  // LabelBox has already moved a partly visible label inside, so what fails here is an unknown
  // code or a label wholly outside the target.
  if (box.IsEmpty() || !box.Overlaps(TargetRect())) return false;
  DrawScreenText(UiPoint{box.left, box.top}, text ? text : "");
  return true;
}

bool GeoViewTransform::DrawLabelOutward(const GeoPoint& p, const char* text, int32_t d) {
  return DrawLabel(p, text, LabelPositionOutward(p), d);
}

int32_t GeoViewTransform::LabelPositionInView(const GeoPoint& p) const {
  static const DecimalNumber kQuarter = Constant("0.25"), kThreeQuarters = Constant("0.75");
  const DecimalNumber cy = Mul(view_.ymax + view_.ymin, HalfNumber());
  // q1 and q3 lie a quarter of the width in from each side; for x from -10 to 10 they are -5 and
  // 5. Between them the label is centred on the point, and beyond them it leans inwards.
  const DecimalNumber q1 = Mul(kQuarter, view_.xmax) + Mul(kThreeQuarters, view_.xmin);
  const DecimalNumber q3 = Mul(kThreeQuarters, view_.xmax) + Mul(kQuarter, view_.xmin);
  // Points in the lower half get their label above and the others below, including those exactly
  // on the middle line. In a view of -10 to 10 both ways, (-7, -3) gives upper right.
  if (p.y < cy) {
    if (p.x < q1) return kGeoLabelUpperRight;
    if (p.x > q3) return kGeoLabelUpperLeft;
    return kGeoLabelAbove;
  }
  if (p.x < q1) return kGeoLabelLowerRight;
  if (p.x > q3) return kGeoLabelLowerLeft;
  return kGeoLabelBelow;
}

int32_t GeoViewTransform::LabelPositionOutward(const GeoPoint& p) const {
  const DecimalNumber cx = Mul(view_.xmax + view_.xmin, HalfNumber());
  const DecimalNumber cy = Mul(view_.ymax + view_.ymin, HalfNumber());
  // Only the four diagonal codes occur, and a point on a centre line counts as right or upper. In
  // a view of -10 to 10 both ways, (-7, -3) gives lower left, the opposite of LabelPositionInView.
  if (p.x < cx) return p.y < cy ? kGeoLabelLowerLeft : kGeoLabelUpperLeft;
  return p.y < cy ? kGeoLabelLowerRight : kGeoLabelUpperRight;
}

int32_t GeoViewTransform::LabelPositionForAngle(const DecimalNumber& theta) {
  // The order of the codes matters: they run counter-clockwise from the right, one for each eighth
  // of a turn.
  static const int32_t kCodes[8] = {kGeoLabelRight,     kGeoLabelUpperRight, kGeoLabelAbove, kGeoLabelUpperLeft,
                                    kGeoLabelLeft,      kGeoLabelLowerLeft,  kGeoLabelBelow, kGeoLabelLowerRight};
  static const DecimalNumber kEighthTurn = Mul(Constant("1.5707963267948966"), HalfNumber());
  // Taking the floor makes each code cover the eighth that starts at its direction, not one
  // centred on it: 0.7 still gives right, 0.8 gives upper right. A negative angle works too: -0.1
  // gives k = -1, which wraps to 7, lower right.
  const int32_t k = DecToInt(DecFloor(Div(theta, kEighthTurn)));
  // An angle a little past a full turn (an arc's label direction) wraps.
  return kCodes[((k % 8) + 8) % 8];
}

// ---- free helpers

bool UiPointDiffers(UiPoint a, UiPoint b) { return a.x != b.x || a.y != b.y; }

void ScreenLineFor(UiObject* target, UiPoint a, UiPoint b, uint8_t colour, int32_t pen) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target) return;
  // The width is raised to at least 1 here as well, since callers may pass a pen that did not come
  // from LineWidth.
  screen->Line(target, a.x, a.y, b.x, b.y, Brush{colour, colour, 0}, std::max<int32_t>(pen, 1), kUiReplace);
}

void ScreenSymbolFor(UiObject* target, UiPoint p, int32_t size, uint8_t colour) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !target) return;
  const int32_t n = std::clamp<int32_t>(size, 0, 255);
  UiRect square;
  // Both edges are part of the square, so n = 3 covers 7 pixels each way and n = 0 a single one.
  // The clamping setter matters for points near the 16-bit limits, where adding n would overflow.
  square.SetNormalizedClamped(p.x - n, p.y - n, p.x + n, p.y + n);
  screen->Rectangle(target, square, Brush{colour, colour, Brush::kFill}, 0, kUiReplace);
}
