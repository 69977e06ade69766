// UiPoint and UiRect, the coordinate types of the window system, and the
// clipping of a segment to a rectangle.
#pragma once

#include <cstdint>

// Limits a 32-bit value to -32768..32767.
int16_t UiClamp16(int32_t value);

// A screen point. Packed form: x in the low 16 bits, y in the high 16 bits.
struct UiPoint {
  int16_t x = 0;
  int16_t y = 0;

  static UiPoint FromPacked(uint32_t p) {
    return {static_cast<int16_t>(p & 0xFFFF), static_cast<int16_t>(p >> 16)};
  }
  uint32_t Packed() const { return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16); }

  void Set(int16_t nx, int16_t ny) { x = nx, y = ny; }
  void Clear() { x = y = 0; }
  void SetPacked(uint32_t p) { *this = FromPacked(p); }
  void SetXClamped(int32_t v) { x = UiClamp16(v); }
  void SetYClamped(int32_t v) { y = UiClamp16(v); }
  void SetClamped(int32_t vx, int32_t vy) { x = UiClamp16(vx), y = UiClamp16(vy); }
  void OffsetClamped(int32_t dx, int32_t dy) { SetClamped(x + dx, y + dy); }
  void AddClamped(uint32_t packed) {
    const UiPoint p = FromPacked(packed);
    OffsetClamped(p.x, p.y);
  }

  static UiPoint Sum(UiPoint a, UiPoint b);
  static UiPoint Difference(UiPoint a, UiPoint b);
  UiPoint Negate() const;
  // Halves truncate toward zero.
  static UiPoint Midpoint(UiPoint a, UiPoint b);
  // Points taken as spans (first = x, last = y).
  static UiPoint SpanUnion(UiPoint a, UiPoint b);
  // Last is never below first.
  static UiPoint SpanIntersection(UiPoint a, UiPoint b);

  bool operator==(const UiPoint&) const = default;
};

// A rectangle, both corners inclusive: right < left or bottom < top is empty.
// Nothing normalises itself; only the operations that say so sort corners.
// The same fields carry a segment (x0, y0, x1, y1) for UiClipSegment.
struct UiRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;

  static UiRect Of(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  }

  void Clear() { *this = UiRect{}; }
  void SetCorners(uint32_t p1, uint32_t p2);
  void SetNormalized(uint32_t p1, uint32_t p2);
  void SetNormalized(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
  void SetNormalizedClamped(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void SetLeftClamped(int32_t v) { left = UiClamp16(v); }
  void SetTopClamped(int32_t v) { top = UiClamp16(v); }
  void SetRightClamped(int32_t v) { right = UiClamp16(v); }
  void SetBottomClamped(int32_t v) { bottom = UiClamp16(v); }
  void InitUnitSegment() { *this = Of(0, 0, 1, 0); }

  int16_t MinX() const { return left < right ? left : right; }
  int16_t MaxX() const { return left < right ? right : left; }
  int16_t MinY() const { return top < bottom ? top : bottom; }
  int16_t MaxY() const { return top < bottom ? bottom : top; }
  uint32_t TopLeft() const { return UiPoint{left, top}.Packed(); }
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
  bool IsEmpty() const { return right < left || bottom < top; }

  bool ContainsPoint(uint32_t packed) const {
    const UiPoint p = UiPoint::FromPacked(packed);
    return ContainsPoint(p.x, p.y);
  }
  bool ContainsPoint(int32_t x, int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  bool ContainsRect(const UiRect& inner) const {
    return inner.left >= left && inner.right <= right && inner.top >= top && inner.bottom <= bottom;
  }
  // True when the two share at least one pixel (touching edges overlap).
  bool Overlaps(const UiRect& o) const {
    return !(right < o.left || bottom < o.top || o.bottom < top || o.right < left);
  }
  bool Equal(const UiRect& o) const { return *this == o; }
  bool NotEqual(const UiRect& o) const { return !(*this == o); }
  bool operator==(const UiRect&) const = default;

  // 16-bit sums, no limit.
  void Offset(int32_t dx, int32_t dy);
  // Left and top limited below at -32768, right and bottom above at 32767.
  void OffsetClamped(int32_t dx, int32_t dy);
  void OffsetByPointClamped(UiPoint p) { OffsetClamped(p.x, p.y); }
  UiRect IntersectWith(const UiRect& o);
  static UiRect Intersection(const UiRect& a, const UiRect& b);
  UiRect UnionWith(const UiRect& o);
  void Include(const UiRect& o) { UnionWith(o); }
  void Inflate1() { Inflate(1); }
  void Inflate(int32_t n);
  // As Inflate, every new value above 32767 becoming 32767 and every one
  // below -32768 becoming -32768.
  void InflateSaturated(int32_t n);
  void AddLeftClamped(int32_t n) { left = AddSaturated(left, n); }
  void AddRightClamped(int32_t n) { right = AddSaturated(right, n); }
  void AddTopClamped(int32_t n) { top = AddSaturated(top, n); }
  void AddBottomClamped(int32_t n) { bottom = AddSaturated(bottom, n); }
  void Deflate1() { Deflate(1); }
  // Keeps at least one pixel in each direction.
  void Deflate(int32_t n);
  // Packed (left + width / 2, top + height / 2), halves by arithmetic shift.
  uint32_t Center() const;
  // Moves so that Center is p: horizontally with flags bit 1, vertically with bit 2.
  void CenterOn(uint32_t p, uint32_t flags);
  void MoveTo(int32_t x, int32_t y);

 private:
  static int16_t AddSaturated(int16_t v, int32_t n);
};

// Outcode of a point against clip: 8 left, 4 right, 2 below, 1 above.
uint8_t UiClipOutcode(int32_t x, int32_t y, const UiRect& clip);
// The segment (x0, y0, x1, y1) clipped to clip; visible tells whether any of
// it is left.
UiRect UiClipSegment(const UiRect& segment, const UiRect& clip, bool* visible);
