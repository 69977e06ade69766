// UiPoint and UiRect operations with their clamping rules, and segment clipping.
#include "ui/ui_rect.h"

#include <algorithm>

// Limits to the 16-bit range instead of wrapping: 40000 becomes 32767.
int16_t UiClamp16(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// The operands are widened to int before the addition, so the sum is exact when it is clamped:
// 32760 + 10 gives 32767.
UiPoint UiPoint::Sum(UiPoint a, UiPoint b) { return {UiClamp16(a.x + b.x), UiClamp16(a.y + b.y)}; }
UiPoint UiPoint::Difference(UiPoint a, UiPoint b) { return {UiClamp16(a.x - b.x), UiClamp16(a.y - b.y)}; }
UiPoint UiPoint::Negate() const { return {static_cast<int16_t>(-x), static_cast<int16_t>(-y)}; }
// Division drops the fraction towards zero, so the midpoint of -3 and 0 is -1, not -2.
UiPoint UiPoint::Midpoint(UiPoint a, UiPoint b) { return {UiClamp16((a.x + b.x) / 2), UiClamp16((a.y + b.y) / 2)}; }
// Here a point stands for a span from x to y. The result also covers a gap between the two: 1 to 3
// and 6 to 9 give 1 to 9.
UiPoint UiPoint::SpanUnion(UiPoint a, UiPoint b) { return {std::min(a.x, b.x), std::max(a.y, b.y)}; }
// Spans that do not meet give a span with equal ends, never an inverted one: 1 to 3 and 6 to 9
// give 6 to 6. Spans that share just one value look the same.
UiPoint UiPoint::SpanIntersection(UiPoint a, UiPoint b) {
  const int16_t first = std::max(a.x, b.x);
  return {first, std::max(first, std::min(a.y, b.y))};
}

// Takes the corners as they come; use SetNormalized when the first may lie right of or below the
// second.
void UiRect::SetCorners(uint32_t p1, uint32_t p2) {
  const UiPoint a = UiPoint::FromPacked(p1), b = UiPoint::FromPacked(p2);
  *this = {a.x, a.y, b.x, b.y};
}

void UiRect::SetNormalized(uint32_t p1, uint32_t p2) {
  const UiPoint a = UiPoint::FromPacked(p1), b = UiPoint::FromPacked(p2);
  SetNormalized(a.x, a.y, b.x, b.y);
}

void UiRect::SetNormalized(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  *this = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Sorts in 32 bits before clamping, so values beyond the 16-bit range still end up on the correct
// side.
void UiRect::SetNormalizedClamped(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  *this = {UiClamp16(std::min(x0, x1)), UiClamp16(std::min(y0, y1)), UiClamp16(std::max(x0, x1)),
           UiClamp16(std::max(y0, y1))};
}

// Keeps the size but does not saturate, so the caller must keep the moved edges within 16 bits.
void UiRect::Offset(int32_t dx, int32_t dy) {
  left = static_cast<int16_t>(left + dx);
  right = static_cast<int16_t>(right + dx);
  top = static_cast<int16_t>(top + dy);
  bottom = static_cast<int16_t>(bottom + dy);
}

// A rectangle pushed against the limit shrinks: left 32000 and right 32700 moved by 100 become
// 32100 and 32767. The trailing edge is not limited, so it must stay in range by itself.
void UiRect::OffsetClamped(int32_t dx, int32_t dy) {
  // Each field is limited only on the side the rectangle would leave by.
  auto low = [](int32_t v) { return static_cast<int16_t>(std::max(v, -32768)); };
  auto high = [](int32_t v) { return static_cast<int16_t>(std::min(v, 32767)); };
  left = low(left + dx);
  top = low(top + dy);
  right = high(right + dx);
  bottom = high(bottom + dy);
}

UiRect UiRect::IntersectWith(const UiRect& o) {
  *this = Intersection(*this, o);
  return *this;
}

// Rectangles that do not meet give an inverted result, which callers must test for: 0 to 10 with
// 20 to 30 gives left 20 and right 10.
UiRect UiRect::Intersection(const UiRect& a, const UiRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

UiRect UiRect::UnionWith(const UiRect& o) {
  *this = {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  return *this;
}

void UiRect::Inflate(int32_t n) {
  left = static_cast<int16_t>(left - n);
  top = static_cast<int16_t>(top - n);
  right = static_cast<int16_t>(right + n);
  bottom = static_cast<int16_t>(bottom + n);
}

void UiRect::InflateSaturated(int32_t n) {
  // The low end saturates too: a rectangle at -32768 must not wrap around.
  auto sat = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  left = sat(left - n);
  top = sat(top - n);
  right = sat(right + n);
  bottom = sat(bottom + n);
}

// Limits only the upper end, so v + n must not fall below -32768.
int16_t UiRect::AddSaturated(int16_t v, int32_t n) { return static_cast<int16_t>(std::min(v + n, 32767)); }

// Never inverts: an axis that is too small collapses onto its new left or top edge. With n = 4, 10
// to 14 becomes 14 to 14, which is still one pixel as edges are inclusive.
void UiRect::Deflate(int32_t n) {
  left = static_cast<int16_t>(left + n);
  top = static_cast<int16_t>(top + n);
  right = static_cast<int16_t>(right - n);
  bottom = static_cast<int16_t>(bottom - n);
  if (right < left) right = left;
  if (bottom < top) bottom = top;
}

// An even size has no middle pixel and takes the later one: 10 to 19 is 10 wide, giving 10 + 5 =
// 15.
uint32_t UiRect::Center() const {
  const int16_t w = static_cast<int16_t>(right - left + 1);
  const int16_t h = static_cast<int16_t>(bottom - top + 1);
  return UiPoint{static_cast<int16_t>(left + (w >> 1)), static_cast<int16_t>(top + (h >> 1))}.Packed();
}

// Bit 2 of flags moves horizontally and bit 4 vertically; an axis without its bit stays put.
void UiRect::CenterOn(uint32_t p, uint32_t flags) {
  const UiPoint target = UiPoint::FromPacked(p), now = UiPoint::FromPacked(Center());
  Offset((flags & 2) ? target.x - now.x : 0, (flags & 4) ? target.y - now.y : 0);
}

void UiRect::MoveTo(int32_t x, int32_t y) { Offset(x - left, y - top); }

// One bit for each edge the point lies beyond; 0 means inside, with points on the edges counted as
// inside. A bit set for both ends of a segment means that all of it lies beyond that edge.
uint8_t UiClipOutcode(int32_t x, int32_t y, const UiRect& clip) {
  uint8_t code = 0;
  if (x < clip.left) code |= 8;
  if (x > clip.right) code |= 4;
  if (y > clip.bottom) code |= 2;
  if (y < clip.top) code |= 1;
  return code;
}

// Moves each outside end along the line to the clip edge, one edge per pass. For (0,0) to (100,50)
// and a clip of 20 to 80 by 0 to 50, the left pass moves the first end to (20,10) and the right
// pass moves the second to (80,40).
UiRect UiClipSegment(const UiRect& segment, const UiRect& clip, bool* visible) {
  // 64-bit products: 16-bit coordinates can overflow a 32-bit one.
  int64_t x0 = segment.left, y0 = segment.top, x1 = segment.right, y1 = segment.bottom;
  uint8_t c0 = UiClipOutcode(x0, y0, clip), c1 = UiClipOutcode(static_cast<int32_t>(x1), static_cast<int32_t>(y1), clip);
  bool shown = false;
  // Passes: left, right, bottom, top edge; the fifth only tests.
  static constexpr uint8_t kBits[4] = {8, 4, 2, 1};
  for (int pass = 0; pass <= 4; ++pass) {
    // Leaving here also ensures that at most one end lies beyond the edge handled below, so the
    // else-if is enough and the divisor is not zero.
    if (c0 & c1) break;
    if ((c0 | c1) == 0) {
      shown = true;
      break;
    }
    if (pass == 4) break;
    const uint8_t bit = kBits[pass];
    const bool vertical = pass < 2;
    const int64_t edge = pass == 0 ? clip.left : pass == 1 ? clip.right : pass == 2 ? clip.bottom : clip.top;
    if (c0 & bit) {
      if (vertical) {
        if (x0 != x1) y0 = y0 + (y1 - y0) * (edge - x0) / (x1 - x0);
        x0 = edge;
      } else {
        if (y0 != y1) x0 = x0 + (x1 - x0) * (edge - y0) / (y1 - y0);
        y0 = edge;
      }
      // The new end may still lie beyond the top or bottom edge, so its code is computed afresh
      // for the later passes.
      c0 = UiClipOutcode(static_cast<int32_t>(x0), static_cast<int32_t>(y0), clip);
    } else if (c1 & bit) {
      if (vertical) {
        if (x0 != x1) y1 = y1 + (y0 - y1) * (edge - x1) / (x0 - x1);
        x1 = edge;
      } else {
        if (y0 != y1) x1 = x1 + (x0 - x1) * (edge - y1) / (y0 - y1);
        y1 = edge;
      }
      c1 = UiClipOutcode(static_cast<int32_t>(x1), static_cast<int32_t>(y1), clip);
    }
  }
  // The caller may pass null. Without the flag a rejected segment cannot be told apart, as its
  // ends are returned too, perhaps already moved.
  if (visible) *visible = shown;
  return UiRect::Of(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1));
}
